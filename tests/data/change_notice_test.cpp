/*
 * Tests change notices: parsing a "table:ids" payload, naming the tables a statement reads,
 * delivering committed changes to a listening Connection, and Query::refresh keeping its place,
 * filter and sort while it marks fresh rows. told() collects pending notices through a temporary
 * listener, in arrival order. The ChangeNotices fixture connects a listener, writes departments 11
 * and 12 and drains their notices, so every test starts with an empty queue. Refresh builds on
 * that with a list of departments above id 10.
 */
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <string>
#include <vector>

#include "data/connection.h"
#include "data/query.h"
#include "tests/support/test_db.h"

namespace velt {
namespace {

using Names = std::vector<std::string>;

// What a listening connection is told, one "table:ids" text a notice. A round trip first: the
// server hands a listener the notices committed before it answers.
Names told(Connection& c) {
    // The round trip is made on the raw libpq handle and its result is discarded; only the
    // exchange matters.
    PQclear(PQexec(c.handle(), "select 1"));
    Names out;
    int token = c.addChangeListener([&](const ChangeNotice& n) {
        std::string text = n.table;
        // Example: table mnf_app.app_spec with ids {17, 18} gives "mnf_app.app_spec:17,18". With
        // no ids the table name stands alone.
        for (size_t i = 0; i < n.ids.size(); ++i) text += (i ? "," : ":") + std::to_string(n.ids[i]);
        out.push_back(text);
    });
    c.pollNotifications();
    // The listener captures out by reference, so it must be removed before out goes out of scope,
    // or later notices would write into a dead local.
    c.removeChangeListener(token);
    return out;
}

// A payload without a colon names no rows, and one bad element empties the whole id list, so the
// whole table counts as changed.
TEST(ChangeNotice, ReadsTheTableAndTheIdsItNames) {
    struct Case {
        const char* payload;
        const char* table;
        std::vector<long long> ids;
    } cases[] = {
        {"accounts_dep.smena", "accounts_dep.smena", {}},
        {"accounts_dep.smena:7", "accounts_dep.smena", {7}},
        {"mnf_app.app_spec:17,18,1000000", "mnf_app.app_spec", {17, 18, 1000000}},
        // a list spoilt on the way says nothing certain about the rows: any may have changed
        {"mnf_app.app_spec:17,x", "mnf_app.app_spec", {}},
    };
    // Large ids such as 1000000 must survive parsing intact.
    for (auto& c : cases) {
        auto n = parseChangeNotice(c.payload);
        EXPECT_EQ(n.table, c.table) << c.payload;
        EXPECT_EQ(n.ids, c.ids) << c.payload;
    }
}

// Tables are reported lowercase, once each, in the order they first appear, including those read
// inside a subquery.
TEST(TablesOfStatement, NamesWhatTheFromListsRead) {
    struct Case {
        const char* sql;
        Names tables;
    } cases[] = {
        {"select * from accounts_dep.smena where data = :data", {"accounts_dep.smena"}},
        {"SELECT s.id, p.s_caption FROM Accounts_Dep.Smena s JOIN cmn_contractor.person p ON p.id = s.w_id "
         "left join mnf_app.app_spec a on a.id = s.id_doc_item",
         {"accounts_dep.smena", "cmn_contractor.person", "mnf_app.app_spec"}},
        {"select a.id, b.x from mnf_app.app_doc a, stk_stocks.stock b where a.id = b.id",
         {"mnf_app.app_doc", "stk_stocks.stock"}},
        {"select x from (select id as x from stk_stocks.spec_out) q, cmn_msm.msm m", {"stk_stocks.spec_out", "cmn_msm.msm"}},
        // a routine's rows, quoted texts and comments name nothing followed
        {"select * from stk_stocks.free_stock(:id) f -- from mnf_app.app_doc\n"
         "where f.s = 'from cmn_msm.msm' /* join mnf_app.app_spec */",
         {}},
        {"select count(*) from mnf_app.app_spec t1 join mnf_app.app_spec t2 on t1.id = t2.id", {"mnf_app.app_spec"}},
    };
    // Routine calls, line and block comments, and quoted texts add no tables; a table joined to
    // itself is listed once.
    for (auto& c : cases) EXPECT_EQ(tablesOfStatement(c.sql), c.tables) << c.sql;
}

class ChangeNotices : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<test::TestDatabase>();
        // The listener connects as velt_test, separately from db's own session.
        listener.connect(db->params("velt_test", "velt-test"));
        db->exec("insert into cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) values"
                 " (11, 'Цех 1', '', 0, 1, 'Цех'), (12, 'Цех 2', '', 0, 1, 'Цех')");
        // Notices for the set-up's inserts are drained, so the first case sees only its own.
        told(listener);  // what the set-up wrote
    }
    std::unique_ptr<test::TestDatabase> db;
    Connection listener;
};

TEST_F(ChangeNotices, ACommittedChangeOfAnotherSessionNamesItsTableAndRows) {
    // Connecting starts listening on its own; no separate call is needed.
    ASSERT_TRUE(listener.isListening());
    struct Case {
        const char* name;
        std::string sql;
        Names expected;
    } cases[] = {
        {"an insert", "insert into cmn_department.department(id, s_caption, id_parent, type) values (13, 'Склад', 0, 2)",
         {"cmn_department.department:13"}},
        {"an update of two rows", "update cmn_department.department set s_description = 'x' where id in (11, 12)",
         {"cmn_department.department:11,12"}},
        {"a delete", "delete from cmn_department.department where id = 13", {"cmn_department.department:13"}},
        {"an update that meets no row", "update cmn_department.department set s_caption = 'y' where id = -5", {}},
        {"a rolled-back change", "begin; delete from cmn_department.department where id = 12; rollback", {}},
        {"a truncate", "truncate accounts_dep.person_temp", {"accounts_dep.person_temp"}},
        // more than a hundred rows: the table alone, well within the 8000 bytes of a notice
        {"many rows", "insert into cmn_msm.msm(id, s_caption) select g, 'ед' || g from generate_series(1000, 1200) g",
         {"cmn_msm.msm"}},
        {"two tables in one transaction",
         "begin; update cmn_department.department set type = 1 where id = 11; delete from cmn_msm.msm where id = 1000;"
         " commit",
         {"cmn_department.department:11", "cmn_msm.msm:1000"}},
    };
    // Each case is run on db's session, then the listener makes one exchange, receives what is
    // pending and is drained.
    for (auto& c : cases) {
        db->exec(c.sql);
        listener.run("select 1");  // the notices come with the answer of a statement as well
        // The queue is non-empty exactly when a notice is expected; an update that meets no row
        // and a rolled-back delete send nothing.
        EXPECT_EQ(listener.hasQueuedNotices(), !c.expected.empty()) << c.name;
        EXPECT_EQ(told(listener), c.expected) << c.name;
    }
}

TEST_F(ChangeNotices, EveryGroupsWritesAreTold) {
    Connection limited;
    // A login limited to the order path still has its write told to the other session.
    limited.connect(db->params("vestra", "velt-test"));  // a login of the order path only
    limited.run("insert into mnf_app.app_doc(id, d_date) values (5, current_date)");
    EXPECT_EQ(told(listener), Names{"mnf_app.app_doc:5"});
    listener.run("update cmn_department.department set s_description = 'other' where id = 11");
    // its own change too (dated so that the list its window read since is not read twice)
    EXPECT_EQ(told(limited), (Names{"mnf_app.app_doc:5", "cmn_department.department:11"}));
}

// The session's own change is told as well, dated to before the exchange that began it: a
// list read by then reads it again, one read since (the saving window's) already shows it.
TEST_F(ChangeNotices, TheSessionsOwnChangeIsDatedToTheStartOfItsTransaction) {
    std::vector<ChangeNotice> got;
    int token = listener.addChangeListener([&](const ChangeNotice& n) { got.push_back(n); });
    // Round trips are counted from here. The read ahead is trip 1, the first update (with BEGIN)
    // trip 2, the second update trip 3, the commit trip 4 and the reread trip 5.
    const long long before = listener.roundTrips();
    listener.begin();
    listener.run("select 1");  // a read goes ahead of the transaction
    listener.run("update cmn_department.department set s_description = 'own' where id = 11");
    listener.run("update cmn_department.department set s_description = 'own' where id = 12");
    listener.commit();
    listener.run("select 1");  // the saving window reads its list again
    listener.pollNotifications();
    listener.removeChangeListener(token);
    // Each of the two updates sends its own notice, with its own id: 11, then 12.
    ASSERT_EQ(got.size(), 2u);  // a notice per statement
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].table, "cmn_department.department");
        EXPECT_EQ(got[i].ids, (std::vector<long long>{11 + (long long)i}));
        // before + 1 is the count right after the read ahead, which is where the transaction's
        // writes began.
        EXPECT_EQ(got[i].arrivedAt, before + 1) << "after the read ahead, before the exchange that began the writes";
    }
    EXPECT_EQ(listener.roundTrips(), before + 5);

    // A change outside a transaction is dated to before its own statement.
    got.clear();
    token = listener.addChangeListener([&](const ChangeNotice& n) { got.push_back(n); });
    const long long alone = listener.roundTrips();
    // Outside a transaction, the statement's notice is dated to the count before the statement
    // itself.
    listener.run("delete from cmn_department.department where id = 12");
    listener.pollNotifications();
    listener.removeChangeListener(token);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].arrivedAt, alone);
}

TEST_F(ChangeNotices, AReconnectListensAgain) {
    std::string error;
    // After a reconnect the connection must listen again, or later changes would go unseen.
    ASSERT_TRUE(listener.reconnect(error)) << error;
    EXPECT_TRUE(listener.isListening());
    db->exec("delete from cmn_department.department where id = 12");
    EXPECT_EQ(told(listener), Names{"cmn_department.department:12"});
}

// Four departments, 11 to 14, are loaded into the list before each test.
class Refresh : public ChangeNotices {
protected:
    void SetUp() override {
        ChangeNotices::SetUp();
        db->exec("insert into cmn_department.department(id, s_caption, id_parent, type) values"
                 " (13, 'Цех 3', 0, 1), (14, 'Цех 4', 0, 1)");
        list.open();
    }
    // The list lives on the listener connection, so refresh() can use what that connection has
    // been told.
    Query list{listener, "list", "select id, s_caption from cmn_department.department where id > 10 order by id"};
    Names shown() {
        Names out;
        for (int r = 0; r < list.recordCount(); ++r)
            out.push_back(list.textAt(r, 1) + (list.isFreshAt(r) ? " *" : ""));
        return out;
    }
};

TEST_F(Refresh, KeepsTheCurrentRowByItsKeyAndMarksWhatIsNewOrChanged) {
    // Row 13 is made current, so each test can check where the pointer lands after refresh.
    list.locate("id", 13LL);
    // Row 5 falls outside id > 10, row 15 is new, row 12 is renamed, and row 11 moves to id 6,
    // which drops it from the list.
    db->exec("insert into cmn_department.department(id, s_caption, id_parent, type) values (5, 'Цех 0', 0, 1),"
             " (15, 'Цех 5', 0, 1); update cmn_department.department set s_caption = 'Цех 2б' where id = 12;"
             "update cmn_department.department set id = 6 where id = 11");
    std::vector<Dataset::Change> changes;
    int token = list.subscribe([&](Dataset::Change c) { changes.push_back(c); });
    list.refresh();
    list.unsubscribe(token);
    // The renamed and the new rows are marked, unchanged rows are not, and row 11 is gone.
    EXPECT_EQ(shown(), (Names{"Цех 2б *", "Цех 3", "Цех 4", "Цех 5 *"}));
    EXPECT_EQ(list.field("id").asInteger(), 13);
    // The current row is still id 13, now second in the list: 12, 13, 14, 15.
    EXPECT_EQ(list.recNo(), 2);
    // The first change reported to subscribers is Refreshed.
    EXPECT_EQ(changes.front(), Dataset::Change::Refreshed);
    list.clearFresh();
    EXPECT_FALSE(list.hasFreshRows());
    EXPECT_EQ(shown(), (Names{"Цех 2б", "Цех 3", "Цех 4", "Цех 5"}));
}

// Row 13 sits third (11, 12, 13, 14) before it is deleted by another session.
TEST_F(Refresh, ARowGoneElsewhereLeavesThePointerWhereItWas) {
    list.locate("id", 13LL);
    db->exec("delete from cmn_department.department where id = 13");
    list.refresh();
    EXPECT_EQ(shown(), (Names{"Цех 1", "Цех 2", "Цех 4"}));
    // The pointer stays at position 3, which now holds 14.
    EXPECT_EQ(list.recNo(), 3);
    EXPECT_EQ(list.field("id").asInteger(), 14);
}

TEST_F(Refresh, KeepsTheClientsFilterAndSort) {
    list.setSort("id DESC");
    list.setFilter("id <> 12");
    list.setFiltered(true);
    db->exec("insert into cmn_department.department(id, s_caption, id_parent, type) values (16, 'Цех 6', 0, 1)");
    list.refresh();
    // The descending sort and the id <> 12 filter set on the client still apply after refresh; the
    // new row 16 comes first, marked.
    EXPECT_EQ(shown(), (Names{"Цех 6 *", "Цех 4", "Цех 3", "Цех 1"}));
}

} // namespace
} // namespace velt
