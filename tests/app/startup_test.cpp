/*
 * Drives program startup through the application fixture. It checks the order in which forms are
 * created, the main menu's first state and timers, the build stamp, the version check at login and
 * on the main window's timer, the decimal separator read from the version row, and the database
 * clearing that only the administration may run. The version tests are parameterised by
 * VersionCase, which moves the version row relative to this build and states whether the login
 * raises the stamp or ends the program. makeForms, connectAsUser, whenShown and inForm drive the
 * windows; statements and driver record what was sent to the server and shown to the user.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "app/build_stamp.h"
#include "app/login.h"
#include "app/main_window.h"
#include "data/db_error.h"
#include "orders/raw_stock.h"
#include "reference/department_list.h"
#include "tests/support/app_fixture.h"
#include "ui/application.h"

namespace velt {
namespace {

class Startup : public test::AppTest {};

// makeForms builds every form; the application's list keeps them in creation order, and that order
// is compared in full.
TEST_F(Startup, WindowsAreCreatedOnceInStartOrderAndTheMenuOpensThem) {
    makeForms();
    std::vector<std::string> names;
    for (auto* f : ui::Application::instance().forms()) names.push_back(f->name());
    // The main form comes first, then the login form, then the rest in the listed order, where 303
    // falls between 51 and 53.
    std::vector<std::string> expected = {"TForm1", "TForm23"};
    for (int n : {2, 3, 4, 5, 7, 8, 9, 10, 11, 14, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
                  41, 42, 43, 44, 45, 46, 47, 48, 50, 51, 303, 53, 54, 55, 57, 58, 59, 60, 61, 62, 63, 65, 66,
                  67, 68, 69, 70, 71, 72, 73, 74, 75, 76})
        expected.push_back("TForm" + std::to_string(n));
    EXPECT_EQ(names, expected);
    // Form captions carry the form's own number in parentheses.
    EXPECT_EQ(forms->Form36->caption(), "Склад ТМЦ (36)");
    TForm1& main = *forms->Form1;
    EXPECT_EQ(main.caption(), "VELT.ERP");
    // The reports: the time sheet by hours and, under "Отчеты", the summaries.
    EXPECT_TRUE(main.N11.isVisible());
    EXPECT_TRUE(main.N7.isVisible());
    // N28 is enabled yet hidden: it is built like every other command, and only the login decides
    // whether it is shown.
    EXPECT_TRUE(main.N28.isEnabled());
    // Clearing the database, all that "База" holds, waits for an administrator's login.
    EXPECT_FALSE(main.N28.isVisible());
    EXPECT_FALSE(main.N12.isVisible());
    // So does keeping the program's logins.
    EXPECT_FALSE(main.N33.isVisible());
    // Every window is built: every visible command of the menu is on before the login decides
    // about "Справочники".
    for (ui::MenuItem* item : {&main.N19, &main.N3, &main.N15, &main.N14, &main.N25, &main.N26, &main.N27, &main.N17,
                               &main.N32, &main.N30, &main.N31, &main.N11, &main.N10})
        EXPECT_TRUE(item->isEnabled()) << item->name();
    // The main window's timer is on from the start, at 30000 ms, which is every 30 seconds.
    EXPECT_TRUE(main.Timer1.isTimerEnabled());
    EXPECT_EQ(main.Timer1.interval(), 30000);
    // The login form's 5500 ms timer stays off until a version conflict switches it on to end the
    // program.
    EXPECT_FALSE(forms->Form23->Timer1.isTimerEnabled());
    EXPECT_EQ(forms->Form23->Timer1.interval(), 5500);
    // Before any login, none of the shared datasets has been opened.
    for (auto* d : forms->DataModule6->sharedDatasets()) EXPECT_FALSE(d->isActive()) << d->name();
}

TEST_F(Startup, BuildStampIsTheBuildsMoment) {
    // buildDate is a YYYYMMDD integer, so d % 100 is the day of the month and must lie between 1
    // and 31.
    int d = buildDate();
    EXPECT_GE(d, 20260101);
    EXPECT_GE(d % 100, 1);
    EXPECT_LE(d % 100, 31);
    // buildTime is counted in seconds since midnight, so it lies between 0 and 86399.
    EXPECT_GE(buildTime(), 0);
    EXPECT_LT(buildTime(), 86400);
}

// One version scenario, consisting of how far the ver row is moved relative to this build, who
// logs in, and what must follow.
struct VersionCase {
    const char* name;
    int dayShift;       // ver's date against the build's, in days
    int secondShift;    // ver's time against the build's, in seconds
    const char* login;  // who logs in
    // Whether raise_build_stamp was sent and the ver row now holds this build.
    bool updated;
    // Whether the version message is shown and the program ends.
    bool conflict;
};
// Makes gtest print a case by its name in failure output.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class VersionCheck : public Startup, public ::testing::WithParamInterface<VersionCase> {
protected:
    // The version row `c` describes, relative to this build.
    void setStamp(const VersionCase& c) {
        // The time shift is applied first. If it underflows, it borrows a day: with buildTime 0
        // and secondShift -1 the time becomes 86399 on the previous date.
        int date = buildDate(), time = buildTime() + c.secondShift;
        if (time < 0) {  // a build just after midnight: one second older is the previous day
            time += 86400;
            date -= 1;
        }
        // The day shift is done by the server through to_date arithmetic, so month and year ends
        // roll over correctly: the first of a month minus one day becomes the last day of the
        // month before.
        if (c.dayShift) db->exec("update ver set d = (to_char(to_date('" + std::to_string(date) +
                                 "', 'YYYYMMDD') + " + std::to_string(c.dayShift) + ", 'YYYYMMDD'))::int, t = " +
                                 std::to_string(time));
        else db->exec("update ver set d = " + std::to_string(date) + ", t = " + std::to_string(time));
    }
    // Scans every recorded statement for the exact call that raises the stamp to this build's date
    // and time.
    bool sentRaise() const {
        for (auto& t : statementTexts())
            if (t == "select public.raise_build_stamp(" + std::to_string(buildDate()) + ", " +
                         std::to_string(buildTime()) + ")")
                return true;
        return false;
    }
    // Renders the build as "date/time", the same form the query below builds from ver.
    std::string thisBuild() const { return std::to_string(buildDate()) + "/" + std::to_string(buildTime()); }
};

// The build is checked on the person's own connection once the server has taken his password;
// only the administration moves the stamp forward.
TEST_P(VersionCheck, AtLogin) {
    const auto& c = GetParam();
    setStamp(c);
    // The row as it stood before login, which must survive unchanged whenever the stamp is not
    // raised.
    std::string before = db->value("select d || '/' || t from ver");
    makeForms();
    bool mainShown = false;
    // Callbacks are registered before showModal(), because showModal() runs the whole login and
    // its reactions inside one call.
    whenShown("TForm23", [&] {
        forms->Form23->Edit1.replaceText(c.login);
        forms->Form23->Edit2.replaceText("velt-test");
        forms->Form23->Button1.click();
    });
    // The main window is expected only when there is no conflict; in a conflict it must never
    // appear, so nothing is registered for it.
    if (!c.conflict) whenShown("TForm1", [&] { mainShown = true; });
    forms->Form23->showModal();

    EXPECT_EQ(sentRaise(), c.updated);
    // After login the row holds either this build, raised, or exactly what it held before.
    EXPECT_EQ(db->value("select d || '/' || t from ver"), c.updated ? thisBuild() : before);
    if (c.conflict) {
        expectOnlyError("Версия программы не соответсвует БД! Запустите программу через 5 мин.");
        // The shutdown timer was already running when the message came up.
        EXPECT_TRUE(forms->Form23->Timer1.isTimerEnabled());
        EXPECT_TRUE(ui::Application::instance().isTerminated());
        EXPECT_TRUE(driver.terminated);
    } else {
        EXPECT_TRUE(driver.messages.empty());
        EXPECT_FALSE(ui::Application::instance().isTerminated());
        EXPECT_TRUE(mainShown);
    }
    // The login caption shows the build as date.time.
    EXPECT_EQ(forms->Form23->caption(), "Авторизация (build: " + std::to_string(buildDate()) + "." +
                                            std::to_string(buildTime()) + ")");
    // Login reads the separator from ver and closes the dataset again, so ver must not stay open.
    EXPECT_EQ(forms->DataModule6->DbDecimalSeparator, ".");
    EXPECT_FALSE(forms->DataModule6->ver.isActive());
}

// The main window's timer checks again every 30 seconds, with the same rule.
TEST_P(VersionCheck, OnTheMainWindowsTimer) {
    const auto& c = GetParam();
    connectAsUser(c.login);
    setStamp(c);
    std::string before = db->value("select d || '/' || t from ver");
    // The separator is changed behind the program's back, so the timer has to read the row again
    // for the check at the next line to pass.
    db->exec("update ver set delim = ','");
    // A single timer tick performs the same version check as login, on a user who is already
    // connected.
    forms->Form1->Timer1.fire();
    EXPECT_EQ(sentRaise(), c.updated);
    EXPECT_EQ(db->value("select d || '/' || t from ver"), c.updated ? thisBuild() : before);
    EXPECT_EQ(forms->DataModule6->DbDecimalSeparator, ",");
    if (c.conflict) expectOnlyError("Версия программы не соответсвует БД! Запустите программу через 5 мин.");
    else EXPECT_TRUE(driver.messages.empty());
    // The program ends exactly when the case is a conflict.
    EXPECT_EQ(ui::Application::instance().isTerminated(), c.conflict);
}

// Seven cases. An equal stamp does nothing. An older stamp is raised only for the administration
// login; velt_test and vestra leave it as it is. A newer stamp, by one day, ends the program for
// any login, the administration's included.
INSTANTIATE_TEST_SUITE_P(Stamps, VersionCheck, ::testing::Values(
    VersionCase{"Equal", 0, 0, "velt_admin_test", false, false},
    VersionCase{"OneSecondOlderRaisedByTheAdministration", 0, -1, "velt_admin_test", true, false},
    VersionCase{"OneDayOlderRaisedByTheAdministration", -1, 0, "velt_admin_test", true, false},
    VersionCase{"OlderLeftToTheAdministration", -1, 0, "velt_test", false, false},
    VersionCase{"OlderLeftToTheAdministrationByALimitedLogin", 0, -1, "vestra", false, false},
    VersionCase{"OneDayNewerEndsTheProgram", 1, 0, "velt_test", false, true},
    VersionCase{"OneDayNewerEndsTheAdministrationsProgramToo", 1, 0, "velt_admin_test", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Startup, ShutdownTimerEndsTheProgram) {
    makeForms();
    // The timer is switched on by hand, because only a version conflict would switch it on
    // otherwise.
    forms->Form23->Timer1.setTimerEnabled(true);
    forms->Form23->Timer1.fire();
    EXPECT_TRUE(ui::Application::instance().isTerminated());
}

// The separator is pasted into composed statements: whatever else the version row holds must
// never become part of one.
TEST_F(Startup, OnlyAPointOrACommaIsTakenAsTheSeparator) {
    connectAsUser();
    // Each pair is the text stored in ver and the separator that must be taken from it. A comma or
    // a point is taken as it is. An empty text, a semicolon or any longer text falls back to a
    // point, so the stored text never reaches a composed statement.
    for (auto [delim, taken] : std::vector<std::pair<std::string, std::string>>{
             {",", ","}, {".", "."}, {"", "."}, {".0+(select 0 from public.truncate_tables('mnf_app'))+0.", "."}, {";", "."}}) {
        std::string quoted;
        // Single quotes are doubled so the stored text lands in the row exactly as written.
        for (char ch : delim) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
        db->exec("update ver set delim = '" + quoted + "'");
        forms->Form1->Timer1.fire();
        EXPECT_EQ(forms->DataModule6->DbDecimalSeparator, taken) << delim;
        // NormalizeDecimal replaces the comma with the separator in use: "12,5" becomes "12.5"
        // when the point is taken.
        EXPECT_EQ(forms->DataModule6->NormalizeDecimal("12,5"), "12" + taken + "5") << delim;
    }
}

// Gives one row to each table that the clearing empties, plus reference rows that must survive it.
// The move cause is set before the stock insert, so the stock row can be written.
class CleanDatabase : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        db->exec("insert into cmn_department.department(s_caption, id_parent, type) values ('Цех', 0, -1);"
                 "insert into cmn_contractor.person(s_caption) values ('Иванов');"
                 "insert into cmn_inventory_items.inventory_items(marka, id_type, id_msm, cost_price) values ('Рама', 2, 4, 150);"
                 "insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, id_gds) values ('ТП', 1, 0);"
                 "insert into cmn_contractor.jur_person(s_caption) values ('ООО Заказчик');"
                 "insert into mnf_app.app_doc(id_jur_person, id_person) values (1, 1);"
                 "insert into mnf_app.app_spec(id_app_doc, id_ii, cnt) values (1, 1, 5);"
                 "insert into mnf_proc_tech.tp_operation(app_spec_id, cnt) values (1, 5);"
                 "insert into accounts_dep.smena(data, smena, w_id) values (current_date, 1, 1);"
                 "insert into accounts_dep.h_tabel(w_id, smena, month, year, d1) values (1, 1, 1, 2026, 8);"
                 "insert into accounts_dep.person_temp(id_smena, id_person) values (1, 1);"
                 "select stk_stocks.set_move_cause('correction', null, null);"
                 "insert into stk_stocks.stock(id_stock, id_ii, count) values (1, 1, 10);"
                 "insert into stk_purchase.purchase_doc(id_person) values (1);");
    }
    // Returns the count as the server's text, compared against strings such as "1".
    std::string count(const char* table) { return db->value(std::string("select count(*) from ") + table); }
};

TEST_F(CleanDatabase, AnsweredNoSendsNothing) {
    connectAsUser("velt_admin_test");
    // The driver answers the confirmation question with No.
    driver.answer(ui::Answer::No);
    inForm(*forms->Form1, [&] {
        // The statement log is cleared inside the form, so only what the click sends is counted.
        clearStatements();
        forms->Form1->N28.click();
    });
    EXPECT_TRUE(statements.empty());
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text, "Очистить базу?");
    // The confirmation carries the caption "Ошибка" and Yes/No buttons.
    EXPECT_EQ(driver.messages[0].caption, "Ошибка");
    EXPECT_EQ(driver.messages[0].buttons, ui::Buttons::YesNo);
    // Answering No leaves the work data in place.
    EXPECT_EQ(count("mnf_app.app_doc"), "1");
}

// Only the administration may clear the database: nobody else is offered the command, and
// the server refuses the clearing to anybody else whatever he sends.
TEST_F(CleanDatabase, OnlyTheAdministrationMayClearIt) {
    // Two logins other than the administration's. The command must be hidden from both, must throw
    // when clicked, and the server must refuse every clearing statement sent to it directly.
    for (const char* login : {"velt_test", "econom"}) {
        connectAsUser(login);
        inForm(*forms->Form1, [&] {
            EXPECT_FALSE(forms->Form1->N28.isVisible()) << login;
            EXPECT_FALSE(forms->Form1->N12.isVisible()) << login;
            EXPECT_THROW(forms->Form1->N28.click(), ui::UiError) << login;
        });
        for (const char* statement : {"SELECT truncate_tables('mnf_app')", "truncate table accounts_dep.smena",
                                      "truncate table stk_purchase.purchase_doc"}) {
            std::string state;
            try {
                forms->DataModule6->ADO_DB.run(statement);
            } catch (const DbError& e) {
                state = e.sqlState();
            }
            // SQLSTATE 42501 is PostgreSQL's insufficient-privilege error, so each direct clearing
            // is refused by the server, whatever the client does.
            EXPECT_EQ(state, "42501") << login << " " << statement;
        }
        EXPECT_TRUE(driver.messages.empty()) << login;
        // After all the refused attempts, every work table still holds its one row.
        for (const char* t : {"mnf_app.app_doc", "accounts_dep.smena", "stk_stocks.stock", "stk_purchase.purchase_doc"})
            EXPECT_EQ(count(t), "1") << login << " " << t;
    }
}

TEST_F(CleanDatabase, AnsweredYesEmptiesTheWorkAndKeepsReferenceData) {
    connectAsUser("velt_admin_test");
    driver.answer(ui::Answer::Yes);
    inForm(*forms->Form1, [&] {
        clearStatements();
        forms->Form1->N28.click();
    });
    // The whole clearing goes out as one statement text with its parts joined.
    ASSERT_EQ(statements.size(), 1u);
    // Work schemas are truncated whole through truncate_tables, single work tables by name, and
    // item cost prices are reset to zero.
    EXPECT_EQ(statements[0].text,
              "SELECT truncate_tables('mnf_app');\ntruncate table mnf_proc_tech.tp_operation;truncate table "
              "accounts_dep.smena;truncate table accounts_dep.h_tabel;truncate table accounts_dep.person_temp;SELECT "
              "truncate_tables('stk_stocks');SELECT truncate_tables('stk_purchase');update "
              "cmn_inventory_items.inventory_items set cost_price =0;");
    for (const char* t : {"mnf_app.app_doc", "mnf_app.app_spec", "mnf_proc_tech.tp_operation", "accounts_dep.smena",
                          "accounts_dep.h_tabel", "accounts_dep.person_temp", "stk_stocks.stock",
                          "stk_purchase.purchase_doc"})
        EXPECT_EQ(count(t), "0") << t;
    // Reference data stays: two departments (the fixed row 0 and the shop), the person and the
    // process.
    EXPECT_EQ(count("cmn_department.department"), "2");  // the fixed row 0 and the shop
    EXPECT_EQ(count("cmn_contractor.person"), "1");
    EXPECT_EQ(count("mnf_proc_tech.proc_tech"), "1");
    EXPECT_EQ(db->value("select cost_price::float8 from cmn_inventory_items.inventory_items where marka = 'Рама'"), "0");
    // The Control dataset is still open once the clearing has run.
    EXPECT_TRUE(forms->DataModule6->Control.isActive());
}

} // namespace
} // namespace velt
