/*
 * Tests how input boxes and database errors are handled. EditorForm binds boxes to table columns,
 * and the tests check that typed text is cut to what each column holds and that boxesFit names a
 * value set from code that does not fit. They also check that a dropped connection is restored and
 * open queries read again, that an unreachable server asks whether to retry or quit, and that a
 * serialization failure reruns the handler once unless it already asked a question. The Safety
 * fixture calls ColumnCatalog::forget before each test.
 */
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include "data/column_catalog.h"
#include "data/query.h"
#include "tests/support/dispatch_fixture.h"
#include "ui/application.h"
#include "ui/box_limits.h"
#include "ui/form.h"
#include "ui/test_driver.h"

namespace velt {
namespace {

class EditorForm : public ui::Form {
public:
    EditorForm() : Form("TSafety", "Ведение") {
        // The Fields node pairs each label with the box after it. Edit3 leads a row that also
        // holds Unit, so Edit3 still takes Label3, and Unit, which follows a box, has no label.
        layout = ui::column({ui::LayoutNode{ui::LayoutNode::Kind::Fields,
                                            {Label1, Edit1, Label2, Edit2, Label3, ui::row({Edit3, Unit})}},
                             &Save});
        // The limits come from these columns: 254 characters for s_caption, a 32-bit integer for
        // orderby, and numeric(15,4) for price.
        Edit1.setColumn("cmn_department.department.s_caption");
        Edit2.setColumn("mnf_operation.operation.orderby");
        Edit2.setKeyFilter(ui::KeyFilter::Digits);
        Edit3.setColumn("mnf_operation.operation.price");
        Edit3.setKeyFilter(ui::KeyFilter::DecimalComma);
    }
    ui::Label& Label1 = add<ui::Label>("Label1", "Наименование");
    ui::Edit& Edit1 = add<ui::Edit>("Edit1");
    ui::Label& Label2 = add<ui::Label>("Label2", "Позиция:");
    ui::Edit& Edit2 = add<ui::Edit>("Edit2");
    ui::Label& Label3 = add<ui::Label>("Label3", "Цена");
    ui::Edit& Edit3 = add<ui::Edit>("Edit3");
    ui::Label& Unit = add<ui::Label>("Unit", "руб.");
    ui::Button& Save = add<ui::Button>("Button1", "Записать");
};

class Safety : public test::DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        ColumnCatalog::forget();
    }
    // The server drops our connection, as on a restart.
    void dropConnection() {
        std::string pid = std::to_string(PQbackendPID(dm->ADO_DB.handle()));
        db->exec("select pg_terminate_backend(" + pid + ")");
    }
};

TEST(LabelledBoxes, ABoxGoesByTheLabelInFrontOfIt) {
    EditorForm f;
    // A quoted caption finds the box behind that label, colon included, or a button by its own
    // caption. An unquoted word is a control name. An unknown caption gives nullptr.
    EXPECT_EQ(f.findControl("\"Позиция:\""), &f.Edit2);
    EXPECT_EQ(f.findControl("\"Наименование\""), &f.Edit1);
    EXPECT_EQ(f.findControl("\"Записать\""), &f.Save);
    EXPECT_EQ(f.findControl("Label3"), &f.Label3);
    EXPECT_EQ(f.labelOf(f.Edit3), &f.Label3);  // a box leading a row with its unit
    EXPECT_EQ(f.findControl("\"Цена\""), &f.Edit3);
    EXPECT_EQ(f.labelOf(f.Unit), nullptr);
    EXPECT_EQ(f.findControl("\"Нет такого\""), nullptr);
}

TEST_F(Safety, BoxesTakeNoMoreThanTheirColumnHolds) {
    EditorForm f;
    shown(f, [&] {
        auto repeat = [](int n) {
            std::string s;
            for (int i = 0; i < n; ++i) s += "ж";
            return s;
        };
        f.Edit1.replaceText(repeat(10000));
        // The limit counts characters, not bytes: 254 copies of a two-byte UTF-8 letter are 508
        // bytes.
        EXPECT_EQ(f.Edit1.text(), repeat(254));
        f.Edit2.replaceText("21474836479");  // one more digit would not fit an integer
        // Eleven digits are cut to ten, which gives 2147483647, the integer maximum. 2147483648 is
        // over it, so the cut goes to nine digits.
        EXPECT_EQ(f.Edit2.text(), "2147483647");
        f.Edit2.replaceText("2147483648");
        EXPECT_EQ(f.Edit2.text(), "214748364");
        f.Edit3.replaceText("123456789012,5678");  // numeric(15,4): eleven digits before the comma
        // numeric(15,4) leaves 15 - 4 = 11 whole digits, so the twelfth one is dropped and the
        // four decimals stay.
        EXPECT_EQ(f.Edit3.text(), "12345678901,5678");
        // what a person edits in place is held to the same limit
        f.Edit3.setTextByUser("999999999999");
        // A person's edit that is over the limit leaves the previous text unchanged.
        EXPECT_EQ(f.Edit3.text(), "12345678901,5678");
    });
    EXPECT_EQ(f.Edit1.maxLength(), 254);
}

TEST_F(Safety, ATextSetFromCodeThatDoesNotFitIsNamedBeforeAnythingIsSent) {
    EditorForm f;
    bool fits = true;
    // setText from code is not cut, so the eleven digits reach boxesFit. The test expects it to
    // return false, show one message naming the label without its colon, and focus Edit2.
    f.Save.onClick = [&] { fits = ui::boxesFit(f); };
    shown(f, [&] {
        f.Edit2.setText("99999999999");
        f.Save.click();
    });
    EXPECT_FALSE(fits);
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text, "В поле «Позиция» можно ввести число не больше 2147483647.");
    EXPECT_EQ(f.focused(), &f.Edit2);
}

TEST_F(Safety, ALostConnectionIsRestoredAndTheListsReadAgain) {
    Query list(dm->ADO_DB, "list", "select id from cmn_msm.msm order by id");
    list.open();
    int rowsBefore = list.recordCount();
    EditorForm f;
    f.Save.onClick = [&] {
        dm->cmd_all.setText("insert into cmn_msm.msm(id, s_caption) values (901, 'после обрыва')");
        dm->cmd_all.execute();
    };
    shown(f, [&] {
        dropConnection();
        db->exec("insert into cmn_msm.msm(id, s_caption) values (900, 'другой пользователь')");
        f.Save.click();
        EXPECT_TRUE(f.isShowing());
        ASSERT_EQ(driver.messages.size(), 1u);
        EXPECT_EQ(driver.messages[0].text,
                  "Связь с сервером базы данных была прервана и восстановлена.\n"
                  "Последнее действие не сохранено: повторите его.");
        EXPECT_EQ(db->value("select count(*) from cmn_msm.msm where id=901"), "0");
        // The query opened before the break now counts row 900 from the other session, so it was
        // read again after the reconnect.
        EXPECT_EQ(list.recordCount(), rowsBefore + 1);  // not the rows from before the break
        f.Save.click();  // works on, with the same login
    });
    EXPECT_EQ(db->value("select count(*) from cmn_msm.msm where id=901"), "1");
    EXPECT_EQ(dm->ADO_DB.user(), "velt_test");
    EXPECT_FALSE(driver.terminated);
}

TEST_F(Safety, AnUnreachableServerOffersToTryAgainOrQuit) {
    EditorForm f;
    int saves = 0;
    f.Save.onClick = [&] {
        ++saves;
        dm->cmd_all.setText("select 1");
        dm->cmd_all.execute();
    };
    // The first answer tries again while the server still refuses; the server comes back
    // while the second question is up.
    driver.answer(ui::Answer::Yes);
    driver.answer(ui::Answer::Yes);
    int questions = 0;
    // Two Yes answers are queued. Only at the second retry question is connect granted back, so
    // the first retry still fails. The three messages expected are the two questions and a final
    // warning.
    driver.onMessage = [&](const ui::TestDriver::Message& m) {
        if (m.buttons == ui::Buttons::YesNo && ++questions == 2)
            db->exec("grant connect on database " + db->name() + " to velt_user");
    };
    shown(f, [&] {
        db->exec("revoke connect on database " + db->name() + " from velt_user");
        dropConnection();
        f.Save.click();
    });
    ASSERT_EQ(driver.messages.size(), 3u);
    EXPECT_EQ(driver.messages[0].text.rfind("Сервер базы данных недоступен.\n", 0), 0u);
    EXPECT_NE(driver.messages[0].text.find("Повторить подключение? «Нет» — выйти из программы."), std::string::npos);
    EXPECT_EQ(driver.messages[2].icon, ui::Icon::Warning);
    EXPECT_FALSE(driver.terminated);
    EXPECT_TRUE(dm->ADO_DB.isConnected());
}

TEST_F(Safety, QuittingAtTheQuestionEndsTheProgram) {
    EditorForm f;
    f.Save.onClick = [&] {
        dm->cmd_all.setText("select 1");
        dm->cmd_all.execute();
    };
    driver.answer(ui::Answer::No);
    shown(f, [&] {
        db->exec("revoke connect on database " + db->name() + " from velt_user");
        dropConnection();
        f.Save.click();
    });
    EXPECT_TRUE(driver.terminated);
    // The program does not undo the revoke, and the database outlives this test, so connect is
    // granted back here.
    db->exec("grant connect on database " + db->name() + " to velt_user");
}

class Retry : public Safety {
protected:
    void SetUp() override {
        Safety::SetUp();
        // Fails like a serialization conflict with another user on its first call only.
        db->exec("create sequence conflicts; grant usage on sequence conflicts to public;"
                 "create function conflict_once() returns void language plpgsql as $$ begin "
                 "if nextval('conflicts') = 1 then raise exception 'could not serialize access' using errcode = '40001'; "
                 "end if; end $$");
    }
};

TEST_F(Retry, AConflictWithAnotherUserRunsTheActionOnceMore) {
    EditorForm f;
    int runs = 0;
    f.Save.onClick = [&] {
        ++runs;
        dm->cmd_all.setText("insert into cmn_msm.msm(id, s_caption) values (910, 'a')");
        dm->cmd_all.execute();
        dm->cmd_all.setText("select conflict_once()");
        dm->cmd_all.execute();
    };
    shown(f, [&] { f.Save.click(); });
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(driver.messages.empty());
    // A single row 910 shows that the insert from the first run was rolled back before the rerun.
    EXPECT_EQ(db->value("select count(*) from cmn_msm.msm where id=910"), "1");
}

TEST_F(Retry, AnActionThatAlreadyAskedIsNotRunAgain) {
    EditorForm f;
    int runs = 0;
    f.Save.onClick = [&] {
        ++runs;
        if (ui::MessageBox("Записать?", "Вопрос", ui::Icon::Question, ui::Buttons::YesNo) != ui::Answer::Yes) return;
        dm->cmd_all.setText("select conflict_once()");
        dm->cmd_all.execute();
    };
    driver.answer(ui::Answer::Yes);
    shown(f, [&] { f.Save.click(); });
    // A handler that showed a message box runs only once. Instead of a rerun, the person is told
    // to repeat the action.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(driver.lastMessage().text, "Эти данные одновременно изменяет другой пользователь. Повторите действие.");
}

} // namespace
} // namespace velt
