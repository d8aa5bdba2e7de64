// `tools/velt-db user DBNAME …`: the administrator's command line over the same routines as
// the window "Пользователи программы", run against the test cluster. Passwords come from
// standard input, never from the arguments.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/login_roles.h"
#include "tests/support/run_command.h"
#include "tests/support/test_db.h"

namespace velt {
namespace {

// Wraps s in single quotes for the shell that runs the command line. Each ' inside becomes '\''
// (close the quote, an escaped quote, reopen). For example, it's becomes 'it'\''s', so passwords
// on standard input and the cluster path reach velt-db unchanged.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Each test gets a fresh database and a LoginRoles helper built on it. Logins are taken from
// roles->name rather than written out.
class LoginCommand : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<test::TestDatabase>();
        roles = std::make_unique<test::LoginRoles>(*db);
        // This is the person that --person 40 refers to. UnknownPerson uses 999, which is never
        // inserted.
        db->exec("insert into cmn_contractor.person(id, s_caption) values (40, 'Иванов И.И.')");
    }
    void TearDown() override {
        // roles was built on *db, so it is reset before the database.
        roles.reset();
        db.reset();
    }
    // velt-db user <this database> ARGS, with `input` on its standard input.
    test::CommandOutput user(const std::string& args, const std::string& input = "") {
        // printf '%s' passes input byte for byte and adds no newline. Each case therefore decides
        // whether the password ends in a newline, and an empty input gives the command nothing to
        // read.
        return test::runCommand("printf '%s' " + quoted(input) + " | " + std::string(VELT_SOURCE_DIR) +
                                "/tools/velt-db --pgdata " + quoted(test::TestCluster::instance().root() + "/pgdata") +
                                " user " + db->name() + " " + args);
    }

    std::unique_ptr<test::TestDatabase> db;
    std::unique_ptr<test::LoginRoles> roles;
};

TEST_F(LoginCommand, MakesTheFirstAdministratorOfANewDatabase) {
    std::string chief = roles->name("chief");
    // --group admin must end up as the velt_admin role. With no --person given, id_person is
    // expected to be stored as 0.
    auto r = user("add " + chief + " --caption 'Главный инженер' --group admin", "first-pass-1\n");
    ASSERT_EQ(r.status, 0) << r.text;
    EXPECT_EQ(r.text, "velt-db: login " + chief + " made on " + db->name() + "\n");
    EXPECT_EQ(roles->groupsOf(chief), "velt_admin");
    EXPECT_EQ(db->value("select s_caption || '|' || id_person || '|' || b_active from adm_user.users"
                        " where s_name = '" + chief + "'"),
              "Главный инженер|0|true");
    EXPECT_TRUE(roles->canConnect(chief, "first-pass-1"));

    std::string worker = roles->name("worker");
    // worker-pass-1 has no trailing newline, so a password that ends the input is accepted too.
    r = user("add " + worker + " --person 40 --group limited", "worker-pass-1");
    ASSERT_EQ(r.status, 0) << r.text;
    EXPECT_EQ(roles->groupsOf(worker), "velt_limited");

    r = user("list");
    ASSERT_EQ(r.status, 0) << r.text;
    // list must show each login, its caption or person's name, its group as the list names it, and
    // the column headings.
    for (const std::string& shown : {chief, std::string("Главный инженер"), std::string("Администрирование"),
                                     worker, std::string("Иванов И.И."), std::string("Ограниченные"),
                                     std::string("Логин"), std::string("Последний вход")})
        EXPECT_NE(r.text.find(shown), std::string::npos) << shown << " not in\n" << r.text;
}

TEST_F(LoginCommand, ChangesPasswordLockAndGroup) {
    std::string chief = roles->name("chief");
    std::string clerk = roles->name("clerk");
    // velt_admin is accepted as a group name just as admin is.
    ASSERT_EQ(user("add " + chief + " --caption Начальник --group velt_admin", "first-pass-1\n").status, 0);
    ASSERT_EQ(user("add " + clerk + " --person 40 --group user", "first-pass-1\n").status, 0);

    // a password that would break a pasted statement is just a password
    const std::string odd = "it's \\ a \"test\"; --";
    // The password mixes a single quote, a backslash, double quotes, a semicolon and a comment
    // mark.
    auto r = user("passwd " + clerk, odd + "\n");
    ASSERT_EQ(r.status, 0) << r.text;
    EXPECT_TRUE(roles->canConnect(clerk, odd));
    EXPECT_FALSE(roles->canConnect(clerk, "first-pass-1"));

    r = user("group " + clerk + " observer");
    ASSERT_EQ(r.status, 0) << r.text;
    EXPECT_EQ(roles->groupsOf(clerk), "velt_observer");

    r = user("lock " + clerk);
    ASSERT_EQ(r.status, 0) << r.text;
    // Locking keeps the password: after unlock the same password works again.
    EXPECT_FALSE(roles->canConnect(clerk, odd));
    r = user("unlock " + clerk);
    ASSERT_EQ(r.status, 0) << r.text;
    EXPECT_TRUE(roles->canConnect(clerk, odd));

    // the last administrator stays, with the server's own words
    r = user("lock " + chief);
    // Locking the only administrator must fail with the server's message, and the chief can still
    // connect afterwards.
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.text.find("последний действующий администратор"), std::string::npos) << r.text;
    EXPECT_TRUE(roles->canConnect(chief, "first-pass-1"));
    // Moving the last administrator to another group is refused too, and its group stays
    // velt_admin.
    r = user("group " + chief + " user");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(roles->groupsOf(chief), "velt_admin");
}

struct RefusedCase {
    const char* name;
    const char* args;   // after "user DB"; {login} stands for a login of the test
    const char* input;  // standard input
    const char* words;  // in what the command says
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.args; }

class RefusedCommands : public LoginCommand, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedCommands, ChangeNothing) {
    const auto& c = GetParam();
    std::string login = roles->name("someone");
    std::string args = c.args;
    // Replaces every {login}, seven characters long, with this test's login.
    for (size_t at = args.find("{login}"); at != std::string::npos; at = args.find("{login}"))
        args.replace(at, 7, login);
    // Only the roles the command names: other tests create and drop roles of their own meanwhile.
    const std::string named = "select count(*) || ' ' || coalesce(string_agg(rolname || ':' || rolcanlogin || ':' || "
                              "coalesce(rolpassword, ''), ',' order by rolname), '') from pg_authid where rolname in "
                              "('postgres', 'velt_admin', '" + login + "')";
    // A snapshot of the count, login flag and password hash of postgres, velt_admin and this
    // test's login. The same text must come back after the command, so no role was made, unlocked
    // or given a new password.
    std::string before = db->value(named);
    auto r = user(args, c.input);
    EXPECT_NE(r.status, 0) << r.text;
    EXPECT_NE(r.text.find(c.words), std::string::npos) << r.text;
    EXPECT_EQ(db->value(named), before);
    // SetUp adds only a person, so a count of 0 shows that no user row was written.
    EXPECT_EQ(db->value("select count(*) from adm_user.users"), "0");
}

// Names with a semicolon or quotes, the server's own roles and server groups are refused. So are
// passwords shorter than 8, missing, padded with blanks or given as --password, and add with
// neither --person nor --caption. The expected words are in the language each message is written
// in.
INSTANTIATE_TEST_SUITE_P(Logins, RefusedCommands, ::testing::Values(
    RefusedCase{"HostileName", "add 'x; drop table adm_user.users' --caption A --group user", "first-pass-1\n",
                "Недопустимое имя входа"},
    RefusedCase{"QuotedName", "add '\"a\"' --caption A --group user", "first-pass-1\n", "Недопустимое имя входа"},
    RefusedCase{"Superuser", "add postgres --caption A --group admin", "first-pass-1\n", "занято сервером"},
    RefusedCase{"GroupRole", "add velt_admin --caption A --group admin", "first-pass-1\n", "занято сервером"},
    RefusedCase{"PasswordOfTheSuperuser", "passwd postgres", "first-pass-1\n", "занято сервером"},
    RefusedCase{"UnknownGroup", "add {login} --caption A --group pg_read_server_files", "first-pass-1\n",
                "Нет такой группы прав"},
    RefusedCase{"ShortPassword", "add {login} --caption A --group user", "short\n", "не короче 8 знаков"},
    RefusedCase{"NoPassword", "add {login} --caption A --group user", "", "no password"},
    RefusedCase{"PasswordWithBlanksAround", "add {login} --caption A --group user", " first-pass-1\n",
                "begin or end with a blank"},
    RefusedCase{"PasswordAsAnArgument", "add {login} --caption A --group user --password first-pass-1", "",
                "never given on the command line"},
    RefusedCase{"NoPerson", "add {login} --group user", "first-pass-1\n", "--person ID or --caption TEXT"},
    RefusedCase{"UnknownPerson", "add {login} --person 999 --group user", "first-pass-1\n",
                "Сотрудник № 999 не найден"},
    RefusedCase{"UnknownLogin", "lock {login}", "", "не найден"}),
    [](const auto& info) { return std::string(info.param.name); });

// No fixture is set up here, and the command is pointed at a database name that no test creates.
TEST(LoginCommandDatabase, ADatabaseThatIsNotThereIsAnError) {
    auto r = test::runCommand(std::string(VELT_SOURCE_DIR) + "/tools/velt-db --pgdata " +
                              quoted(test::TestCluster::instance().root() + "/pgdata") +
                              " user velt_no_such_database list");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.text.find("no database velt_no_such_database"), std::string::npos) << r.text;
}

} // namespace
} // namespace velt
