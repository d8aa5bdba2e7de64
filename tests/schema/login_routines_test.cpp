// The server's routines that keep the program's logins (sql/schema/88_logins.sql): only the
// administration runs them, names are checked and never pasted, passwords set and reset,
// locks cut a login off, groups move its rights, and no database loses its last active
// administrator.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "data/connection.h"
#include "data/row_access.h"
#include "tests/support/login_roles.h"
#include "tests/support/test_db.h"

namespace velt {
namespace {

using test::stateOfCall;

// Parameters in order: the login's name, the person's id, the group and the password, as the add
// helper below passes them. The test expects a call that goes through to give an empty state.
constexpr const char* kAdd = "select adm_user.login_add($1, $2, $3, $4)";
// Takes a fifth parameter, a caption. AddNeedsAPersonAndAPassword uses it to name the first
// administrator when no person row exists yet, passing person 0.
constexpr const char* kAddNamed = "select adm_user.login_add($1, $2, $3, $4, $5)";
constexpr const char* kPassword = "select adm_user.login_set_password($1, $2)";
constexpr const char* kLock = "select adm_user.login_lock($1)";
constexpr const char* kUnlock = "select adm_user.login_unlock($1)";
constexpr const char* kGroup = "select adm_user.login_set_group($1, $2)";
constexpr const char* kList = "select * from adm_user.login_list()";

// Each test gets a fresh database from SetUp. It holds department 10 and persons 40 and 41, and an
// open connection for the administration login that the call helper and the add helper use.
class LoginRoutines : public ::testing::Test {
protected:
    // Order matters here. roles is built on the database, and the rows must exist before any login
    // is added, because add names person 40 by default.
    void SetUp() override {
        db = std::make_unique<test::TestDatabase>();
        roles = std::make_unique<test::LoginRoles>(*db);
        db->exec("insert into cmn_department.department(id, s_caption, id_parent, type) values (10, 'Цех 1', 0, -1);"
                 "insert into cmn_contractor.person(id, s_caption) values (40, 'Иванов И.И.'), (41, 'Петров П.П.')");
        admin = roles->connect("velt_admin_test", "velt-test");
        // Every routine call in the fixture goes through this connection, so a failed connect
        // stops the test before any of them.
        ASSERT_TRUE(admin);
    }
    // Releases the connections first, then the roles helper, then the database: the reverse of the
    // order SetUp made them in.
    void TearDown() override {
        admin.reset();
        others.clear();
        roles.reset();
        db.reset();
    }

    // Makes a login through the routine, as the administration does; fails the test otherwise.
    std::string add(const std::string& stem, const std::string& group, const std::string& password = "first-pass-1",
                    const std::string& person = "40") {
        std::string name = roles->name(stem);
        std::string message;
        EXPECT_EQ(stateOfCall(*admin, kAdd, {name, person, group, password}, &message), "") << message;
        return name;
    }
    // Runs the statement as the fixture's administrator. It returns the SQLSTATE the test compares
    // against, and writes the server's message to *message when a pointer is given.
    std::string call(const char* text, const ParamValues& params, std::string* message = nullptr) {
        return stateOfCall(*admin, text, params, message);
    }
    // Each connection is kept in others until TearDown. others holds unique_ptrs, so the
    // Connection objects never move when the vector grows, and the returned reference stays valid
    // for the whole test.
    Connection& as(const std::string& login, const std::string& password) {
        others.push_back(roles->connect(login, password));
        EXPECT_TRUE(others.back()) << login << " cannot connect";
        return *others.back();
    }
    // Joins the login's users row with "|". The fields are caption, registered today, active,
    // person id, and not closed. A fresh login for person 40 reads "Иванов И.И.|t|t|40|t". With no
    // row the result is "(none)".
    std::string userRow(const std::string& login) {
        auto r = db->rows("select s_caption, d_registered = current_date, b_active, id_person, d_closed is null"
                          " from adm_user.users where s_name = '" + login + "'");
        if (r.empty()) return "(none)";
        std::string out;
        for (auto& v : r[0]) out += (out.empty() ? "" : "|") + v;
        return out;
    }
    // Reads the role's rolcanlogin flag. A name with no role also gives false, since the empty
    // value is not "t".
    bool mayLogIn(const std::string& login) {
        return db->value("select rolcanlogin from pg_roles where rolname = '" + login + "'") == "t";
    }

    // Field order is the reverse of TearDown's release order.
    std::unique_ptr<test::TestDatabase> db;
    std::unique_ptr<test::LoginRoles> roles;
    std::unique_ptr<Connection> admin;
    // Sessions opened by as(); they live until TearDown so tests can keep using a session after a
    // lock or a group change.
    std::vector<std::unique_ptr<Connection>> others;
};

// ---- who may run them ----

TEST_F(LoginRoutines, OnlyTheAdministrationRunsThem) {
    // target exists and is checked after the loop for changes. fresh is only a name and must still
    // have no role afterwards.
    std::string target = add("target", "velt_user");
    std::string fresh = roles->name("fresh");
    struct Call {
        const char* text;
        ParamValues params;
    };
    // Includes the helper routines login_groups, login_check_name and login_put_password, so
    // refusal is checked for those too, not only for the five main routines.
    const Call calls[] = {
        {kAdd, {fresh, "40", "velt_admin", "other-pass-1"}},
        {kPassword, {target, "other-pass-1"}},
        {kLock, {target}},
        {kUnlock, {target}},
        {kGroup, {target, "velt_admin"}},
        {kList, {}},
        {"select * from adm_user.login_groups()", {}},
        {"select adm_user.login_check_name($1)", {fresh}},
        {"select adm_user.login_put_password($1, $2)", {target, "other-pass-1"}},
    };
    // Three logins outside the administration, each expected to get 42501 (insufficient privilege)
    // from every call.
    for (const char* login : {"velt_test", "vestra", "econom"}) {
        Connection& c = as(login, "velt-test");
        for (const auto& call : calls) {
            std::string message;
            EXPECT_EQ(stateOfCall(c, call.text, call.params, &message), "42501")
                << login << " may run " << call.text << ": " << message;
        }
    }
    // Nothing any refused call asked for took effect. fresh has no role, and target keeps its
    // login, its only group and its first password.
    EXPECT_EQ(db->value("select count(*) from pg_roles where rolname = '" + fresh + "'"), "0");
    EXPECT_TRUE(mayLogIn(target));
    EXPECT_EQ(roles->groupsOf(target), "velt_user");
    EXPECT_TRUE(roles->canConnect(target, "first-pass-1"));
}

// ---- names and groups ----

struct HostileCase {
    // Used only as the parameterised test's name suffix.
    const char* name;
    const char* login;
    const char* state;  // what the server answers
    const char* words;  // in its message
};

// Prints only the login, so a failure report shows the name that was tried.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.login; }

class HostileNames : public LoginRoutines, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileNames, AreRefusedAndNeverReachAStatement) {
    const auto& c = GetParam();
    std::string before = db->value("select count(*) from pg_roles");
    std::string message;
    EXPECT_EQ(call(kAdd, {std::string(c.login), "40", "velt_user", "first-pass-1"}, &message), c.state) << message;
    EXPECT_NE(message.find(c.words), std::string::npos) << message;
    EXPECT_EQ(db->value("select count(*) from pg_roles"), before);
    // This test adds no login, so any users row would have to come from the refused call.
    EXPECT_EQ(db->value("select count(*) from adm_user.users"), "0");
    // An existing role of that name is none of the routines' business either.
    for (const char* text : {kPassword, kLock, kUnlock, kGroup}) {
        ParamValues params{std::string(c.login)};
        // The comparison is by pointer. It holds because text iterates over these same constants.
        if (text == kPassword) params.push_back(std::string("other-pass-1"));
        if (text == kGroup) params.push_back(std::string("velt_user"));
        EXPECT_EQ(call(text, params, &message), c.state) << text << ": " << message;
    }
}

// Two outcomes. 22023 (invalid parameter value) covers names of the wrong shape: quotes, capitals,
// blanks, Cyrillic, empty, a leading digit, or 31 characters. 42939 (reserved name) covers names
// already held by the server, the program's own groups and prefix, and reserved words.
INSTANTIATE_TEST_SUITE_P(Logins, HostileNames, ::testing::Values(
    HostileCase{"Statement", "x; drop table adm_user.users", "22023", "Недопустимое имя входа"},
    HostileCase{"Quoted", "\"a\"", "22023", "Недопустимое имя входа"},
    HostileCase{"Quote", "o'neil", "22023", "Недопустимое имя входа"},
    HostileCase{"CapitalLetters", "Ivanov", "22023", "Недопустимое имя входа"},
    HostileCase{"Blank", "ivan ivanov", "22023", "Недопустимое имя входа"},
    HostileCase{"Cyrillic", "иванов", "22023", "Недопустимое имя входа"},
    HostileCase{"Empty", "", "22023", "Недопустимое имя входа"},
    HostileCase{"LeadingDigit", "1c", "22023", "Недопустимое имя входа"},
    HostileCase{"LongerThanTheColumn", "abcdefghijklmnopqrstuvwxyz01234", "22023", "Недопустимое имя входа"},
    HostileCase{"Superuser", "postgres", "42939", "занято сервером"},
    HostileCase{"GroupRole", "velt_admin", "42939", "занято сервером"},
    HostileCase{"OwnPrefix", "velt_test", "42939", "занято сервером"},
    HostileCase{"ServerRole", "pg_read_server_files", "42939", "занято сервером"},
    HostileCase{"Public", "public", "42939", "занято сервером"},
    HostileCase{"ReservedWord", "select", "42939", "занято сервером"},
    HostileCase{"SessionUser", "session_user", "42939", "занято сервером"},
    HostileCase{"OldBootstrapLogin", "sys", "42939", "занято сервером"}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks group handling in two ways. A group must be one of the program's own, matched exactly. A
// role the program did not make must be left untouched.
TEST_F(LoginRoutines, OnlyTheProgramsGroupsAndLoginsAreTaken) {
    std::string name = roles->name("grouped");
    std::string message;
    // A server role, the superuser, a would-be statement, an empty string and an upper-case
    // spelling of a real group are all refused as unknown groups.
    for (const char* group : {"pg_read_server_files", "postgres", "velt_admin; drop role velt_user", "", "VELT_USER"}) {
        EXPECT_EQ(call(kAdd, {name, "40", std::string(group), "first-pass-1"}, &message), "22023") << group;
        EXPECT_NE(message.find("Нет такой группы прав"), std::string::npos) << message;
    }
    // A null group is refused the same way as an unknown one.
    EXPECT_EQ(call(kAdd, {name, "40", std::nullopt, "first-pass-1"}, &message), "22023") << message;
    EXPECT_EQ(db->value("select count(*) from pg_roles where rolname = '" + name + "'"), "0");

    // A role made by hand outside the groups, and the cluster's superuser, stay as they are.
    std::string plain = roles->name("plain");
    db->exec("create role " + plain + " login password 'hand-made-1'");
    // Joins the stored hash and the login flag into one value. One comparison before and after
    // then shows that neither the password nor the login right changed.
    const std::string secret = "select rolpassword || rolcanlogin::text from pg_authid where rolname = '" + plain + "'";
    std::string before = db->value(secret);
    for (const char* text : {kLock, kUnlock}) {
        // A role outside the program's groups gets 42501 with a message that it is not one of the
        // program's users, rather than being locked or unlocked.
        EXPECT_EQ(call(text, {plain}, &message), "42501") << text;
        EXPECT_NE(message.find("не является пользователем программы"), std::string::npos) << message;
    }
    EXPECT_EQ(call(kPassword, {plain, "other-pass-1"}, &message), "42501") << message;
    EXPECT_EQ(call(kGroup, {plain, "velt_admin"}, &message), "42501") << message;
    EXPECT_EQ(roles->groupsOf(plain), "");
    EXPECT_EQ(db->value(secret), before);

    // A name with no role at all gets 42704 (undefined object) instead.
    EXPECT_EQ(call(kLock, {roles->name("nobody")}, &message), "42704");
    EXPECT_NE(message.find("не найден"), std::string::npos) << message;
}

// ---- making a login ----

TEST_F(LoginRoutines, AddMakesALoginOfOneGroupThatSignsIn) {
    std::string name = add("ivanov", "velt_limited", "first-pass-1", "40");
    // The five flags in order: may log in, not a superuser, may not create roles, may not create
    // databases, inherits its group's rights.
    EXPECT_EQ(db->value("select rolcanlogin::text || rolsuper::text || rolcreaterole::text || rolcreatedb::text ||"
                        " rolinherit::text from pg_roles where rolname = '" + name + "'"),
              "truefalsefalsefalsetrue");
    // The new login belongs to exactly one group, the one passed to add.
    EXPECT_EQ(roles->groupsOf(name), "velt_limited");
    // the server's hash, never the password
    EXPECT_EQ(db->value("select left(rolpassword, 14) from pg_authid where rolname = '" + name + "'"),
              "SCRAM-SHA-256$");
    // setdatabase = 0 means the settings apply in every database. The expected string is the
    // stored order of the three timeouts.
    EXPECT_EQ(db->value("select array_to_string(s.setconfig, ',') from pg_db_role_setting s join pg_roles r"
                        " on r.oid = s.setrole where r.rolname = '" + name + "' and s.setdatabase = 0"),
              "lock_timeout=5s,idle_in_transaction_session_timeout=60s,statement_timeout=120s");
    // The caption is copied from person 40. The row is registered today, active, and not closed.
    EXPECT_EQ(userRow(name), "Иванов И.И.|t|t|40|t");

    Connection& c = as(name, "first-pass-1");
    EXPECT_EQ(c.user(), name);
    // The session really picks up the role's stored timeout.
    EXPECT_EQ(queryValue(c, "show lock_timeout", {}, "lock_timeout"), std::optional<std::string>("5s"));
    std::string message;
    // its group's rights: the order path, not the reference data
    EXPECT_EQ(stateOfCall(c, "insert into cmn_department.department(s_caption, id_parent, type) values ('Цех 2', 0, -1)",
                          {}, &message),
              "42501");
    // A wrong password does not connect.
    EXPECT_FALSE(roles->canConnect(name, "wrong-pass-1"));

    // Twice is refused, and so is a login whose row another database's routine would find.
    EXPECT_EQ(call(kAdd, {name, "41", "velt_user", "other-pass-1"}, &message), "42710");
    EXPECT_NE(message.find("уже есть"), std::string::npos) << message;
    EXPECT_EQ(roles->groupsOf(name), "velt_limited");
    EXPECT_EQ(userRow(name), "Иванов И.И.|t|t|40|t");
}

TEST_F(LoginRoutines, AddNeedsAPersonAndAPassword) {
    std::string name = roles->name("nameless");
    std::string message;
    // An id with no person row gets 23503.
    EXPECT_EQ(call(kAdd, {name, "999", "velt_user", "first-pass-1"}, &message), "23503");
    EXPECT_NE(message.find("Сотрудник № 999 не найден"), std::string::npos) << message;
    // Person 0 without a caption gets 22023.
    EXPECT_EQ(call(kAdd, {name, "0", "velt_user", "first-pass-1"}, &message), "22023");
    EXPECT_NE(message.find("Укажите сотрудника"), std::string::npos) << message;
    // "short" has 5 characters, under the 8 the routine requires, so it gets 28P01.
    EXPECT_EQ(call(kAdd, {name, "40", "velt_user", "short"}, &message), "28P01");
    EXPECT_NE(message.find("не короче 8 знаков"), std::string::npos) << message;
    // None of the three refusals left a role or a users row behind.
    EXPECT_EQ(db->value("select count(*) from pg_roles where rolname = '" + name + "'"), "0");
    EXPECT_EQ(db->value("select count(*) from adm_user.users"), "0");

    // Before any person exists, the first administrator is named by a caption.
    EXPECT_EQ(call(kAddNamed, {name, "0", "velt_admin", "first-pass-1", "  Главный инженер "}, &message), "")
        << message;
    EXPECT_EQ(userRow(name), "Главный инженер|t|t|0|t");
    EXPECT_TRUE(roles->canConnect(name, "first-pass-1"));
}

// A password is a value, whatever it holds: quotes, a backslash, a would-be statement.
TEST_F(LoginRoutines, PasswordsAreValuesNotText) {
    // Single quotes, a backslash and a statement terminator together. If the password were pasted
    // into SQL text, this would break the statement or drop velt_user.
    const std::string password = "it's \\ a'); drop role velt_user; --";
    std::string name = add("quoted", "velt_user", password);
    EXPECT_TRUE(roles->canConnect(name, password));
    // The group named inside the password still exists.
    EXPECT_EQ(db->value("select count(*) from pg_roles where rolname = 'velt_user'"), "1");
}

// ---- changing one ----

TEST_F(LoginRoutines, ANewPasswordReplacesTheOld) {
    std::string name = add("changer", "velt_user", "old-password-1");
    std::string message;
    EXPECT_EQ(call(kPassword, {name, "new-password-2"}, &message), "") << message;
    EXPECT_TRUE(roles->canConnect(name, "new-password-2"));
    std::string reason;
    // The old password is refused by the server's password check, not merely unusable.
    EXPECT_FALSE(roles->connect(name, "old-password-1", &reason));
    EXPECT_NE(reason.find("password authentication failed"), std::string::npos) << reason;
    // a refused one leaves the password as it was
    EXPECT_EQ(call(kPassword, {name, "short"}, &message), "28P01");
    EXPECT_TRUE(roles->canConnect(name, "new-password-2"));
}

TEST_F(LoginRoutines, ALockCutsTheLoginOffAndAnUnlockLetsItBack) {
    std::string name = add("leaver", "velt_user");
    Connection& open = as(name, "first-pass-1");
    // Uses the session once, so the later failure comes from the lock and not from a session that
    // never worked.
    open.run("select 1");
    std::string message;
    EXPECT_EQ(call(kLock, {name}, &message), "") << message;
    EXPECT_FALSE(mayLogIn(name));
    // Locking clears b_active and sets d_closed. The last field turns f because d_closed is no
    // longer null.
    EXPECT_EQ(userRow(name), "Иванов И.И.|t|f|40|f");
    EXPECT_EQ(db->value("select d_closed = current_date from adm_user.users where s_name = '" + name + "'"), "t");
    // the session it had open is gone
    try {
        open.run("select 1");
        ADD_FAILURE() << "the locked login's session still works";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isConnectionBroken() || endsSession(e.sqlState())) << e.what();
    }
    std::string reason;
    EXPECT_FALSE(roles->connect(name, "first-pass-1", &reason));
    EXPECT_NE(reason.find("not permitted to log in"), std::string::npos) << reason;
    // twice changes nothing
    EXPECT_EQ(call(kLock, {name}, &message), "") << message;

    // Unlocking restores both the login right and the users row, including clearing d_closed.
    EXPECT_EQ(call(kUnlock, {name}, &message), "") << message;
    EXPECT_TRUE(mayLogIn(name));
    EXPECT_EQ(userRow(name), "Иванов И.И.|t|t|40|t");
    EXPECT_TRUE(roles->canConnect(name, "first-pass-1"));
}

TEST_F(LoginRoutines, AnotherGroupMovesTheRights) {
    std::string name = add("mover", "velt_user");
    Connection& c = as(name, "first-pass-1");
    const std::string write = "insert into cmn_department.department(s_caption, id_parent, type) values ('Цех 3', 0, -1)";
    std::string message;
    // Under velt_user the department insert goes through, so the later refusals come from the
    // group change alone.
    EXPECT_EQ(stateOfCall(c, write, {}, &message), "") << message;

    EXPECT_EQ(call(kGroup, {name, "velt_limited"}, &message), "") << message;
    EXPECT_EQ(roles->groupsOf(name), "velt_limited");
    // the session already open loses the write at once, and so does a new one
    EXPECT_EQ(stateOfCall(c, write, {}, &message), "42501") << message;
    EXPECT_EQ(stateOfCall(as(name, "first-pass-1"), write, {}, &message), "42501") << message;

    // Moving again replaces the group; each step leaves exactly one group.
    EXPECT_EQ(call(kGroup, {name, "velt_observer"}, &message), "") << message;
    EXPECT_EQ(roles->groupsOf(name), "velt_observer");
    EXPECT_EQ(call(kGroup, {name, "velt_admin"}, &message), "") << message;
    EXPECT_EQ(roles->groupsOf(name), "velt_admin");
    // After the move to velt_admin, the same open session can run an administration-only call.
    EXPECT_EQ(stateOfCall(c, "select truncate_tables('mnf_app')", {}, &message), "") << message;
}

// ---- the last administrator ----

TEST_F(LoginRoutines, TheLastActiveAdministratorStays) {
    std::string first = add("chief", "velt_admin");
    std::string message;
    // alone: neither locked nor moved, not even by himself
    EXPECT_EQ(call(kLock, {first}, &message), "55000");
    EXPECT_NE(message.find("последний действующий администратор"), std::string::npos) << message;
    EXPECT_EQ(call(kGroup, {first, "velt_user"}, &message), "55000");
    // The administrator's own session is refused too, for both a lock and a group change.
    Connection& himself = as(first, "first-pass-1");
    EXPECT_EQ(stateOfCall(himself, kLock, {first}, &message), "55000") << message;
    EXPECT_EQ(stateOfCall(himself, kGroup, {first, "velt_limited"}, &message), "55000") << message;
    EXPECT_TRUE(mayLogIn(first));
    EXPECT_EQ(roles->groupsOf(first), "velt_admin");

    // with a second one, either may go, but not both
    std::string second = add("deputy", "velt_admin");
    // With deputy added, chief may lock himself. That leaves deputy as the only active
    // administrator.
    EXPECT_EQ(stateOfCall(himself, kLock, {first}, &message), "") << message;
    EXPECT_FALSE(mayLogIn(first));
    // deputy is now the last active administrator, so both a lock and a move are refused.
    EXPECT_EQ(call(kLock, {second}, &message), "55000");
    EXPECT_EQ(call(kGroup, {second, "velt_observer"}, &message), "55000");
    EXPECT_TRUE(mayLogIn(second));
    EXPECT_EQ(roles->groupsOf(second), "velt_admin");

    // Unlocking chief makes two active administrators again, so deputy may be moved. After that,
    // chief is the last one and may not be locked.
    EXPECT_EQ(call(kUnlock, {first}, &message), "") << message;
    EXPECT_EQ(call(kGroup, {second, "velt_user"}, &message), "") << message;
    EXPECT_EQ(roles->groupsOf(second), "velt_user");
    EXPECT_EQ(call(kLock, {first}, &message), "55000");
}

// ---- the list and the last sign-in ----

TEST_F(LoginRoutines, TheListShowsEachLoginWithItsGroupAndLastSignIn) {
    std::string user = add("alpha", "velt_user", "first-pass-1", "40");
    std::string observer = add("beta", "velt_observer", "first-pass-1", "41");
    // observer is locked so the list shows it as inactive.
    ASSERT_EQ(call(kLock, {observer}), "");
    // Renames person 40 after the login was made. The list must show the person's current caption,
    // not one copied at add.
    db->exec("update cmn_contractor.person set s_caption = 'Иванов Иван Иванович' where id = 40");

    // every group records its own sign-in, and only its own
    Connection& c = as(user, "first-pass-1");
    std::string message;
    // Only user and econom record a sign-in. observer never does, so its last_login stays null.
    EXPECT_EQ(stateOfCall(c, "select adm_user.note_login()", {}, &message), "") << message;
    // econom records a sign-in but gets no row in the list, which holds only the two logins added
    // here.
    EXPECT_EQ(stateOfCall(as("econom", "velt-test"), "select adm_user.note_login()", {}, &message), "") << message;

    auto rows = db->rows("select login, person, grp, grp_caption, active, last_login is not null"
                         " from adm_user.login_list() order by login");
    std::vector<std::string> shown;
    for (auto& r : rows) {
        std::string line;
        for (auto& v : r) line += (line.empty() ? "" : "|") + v;
        shown.push_back(line);
    }
    // Rows sorted by login, with fields login, person, group, group caption, active, and signed
    // in. Only user shows a sign-in.
    EXPECT_EQ(shown, (std::vector<std::string>{user + "|Иванов Иван Иванович|velt_user|Полные права|t|t",
                                               observer + "|Петров П.П.|velt_observer|Наблюдатель|f|f"}));
    // The groups come in their ord order, each with its caption.
    EXPECT_EQ(db->value("select string_agg(caption, ',' order by ord) from adm_user.login_groups()"),
              "Полные права,Ограниченные,Наблюдатель,Администрирование");
}

} // namespace
} // namespace velt
