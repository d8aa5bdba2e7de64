/*
 * Checks what the client does when the server loses its session in the middle of an edit. The
 * first action after the break is not saved, and exactly one message with kNotSaved appears. Open
 * windows and typed text stay, lists read their rows again, and repeating the action saves it.
 * Reconnect cuts the client's own session from the fixture's separate db connection, while
 * ServerRestart stops and restarts a private cluster under a window of its own.
 */
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include "data/connection.h"
#include "data/query.h"
#include "reference/department_editor.h"
#include "reference/department_list.h"
#include "tests/reference/reference_fixture.h"
#include "tests/support/private_cluster.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/test_driver.h"

namespace velt {
namespace {

// Both tests expect this text as the only message after the break, so the repeated action must
// show no message of its own.
const char* const kNotSaved =
    "Связь с сервером базы данных была прервана и восстановлена.\n"
    "Последнее действие не сохранено: повторите его.";

// The server drops the client's connection while a person is entering a record.
class Reconnect : public test::ReferenceTest {
protected:
    void dropConnection() {
        // PQbackendPID names the server process behind the client's connection, so
        // pg_terminate_backend ends that session alone while db, the fixture's own connection,
        // keeps working.
        std::string pid = std::to_string(PQbackendPID(forms->DataModule6->ADO_DB.handle()));
        db->exec("select pg_terminate_backend(" + pid + ")");
    }
};

TEST_F(Reconnect, KeepsTheOpenWindowsAndTheBoxesAPersonFilled) {
    TForm30& list = *forms->Form30;
    TForm31& editor = *forms->Form31;
    bool stillShown = false;
    std::string keptName, keptNote;
    int rowsBefore = -1, rowsAfter = -1;
    // The handlers nest. N19 shows the list, and the list's handler registers the editor's steps
    // before Button5 shows the editor, so those steps run while both windows are modal.
    whenShown("TForm1", [&] { forms->Form1->N19.click(); });
    whenShown("TForm30", [&] {
        whenShown("TForm31", [&] {
            editor.Edit1.replaceText("Цех окраски");
            editor.Edit2.replaceText("второй корпус");
            rowsBefore = list.DBGrid1.rowCount();
            // The break comes after typing and before another session inserts a row, so a count
            // taken after the failed save shows whether the list was read again on the new
            // connection: 5 rows before must give 6.
            dropConnection();
            db->exec("insert into cmn_department.department(s_caption, s_description, id_parent, type, s_type)"
                     " values ('Цех сборки', '', 0, -1, '')");
            editor.Button1.click();
            stillShown = editor.isShowing() && list.isShowing();
            keptName = editor.Edit1.text();
            keptNote = editor.Edit2.text();
            rowsAfter = list.DBGrid1.rowCount();
            EXPECT_EQ(db->value("select count(*) from cmn_department.department where s_caption = 'Цех окраски'"), "0");
            // Same boxes, second click: this time the row is saved and the editor closes.
            editor.Button1.click();  // the same action, repeated
            EXPECT_FALSE(editor.isShowing());
        });
        list.Button5.click();
        EXPECT_TRUE(list.DBGrid1.findRow("s_caption", "Цех окраски"));
    });
    forms->Form1->showModal();

    EXPECT_TRUE(stillShown);
    EXPECT_EQ(keptName, "Цех окраски");
    EXPECT_EQ(keptNote, "второй корпус");
    // The list read its rows again on the new connection: the other user's row is in.
    EXPECT_EQ(rowsAfter, rowsBefore + 1);
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text, kNotSaved);
    EXPECT_EQ(driver.messages[0].caption, "Ошибка");
    EXPECT_EQ(db->rows("select s_description from cmn_department.department where s_caption = 'Цех окраски'"),
              (std::vector<std::vector<std::string>>{{"второй корпус"}}));
    EXPECT_EQ(forms->DataModule6->ADO_DB.user(), "velt_test");
    EXPECT_FALSE(driver.terminated);
}

// A window of the test's own on a server of the test's own, which the test stops at once
// (pg_ctl stop -m immediate) and starts again while the window is open.
class Rec : public ui::Form {
public:
    Rec() : Form("TRec", "Запись") { cancelButton = &Exit; }
    ui::Edit& Edit1 = add<ui::Edit>("Edit1");
    ui::Button& Save = add<ui::Button>("Button1", "Записать");
    ui::Button& Exit = add<ui::Button>("Button2", "Выход");
};

TEST(ServerRestart, TheFirstActionAfterAnImmediateStopReconnectsAndSaysItWasNotSaved) {
    test::PrivateCluster server;
    server.exec("create table rec(name text)");
    Connection connection;
    connection.connect(server.params());
    ui::TestDriver driver;
    auto& app = ui::Application::instance();
    // Application is a process-wide instance, so it is reset on both sides of the test. The driver
    // is a local, so it must be unset before the test returns.
    app.reset();
    app.setDriver(&driver);
    app.setConnection(&connection);
    Rec f;
    f.Save.onClick = [&] { connection.run("insert into rec values ('" + f.Edit1.text() + "')"); };
    f.Exit.onClick = [&] { f.close(); };
    driver.onShow("TRec", [&](ui::Form&) {
        f.Edit1.replaceText("первая");
        // After an immediate stop and start the old session is gone. The first Save reconnects and
        // inserts nothing, the second Save inserts, so string_agg finds the single value.
        server.stopImmediately();
        server.start();
        f.Save.click();
        EXPECT_TRUE(f.isShowing());
        EXPECT_EQ(f.Edit1.text(), "первая");
        f.Save.click();
        f.Exit.click();
    });
    f.showModal();
    app.reset();
    app.setDriver(nullptr);

    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text, kNotSaved);
    EXPECT_EQ(server.value("select string_agg(name, ',') from rec"), "первая");
}

} // namespace
} // namespace velt
