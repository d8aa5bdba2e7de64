/*
 * Tests ConnectionTarget and Connection. ConnectionTarget turns program arguments into a
 * connection string, libpq parameters, a window caption and a failure text. Connection is tested
 * against the test server for refused logins, the statement hook, transactions, timeouts, batches,
 * round-trip counting and connection loss after a server stop. begin() sends nothing. Plain reads
 * run without a transaction; the first write, lock or routine call takes BEGIN along with it, and
 * only then does COMMIT or ROLLBACK cost an exchange. dm's ADO_DB is the program's connection, and
 * db is another session that shows what others see.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>

#include <libpq-fe.h>

#include "data/db_error.h"
#include "data/query.h"
#include "tests/support/private_cluster.h"
#include "tests/support/test_db.h"

namespace velt {
namespace {

TEST(ConnectionTarget, NoArgumentMeansTheDevelopmentDataSource) {
    // With no arguments, the development data source is used; libpq reaches it through a service
    // of the same name.
    auto t = ConnectionTarget::fromArguments({});
    EXPECT_EQ(t.form, ConnectionTarget::Form::DataSource);
    EXPECT_EQ(t.dataSource, "velt_erp_dev");
    EXPECT_EQ(t.connectionString("ivanov", "secret"),
              "Provider=MSDASQL.1;Password=secret;Persist Security Info=True;User ID=ivanov;Data Source=velt_erp_dev");
    EXPECT_EQ(t.mainWindowCaption(), "VELT.ERP (Data Source: velt_erp_dev)");
    EXPECT_EQ(t.failureMessage(), "Подключение к БД отсутсвует (Data Source: velt_erp_dev)");
    using P = std::vector<std::pair<std::string, std::string>>;
    // Parameters come in a fixed order: the service, then user and password.
    EXPECT_EQ(t.libpqParams("ivanov", "secret"), (P{{"service", "velt_erp_dev"}, {"user", "ivanov"}, {"password", "secret"}}));
}

TEST(ConnectionTarget, OneArgumentIsTheDataSource) {
    auto t = ConnectionTarget::fromArguments({"plant"});
    EXPECT_EQ(t.form, ConnectionTarget::Form::DataSource);
    EXPECT_EQ(t.dataSource, "plant");
    EXPECT_EQ(t.mainWindowCaption(), "VELT.ERP (Data Source: plant)");
    EXPECT_EQ(t.failureMessage(), "Подключение к БД отсутсвует (Data Source: plant)");
    EXPECT_EQ(t.libpqParams("a", "b").front(), (std::pair<std::string, std::string>{"service", "plant"}));
}

TEST(ConnectionTarget, TwoArgumentsAreServerAndDatabaseOnPort5432) {
    // Arguments after the second are ignored; both lists must give the same target.
    for (auto args : {std::vector<std::string>{"db.plant.local", "erp"},
                      std::vector<std::string>{"db.plant.local", "erp", "ignored"}}) {
        auto t = ConnectionTarget::fromArguments(args);
        EXPECT_EQ(t.form, ConnectionTarget::Form::Server);
        EXPECT_EQ(t.server, "db.plant.local");
        EXPECT_EQ(t.database, "erp");
        EXPECT_EQ(t.connectionString("ivanov", "pw"),
                  "DRIVER={PostgreSQL UNICODE};DATABASE=erp;SERVER=db.plant.local;PORT=5432;UID=ivanov;PWD=pw;SSLmode=allow;"
                  "ReadOnly=0;Protocol=7.4;FakeOidIndex=0;ShowOidColumn=0;RowVersioning=0;ShowSystemTables=0;Fetch=100;"
                  "UnknownSizes=0;MaxVarcharSize=255;MaxLongVarcharSize=8190;"
                  "Debug=0;CommLog=0;UseDeclareFetch=0;TextAsLongVarchar=1;UnknownsAsLongVarchar=0;BoolsAsChar=1;"
                  "Parse=0;ExtraSysTablePrefixes=;LFConversion=1;UpdatableCursors=1;"
                  "TrueIsMinus1=0;BI=0;ByteaAsLongVarBinary=1;UseServerSidePrepare=1;LowerCaseIdentifier=0;D6=-101;"
                  "OptionalErrors=0;XaOpt=1");
        EXPECT_EQ(t.mainWindowCaption(), "VELT.ERP (сервер: db.plant.local, БД: erp)");
        EXPECT_EQ(t.failureMessage(), "Подключение к БД отсутсвует (сервер: db.plant.local, БД: erp)");
        using P = std::vector<std::pair<std::string, std::string>>;
        // The port is always 5432 and sslmode is always allow for the server form.
        EXPECT_EQ(t.libpqParams("ivanov", "pw"), (P{{"host", "db.plant.local"}, {"port", "5432"}, {"dbname", "erp"},
                                                    {"sslmode", "allow"}, {"user", "ivanov"}, {"password", "pw"}}));
    }
}

class ConnectionTest : public test::DbTest {};

TEST_F(ConnectionTest, DataSourceFormReachesTheServiceOfThatName) {
    // The service file is named after this test's database, so it does not clash with other
    // databases.
    std::string file = test::TestCluster::instance().root() + "/svc-" + db->name() + ".conf";
    {
        std::ofstream out(file);
        // A comment and an unrelated section come first, so the lookup must find the right section
        // by name.
        out << "# kept\n[other]\nhost=/nowhere\n\n[plant_" << db->name() << "]\nhost="
            << test::TestCluster::instance().socketDir() << "\nport=" << test::TestCluster::instance().port()
            << "\ndbname=" << db->name() << "\n";
    }
    setenv("PGSERVICEFILE", file.c_str(), 1);
    Connection c;
    c.connect(ConnectionTarget::fromArguments({"plant_" + db->name()}), "velt_test", "velt-test");
    EXPECT_TRUE(c.isConnected());
    EXPECT_EQ(c.user(), "velt_test");
    auto r = c.run("select current_database()");
    EXPECT_EQ(std::string(PQgetvalue(r.get(), 0, 0)), db->name());
    // PGSERVICEFILE is pointed back at the cluster's own file, so later tests resolve services as
    // before.
    setenv("PGSERVICEFILE", (test::TestCluster::instance().root() + "/pg_service.conf").c_str(), 1);
}

TEST_F(ConnectionTest, RefusedConnectionsCarryTheServersReason) {
    Connection c;
    try {
        c.connect(db->params("velt_test", "wrong"));
        // Reaching this line means the wrong password was accepted.
        FAIL() << "a wrong password must be refused";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("password authentication failed"), std::string::npos) << e.what();
        // A refused login counts as a broken connection, not as a statement error.
        EXPECT_TRUE(e.isConnectionBroken());
    }
    EXPECT_FALSE(c.isConnected());
    try {
        c.connect(ConnectionTarget::fromArguments({"no_such_service_here"}), "velt_test", "velt-test");
        FAIL() << "an unknown service must be refused";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("no_such_service_here"), std::string::npos) << e.what();
    }
    // Nothing listens on this port of the loopback.
    EXPECT_THROW(c.connect({{"host", "127.0.0.1"}, {"port", "1"}, {"dbname", "x"}, {"user", "x"}}), DbError);
}

TEST_F(ConnectionTest, HookSeesEveryStatementButNotTransactionControl) {
    // begin() and commit() are not passed to the hook; only the insert and the select are
    // recorded.
    dm->ADO_DB.begin();
    dm->cmd_all.setText("insert into cmn_msm.msm(id, s_caption) values (100, 'тест')");
    dm->cmd_all.execute();
    Query q(dm->ADO_DB, "q", "select * from cmn_msm.msm where id = :id");
    q.setParam("id", 100LL);
    q.open();
    dm->ADO_DB.commit();
    ASSERT_EQ(statements().size(), 2u);
    EXPECT_EQ(statements()[0].text, "insert into cmn_msm.msm(id, s_caption) values (100, 'тест')");
    // The named parameter :id is sent as $1, with its value passed as the text "100".
    EXPECT_EQ(statements()[1].text, "select * from cmn_msm.msm where id = $1");
    EXPECT_EQ(statements()[1].params, (ParamValues{std::string("100")}));
}

TEST_F(ConnectionTest, RolledBackWorkLeavesNothing) {
    {
        // A Transaction that goes out of scope without commit() rolls back.
        Transaction t(dm->ADO_DB);
        dm->cmd_all.setText("insert into cmn_msm.msm(id, s_caption) values (101, 'a')");
        dm->cmd_all.execute();
    }  // not committed
    EXPECT_EQ(db->value("select count(*) from cmn_msm.msm where id = 101"), "0");
    {
        Transaction t(dm->ADO_DB);
        dm->cmd_all.setText("insert into cmn_msm.msm(id, s_caption) values (102, 'b')");
        dm->cmd_all.execute();
        t.commit();
    }
    EXPECT_EQ(db->value("select count(*) from cmn_msm.msm where id = 102"), "1");
}

TEST_F(ConnectionTest, FailedStatementStopsAndTheTransactionCannotCommitHalfDone) {
    dm->ADO_DB.begin();
    dm->cmd_all.setText("insert into cmn_msm.msm(id, s_caption) values (103, 'a')");
    dm->cmd_all.execute();
    dm->cmd_all.setText("insert into no_such_table values (1)");
    try {
        dm->cmd_all.execute();
        FAIL();
    } catch (const DbError& e) {
        // 42P01 is PostgreSQL's undefined-table error; the error also carries the statement that
        // failed.
        EXPECT_EQ(e.sqlState(), "42P01");
        EXPECT_EQ(e.statement(), "insert into no_such_table values (1)");
        EXPECT_FALSE(e.isConnectionBroken());
    }
    // A transaction in which a statement failed cannot be committed, so row 103 never becomes
    // visible.
    EXPECT_THROW(dm->ADO_DB.commit(), DbError);
    EXPECT_EQ(db->value("select count(*) from cmn_msm.msm where id = 103"), "0");
    // The connection goes on working.
    dm->cmd_all.setText("insert into cmn_msm.msm(id, s_caption) values (104, 'c')");
    dm->cmd_all.execute();
    EXPECT_EQ(db->value("select count(*) from cmn_msm.msm where id = 104"), "1");
}

// Only the outermost Transaction sends COMMIT; an inner commit() leaves the transaction open.
TEST_F(ConnectionTest, NestedTransactionLeavesTheOuterToItsOwner) {
    Transaction outer(dm->ADO_DB);
    {
        Transaction inner(dm->ADO_DB);
        dm->cmd_all.setText("insert into cmn_msm.msm(id, s_caption) values (105, 'a')");
        dm->cmd_all.execute();
        inner.commit();
    }
    EXPECT_TRUE(dm->ADO_DB.inTransaction());
    EXPECT_EQ(db->value("select count(*) from cmn_msm.msm where id = 105"), "0");
    outer.commit();
    EXPECT_EQ(db->value("select count(*) from cmn_msm.msm where id = 105"), "1");
}

TEST_F(ConnectionTest, StatementListKeepsTheFirstRowsAndRunsTheRest) {
    db->exec("insert into cmn_msm.msm(id, s_caption) values (106, 'a')");
    dm->Control.sqlClear();
    // The first statement's result is kept; the statements after it run, but their rows are
    // dropped.
    dm->Control.sqlAdd("select count(*) as cnt from cmn_msm.msm where id = 106;");
    dm->Control.sqlAdd("delete from cmn_msm.msm where id = 106;select 42 as other;");
    dm->Control.open();
    EXPECT_EQ(dm->Control.field("cnt").asInteger(), 1);
    // The later select's column does not appear, yet the delete before it has taken effect.
    EXPECT_FALSE(dm->Control.hasField("other"));
    EXPECT_EQ(db->value("select count(*) from cmn_msm.msm where id = 106"), "0");
}

TEST_F(ConnectionTest, DisconnectClosesEveryDataset) {
    Query q(dm->ADO_DB, "q", "select 1 as x");
    q.open();
    ASSERT_TRUE(q.isActive());
    dm->ADO_DB.disconnect();
    EXPECT_FALSE(q.isActive());
    // A query on a disconnected connection cannot be reopened until the connection is made again.
    EXPECT_THROW(q.open(), DbError);
}

// A window never waits long for another workstation's lock, no statement runs for ever, and
// no session sits inside a transaction holding locks.
TEST_F(ConnectionTest, EverySessionWaitsForLocksAFewSecondsAndForNothingForEver) {
    auto setting = [&](Connection& c, const char* name) {
        auto r = c.run(std::string("show ") + name);
        return std::string(PQgetvalue(r.get(), 0, 0));
    };
    Connection c;
    // The 5000 ms default is in place before any connection exists, and connect() applies it.
    EXPECT_EQ(c.lockTimeout(), std::chrono::milliseconds(5000));
    c.connect(db->params("velt_test", "velt-test"));
    EXPECT_EQ(setting(c, "lock_timeout"), "5s");
    EXPECT_EQ(setting(c, "statement_timeout"), "2min");
    // Each session gets a 5 s lock wait, a 2 min statement limit and 1 min idle inside a
    // transaction.
    EXPECT_EQ(setting(c, "idle_in_transaction_session_timeout"), "1min");

    c.setLockTimeout(std::chrono::milliseconds(300));
    EXPECT_EQ(setting(c, "lock_timeout"), "300ms");
    // A connection made again keeps it.
    db->exec("select pg_terminate_backend(" + std::to_string(PQbackendPID(c.handle())) + ")");
    std::string error;
    ASSERT_TRUE(c.reconnect(error)) << error;
    EXPECT_EQ(setting(c, "lock_timeout"), "300ms");
    EXPECT_EQ(setting(c, "statement_timeout"), "2min");
    c.disconnect();
    // A fresh connect() after disconnect() keeps the changed timeout as well.
    c.connect(db->params("velt_test", "velt-test"));
    EXPECT_EQ(setting(c, "lock_timeout"), "300ms");
}

TEST_F(ConnectionTest, TheServerSaysWhetherATransactionIsOpen) {
    EXPECT_FALSE(dm->ADO_DB.holdsTransaction());
    dm->ADO_DB.begin();
    // begin() alone sends nothing, so the server holds no transaction yet.
    EXPECT_FALSE(dm->ADO_DB.holdsTransaction());  // nothing sent yet
    dm->cmd_all.setText("update no_such_table set a = 1");
    EXPECT_THROW(dm->cmd_all.execute(), DbError);
    // The failed statement carried BEGIN with it, so the server holds a failed transaction until
    // the rollback.
    EXPECT_TRUE(dm->ADO_DB.holdsTransaction());  // failed, still open until rolled back
    dm->ADO_DB.rollback();
    EXPECT_FALSE(dm->ADO_DB.holdsTransaction());
}

// ---- round trips ----

// A batch answers each statement with its own result, in order; every statement passes the
// hook as run() would send it; a failure names its own statement and takes back the
// transaction's writes; a text of several statements still runs, one exchange each.
TEST_F(ConnectionTest, ABatchAnswersEachStatementInOrder) {
    Connection& c = dm->ADO_DB;
    std::vector<Statement> seen;
    c.setStatementHook([&](const Statement& s) { seen.push_back(s); });
    long long before = c.roundTrips();
    auto results = c.runBatch({{"select 'a' as x", {}},
                               {"select $1::int + 1 as y", {std::string("41")}},
                               {"select s_caption from cmn_msm.msm where id = -5", {}}});
    // Three statements take one exchange with the server.
    EXPECT_EQ(c.roundTrips() - before, 1);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_STREQ(PQgetvalue(results[0].get(), 0, 0), "a");
    EXPECT_STREQ(PQgetvalue(results[1].get(), 0, 0), "42");
    EXPECT_EQ(PQntuples(results[2].get()), 0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].text, "select $1::int + 1 as y");
    EXPECT_EQ(seen[1].params, ParamValues{std::string("41")});

    c.begin();
    try {
        // The insert and the failing division share one batch inside a transaction, so rolling
        // back removes row 120.
        c.runBatch({{"insert into cmn_msm.msm(id, s_caption) values (120, 'кг')", {}},
                    {"select 1 / $1::int", {std::string("0")}},
                    {"select 3", {}}});
        FAIL() << "a failing statement of a batch went unnoticed";
    } catch (const DbError& e) {
        EXPECT_EQ(e.statement(), "select 1 / $1::int");
    }
    c.rollback();
    EXPECT_FALSE(c.holdsTransaction());
    EXPECT_EQ(db->value("select count(*) from cmn_msm.msm where id = 120"), "0");

    before = c.roundTrips();
    // A text holding several statements cannot share the batch's single exchange: two trips for
    // two entries, and the second result is still "3".
    auto listed = c.runBatch({{"select 1; select 2", {}}, {"select 3", {}}});
    EXPECT_EQ(c.roundTrips() - before, 2);
    EXPECT_STREQ(PQgetvalue(listed[1].get(), 0, 0), "3");
}

// Each exchange with the server, as counted; and whether the server then held a transaction.
struct RoundTripCase {
    const char* name;
    std::function<void(Connection&)> work;
    long long roundTrips;
};

// After each case, neither the client nor the server may be left inside a transaction.
class RoundTrips : public test::DbTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrips, BeginTravelsWithTheFirstStatement) {
    Connection& c = dm->ADO_DB;
    long long before = c.roundTrips();
    GetParam().work(c);
    EXPECT_EQ(c.roundTrips() - before, GetParam().roundTrips);
    EXPECT_FALSE(c.inTransaction());
    EXPECT_FALSE(c.holdsTransaction());
}

INSTANTIATE_TEST_SUITE_P(
    Connection, RoundTrips,
    ::testing::Values(
        RoundTripCase{"AnEmptyTransactionSendsNothing",
                      [](Connection& c) {
                          c.begin();
                          c.commit();
                          c.begin();
                          c.rollback();
                      },
                      0},
        RoundTripCase{"AStatementOutsideATransaction", [](Connection& c) { c.run("select 1"); }, 1},
        // Reads that lock nothing need no transaction: no BEGIN, no COMMIT.
        RoundTripCase{"AReadAndTheCommit",
                      [](Connection& c) {
                          c.begin();
                          c.run("select 1");
                          c.commit();
                      },
                      1},
        RoundTripCase{"ThreeReadsAndTheRollback",
                      [](Connection& c) {
                          c.begin();
                          c.run("select $1::int", {std::string("1")});
                          c.run("select 2");
                          c.run("select $1::int", {std::string("3")});
                          c.rollback();
                      },
                      3},
        RoundTripCase{"OneWriteAndTheCommit",
                      [](Connection& c) {
                          c.begin();
                          c.run("update cmn_msm.msm set s_caption = s_caption where id = -1");
                          c.commit();
                      },
                      2},
        RoundTripCase{"OneLockWithParametersAndTheCommit",
                      [](Connection& c) {
                          c.begin();
                          c.run("select id from cmn_msm.msm where id = $1 for update", {std::string("1")});
                          c.commit();
                      },
                      2},
        RoundTripCase{"AReadThenALockThenTheRollback",
                      [](Connection& c) {
                          c.begin();
                          c.run("select count(*) from cmn_msm.msm");
                          c.run("select id from cmn_msm.msm where id = $1 for update", {std::string("1")});
                          c.run("select 2");
                          c.rollback();
                      },
                      4},
        RoundTripCase{"ARoutineOfTheDatabaseOpensTheTransaction",
                      [](Connection& c) {
                          c.begin();
                          c.run("select stk_stocks.set_move_cause('correction', null, null)");
                          c.commit();
                      },
                      2},
        RoundTripCase{"ThreeReadsInOneBatch",
                      [](Connection& c) {
                          c.begin();
                          c.runBatch({{"select 1", {}}, {"select $1::int", {std::string("2")}}, {"select 3", {}}});
                          c.commit();
                      },
                      1},
        RoundTripCase{"ABatchWithALockTakesTheBeginAlong",
                      [](Connection& c) {
                          c.begin();
                          c.runBatch({{"select 1", {}}, {"select id from cmn_msm.msm for update", {}}});
                          c.commit();
                      },
                      2}),
    [](const auto& info) { return std::string(info.param.name); });

// BEGIN sent with the first statement still makes one transaction of everything after it:
// what another session sees, what a rollback takes back, and what a failure leaves.
TEST_F(ConnectionTest, TheFirstStatementOpensTheTransactionWhicheverWayItIsSent) {
    // Both sending paths, plain text and parameters, must carry BEGIN with the first statement.
    for (bool withParameters : {false, true}) {
        SCOPED_TRACE(withParameters ? "with parameters" : "plain text");
        Connection& c = dm->ADO_DB;
        c.begin();
        auto r = withParameters
                     ? c.run("insert into cmn_msm.msm(id, s_caption) values ($1, $2) returning id",
                             {std::string("110"), std::string("шт")})
                     : c.run("insert into cmn_msm.msm(id, s_caption) values (110, 'шт') returning id");
        EXPECT_EQ(std::string(PQgetvalue(r.get(), 0, 0)), "110");
        // affectedRows reports the one inserted row.
        EXPECT_EQ(c.affectedRows(), 1);
        EXPECT_TRUE(c.holdsTransaction());
        // db's session must not see row 110 yet: the insert is inside an open transaction.
        EXPECT_EQ(db->value("select count(*) from cmn_msm.msm where id = 110"), "0");  // not yet seen
        c.rollback();
        EXPECT_EQ(db->value("select count(*) from cmn_msm.msm where id = 110"), "0");

        // A failing first statement leaves the transaction failed, and the connection usable.
        c.begin();
        EXPECT_THROW(withParameters
                         ? c.run("update cmn_msm.msm set id = 1 / $1::int", {std::string("0")})
                         : c.run("update cmn_msm.msm set id = 1 / 0"),
                     DbError);
        // The failed first statement still opened the transaction; it stays open until rollback.
        EXPECT_TRUE(c.holdsTransaction());
        c.rollback();
        EXPECT_FALSE(c.holdsTransaction());
        // After the rollback, a parameterised statement works again: 41 + 1 gives "42".
        auto again = c.run("select $1::int + 1", {std::string("41")});
        EXPECT_EQ(std::string(PQgetvalue(again.get(), 0, 0)), "42");
    }
}

// A server stopped at once (pg_ctl stop -m immediate) says nothing to its clients: libpq
// learns it only when the next statement fails, without a SQLSTATE, and still calls the
// connection fine. That failure is what marks it lost, so the first action reconnects.
TEST(ServerStop, TheFirstStatementAfterAnImmediateStopFindsTheConnectionLost) {
    // A private cluster is used, so stopping it leaves the shared test server running.
    test::PrivateCluster server;
    Connection c;
    c.connect(server.params());
    c.run("select 1");
    server.stopImmediately();
    server.start();
    // begin() sends nothing, so the failure comes from the statement that carries BEGIN.
    c.begin();
    try {
        c.run("select 1");
        FAIL() << "a statement went through on a connection whose server was stopped";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isConnectionBroken()) << e.what();
    }
    EXPECT_TRUE(c.isBroken());
    EXPECT_FALSE(c.isConnected());
    // rollback() on a broken connection still clears the client's transaction state, so
    // reconnect() starts from a clean state.
    c.rollback();
    EXPECT_FALSE(c.inTransaction());
    std::string error;
    ASSERT_TRUE(c.reconnect(error)) << error;
    EXPECT_FALSE(c.isBroken());
    auto r = c.run("select 42");
    EXPECT_EQ(std::string(PQgetvalue(r.get(), 0, 0)), "42");
}

} // namespace
} // namespace velt
