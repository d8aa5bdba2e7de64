#include <gtest/gtest.h>

#include <chrono>

#include "shopfloor/shift_actions.h"
#include "shopfloor/time_sheet.h"
#include "tests/reference/other_user.h"
#include "tests/shopfloor/shopfloor_fixture.h"
#include "tests/support/stock_books.h"

namespace velt {
namespace {

using test::Entry;
using test::Rows;

class RecordEntry : public test::ShopfloorData {
protected:
    void SetUp() override {
        ShopfloorData::SetUp();
        logIn();
    }
    // Sets the counters of the line: its own done and its operation rows' (by orderby).
    void lineAt(int done, int op1, int op2, int op3) {
        db->exec("update mnf_app.app_spec set done=" + std::to_string(done) + " where id=70;"
                 "update mnf_proc_tech.tp_operation set done=case orderby when 1 then " + std::to_string(op1) +
                 " when 2 then " + std::to_string(op2) + " else " + std::to_string(op3) + " end");
    }
    // A new record through the journal; `then` acts in the editor after "Запись".
    void enter(const Entry& e, const std::function<void()>& then = {}) {
        inJournal([&] {
            addRecord([&] {
                fillIn(e);
                editor().Button1.click();
                if (then) then();
            });
        });
    }
    Rows brigade() {
        Rows out;
        for (int r = 0; r < editor().DBGrid2.rowCount(); ++r) out.push_back(editor().DBGrid2.cellText(r, 0));
        return out;
    }
};

TEST_F(RecordEntry, NewRecordTakesTheLinesNextOperationAndDoesItsBookkeeping) {
    std::string id;
    inJournal([&] {
        addRecord([&] {
            TForm11& e = editor();
            EXPECT_EQ(e.caption(), "Заведение новой позиции (11)");
            EXPECT_EQ(e.DTimeP.date(), day());
            EXPECT_EQ((Rows{e.Edit4.text(), e.Edit6.text(), e.Label10.caption()}), (Rows{"0", "0", ""}));
            EXPECT_FALSE(e.DBGrid2.isEnabled());
            EXPECT_FALSE(e.Button9.isEnabled());
            EXPECT_FALSE(e.Button3.isEnabled());
            e.LCB_id_doc.choose("Рама сварная - 10 шт");
            e.LCB_id_doc_item.choose("Рама сварная - 10 шт, ЗВП №60 от 02.03.2026");
            EXPECT_TRUE(e.Button3.isEnabled());
            EXPECT_EQ(e.DBText1.shownText(), "Резка");
            EXPECT_EQ(e.Edit3.text(), "10");
            EXPECT_EQ(e.MaxQuantity, 10);
            chooseWorker(e.Button3, "Иванов Пётр Сергеевич");
            EXPECT_EQ(e.Edit1.text(), "Иванов Пётр Сергеевич");
            e.Edit3.replaceText("4");
            e.Edit6.replaceText("");
            e.Edit4.replaceText("");
            // Leaving the quantity prices the work; leaving the others fills in what was left empty.
            e.DTimeP.chooseDate(day());
            EXPECT_EQ((Rows{e.Edit7.text(), e.Edit8.text(), e.Edit5.text(), e.Edit6.text(), e.Edit4.text()}),
                      (Rows{"12,5", "12,5", "50,0000", "0", "0"}));
            e.Edit6.replaceText("8");
            clearStatements();
            e.Button1.click();
            id = db->value("select id from accounts_dep.smena");
            EXPECT_TRUE(e.isShowing());
            EXPECT_EQ(e.Label10.caption(), id);
            EXPECT_EQ(std::to_string(e.RecordId), id);
            EXPECT_EQ(e.SavedWorkerId, 40);
            EXPECT_EQ(e.MaterialId, 101);
            EXPECT_FALSE(e.GroupBox1.isEnabled());
            EXPECT_FALSE(e.Button1.isEnabled());
            for (ui::Control* c : std::initializer_list<ui::Control*>{&e.Button7, &e.Button8, &e.Button9, &e.DBGrid2})
                EXPECT_TRUE(c->isEnabled()) << c->name();
            EXPECT_EQ(journal().currentList().field("id").asString(), id);
            e.Button2.click();
        });
        EXPECT_EQ(journal().DBGrid2.rowCount(), 1);
    });
    EXPECT_EQ(writes(),
              (Rows{"insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod,ok,"
                    " prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values(40, 102, 401, 12.5000,4, "
                    "0, to_date('05.03.2026', 'DD.MM.YYYY HH24:MI:SS'), 1, 0, 8, now(), 'no', 0, 60, 70, 0, 101, 0) "
                    "returning id",
                    "insert into accounts_dep.h_tabel(smena, w_id, month, year) values(1, 40, 3, 2026) on conflict "
                    "(w_id, smena, month, year) do nothing",
                    "update accounts_dep.h_tabel set d5=8 where id=" + db->value("select id from accounts_dep.h_tabel"),
                    "UPDATE mnf_app.app_spec SET done=done+4 WHERE id=70",
                    "UPDATE mnf_proc_tech.tp_operation SET done=done+4 WHERE app_spec_id=70 and tp_id=201 and "
                    "operation_id=401",
                    // 2.5 of sheet a piece, out of what the line holds reserved
                    "select stk_stocks.consume('app_spec:70', '101'::numeric, '0'::numeric, '10.0000'::numeric, "
                    "'shift', '" + id + "'::bigint, '70'::bigint)",
                    "delete from accounts_dep.person_temp where id_smena = " + id}));
    EXPECT_EQ(records(), Rows{"40 4.00/0 8h 1"});
    EXPECT_EQ(counters(), "4.00 2 | 401:4 402:0 403:0");
    // Only the row holding the line's reservation gives: the other warehouse keeps its sheet.
    EXPECT_EQ(stock(), (Rows{"1:90.00/15.00", "2:50.00/0.00", "3:20.00/3.00"}));
    EXPECT_EQ(test::rowsOffTheirMovements(*db), Rows{});
    EXPECT_EQ(timeSheet(), Rows{"40|1|3|2026|d5=8"});
}

// ---- What a new record may carry, and what its last pieces do to the line ----

struct SaveCase {
    const char* name;
    int before[4];          // lineAt(…)
    Entry entry;
    const char* refusal;    // "" when saved
    const char* counters;   // afterwards
    const char* record = "";  // records() when saved, if given
};
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class RecordSave : public RecordEntry, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(RecordSave, ChecksThePiecesAndMovesTheLine) {
    const SaveCase& c = GetParam();
    lineAt(c.before[0], c.before[1], c.before[2], c.before[3]);
    bool open = false;
    enter(c.entry, [&] { open = editor().Button1.isEnabled(); });
    if (*c.refusal) {
        expectOnlyError(c.refusal);
        EXPECT_TRUE(open) << "the editor keeps what was typed";
        EXPECT_EQ(records(), Rows{});
        EXPECT_EQ(timeSheet(), Rows{});
    } else {
        EXPECT_EQ(errors(), Rows{});
        ASSERT_EQ(records().size(), 1u);
        if (*c.record) {
            EXPECT_EQ(records()[0], c.record);
        }
    }
    EXPECT_EQ(counters(), c.counters);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordSave, ::testing::Values(
    SaveCase{"QuantityEqualToTheNeedIsTaken", {0, 0, 0, 0}, {.quantity = "10"}, "", "0.00 2 | 401:10 402:0 403:0"},
    SaveCase{"QuantityAboveTheNeedIsRefused", {0, 0, 0, 0}, {.quantity = "11"},
             "Количество изделий не может быть больше требуемого!", "0.00 2 | 401:0 402:0 403:0"},
    SaveCase{"DefectsAboveThePiecesAreRefused", {0, 0, 0, 0}, {.quantity = "3", .defects = "4"},
             "Брак не может быть больше количества!", "0.00 2 | 401:0 402:0 403:0"},
    SaveCase{"DefectsUpToThePiecesAreSavedWithThem", {0, 0, 0, 0}, {.quantity = "3", .defects = "3"}, "",
             "3.00 2 | 401:3 402:0 403:0", "40 3.00/3 8h 1"},
    // Pieces are whole: the operation's counter holds pieces.
    SaveCase{"FractionalPiecesAreRefused", {0, 0, 0, 0}, {.quantity = "2,5"},
             "Количество изделий должно быть целым числом!", "0.00 2 | 401:0 402:0 403:0"},
    SaveCase{"LastPiecesOfTheLastOperationFinishTheLine", {6, 10, 10, 6}, {.quantity = "4"}, "",
             "10.00 3 | 401:10 402:10 403:10"},
    SaveCase{"LastPiecesOfAnEarlierOperationStartTheNext", {6, 10, 6, 0}, {.quantity = "4"}, "",
             "0.00 2 | 401:10 402:10 403:0"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PaintCase {
    const char* name;
    const char* caption;  // of the painting operation's type
    const char* paint;    // the paint's stock row afterwards
};
void PrintTo(const PaintCase& c, std::ostream* os) { *os << c.name; }

class RecordPaint : public RecordEntry, public ::testing::WithParamInterface<PaintCase> {};

TEST_P(RecordPaint, IsWrittenOffByTheTrimmedUpperCaseCaption) {
    db->exec(std::string("update mnf_operation.operation_type set s_caption='") + GetParam().caption + "' where id=303");
    lineAt(0, 10, 10, 0);
    enter({.quantity = "4"}, [&] { EXPECT_EQ(trimmed(editor().DBText1.shownText()), trimmed(GetParam().caption)); });
    EXPECT_EQ(errors(), Rows{});
    // 0.3 of paint a piece; the sheet is written off at the first operation only
    EXPECT_EQ(stock(), (Rows{"1:100.00/25.00", "2:50.00/0.00", GetParam().paint}));
}

INSTANTIATE_TEST_SUITE_P(Captions, RecordPaint, ::testing::Values(
    PaintCase{"Exact", "ПОКРАСКА", "3:18.80/1.80"},
    PaintCase{"WithBlanks", "  ПОКРАСКА ", "3:18.80/1.80"},
    PaintCase{"LowerCase", "покраска", "3:20.00/3.00"}),
    [](const auto& info) { return std::string(info.param.name); });

// Enter in the emptied quantity box presses "Запись" without leaving the box.
TEST_F(RecordEntry, AnEmptyQuantityIsABoxLeftUnfilled) {
    inJournal([&] {
        addRecord([&] {
            fillIn({});
            editor().Edit3.replaceText("");
            editor().Edit3.pressKey(ui::Key::Enter);
            EXPECT_EQ(editor().Edit3.text(), "");
        });
    });
    expectOnlyError("Все поля должны быть заполнены!");
    EXPECT_EQ(records(), Rows{});
}

// "1,2,3" typed as the quantity: one message, and "Выход" leaves at the first click.
TEST_F(RecordEntry, AQuantityThatIsNoNumberIsRefusedOnceAndExitStillLeaves) {
    bool left = false;
    inJournal([&] {
        addRecord([&] {
            fillIn({});
            editor().Edit3.replaceText("1,2,3");
            editor().Button1.click();
            EXPECT_TRUE(editor().isShowing());
            EXPECT_EQ(editor().focused(), &editor().Edit3);
            editor().Button2.click();
            left = !editor().isShowing();
        });
    });
    expectOnlyError("'1,2,3' не является числом");
    EXPECT_TRUE(left);
    EXPECT_EQ(records(), Rows{});
}

// A day holds 24 hours: more is refused in the editor before anything is sent.
TEST_F(RecordEntry, HoursADayCannotHoldAreRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* hours;
        bool saved;
    };
    for (const Case& c : {Case{"25", false}, Case{"240", false}, Case{"24", true}}) {
        SCOPED_TRACE(c.hours);
        driver.messages.clear();
        inJournal([&] {
            addRecord([&] {
                fillIn({.hours = c.hours});
                clearStatements();
                editor().Button1.click();
                if (!c.saved) {
                    EXPECT_EQ(writes(), Rows{});
                    EXPECT_EQ(editor().focused(), &editor().Edit6);
                    EXPECT_EQ(editor().RecordId, 0);
                }
                editor().Button2.click();
            });
        });
        if (c.saved) EXPECT_EQ(driver.messages.size(), 0u);
        else expectOnlyError(kHoursOutOfDayMessage);
    }
    EXPECT_EQ(records(), Rows{"40 4.00/0 24h 1"});
}

// Another master's action holds the request line: saving says so at once and writes nothing;
// repeated once the other is done, it saves.
TEST_F(RecordEntry, SavingWhileTheLineIsHeldElsewhereSaysSoAndSavesWhenRepeated) {
    forms->DataModule6->ADO_DB.setLockTimeout(std::chrono::milliseconds(300));
    test::OtherUser other(*db);
    inJournal([&] {
        addRecord([&] {
            fillIn({});
            other.hold("select * from mnf_app.app_spec where id = 70 for update");
            clearStatements();
            editor().Button1.click();
            EXPECT_TRUE(editor().isShowing());
            EXPECT_EQ(editor().RecordId, 0);
            EXPECT_TRUE(editor().Button1.isEnabled());
            EXPECT_EQ(records(), Rows{});
            EXPECT_EQ(counters(), "0.00 2 | 401:0 402:0 403:0");
            other.release();
            editor().Button1.click();
            EXPECT_NE(editor().RecordId, 0);
            editor().Button2.click();
        });
    });
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text, "Запись занята другим пользователем. Повторите действие позже.");
    EXPECT_EQ(driver.messages[0].icon, ui::Icon::Stop);
    EXPECT_EQ(records(), Rows{"40 4.00/0 8h 1"});
}

// ---- Stock written off by a record ----

// The line's 25 of sheet held on two warehouses' rows (15 and 10), each row also holding
// another line's reservation: the cut writes off the line's own reservation only, from the
// rows that hold it, and nothing of the other lines' or of rows it does not hold.
TEST_F(RecordEntry, TheWriteOffTakesTheLinesReservationFromTheRowsHoldingIt) {
    db->exec("select stk_stocks.reverse('take', 70, 'undo');"
             "select stk_stocks.reserve('app_spec:98', 101, 0, 85, 'material', 'take', 98, 98);"
             "select stk_stocks.reserve('app_spec:99', 101, 0, 40, 'material', 'take', 99, 99);"
             "select stk_stocks.reserve('app_spec:70', 101, 0, 25, 'material', 'take', 70, 70);"
             "select stk_stocks.reserve('app_spec:70', 104, 0, 3, 'material', 'take', 70, 70)");
    ASSERT_EQ(test::reservationRows(*db, "app_spec:70"), (Rows{"1:15.00", "2:10.00", "3:3.00"}));
    enter({.quantity = "10"}, [&] { editor().Button2.click(); });
    EXPECT_EQ(errors(), Rows{});
    EXPECT_EQ(stock(), (Rows{"1:85.00/85.00", "2:40.00/40.00", "3:20.00/3.00"}));
    EXPECT_EQ(test::reservationRows(*db, "app_spec:70"), Rows{"3:3.00"});
    EXPECT_EQ(test::reservationRows(*db, "app_spec:98"), Rows{"1:85.00"});
    EXPECT_EQ(test::reservationRows(*db, "app_spec:99"), Rows{"2:40.00"});
    EXPECT_EQ(test::rowsOffTheirMovements(*db), Rows{});
}

// The brigade's records each carry their part of what the record wrote off: deleting one
// gives back its own part, and the books still agree.
TEST_F(RecordEntry, TheBrigadeSplitDividesTheWriteOffWithThePieces) {
    enter({.quantity = "9"}, [&] {
        chooseWorker(editor().Button7, "Петров Иван Ильич");
        chooseWorker(editor().Button7, "Сидорова Анна Ивановна");
        editor().Button9.click();
    });
    ASSERT_EQ(records(), (Rows{"40 3.00/0 8h 1", "41 3.00/0 8h 1", "42 3.00/0 8h 1"}));
    // 22.5 of sheet: 7.5 each.
    Rows parts;
    for (auto& r : db->rows("select s.w_id || ':' || (-sum(m.d_count))::numeric(15,2) from stk_stocks.stock_move m"
                            " join accounts_dep.smena s on s.id = m.id_doc where m.cause = 'shift' and not exists"
                            " (select 1 from stk_stocks.stock_move u where u.reverses = m.id)"
                            " group by s.w_id order by s.w_id"))
        parts.push_back(r[0]);
    EXPECT_EQ(parts, (Rows{"40:7.50", "41:7.50", "42:7.50"}));
    EXPECT_EQ(stock()[0], "1:77.50/2.50");
    Transaction tx(forms->DataModule6->ADO_DB);
    EXPECT_FALSE(deleteShiftRecord(forms->DataModule6->ADO_DB,
                                   std::stoll(db->value("select id from accounts_dep.smena where w_id=41"))));
    tx.commit();
    EXPECT_EQ(stock()[0], "1:85.00/10.00");
    EXPECT_EQ(test::rowsOffTheirMovements(*db), Rows{});
}

// ---- Records the action refuses, whatever the screen held ----

// Another master finished every operation of the line while the editor was open: a record of
// no pieces has no operation to count at, and nothing is written.
TEST_F(RecordEntry, ZeroPiecesWithNoOperationPendingAreRefused) {
    inJournal([&] {
        addRecord([&] {
            fillIn({.quantity = "0"});
            db->exec("update mnf_proc_tech.tp_operation set done=cnt where app_spec_id=70");
            clearStatements();
            editor().Button1.click();
            EXPECT_TRUE(editor().Button1.isEnabled());
            EXPECT_EQ(writes(), Rows{});
        });
    });
    expectOnlyError(kNoPendingOperationMessage);
    EXPECT_EQ(records(), Rows{});
}

TEST_F(RecordEntry, TheActionRefusesFractionsOfPieces) {
    NewShiftRecord r;
    r.workerId = 40;
    r.itemId = 102;
    r.requestId = 60;
    r.requestLineId = kLine;
    r.processId = 201;
    r.operationId = 401;
    r.date = day();
    r.quantity = "2.5";
    clearStatements();
    EXPECT_EQ(saveNewShiftRecord(forms->DataModule6->ADO_DB, r).refusal.message, kFractionalPiecesMessage);
    EXPECT_EQ(writes(), Rows{});
    EXPECT_EQ(records(), Rows{});
    EXPECT_EQ(counters(), "0.00 2 | 401:0 402:0 403:0");
}

// ---- The brigade of a saved record ----

TEST_F(RecordEntry, BrigadeListsEachPersonOnceAndNeverTheWorkerAndExitEmptiesIt) {
    enter({}, [&] {
        TForm11& e = editor();
        clearStatements();
        chooseWorker(e.Button7, "Иванов Пётр Сергеевич");  // the record's own worker
        EXPECT_EQ(sentStarting("insert"), Rows{});
        chooseWorker(e.Button7, "Петров Иван Ильич");
        chooseWorker(e.Button7, "Сидорова Анна Ивановна");
        chooseWorker(e.Button7, "Петров Иван Ильич");
        EXPECT_EQ(brigade(), (Rows{"Петров Иван Ильич", "Сидорова Анна Ивановна"}));
        EXPECT_EQ(sentStarting("insert").size(), 2u);
        EXPECT_EQ(e.Edit1.text(), "Иванов Пётр Сергеевич");
        e.DBGrid2.chooseRow(0);
        e.Button8.click();
        EXPECT_EQ(brigade(), Rows{"Сидорова Анна Ивановна"});
        chooseWorker(e.Button7, "Козлов Олег Петрович");
        EXPECT_EQ(db->value("select count(*) from accounts_dep.person_temp"), "2");
        e.Button2.click();
        EXPECT_FALSE(e.isShowing());
    });
    EXPECT_EQ(db->value("select count(*) from accounts_dep.person_temp"), "0");
    EXPECT_EQ(records(), Rows{"40 4.00/0 8h 1"});
    EXPECT_EQ(errors(), Rows{});
}

TEST_F(RecordEntry, SaveDividesTheOutputAndKeepsEachMembersDay) {
    enter({.quantity = "9"}, [&] {
        chooseWorker(editor().Button7, "Петров Иван Ильич");
        chooseWorker(editor().Button7, "Сидорова Анна Ивановна");
        editor().Button9.click();
        EXPECT_FALSE(editor().isShowing());
    });
    EXPECT_EQ(records(), (Rows{"40 3.00/0 8h 1", "41 3.00/0 8h 1", "42 3.00/0 8h 1"}));
    EXPECT_EQ(db->value("select sum(kol_vo)::numeric(15,2) from accounts_dep.smena"), "9.00");
    EXPECT_EQ(counters(), "9.00 2 | 401:9 402:0 403:0");
    EXPECT_EQ(timeSheet(), (Rows{"40|1|3|2026|d5=8", "41|1|3|2026|d5=8", "42|1|3|2026|d5=8"}));
    EXPECT_EQ(db->value("select count(*) from accounts_dep.person_temp"), "0");
}

TEST_F(RecordEntry, APersonDeletedMeanwhileCannotJoinTheBrigade) {
    enter({}, [&] {
        whenShown("TForm5", [&] {
            db->exec("delete from cmn_contractor.person where id=43");
            ASSERT_TRUE(persons().DBGrid1.findRow("s_caption", "Козлов Олег Петрович"));
            persons().Button2.click();
        });
        editor().Button7.click();
        EXPECT_EQ(brigade(), Rows{});
        // The editor goes on: the next member is listed.
        chooseWorker(editor().Button7, "Петров Иван Ильич");
        EXPECT_EQ(brigade(), Rows{"Петров Иван Ильич"});
    });
    expectOnlyError("Невозможно сохранить данные в БД!");
    EXPECT_EQ(records(), Rows{"40 4.00/0 8h 1"});
}

// ---- Changing a record ----

class RecordChange : public RecordEntry {
protected:
    void SetUp() override {
        RecordEntry::SetUp();
        first = insertRecord(40, 401, "4", 8);
        insertRecord(41, 401, "2", 2);
        lineAt(6, 6, 0, 0);
        for (int w : {40, 41}) UpdateTimeSheetDay(forms->DataModule6->ADO_DB, w, 1, day());
    }
    // "Изменить" on Иванов's record; `body` acts in the editor.
    void change(const std::function<void()>& body) {
        ASSERT_TRUE(journal().DBGrid2.findRow("fio", "Иванов Пётр Сергеевич"));
        whenShown("TForm11", body);
        journal().Button2.click();
    }
    long long first = 0;
};

TEST_F(RecordChange, NewWorkerHoursAndDefectsAndBothWorkersDays) {
    inJournal([&] {
        // A record entered first: its worker is no longer the saved one when the next is changed.
        addRecord([&] {
            fillIn({.worker = "Сидорова Анна Ивановна", .quantity = "1", .hours = "3"});
            editor().Button1.click();
            editor().Button2.click();
        });
        change([&] {
            TForm11& e = editor();
            EXPECT_EQ(e.caption(), "Изменение данных о позиции (11)");
            EXPECT_EQ((Rows{e.Edit1.text(), e.Edit3.text(), e.Edit6.text(), e.Edit4.text(), e.Edit8.text(),
                            e.Edit5.text(), e.Label10.caption(), e.DBText1.shownText()}),
                      (Rows{"Иванов Пётр Сергеевич", "4", "8", "0", "12,5000", "50,0000", std::to_string(first),
                            "Резка"}));
            EXPECT_EQ(e.LCB_id_doc.text(), "Рама сварная - 4 шт");
            EXPECT_EQ(e.LCB_id_doc_item.text(), "Заявка № 60 от 02.03.2026");
            EXPECT_EQ(e.MaxQuantity, 7);
            for (ui::Control* c : std::initializer_list<ui::Control*>{&e.LCB_id_doc, &e.LCB_id_doc_item, &e.Edit3,
                                                                      &e.Button9, &e.Button7, &e.Button8})
                EXPECT_FALSE(c->isEnabled()) << c->name();
            chooseWorker(e.Button3, "Петров Иван Ильич");
            EXPECT_EQ(e.Edit1.text(), "Петров Иван Ильич");
            e.Edit6.replaceText("6");
            e.Edit4.replaceText("1");
            clearStatements();
            e.Button1.click();
            EXPECT_FALSE(e.isShowing());
        });
        EXPECT_TRUE(editor().Edit3.isEnabled());
        EXPECT_TRUE(editor().Button3.isEnabled());
    });
    EXPECT_EQ(sentStarting("update accounts_dep.SMENA"),
              Rows{"update accounts_dep.SMENA set w_id=41, time=6, brak=1, vvod=now() where id=" + std::to_string(first)});
    EXPECT_EQ(records(), (Rows{"41 4.00/1 6h 1", "41 2.00/0 2h 1", "42 1.00/0 3h 1"}));
    // Иванов's day loses the record, Петров's gains it.
    EXPECT_EQ(timeSheet(), (Rows{"40|1|3|2026|", "41|1|3|2026|d5=8", "42|1|3|2026|d5=3"}));
    EXPECT_EQ(counters(), "7.00 2 | 401:7 402:0 403:0");
}

// A change refused for what a box holds: nothing is written and the editor stays open.
TEST_F(RecordChange, RefusedChangesWriteNothing) {
    struct Case {
        const char* box;
        const char* typed;
        const char* refusal;
    };
    for (const Case& c : {Case{"Edit4", "5", "Брак не может быть больше количества!"},  // defects above the pieces
                          Case{"Edit6", "25", kHoursOutOfDayMessage}}) {                 // hours a day cannot hold
        SCOPED_TRACE(c.box);
        driver.messages.clear();
        inJournal([&] {
            change([&] {
                static_cast<ui::Edit*>(editor().findControl(c.box))->replaceText(c.typed);
                clearStatements();
                editor().Button1.click();
                EXPECT_TRUE(editor().isShowing());
                EXPECT_EQ(writes(), Rows{});
            });
        });
        expectOnlyError(c.refusal);
        EXPECT_EQ(records()[0], "40 4.00/0 8h 1");
    }
}

// Another master changes the same record while this one has it open.
TEST_F(RecordChange, ARecordChangedMeanwhileIsNotOverwritten) {
    inJournal([&] {
        change([&] {
            editor().Edit6.replaceText("6");
            db->exec("update accounts_dep.smena set time=7 where id=" + std::to_string(first));
            editor().Button1.click();
            EXPECT_TRUE(editor().isShowing());
        });
    });
    expectOnlyError(kRowChangedMessage);
    EXPECT_EQ(records()[0], "40 4.00/0 7h 1");
}

// ---- Two masters at once ----

// Another master saves a record between this one's insert and what follows it: the editor goes
// on with its own record, the one its insert returned.
TEST_F(RecordEntry, AnotherRecordSavedRightAfterTheInsertIsNotTakenForThisOne) {
    long long other = 0;
    forms->DataModule6->ADO_DB.setStatementHook([&](const Statement& s) {
        bool afterInsert = !statements.empty() && statements.back().text.rfind("insert into accounts_dep.SMENA", 0) == 0;
        statements.push_back(s);
        // On another line: a record of this line would wait for the line this save holds.
        if (afterInsert && other == 0) other = insertRecord(42, 401, "1", 4, 1, "2026-03-05", "no", 71);
    });
    std::string label;
    enter({}, [&] {
        label = editor().Label10.caption();
        chooseWorker(editor().Button7, "Петров Иван Ильич");
        editor().Button9.click();
    });
    ASSERT_NE(other, 0);
    long long ours = std::stoll(db->value("select id from accounts_dep.smena where w_id=40"));
    EXPECT_LT(ours, other);
    EXPECT_EQ(label, std::to_string(ours));
    // The brigade was this record's: it was divided, the other master's record kept its pieces.
    EXPECT_EQ(records(), (Rows{"40 2.00/0 8h 1", "42 1.00/0 4h 1", "41 2.00/0 8h 1"}));
}

// Two masters record the same line: together they would make more than it needs. The second
// save waits for the first and then finds the line's need already smaller.
TEST_F(RecordEntry, TwoRecordsThatTogetherExceedTheNeedAreRefused) {
    test::OtherUser other(*db);
    inJournal([&] {
        addRecord([&] {
            fillIn({.quantity = "7"});
            EXPECT_EQ(editor().MaxQuantity, 10);
            other.exec("begin");
            other.exec("insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, time, ok,"
                       " id_doc, id_doc_item) values(41, 102, 401, 12.5, 5, 0, '2026-03-05', 1, 8, 'no', 60, 70);"
                       "update mnf_app.app_spec set done=done+5 where id=70;"
                       "update mnf_proc_tech.tp_operation set done=done+5 where app_spec_id=70 and operation_id=401");
            other.commitWhenWaitedFor();
            editor().Button1.click();
            EXPECT_TRUE(other.finishCommit()) << "the save waited for the other master's line";
            EXPECT_TRUE(editor().Button1.isEnabled());
            editor().Edit3.replaceText("5");
            editor().Button1.click();
            editor().Button2.click();
        });
    });
    expectOnlyError("Количество изделий не может быть больше требуемого!");
    EXPECT_EQ(records(), (Rows{"41 5.00/0 8h 1", "40 5.00/0 8h 1"}));
    EXPECT_EQ(counters(), "0.00 2 | 401:10 402:0 403:0");
}

} // namespace
} // namespace velt
