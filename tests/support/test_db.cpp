/*
 * Provides the process's test cluster, a throwaway database per test copied from velt_template,
 * and the DbTest fixture. TestCluster adopts the folder ctest named or starts its own, reads the
 * admin connection string kept there, and points libpq and configuration lookups at that folder.
 * Each administrative statement opens a new libpq connection, runs one PQexec and closes it.
 */
#include "tests/support/test_db.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace velt::test {

namespace {

// A missing or unreadable file gives an empty string, which callers treat as an error; trailing
// line breaks and spaces are cut.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// Splits at whitespace and returns what follows key= in the first matching word: "host=/tmp
// port=5432" with key port gives 5432, and an absent key gives "".
std::string paramOf(const std::string& conninfo, const std::string& key) {
    std::istringstream in(conninfo);
    std::string item;
    while (in >> item)
        if (item.rfind(key + "=", 0) == 0) return item.substr(key.size() + 1);
    return {};
}

PGconn* connectOrThrow(const std::string& conninfo) {
    PGconn* c = PQconnectdb(conninfo.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::string msg = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("test cluster: " + msg);
    }
    return c;
}

// PQexec runs the whole text, several statements included, as one transaction unless the text
// controls its own, and returns only the last result; nulls come back as empty text.
std::vector<std::vector<std::string>> runAdmin(const std::string& conninfo, const std::string& sql) {
    PGconn* c = connectOrThrow(conninfo);
    PGresult* r = PQexec(c, sql.c_str());
    auto st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        std::string msg = PQresultErrorMessage(r);
        PQclear(r);
        PQfinish(c);
        throw std::runtime_error("test cluster: " + msg + " in: " + sql);
    }
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < PQntuples(r); ++i) {
        std::vector<std::string> row;
        for (int j = 0; j < PQnfields(r); ++j) row.emplace_back(PQgetvalue(r, i, j));
        rows.push_back(std::move(row));
    }
    PQclear(r);
    PQfinish(c);
    return rows;
}

// libpq takes the last value of a repeated keyword, so this dbname replaces the one in the admin
// string.
std::string withDatabase(const std::string& conninfo, const std::string& database) {
    return conninfo + " dbname=" + database;
}

} // namespace

// Stops a cluster the program started itself; it keeps its own copy of the folder because
// the cluster object is gone by the time static objects are destroyed.
struct ClusterStopper {
    std::string root;
    ~ClusterStopper() {
        std::string cmd = std::string(VELT_SOURCE_DIR) + "/tests/support/cluster stop '" + root + "'";
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not stop the test cluster\n");
    }
};

TestCluster::TestCluster() {
    // A named cluster is already running and is left running: owned_ stays false and no stopper is
    // made.
    if (const char* env = std::getenv("VELT_TEST_CLUSTER"); env && *env) {
        root_ = env;
    } else {
        char tmpl[] = "/tmp/velt-test-XXXXXX";
        if (!mkdtemp(tmpl)) throw std::runtime_error("test cluster: no temporary folder");
        root_ = tmpl;
        owned_ = true;
        std::string cmd = std::string(VELT_SOURCE_DIR) + "/tests/support/cluster start '" + root_ + "'";
        if (std::system(cmd.c_str()) != 0) throw std::runtime_error("test cluster: could not start in " + root_);
        // Built only on this first pass and destroyed at exit, when it stops the cluster; a failed
        // start throws before it exists.
        static ClusterStopper stopper{root_};
    }
    admin_ = readFile(root_ + "/admin.conninfo");
    if (admin_.empty()) throw std::runtime_error("test cluster: no admin.conninfo in " + root_);
    // Logins and the access code of the tests read the cluster's installation configuration.
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    setenv("PGSERVICEFILE", (root_ + "/pg_service.conf").c_str(), 1);
}

TestCluster& TestCluster::instance() {
    // Made on the first call; a constructor that throws leaves it unmade, so the next call tries
    // again.
    static TestCluster cluster;
    return cluster;
}

std::string TestCluster::socketDir() const { return paramOf(admin_, "host"); }
std::string TestCluster::port() const { return paramOf(admin_, "port"); }

void TestCluster::adminExec(const std::string& database, const std::string& sql) const {
    runAdmin(withDatabase(admin_, database), sql);
}

std::vector<std::vector<std::string>> TestCluster::adminRows(const std::string& database, const std::string& sql) const {
    return runAdmin(withDatabase(admin_, database), sql);
}

TestDatabase::TestDatabase() {
    static std::atomic<int> counter{0};
    // The pid keeps names apart across concurrent test programs and the counter keeps them apart
    // within one: t_4242_0, then t_4242_1.
    name_ = "t_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    auto& c = TestCluster::instance();
    c.adminExec("postgres", "CREATE DATABASE " + name_ + " TEMPLATE velt_template");
    // The copy does not inherit the template's access rules and settings: they are made
    // again, by the file tools/velt-db runs on every new database.
    static const std::string databaseRules = readFile(std::string(VELT_SOURCE_DIR) + "/sql/database.sql");
    if (databaseRules.empty()) throw std::runtime_error("test cluster: sql/database.sql is missing");
    c.adminExec(name_, databaseRules);
}

TestDatabase::~TestDatabase() {
    // Failures are printed rather than thrown out of a destructor; FORCE ends sessions still on
    // the database.
    try {
        TestCluster::instance().adminExec("postgres", "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

std::vector<std::pair<std::string, std::string>> TestDatabase::params(const std::string& user,
                                                                     const std::string& password) const {
    auto& c = TestCluster::instance();
    return {{"host", c.socketDir()}, {"port", c.port()}, {"dbname", name_}, {"user", user}, {"password", password}};
}

std::vector<std::pair<std::string, std::string>> TestDatabase::adminParams() const {
    auto& c = TestCluster::instance();
    return {{"host", c.socketDir()}, {"port", c.port()}, {"dbname", name_}, {"user", paramOf(c.adminConninfo(), "user")}};
}

void TestDatabase::exec(const std::string& sql) const { TestCluster::instance().adminExec(name_, sql); }

std::string TestDatabase::value(const std::string& sql) const {
    auto r = rows(sql);
    if (r.empty() || r[0].empty()) return {};
    return r[0][0];
}

std::vector<std::vector<std::string>> TestDatabase::rows(const std::string& sql) const {
    return TestCluster::instance().adminRows(name_, sql);
}

// The hook copies every statement the module's connection sends into statements_, which
// statements() and statementTexts() read.
void DbTest::SetUp() {
    db = std::make_unique<TestDatabase>();
    dm = std::make_unique<TDataModule6>();
    dm->ADO_DB.connect(db->params("velt_test", "velt-test"));
    dm->DbDecimalSeparator = ".";
    dm->ADO_DB.setStatementHook([this](const Statement& s) { statements_.push_back(s); });
}

void DbTest::TearDown() {
    // The module goes first so that its connection closes before its database is dropped.
    dm.reset();
    db.reset();
}

std::vector<std::string> DbTest::statementTexts() const {
    std::vector<std::string> out;
    for (auto& s : statements_) out.push_back(s.text);
    return out;
}

} // namespace velt::test
