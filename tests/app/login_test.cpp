#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>

#include "app/build_stamp.h"
#include "app/login.h"
#include "app/main_window.h"
#include "app/program.h"
#include "data/db_error.h"
#include "reference/item_list.h"
#include "reference/process_list.h"
#include "sales/sales_request_line_editor.h"
#include "shopfloor/shift_journal.h"
#include "tests/support/app_fixture.h"
#include "ui/application.h"

namespace velt {
namespace {

class Login : public test::AppTest {
protected:
    // Types both boxes and presses "Вход"; `inMain` runs while the main window is shown.
    void login(const std::string& name, const std::string& password, const std::function<void()>& inMain = {}) {
        if (!forms) makeForms();
        TForm23& f = *forms->Form23;
        whenShown("TForm23", [&] {
            f.Edit1.replaceText(name);
            f.Edit2.replaceText(password);
            f.Button1.click();
        });
        whenShown("TForm1", [&] {
            mainShown = true;
            loginHiddenMeanwhile = f.isHidden();
            if (inMain) inMain();
        });
        f.showModal();
        // A refused login never reaches the main window; its queued actions are dropped.
    }
    // The access code `code` logging in as the test login.
    static InstallationConfig withAccessCode(const std::string& code, const std::string& user) {
        InstallationConfig config;
        config.accessCode = code;
        config.accessUser = user;
        config.accessPassword = user.empty() ? "" : "velt-test";
        return config;
    }
    bool mainShown = false;
    bool loginHiddenMeanwhile = false;
};

TEST_F(Login, NameWithBlanksIsTrimmedForLookupAndConnection) {
    db->exec("insert into cmn_contractor.person(id, s_caption) values (42, 'Петров');"
             "insert into adm_user.users(id, s_name, id_person) values (17, 'velt_test', 42)");
    makeForms();
    // Who sent each statement: nothing goes to the server before the person's own login.
    std::vector<std::string> sentAs;
    Connection& connection = forms->DataModule6->ADO_DB;
    connection.setStatementHook([&](const Statement& s) {
        statements.push_back(s);
        sentAs.push_back(connection.user());
    });
    std::string connectedAs;
    login("  velt_test  ", " velt-test ", [&] { connectedAs = forms->DataModule6->ADO_DB.user(); });
    ASSERT_TRUE(mainShown);
    TForm45& s = *forms->Form45;
    EXPECT_EQ(s.LoginName, "velt_test");
    EXPECT_EQ(s.LoginPassword, "velt-test");
    EXPECT_EQ(s.UserId, 17);
    EXPECT_EQ(s.PersonId, 42);
    EXPECT_EQ(s.CurrentShift, 1);
    EXPECT_EQ(connectedAs, "velt_test");
    ASSERT_FALSE(sentAs.empty());
    EXPECT_EQ(std::count(sentAs.begin(), sentAs.end(), "velt_test"), std::ptrdiff_t(sentAs.size()));
    bool looked = false;
    for (auto& st : statements)
        if (st.text == "select * from adm_user.users u where s_name = $1") {
            looked = true;
            EXPECT_EQ(st.params, (ParamValues{std::string("velt_test")}));
        }
    EXPECT_TRUE(looked);
    EXPECT_EQ(forms->Form1->caption(), "VELT.ERP (Data Source: " + service() + ")");
    EXPECT_TRUE(loginHiddenMeanwhile);
    // Closing the main window closed the login window: the program's end.
    EXPECT_FALSE(forms->Form23->isShowing());
    for (int shift = 1; shift <= 4; ++shift)
        EXPECT_EQ(std::get<std::string>(forms->DataModule6->smena(shift).param("OK")), "ta");
}

TEST_F(Login, LoginWithoutUserRowHasNoIds) {
    login("velt_test", "velt-test");
    EXPECT_TRUE(mainShown);
    EXPECT_EQ(forms->Form45->UserId, 0);
    EXPECT_EQ(forms->Form45->PersonId, 0);
}

// Nobody's account is used before the person logs in: the window's activation and the main
// window's timer, ticking meanwhile, send nothing.
TEST_F(Login, NothingConnectsBeforeTheLogin) {
    makeForms();
    TForm23& f = *forms->Form23;
    bool openMeanwhile = true;
    whenShown("TForm23", [&] {
        forms->Form1->Timer1.fire();
        openMeanwhile = forms->DataModule6->ADO_DB.isOpen();
        f.Button2.click();
    });
    f.showModal();
    EXPECT_FALSE(openMeanwhile);
    EXPECT_TRUE(statements.empty());
    EXPECT_TRUE(driver.messages.empty());
    EXPECT_FALSE(driver.terminated);
    EXPECT_EQ(f.caption(), "Авторизация (build: " + std::to_string(forms->Form1->BuildDate) + "." +
                               std::to_string(forms->Form1->BuildTime) + ")");
}

// ---- Rights by group ----

struct RightsCase {
    const char* name;
    const char* login;  // a login of the test cluster; nullptr: one the test creates in `group`
    const char* group;
    bool editing;    // add, change, delete shift records
    bool reference;  // "Справочники"; a process reached from an item chooser; the server's consent
    bool browsing;   // shifts, date, grid, refresh of the journal
    bool clearing;   // "База" with "Очистить базу"
};
void PrintTo(const RightsCase& c, std::ostream* os) { *os << c.name; }

class Rights : public Login, public ::testing::WithParamInterface<RightsCase> {
protected:
    void TearDown() override {
        forms.reset();
        if (!created_.empty()) test::TestCluster::instance().adminExec("postgres", "DROP ROLE IF EXISTS " + created_);
        Login::TearDown();
    }
    // A login of this test's own in `group`: roles belong to the whole cluster, and tests run
    // side by side.
    std::string createLogin(const std::string& group) {
        if (group == "velt_observer")
            // An older server lacks the group; two tests may create it at the same moment.
            db->exec("DO $$ BEGIN "
                     "IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'velt_observer') THEN "
                     "CREATE ROLE velt_observer NOLOGIN IN ROLE velt_limited; END IF; "
                     "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$");
        created_ = "velt_" + db->name() + "_" + group.substr(group.find('_') + 1);
        db->exec("CREATE ROLE " + created_ + " LOGIN PASSWORD 'velt-test' IN ROLE " + group);
        return created_;
    }
    std::string created_;
};

TEST_P(Rights, FollowTheLoginsGroup) {
    const auto& c = GetParam();
    std::string name = c.login ? c.login : createLogin(c.group);
    // A product with a process, for the item chooser of a request line.
    db->exec("insert into cmn_inventory_items.inventory_items(id, marka, id_type, id_msm) values"
             " (101, 'Лист 2 мм', 0, 4), (102, 'Рама сварная', 2, 4);"
             "insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values"
             " (201, 'Рама из листа', 102, 101)");
    std::optional<bool> processButtons[3];
    std::string refusal = "-";
    login(name, "velt-test", [&] {
        TForm45& j = *forms->Form45;
        TForm1& main = *forms->Form1;
        for (ui::Button* b : {&j.Button1, &j.Button2, &j.Button3}) EXPECT_EQ(b->isEnabled(), c.editing) << b->name();
        for (ui::Control* b : std::initializer_list<ui::Control*>{&j.Button8, &j.RadioButton1, &j.RadioButton2,
                                                                  &j.RadioButton3, &j.RadioButton4, &j.CBox1,
                                                                  &j.DBGrid2, &j.DateT})
            EXPECT_EQ(b->isEnabled(), c.browsing) << b->name();
        EXPECT_EQ(main.N2.isEnabled(), c.reference);
        EXPECT_EQ(main.N28.isVisible(), c.clearing);
        EXPECT_EQ(main.N12.isVisible(), c.clearing);
        // the program's logins are the administration's, as clearing the database is
        EXPECT_EQ(main.N33.isVisible(), c.clearing);
        if (!c.clearing) {
            EXPECT_THROW(main.N28.click(), ui::UiError);
        }

        // The item chooser of a request line opens the processes of the item on its row.
        whenShown("TForm44", [&] { forms->Form44->Button1.click(); });
        whenShown("TForm3", [&] {
            ui::Grid& grid = forms->Form3->DBGridEh1;
            ASSERT_TRUE(grid.findRow("marka", "Рама сварная"));
            grid.clickCellButton(grid.columnByTitle(""));
        });
        whenShown("TForm4", [&] {
            TForm4& list = *forms->Form4;
            int i = 0;
            for (ui::Button* b : {&list.Button1, &list.Button2, &list.Button3}) processButtons[i++] = b->isUsable();
            if (c.reference) whenShown("TForm33", [] {});
            list.DBGrid1.dblClick();
        });
        forms->Form44->showModal();

        // The server, the last guard, refuses what the client does not offer.
        try {
            forms->DataModule6->ADO_DB.run("insert into cmn_department.department(s_caption, id_parent, type) "
                                           "values ('Проба', 0, -1)");
            refusal = "";
        } catch (const DbError& e) {
            refusal = e.sqlState();
        }
    });
    ASSERT_TRUE(mainShown);
    for (auto& shown : processButtons) EXPECT_EQ(shown, std::optional<bool>(c.reference));
    // A double click on a process opens it only where "Изменить" is offered.
    EXPECT_EQ(std::count(driver.shownForms.begin(), driver.shownForms.end(), "TForm33"), c.reference ? 1 : 0);
    // The process list is offered in full again to whoever opens it next.
    for (ui::Button* b : {&forms->Form4->Button1, &forms->Form4->Button2, &forms->Form4->Button3})
        EXPECT_TRUE(b->isVisible()) << b->name();
    EXPECT_EQ(refusal, c.reference ? "" : "42501");
    EXPECT_EQ(db->value("select count(*) from cmn_department.department where s_caption = 'Проба'"),
              c.reference ? "1" : "0");
    EXPECT_EQ(forms->rights.mayClearDatabase(), c.clearing);
}

INSTANTIATE_TEST_SUITE_P(Logins, Rights, ::testing::Values(
    // Logins of the test's own, one in each group.
    RightsCase{"User", nullptr, "velt_user", true, true, true, false},
    RightsCase{"Limited", nullptr, "velt_limited", false, false, true, false},
    RightsCase{"Observer", nullptr, "velt_observer", false, false, false, false},
    RightsCase{"Admin", nullptr, "velt_admin", true, true, true, true},
    // The names the plant has always kept out, whatever their group.
    RightsCase{"vestra", "vestra", nullptr, false, false, true, false},
    RightsCase{"morion", "morion", nullptr, false, false, true, false},
    RightsCase{"calvex", "calvex", nullptr, false, false, true, false},
    RightsCase{"econom", "econom", nullptr, false, false, false, false},
    RightsCase{"VestraOfTheScreens", "Vestra", nullptr, true, true, true, false},  // names compare case-sensitively
    RightsCase{"velt_test", "velt_test", nullptr, true, true, true, false},
    RightsCase{"velt_admin_test", "velt_admin_test", nullptr, true, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Refusals ----

// A mistyped password costs one message: the window stays, with no connection, for the next try.
TEST_F(Login, AWrongPasswordShowsTheReasonAndLetsThePersonTryAgain) {
    makeForms();
    TForm23& f = *forms->Form23;
    std::string passwordAfter = "-", connectedAs;
    bool openAfter = false, connectionAfter = true;
    size_t messagesAfter = 0, statementsAfter = 1;
    ui::Control* focusAfter = nullptr;
    whenShown("TForm23", [&] {
        f.Edit1.replaceText("velt_test");
        f.Edit2.replaceText("wrong");
        f.Button1.click();
        openAfter = f.isShowing() && !f.isHidden();
        passwordAfter = f.Edit2.text();
        connectionAfter = forms->DataModule6->ADO_DB.isOpen();
        messagesAfter = driver.messages.size();
        focusAfter = f.focused();
        // The main window's timer ticks meanwhile: with nobody logged in it checks nothing.
        forms->Form1->Timer1.fire();
        statementsAfter = statements.size();
        f.Edit2.replaceText("velt-test");
        f.Button1.click();
    });
    whenShown("TForm1", [&] {
        mainShown = true;
        connectedAs = forms->DataModule6->ADO_DB.user();
    });
    f.showModal();

    ASSERT_EQ(messagesAfter, 1u);
    const auto& m = driver.messages[0];
    EXPECT_EQ(m.caption, "Ошибка");
    EXPECT_EQ(m.icon, ui::Icon::Stop);
    std::string head = "Подключение к БД отсутсвует (Data Source: " + service() + ")\n";
    EXPECT_EQ(m.text.substr(0, head.size()), head);
    EXPECT_EQ(m.text.substr(head.size()), "Неверный логин или пароль.");
    EXPECT_TRUE(openAfter);
    EXPECT_EQ(passwordAfter, "");
    EXPECT_EQ(focusAfter, &f.Edit2);
    EXPECT_FALSE(connectionAfter);
    EXPECT_EQ(statementsAfter, 0u);
    EXPECT_FALSE(driver.terminated);
    // The second try, with the right password, logs in.
    EXPECT_TRUE(mainShown);
    EXPECT_EQ(connectedAs, "velt_test");
    EXPECT_EQ(driver.messages.size(), 1u);
}

TEST_F(Login, AnEmptyLoginNameShowsOneMessageAndSendsNoLogin) {
    makeForms();
    TForm23& f = *forms->Form23;
    bool connected = true;
    ui::Control* focusAfter = nullptr;
    whenShown("TForm23", [&] {
        f.Edit1.replaceText("   ");
        f.Edit2.replaceText("velt-test");
        f.Button1.click();
        connected = forms->DataModule6->ADO_DB.isOpen();
        focusAfter = f.focused();
    });
    whenShown("TForm1", [&] { mainShown = true; });
    f.showModal();
    EXPECT_FALSE(mainShown);
    expectOnlyError("Подключение к БД отсутсвует (Data Source: " + service() + ")\nНе указан логин");
    EXPECT_FALSE(connected);
    EXPECT_EQ(f.Edit2.text(), "");
    EXPECT_EQ(focusAfter, &f.Edit1);
    EXPECT_FALSE(driver.terminated);
}

TEST_F(Login, CancelAfterARefusalEndsTheProgram) {
    makeForms();
    TForm23& f = *forms->Form23;
    whenShown("TForm23", [&] {
        f.Edit1.replaceText("velt_test");
        f.Edit2.replaceText("wrong");
        f.Button1.click();
        f.Button2.click();
    });
    whenShown("TForm1", [&] { mainShown = true; });
    f.showModal();  // returns: the program's run is over
    EXPECT_FALSE(mainShown);
    EXPECT_FALSE(f.isShowing());
    EXPECT_EQ(driver.messages.size(), 1u);
}

TEST_F(Login, ServerLineShowsOnlyForServerAndDatabase) {
    makeForms({"db.plant.local", "erp"});
    whenShown("TForm23", [] {});
    forms->Form23->showModal();
    EXPECT_EQ(forms->Form23->Label3.caption(), "Сервер: db.plant.local, БД: erp");

    makeForms({service()});
    whenShown("TForm23", [] {});
    forms->Form23->showModal();
    EXPECT_EQ(forms->Form23->Label3.caption(), "");
}

TEST_F(Login, ServerFormNamesServerAndDatabaseWhenRefused) {
    makeForms({"127.0.0.1", db->name()});
    login("velt_test", "velt-test");
    EXPECT_FALSE(mainShown);
    ASSERT_FALSE(driver.messages.empty());
    std::string head = "Подключение к БД отсутсвует (сервер: 127.0.0.1, БД: " + db->name() + ")\n";
    EXPECT_EQ(driver.messages.back().text.substr(0, head.size()), head);
    EXPECT_EQ(forms->Form1->caption(), "VELT.ERP (сервер: 127.0.0.1, БД: " + db->name() + ")");
}

// libpq would end the password at the NUL and log in with "velt-test".
TEST_F(Login, ANulInThePasswordIsRefusedBeforeAnyConnection) {
    makeForms();
    TForm23& f = *forms->Form23;
    bool stillThere = false, connected = true;
    whenShown("TForm23", [&] {
        f.Edit1.replaceText("velt_test");
        f.Edit2.setTextByUser(std::string("velt-test\0tail", 14));
        f.Button1.click();
        stillThere = f.isShowing();
        connected = forms->DataModule6->ADO_DB.isOpen();
        f.Button2.click();
    });
    whenShown("TForm1", [&] { mainShown = true; });
    f.showModal();
    EXPECT_FALSE(mainShown);
    EXPECT_TRUE(stillThere);
    EXPECT_FALSE(connected);
    EXPECT_EQ(driver.lastMessage().text, "Логин или пароль содержит недопустимые символы");
}

// ---- The access code ----

TEST_F(Login, WithoutConfiguredAccessCodeThePasswordBoxStartsEmpty) {
    makeForms();
    EXPECT_EQ(forms->Form23->Edit2.text(), "");
    EXPECT_TRUE(forms->Form23->Edit2.isPassword());
    // Pressing "Вход" with the empty box logs nobody in.
    login("velt_test", "");
    EXPECT_FALSE(mainShown);
    EXPECT_EQ(driver.messages.size(), 1u);
}

TEST_F(Login, AnAccessCodeWithoutItsAccountIsOff) {
    makeForms({}, withAccessCode("4321", ""));
    EXPECT_EQ(forms->Form23->Edit2.text(), "");
    login("velt_test", "4321");
    EXPECT_FALSE(mainShown);
    EXPECT_EQ(forms->Form45->LoginName, "velt_test");
}

TEST_F(Login, ConfiguredAccessCodeLogsInWithItsOwnAccount) {
    makeForms({}, withAccessCode("4321", "velt_test"));
    EXPECT_EQ(forms->Form23->Edit2.text(), "4321");
    TForm23& f = *forms->Form23;
    std::string connectedAs;
    whenShown("TForm23", [&] {
        f.Edit1.replaceText("anybody");
        f.Button1.click();
    });
    whenShown("TForm1", [&] { connectedAs = forms->DataModule6->ADO_DB.user(); });
    f.showModal();
    EXPECT_EQ(forms->Form45->LoginName, "velt_test");
    EXPECT_EQ(forms->Form45->LoginPassword, "velt-test");
    EXPECT_EQ(connectedAs, "velt_test");
}

// The account's rights, not the typed name's, decide what the windows offer.
TEST_F(Login, TheAccessCodesAccountBringsItsOwnRights) {
    makeForms({}, withAccessCode("4321", "vestra"));
    TForm23& f = *forms->Form23;
    bool reference = true;
    whenShown("TForm23", [&] {
        f.Edit1.replaceText("velt_admin_test");
        f.Button1.click();
    });
    whenShown("TForm1", [&] { reference = forms->Form1->N2.isEnabled(); });
    f.showModal();
    EXPECT_FALSE(reference);
    EXPECT_FALSE(forms->Form1->N28.isVisible());
}

// ---- The schema version ----

// What the database records of its migrations, against the version the client is built for.
enum class Recorded { ClientsOwn, Release1, NoRecord, Newer };
struct SchemaCase {
    const char* name;
    Recorded recorded;
    const char* refusal;  // nullptr: the login goes on
};
void PrintTo(const SchemaCase& c, std::ostream* os) { *os << c.name; }

class SchemaVersion : public Login, public ::testing::WithParamInterface<SchemaCase> {
protected:
    void record(Recorded recorded) {
        switch (recorded) {
        case Recorded::ClientsOwn: break;
        case Recorded::Release1: db->exec("delete from public.schema_migration where version > 1"); break;
        // made before migrations were recorded
        case Recorded::NoRecord: db->exec("drop table public.schema_migration"); break;
        case Recorded::Newer:
            db->exec("insert into public.schema_migration(version, name, checksum) values (" +
                     std::to_string(schemaVersion() + 1) + ", 'from_a_newer_client', '-')");
            break;
        }
    }
};

// Right after the build check the login learns the database's schema version: one the client
// was not built for stops the login there, with the connection let go and the window kept for
// another try once the administrator has upgraded the database or the client is replaced.
TEST_P(SchemaVersion, DecidesWhetherTheLoginGoesOn) {
    const auto& c = GetParam();
    record(c.recorded);
    makeForms();
    TForm23& f = *forms->Form23;
    bool connectedAfter = true, windowAfter = false;
    std::string passwordAfter = "-";
    whenShown("TForm23", [&] {
        f.Edit1.replaceText("velt_test");
        f.Edit2.replaceText("velt-test");
        f.Button1.click();
        connectedAfter = forms->DataModule6->ADO_DB.isOpen();
        windowAfter = f.isShowing() && !f.isHidden();
        passwordAfter = f.Edit2.text();
    });
    whenShown("TForm1", [&] { mainShown = true; });
    f.showModal();

    bool lookedUp = false, readVersion = false;
    for (auto& t : statementTexts()) {
        lookedUp = lookedUp || t == "select * from adm_user.users u where s_name = $1";
        readVersion = readVersion || t.find("schema_migration") != std::string::npos;
    }
    EXPECT_TRUE(readVersion);
    EXPECT_FALSE(driver.terminated);
    if (!c.refusal) {
        EXPECT_TRUE(driver.messages.empty());
        EXPECT_TRUE(mainShown);
        EXPECT_TRUE(lookedUp);
        return;
    }
    expectOnlyError(c.refusal);
    EXPECT_FALSE(mainShown);
    EXPECT_FALSE(lookedUp);
    EXPECT_FALSE(connectedAfter);
    EXPECT_TRUE(windowAfter);
    EXPECT_EQ(passwordAfter, "");
    EXPECT_EQ(forms->Form45->UserId, 0);
}

INSTANTIATE_TEST_SUITE_P(Databases, SchemaVersion, ::testing::Values(
    SchemaCase{"TheClientsOwn", Recorded::ClientsOwn, nullptr},
    SchemaCase{"AtRelease1", Recorded::Release1,
               "База данных устарела: её должен обновить администратор (velt-db upgrade)."},
    SchemaCase{"WithoutARecord", Recorded::NoRecord,
               "База данных устарела: её должен обновить администратор (velt-db upgrade)."},
    SchemaCase{"Newer", Recorded::Newer, "Программа устарела: установите новую версию VELT.ERP."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The installation file at start-up ----

struct InstallationFileCase {
    const char* name;
    mode_t mode;
    bool password;     // the file holds access_password
    const char* said;  // the caption of what the person is told; nullptr: nothing
    bool used;         // its access code fills the password box
};
void PrintTo(const InstallationFileCase& c, std::ostream* os) { *os << c.name; }

class InstallationFile : public Login, public ::testing::WithParamInterface<InstallationFileCase> {
protected:
    void SetUp() override {
        Login::SetUp();
        char tmpl[] = "/tmp/velt-conf-XXXXXX";
        dir_ = mkdtemp(tmpl);
        const char* old = std::getenv("XDG_CONFIG_HOME");
        if (old) savedConfigHome_ = old;
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        // The rest of the program reads the cluster's configuration from there.
        if (savedConfigHome_) setenv("XDG_CONFIG_HOME", savedConfigHome_->c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
        Login::TearDown();
    }
    std::string dir_;
    std::optional<std::string> savedConfigHome_;
};

TEST_P(InstallationFile, IsUsedOnlyWhenNobodyElseMayChangeIt) {
    const auto& c = GetParam();
    std::filesystem::create_directories(dir_ + "/velt-erp");
    std::string path = dir_ + "/velt-erp/installation.conf";
    std::ofstream(path) << "access_code=4321\naccess_user=velt_test\n"
                        << (c.password ? "access_password=velt-test\n" : "");
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    std::string prefilled = "-";
    whenShown("TForm23", [&] {
        auto* window = dynamic_cast<TForm23*>(ui::Application::instance().findForm("TForm23"));
        prefilled = window ? window->Edit2.text() : "-";
    });
    int rc = runClient({service()});
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(prefilled, c.used ? "4321" : "");
    if (!c.said) {
        EXPECT_TRUE(driver.messages.empty());
        return;
    }
    ASSERT_EQ(driver.messages.size(), 1u);
    const auto& m = driver.messages[0];
    EXPECT_EQ(m.caption, c.said);
    EXPECT_EQ(m.icon, std::string(c.said) == "Ошибка" ? ui::Icon::Stop : ui::Icon::Warning);
    EXPECT_NE(m.text.find("Файл настроек " + path + " "), std::string::npos) << m.text;
    EXPECT_NE(m.text.find("chmod 600 " + path), std::string::npos) << m.text;
}

INSTANTIATE_TEST_SUITE_P(Modes, InstallationFile, ::testing::Values(
    InstallationFileCase{"OwnersOnly", 0600, true, nullptr, true},
    InstallationFileCase{"ReadableWithAPassword", 0644, true, "Предупреждение", true},
    InstallationFileCase{"ReadableWithoutAPassword", 0644, false, nullptr, true},
    InstallationFileCase{"GroupMayWrite", 0660, true, "Ошибка", false},
    InstallationFileCase{"OthersMayWrite", 0602, false, "Ошибка", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The style ----

TEST_F(Login, StyleChoiceIsAppliedAndStored) {
    makeForms();
    TForm23& f = *forms->Form23;
    EXPECT_EQ(f.ComboBox1.items(), (std::vector<std::string>{"Fusion", "Onyx Blue", "Windows"}));
    whenShown("TForm23", [&] { f.ComboBox1.choose("Fusion"); });
    f.showModal();
    EXPECT_EQ(ui::Application::instance().activeStyle(), "Fusion");
    EXPECT_EQ(driver.appliedStyles.back(), "Fusion");
}

TEST_F(Login, CancelClosesTheWindowAndSendsNothingMore) {
    makeForms();
    TForm23& f = *forms->Form23;
    whenShown("TForm23", [&] {
        clearStatements();
        f.Edit1.replaceText("velt_test");
        f.Button2.click();
    });
    f.showModal();
    EXPECT_FALSE(f.isShowing());
    EXPECT_TRUE(statements.empty());
}

} // namespace
} // namespace velt
