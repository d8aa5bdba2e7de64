// "Пользователи программы" (TForm75) and its editor (TForm76), reached as the administration
// reaches them: "Справочники" → "Пользователи программы". Each button runs the server's routine
// with the typed values as parameters; the tests check what was sent, the roles the server
// holds afterwards, that the login really signs in (or no longer does) and what was shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/login.h"
#include "app/main_window.h"
#include "reference/login_editor.h"
#include "reference/login_list.h"
#include "tests/support/app_fixture.h"
#include "tests/support/login_roles.h"

namespace velt {
namespace {

using Rows = std::vector<std::string>;

// Fixture for the logins window. A `LoginRoles` helper is built over the same database, and three
// persons are seeded: ids 40 and 41 without `b_employee`, and 42 with `b_employee` false, so the
// editor's person lookup should list only the first two.
class Logins : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // `roles` needs `*db`, so it is made only after `AppTest::SetUp`. `TearDown` releases
        // forms, then `roles`, in reverse order, all before the base teardown.
        roles = std::make_unique<test::LoginRoles>(*db);
        db->exec("insert into cmn_contractor.person(id, s_caption) values (40, 'Иванов И.И.'), (41, 'Петров П.П.');"
                 "insert into cmn_contractor.person(id, s_caption, b_employee) values (42, 'Сидоров (уволен)', false)");
    }
    void TearDown() override {
        forms.reset();
        roles.reset();
        AppTest::TearDown();
    }

    TForm75& list() { return *forms->Form75; }
    TForm76& editor() { return *forms->Form76; }

    // A login made beforehand by the administration's routine.
    std::string made(const std::string& stem, const std::string& group, long long person = 40) {
        std::string name = roles->name(stem);
        db->exec("select adm_user.login_add('" + name + "', " + std::to_string(person) + ", '" + group +
                 "', 'first-pass-1')");
        return name;
    }

    // "Справочники" → "Пользователи программы"; `body` acts in the window.
    void logins(const std::function<void()>& body) {
        whenShown("TForm1", [&] { forms->Form1->N33.click(); });
        whenShown("TForm75", body);
        forms->Form1->showModal();
    }

    // One string per grid row, cells joined with " | " in column order. An empty last cell still
    // leaves its separator: a login that never signed in ends in "- | ", not "-".
    static Rows shown(const ui::Grid& g) {
        Rows out;
        for (int r = 0; r < g.rowCount(); ++r) {
            std::string line;
            for (int c = 0; c < int(g.columns.size()); ++c) line += (c ? " | " : "") + g.cellText(r, c);
            out.push_back(line);
        }
        return out;
    }
    // The row of `login` in the grid, chosen as a person clicks it.
    void choose(const std::string& login) {
        const ui::Grid& g = list().DBGridEh1;
        for (int r = 0; r < g.rowCount(); ++r)
            if (g.cellText(r, 0) == login) {
                list().DBGridEh1.chooseRow(r);
                return;
            }
        FAIL() << login << " is not listed";
    }
    // The calls of the logins' routines among the statements sent, with their parameters.
    Rows routineCalls() const {
        Rows out;
        for (auto& s : statements)
            if (s.text.find("adm_user.login_") != std::string::npos && s.text.find("login_list") == std::string::npos &&
                s.text.find("login_groups") == std::string::npos)
                out.push_back(withParams(s));
        return out;
    }

    // Used to name test logins and to ask the server directly about a login's groups and whether a
    // password still connects.
    std::unique_ptr<test::LoginRoles> roles;
};

TEST_F(Logins, OnlyTheAdministrationIsOfferedTheWindow) {
    connectAsUser("velt_test");
    EXPECT_FALSE(forms->Form1->N33.isVisible());
    // A hidden item throws `UiError` on click, so an ordinary user cannot reach the window through
    // N33 at all.
    EXPECT_THROW(forms->Form1->N33.click(), ui::UiError);
    connectAsUser("velt_admin_test");
    EXPECT_TRUE(forms->Form1->N33.isVisible());
    EXPECT_EQ(forms->Form1->N33.caption(), "Пользователи программы");
    // The parent is compared by address, so N33 must sit directly under N2.
    EXPECT_EQ(forms->Form1->N33.parent(), &forms->Form1->N2);
}

TEST_F(Logins, TheListShowsLoginPersonGroupActiveAndLastSignIn) {
    std::string user = made("alpha", "velt_user", 40);
    std::string observer = made("beta", "velt_observer", 41);
    // The observer is locked, so its row shows "-". The user gets a fixed sign-in time stored as
    // 08:15 UTC.
    db->exec("select adm_user.login_lock('" + observer + "');"
             "update adm_user.users set d_last_login = '2024-03-05 08:15+00' where s_name = '" + user + "'");
    connectAsUser("velt_admin_test");
    // Sets the application's own connection to UTC, so '08:15+00' shows as 08:15 whatever zone the
    // machine runs in.
    forms->DataModule6->ADO_DB.run("set timezone = 'UTC'");
    logins([&] {
        EXPECT_EQ(list().caption(), "Пользователи программы (75)");
        Rows titles;
        for (auto& c : list().DBGridEh1.columns) titles.push_back(c.title);
        EXPECT_EQ(titles, (Rows{"Логин", "Сотрудник", "Права", "Активен", "Последний вход"}));
        EXPECT_EQ(shown(list().DBGridEh1), (Rows{user + " | Иванов И.И. | Полные права | + | 05.03.2024 08:15",
                                                 observer + " | Петров П.П. | Наблюдатель | - | "}));
    });
    // Once the window has gone, the list's dataset must be closed as well.
    EXPECT_FALSE(list().logins.isActive());
}

TEST_F(Logins, AddMakesALoginThatSignsIn) {
    connectAsUser("velt_admin_test");
    std::string name = roles->name("ivanov");
    logins([&] {
        whenShown("TForm76", [&] {
            TForm76& e = editor();
            EXPECT_EQ(e.caption(), "Новый пользователь программы (76)");
            EXPECT_EQ(e.ComboBox1.items(), (Rows{"Полные права", "Ограниченные", "Наблюдатель", "Администрирование"}));
            // No group is preselected. The NoGroup refusal relies on this: leaving the combo
            // untouched counts as empty.
            EXPECT_EQ(e.ComboBox1.itemIndex(), -1);
            // employees only
            Rows people;
            // Person 42, stored with `b_employee` false, must not be offered.
            for (auto& [key, text] : e.LCB_person.entries()) people.push_back(text);
            EXPECT_EQ(people, (Rows{"Иванов И.И.", "Петров П.П."}));
            EXPECT_TRUE(e.Edit2.isPassword());
            EXPECT_TRUE(e.Edit3.isPassword());
            e.Edit1.replaceText(name);
            e.LCB_person.choose("Петров П.П.");
            e.ComboBox1.choose("Ограниченные");
            e.Edit2.replaceText("first-pass-1");
            e.Edit3.replaceText("first-pass-1");
            e.Button1.click();
            EXPECT_FALSE(e.isShowing());
        });
        list().Button1.click();
        EXPECT_EQ(shown(list().DBGridEh1), (Rows{name + " | Петров П.П. | Ограниченные | + | "}));
    });
    // Exactly one call. The person goes as the text '41', and the label "Ограниченные" is sent as
    // the role `velt_limited`.
    EXPECT_EQ(routineCalls(), (Rows{"select adm_user.login_add('" + name + "', '41', 'velt_limited', 'first-pass-1')"}));
    EXPECT_TRUE(driver.messages.empty());
    EXPECT_EQ(roles->groupsOf(name), "velt_limited");
    EXPECT_TRUE(roles->canConnect(name, "first-pass-1"));
    // what was typed does not stay in the window
    EXPECT_EQ(editor().Edit2.text(), "");
    EXPECT_EQ(editor().Edit3.text(), "");
}

// One refused add. An empty `person` or `group` leaves that field unchosen, checked through
// `*c.person` and `*c.group`. The name is printed as the case's test name.
struct AddRefusal {
    const char* name;
    const char* login;  // {login} stands for a login of the test
    const char* person;
    const char* group;
    const char* password;
    const char* repeated;
    const char* message;
    // False for refusals the editor makes before sending anything. True when `adm_user.login_add`
    // runs and the server's refusal is shown.
    bool sent;  // whether the server was asked (and refused)
};

// Lets gtest print a case by its name instead of dumping the struct.
void PrintTo(const AddRefusal& c, std::ostream* os) { *os << c.name; }

class AddRefusals : public Logins, public ::testing::WithParamInterface<AddRefusal> {};

TEST_P(AddRefusals, LeaveTheEditorOpenAndNoLogin) {
    const auto& c = GetParam();
    std::string login = c.login;
    std::string own = roles->name("newcomer");
    // "{login}" is replaced by a fresh test name. The other values are typed exactly as given.
    if (login == "{login}") login = own;
    connectAsUser("velt_admin_test");
    // `pg_roles` is counted before and after, so a role left behind by a refused `login_add` would
    // fail the test.
    std::string before = db->value("select count(*) from pg_roles");
    logins([&] {
        whenShown("TForm76", [&] {
            TForm76& e = editor();
            e.Edit1.replaceText(login);
            if (*c.person) e.LCB_person.choose(c.person);
            if (*c.group) e.ComboBox1.choose(c.group);
            e.Edit2.replaceText(c.password);
            e.Edit3.replaceText(c.repeated);
            e.Button1.click();
            // On refusal the editor stays open. `Button2` then closes it, and the list opened
            // afterwards must still be empty.
            EXPECT_TRUE(e.isShowing());
            e.Button2.click();
        });
        list().Button1.click();
        EXPECT_TRUE(list().logins.isEmpty());
    });
    expectOnlyError(c.message);
    EXPECT_EQ(routineCalls().size(), c.sent ? 1u : 0u);
    EXPECT_EQ(db->value("select count(*) from pg_roles"), before);
    // The fixture makes no logins, so any row here would come from the refused add.
    EXPECT_EQ(db->value("select count(*) from adm_user.users"), "0");
}

// Five cases are stopped in the window: the passwords differ, or a field is empty, where "  "
// counts as empty. Three reach the server: a name with a semicolon and spaces, the name
// "postgres", and the five-character password "short", which is below 8.
INSTANTIATE_TEST_SUITE_P(Logins, AddRefusals, ::testing::Values(
    AddRefusal{"PasswordsDiffer", "{login}", "Иванов И.И.", "Полные права", "first-pass-1", "first-pass-2",
               "Пароли не совпадают!", false},
    AddRefusal{"NoPerson", "{login}", "", "Полные права", "first-pass-1", "first-pass-1",
               "Все поля должны быть заполнены!", false},
    AddRefusal{"NoGroup", "{login}", "Иванов И.И.", "", "first-pass-1", "first-pass-1",
               "Все поля должны быть заполнены!", false},
    AddRefusal{"NoPassword", "{login}", "Иванов И.И.", "Полные права", "  ", "  ", "Все поля должны быть заполнены!",
               false},
    AddRefusal{"NoName", "  ", "Иванов И.И.", "Полные права", "first-pass-1", "first-pass-1",
               "Все поля должны быть заполнены!", false},
    AddRefusal{"HostileName", "x; drop table adm_user.users", "Иванов И.И.", "Полные права", "first-pass-1",
               "first-pass-1",
               "Недопустимое имя входа: только строчные латинские буквы, цифры и «_», не более 30 знаков, первой — "
               "буква или «_».",
               true},
    AddRefusal{"Superuser", "postgres", "Иванов И.И.", "Администрирование", "first-pass-1", "first-pass-1",
               "Имя входа «postgres» занято сервером базы данных: выберите другое.", true},
    AddRefusal{"ShortPassword", "{login}", "Иванов И.И.", "Полные права", "short", "short",
               "Пароль должен быть не короче 8 знаков.", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Adding an existing name is refused with its own message. The login's group and password must
// stay exactly as `made` left them.
TEST_F(Logins, ALoginIsNotMadeTwice) {
    std::string name = made("twice", "velt_user");
    connectAsUser("velt_admin_test");
    logins([&] {
        whenShown("TForm76", [&] {
            TForm76& e = editor();
            e.Edit1.replaceText(name);
            e.LCB_person.choose("Петров П.П.");
            e.ComboBox1.choose("Администрирование");
            e.Edit2.replaceText("other-pass-1");
            e.Edit3.replaceText("other-pass-1");
            e.Button1.click();
        });
        list().Button1.click();
    });
    expectOnlyError("Логин «" + name + "» уже есть.");
    EXPECT_EQ(roles->groupsOf(name), "velt_user");
    EXPECT_TRUE(roles->canConnect(name, "first-pass-1"));
}

// In password mode the name is shown read-only and the person and group are hidden. The first
// click has mismatched passwords and keeps the editor open. Only the second, matching click sends
// `login_set_password`, once.
TEST_F(Logins, ANewPasswordReplacesTheOld) {
    std::string name = made("changer", "velt_user");
    connectAsUser("velt_admin_test");
    logins([&] {
        choose(name);
        whenShown("TForm76", [&] {
            TForm76& e = editor();
            EXPECT_EQ(e.caption(), "Смена пароля (76)");
            EXPECT_EQ(e.Edit1.text(), name);
            EXPECT_TRUE(e.Edit1.isReadOnly());
            EXPECT_FALSE(e.LCB_person.isVisible());
            EXPECT_FALSE(e.ComboBox1.isVisible());
            e.Edit2.replaceText("new-password-2");
            e.Edit3.replaceText("new-password-3");
            e.Button1.click();
            EXPECT_TRUE(e.isShowing());
            e.Edit3.replaceText("new-password-2");
            e.Button1.click();
        });
        list().Button2.click();
    });
    expectOnlyError("Пароли не совпадают!");
    EXPECT_EQ(routineCalls(), (Rows{"select adm_user.login_set_password('" + name + "', 'new-password-2')"}));
    EXPECT_TRUE(roles->canConnect(name, "new-password-2"));
    EXPECT_FALSE(roles->canConnect(name, "first-pass-1"));
}

// `open` is connected before the lock. After the lock, running a statement on it throws, so
// locking also ends sessions already open. The second login must be untouched throughout.
TEST_F(Logins, ALockCutsTheLoginOffAndAnUnlockLetsItBack) {
    std::string name = made("leaver", "velt_user");
    std::string other = made("stayer", "velt_user", 41);
    auto open = roles->connect(name, "first-pass-1");
    ASSERT_TRUE(open);
    connectAsUser("velt_admin_test");
    logins([&] {
        choose(name);
        // "No" changes nothing
        driver.answer(ui::Answer::No);
        list().Button3.click();
        // Answering No to the confirmation sends nothing.
        EXPECT_TRUE(routineCalls().empty());

        driver.answer(ui::Answer::Yes);
        list().Button3.click();
        EXPECT_EQ(shown(list().DBGridEh1), (Rows{name + " | Иванов И.И. | Полные права | - | ",
                                                 other + " | Петров П.П. | Полные права | + | "}));
        // After the refresh, the current record is still the locked login, not the first row by
        // chance.
        EXPECT_EQ(list().DBGridEh1.dataset()->field("login").asString(), name);
        EXPECT_FALSE(roles->canConnect(name, "first-pass-1"));
        EXPECT_THROW(open->run("select 1"), DbError);

        list().Button4.click();
        EXPECT_EQ(shown(list().DBGridEh1)[0], name + " | Иванов И.И. | Полные права | + | ");
    });
    // Two messages: one confirmation for each `Button3` click. The unlock asks nothing.
    ASSERT_EQ(driver.messages.size(), 2u);
    EXPECT_EQ(driver.messages[0].text,
              "Заблокировать логин «" + name + "»? Войти под ним будет нельзя, его открытые сеансы будут закрыты.");
    EXPECT_EQ(driver.messages[0].caption, "Блокировка");
    EXPECT_EQ(routineCalls(), (Rows{"select adm_user.login_lock('" + name + "')",
                                    "select adm_user.login_unlock('" + name + "')"}));
    EXPECT_TRUE(roles->canConnect(name, "first-pass-1"));
    EXPECT_TRUE(roles->canConnect(other, "first-pass-1"));
}

// A lone `velt_admin` login can be neither locked nor moved to another group. Each refusal keeps
// the state intact, and the editor stays open after its refused save.
TEST_F(Logins, TheLastAdministratorIsNotLockedNorMoved) {
    std::string chief = made("chief", "velt_admin");
    connectAsUser("velt_admin_test");
    logins([&] {
        choose(chief);
        driver.answer(ui::Answer::Yes);
        list().Button3.click();
        EXPECT_EQ(shown(list().DBGridEh1), (Rows{chief + " | Иванов И.И. | Администрирование | + | "}));
        whenShown("TForm76", [&] {
            editor().ComboBox1.choose("Полные права");
            editor().Button1.click();
            EXPECT_TRUE(editor().isShowing());
        });
        list().Button5.click();
    });
    std::string refusal = "Логин «" + chief + "» — последний действующий администратор: сначала назначьте другого.";
    // Messages, in order: the lock confirmation, the server's refusal of the lock (captioned
    // "Ошибка"), then the same refusal text for the group change.
    ASSERT_EQ(driver.messages.size(), 3u);
    EXPECT_EQ(driver.messages[1].text, refusal);
    EXPECT_EQ(driver.messages[1].caption, "Ошибка");
    EXPECT_EQ(driver.messages[2].text, refusal);
    EXPECT_EQ(roles->groupsOf(chief), "velt_admin");
    EXPECT_TRUE(roles->canConnect(chief, "first-pass-1"));
}

// In rights mode the combo is prefilled with the current group's label, and the password and
// person fields are hidden. `Button5` opens this mode, and the grid shows the new label
// afterwards.
TEST_F(Logins, AnotherGroupMovesTheRights) {
    std::string name = made("mover", "velt_user");
    connectAsUser("velt_admin_test");
    logins([&] {
        choose(name);
        whenShown("TForm76", [&] {
            TForm76& e = editor();
            EXPECT_EQ(e.caption(), "Смена прав (76)");
            EXPECT_EQ(e.ComboBox1.text(), "Полные права");
            EXPECT_FALSE(e.Edit2.isVisible());
            EXPECT_FALSE(e.Edit3.isVisible());
            EXPECT_FALSE(e.LCB_person.isVisible());
            e.ComboBox1.choose("Наблюдатель");
            e.Button1.click();
        });
        list().Button5.click();
        EXPECT_EQ(shown(list().DBGridEh1), (Rows{name + " | Иванов И.И. | Наблюдатель | + | "}));
    });
    EXPECT_EQ(routineCalls(), (Rows{"select adm_user.login_set_group('" + name + "', 'velt_observer')"}));
    EXPECT_EQ(roles->groupsOf(name), "velt_observer");
    // a write the old group could make is refused now
    auto c = roles->connect(name, "first-pass-1");
    ASSERT_TRUE(c);
    // 42501 is PostgreSQL's insufficient_privilege state: as an observer, the login can no longer
    // insert a department.
    EXPECT_EQ(test::stateOfCall(*c, "insert into cmn_department.department(s_caption, id_parent, type)"
                                    " values ('Цех 9', 0, -1)", {}),
              "42501");
}

// The login window records the sign-in the list shows, for any group, and offers the window to
// the administration only.
TEST_F(Logins, TheLoginRecordsItsSignIn) {
    std::string limited = made("signer", "velt_limited");
    std::string chief = made("chief", "velt_admin", 41);
    // `makeForms` and `forms.reset` bracket each pass, so each login goes through a fresh login
    // window and main window.
    for (const std::string& name : {limited, chief}) {
        makeForms();
        TForm23& f = *forms->Form23;
        bool offered = false;
        whenShown("TForm23", [&] {
            f.Edit1.replaceText(name);
            f.Edit2.replaceText("first-pass-1");
            f.Button1.click();
        });
        whenShown("TForm1", [&] { offered = forms->Form1->N33.isVisible(); });
        f.showModal();
        // N33 must be visible only for the `velt_admin` login. The name labels which pass failed.
        EXPECT_EQ(offered, name == chief) << name;
        EXPECT_EQ(db->value("select d_last_login > now() - interval '1 hour' from adm_user.users where s_name = '" +
                            name + "'"),
                  "t")
            << name;
        forms.reset();
    }
    // Both passes must have stamped `d_last_login`. The fixture leaves no other login with a value
    // there.
    EXPECT_EQ(db->value("select count(*) from adm_user.users where d_last_login is not null"), "2");
}

} // namespace
} // namespace velt
