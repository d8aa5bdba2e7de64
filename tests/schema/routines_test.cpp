// The server routines the client calls: emptying whole schemas (alone and in the main
// window's clean-database statement list, which is all or nothing) and dividing a shift
// record among a brigade, also while another master's record of a member is being saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "data/connection.h"
#include "data/db_error.h"
#include "data/query.h"
#include "data/values.h"
#include "shopfloor/time_sheet.h"
#include "tests/schema/two_sessions.h"
#include "tests/support/test_db.h"

namespace velt {
namespace {

// Reference data and one of everything the clean-database command empties.
const char* const kPlant = R"SQL(
insert into cmn_department.department(s_caption, id_parent, type, s_type) values
    ('Цех 1', 0, -1, ''), ('Склад сырья', 0, 2, 'Склад сырья'), ('Склад ГП', 0, 0, 'Склад ГП');
insert into hrms_staffpos.staffpos(s_caption, id_department) values ('Токарь', 1);
insert into adm_role.roles(s_name, s_caption, b_active) values ('master', 'Мастер', true);
insert into cmn_contractor.person(s_caption, id_staffpos, id_department, id_role)
    values ('Иванов И.И.', 1, 1, 1), ('Петров П.П.', 1, 1, 1), ('Сидоров С.С.', 1, 1, 1),
           ('Кузнецов К.К.', 1, 1, 1), ('Смирнов С.С.', 1, 1, 1);
insert into cmn_contractor.jur_person(s_caption, s_full_caption) values ('Альфа', 'ООО Альфа');
insert into cmn_inventory_items.nomenclature(s_caption, id_department) values ('Металл', 1);
insert into cmn_inventory_items.inventory_items(marka, id_nom, id_type, massa, ral, ral_cons, id_msm, cost_price)
    values ('Лист 2 мм', 1, 0, 1, false, 0, 1, 10.5), ('Кронштейн', 1, 2, 2, true, 0.5, 4, 120),
           ('RAL 9005', 1, 3, 1, false, 0, 3, 300);
insert into mnf_operation.operation_type(s_caption) values ('РЕЗКА'), ('ПОКРАСКА');
insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, id_gds) values ('ТП кронштейна', 2, 1);
insert into mnf_operation.operation(id_type, id_state, price, id_inventory_items, id_proc_tech, orderby)
    values (1, 1, 12.5, 2, 1, 1), (2, 0, 4, 2, 1, 2);
insert into mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out) values (1, 1, '2024-03-10', '2024-03-15');
insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, id_ral, id_gds, price, cost_price, master_id, state, done)
    values (1, 2, 30, 3, 1, 100, 50, 0, 2, 10);
insert into mnf_proc_tech.tp_operation(app_spec_id, tp_id, operation_id, orderby, cnt, done)
    values (1, 1, 1, 1, 30, 10), (1, 1, 2, 2, 30, 0);
select stk_stocks.set_move_cause('correction', null, null);
insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, reserve, price) values (2, 1, 0, 100, 20, 10);
insert into stk_stocks.stock_in(date_in, id_jur_pers, id_department, id_accomp_doc) values ('2024-03-01', 1, 2, 'ТН-1');
insert into stk_stocks.spec_in(id_stock_in, id_gds, id_msm, cnt_gds, price) values (1, 1, 1, 100, 10);
insert into stk_stocks.stock_out(id_person, id_jur_pers, id_accomp_doc, date_out) values (1, 1, '0', '2024-03-20');
insert into stk_stocks.spec_out(id_stock_out, id_gds, cnt_gds, price, d_datetime, accept, id_app_doc, id_app_spec)
    values (0, 1, 20, 10, now(), false, 1, 1);
insert into stk_purchase.purchase_doc(id_jur_person, id_person, d_in) values (1, 1, '2024-04-01');
insert into stk_purchase.purchase_spec(id_purchase_doc, id_gds, cnt, cnt_need) values (1, 1, 12, 12);
insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, cena, kol_vo, brak, time, prize, color, ok, vvod,
                               id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use)
    values ('2024-03-05', 1, 1, 2, 1, 12.5, 10, 0, 8, 0, 0, 'no', now(), 1, 1, 0, 1, 0);
insert into accounts_dep.person_temp(id_smena, id_person) values (1, 2);
insert into accounts_dep.h_tabel(w_id, smena, month, year, d5) values (1, 1, 3, 2024, 8);
)SQL";

// Lists the schema's ordinary tables from pg_tables as schema.table names, sorted by table name so
// that failures come out in a fixed order. A schema without tables gives an empty vector, and the
// caller's loops then check nothing.
std::vector<std::string> tablesOf(velt::test::TestDatabase& db, const std::string& schema) {
    std::vector<std::string> out;
    for (auto& r : db.rows("select schemaname || '.' || tablename from pg_tables where schemaname = '" + schema +
                           "' order by tablename"))
        out.push_back(r[0]);
    return out;
}

// One more row of a table: the stock ledger takes its rows from a change of stock only.
std::string addRow(const std::string& table) {
    // The ledger gets its row from a stock insert run through test::stockCorrection. Every other
    // table gets an all-default insert, so each table passed here must accept default values in
    // every column.
    if (table == "stk_stocks.stock_move") return test::stockCorrection("insert into stk_stocks.stock(count) values (1)");
    return "insert into " + table + " default values";
}

// Only the administrators' group may clear the database.
class AdminTest : public test::DbTest {
protected:
    // The base setup comes first. The connection then uses db's parameters, so every command of
    // these tests runs as the administrators' login.
    void SetUp() override {
        DbTest::SetUp();
        dm->ADO_DB.connect(db->params("velt_admin_test", "velt-test"));
    }
};

// ---- truncate_tables ----

struct SchemaCase {
    // Passed as-is between the quotes of truncate_tables('…').
    const char* schema;
    // Guards against a table list that comes back short, which would let the emptiness checks pass
    // without looking at the table.
    std::vector<std::string> mustHold;  // tables the schema is known to have
};

// gtest prints a parameter through this overload; only the schema name is shown, not the vector.
void PrintTo(const SchemaCase& c, std::ostream* os) { *os << c.schema; }

class TruncateTables : public AdminTest, public ::testing::WithParamInterface<SchemaCase> {};

// Fills every table of the schema, records the row counts of all other schemas, runs
// truncate_tables as the client does, then checks three things: each table is empty, its key
// restarts at 1, and the other counts are unchanged.
TEST_P(TruncateTables, EmptiesTheSchemaRestartsItsKeysAndLeavesTheRest) {
    const auto& c = GetParam();
    db->exec(kPlant);
    auto tables = tablesOf(*db, c.schema);
    // Stops the case if a known table is missing from pg_tables.
    for (auto& t : c.mustHold)
        ASSERT_NE(std::find(tables.begin(), tables.end(), t), tables.end()) << t;
    // Every table of the schema holds rows beforehand, with keys above 1.
    for (auto& t : tables) {
        // Two inserts push each table's key to at least 2, so the id of 1 seen after the
        // truncation can only come from a restarted sequence.
        db->exec(addRow(t));
        db->exec(addRow(t));
        ASSERT_NE(db->value("select count(*) from " + t), "0") << t;
    }
    // Rows of every other schema's tables, to see that they stay.
    std::vector<std::pair<std::string, std::string>> others;
    // Excludes the system schemas and the schema under test; each remaining table's count is kept
    // as text for an exact comparison.
    for (auto& r : db->rows("select schemaname || '.' || tablename from pg_tables where schemaname not in "
                            "('pg_catalog', 'information_schema', '" + std::string(c.schema) + "') order by 1"))
        others.emplace_back(r[0], db->value("select count(*) from " + r[0]));
    // With few other tables, the check that the rest stays would prove little.
    ASSERT_GT(others.size(), 10u);

    // Sent through cmd_all as a SELECT, the way the client issues it.
    dm->cmd_all.setText(std::string("SELECT truncate_tables('") + c.schema + "');");
    dm->cmd_all.execute();

    for (auto& t : tables) {
        EXPECT_EQ(db->value("select count(*) from " + t), "0") << t;
        // One new row after the truncation must get id 1. For example, a table holding ids 1 to 3
        // before gives the new row id 1, not 4. Every table of the three schemas is therefore
        // expected to have an id column.
        db->exec(addRow(t));
        EXPECT_EQ(db->value("select max(id) from " + t), "1") << t << " starts again at 1";
    }
    for (auto& [table, rows] : others)
        EXPECT_EQ(db->value("select count(*) from " + table), rows) << table << " is another schema's";
}

// The lambda names each case after its schema, so a failure shows which schema broke.
INSTANTIATE_TEST_SUITE_P(Schemas, TruncateTables, ::testing::Values(
    SchemaCase{"mnf_app", {"mnf_app.app_doc", "mnf_app.app_spec"}},
    SchemaCase{"stk_stocks", {"stk_stocks.stock", "stk_stocks.stock_in", "stk_stocks.spec_in", "stk_stocks.stock_out",
                              "stk_stocks.spec_out", "stk_stocks.stock_move"}},
    SchemaCase{"stk_purchase", {"stk_purchase.purchase_doc", "stk_purchase.purchase_spec"}}),
    [](const auto& info) { return std::string(info.param.schema); });

class RoutinesTest : public AdminTest {
protected:
    // The table text may carry a where clause, as the reference-row checks further down use it.
    std::string count(const std::string& table) { return db->value("select count(*) from " + table); }
};

// truncate_tables runs as the owner of the tables: it empties the schemas of the clean-up
// and refuses every other name, a schema without tables included.
TEST_F(RoutinesTest, SchemasOutsideTheCleanUpAreRefused) {
    // The plant's rows make each count below non-zero, so a wrongful truncation would show.
    db->exec(kPlant);
    // Usage is granted so that a refusal cannot come from missing access to the schema; having no
    // tables, it is the case where an emptying would change nothing visible.
    db->exec("create schema empty_one; grant usage on schema empty_one to velt_admin");
    // Tables from refused schemas plus one from a cleaned schema, to see that no refused call
    // touched any of them.
    const std::vector<std::string> everything = {"mnf_app.app_doc", "cmn_department.department",
                                                 "accounts_dep.smena", "public.ver", "adm_user.users"};
    std::vector<std::string> before;
    for (auto& t : everything) before.push_back(count(t));
    // Also a different case and a leading space, so the name must match exactly, and null, which
    // must be refused rather than treated as no schema.
    for (const char* schema : {"'empty_one'", "'cmn_department'", "'accounts_dep'", "'adm_user'", "'public'",
                               "'pg_catalog'", "'MNF_APP'", "' mnf_app'", "null"}) {
        dm->cmd_all.setText(std::string("SELECT truncate_tables(") + schema + ");");
        // A call that returns is recorded as a failure, but the loop still tries the remaining
        // names.
        try {
            dm->cmd_all.execute();
            ADD_FAILURE() << schema << " was emptied";
        } catch (const DbError& e) {
            // 42501 is PostgreSQL's insufficient_privilege state; the message text is checked as
            // well, so that some other permission error does not pass.
            EXPECT_EQ(e.sqlState(), "42501") << schema << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("не очищается"), std::string::npos) << e.what();
        }
    }
    // Compared after all the calls, so a change made by any one of them shows.
    for (size_t i = 0; i < everything.size(); ++i) EXPECT_EQ(count(everything[i]), before[i]) << everything[i];
}

// The main window's "Очистить базу" as the client sends it.
const char* const kCleanUp =
    "SELECT truncate_tables('mnf_app');\n"
    "truncate table mnf_proc_tech.tp_operation;truncate table accounts_dep.smena;truncate table "
    "accounts_dep.h_tabel;truncate table accounts_dep.person_temp;SELECT "
    "truncate_tables('stk_stocks');SELECT truncate_tables('stk_purchase');update "
    "cmn_inventory_items.inventory_items set cost_price =0;";

// The main window's "Очистить базу" through the general query.
TEST_F(RoutinesTest, CleanDatabaseEmptiesTheWorkAndKeepsTheReferenceData) {
    // Puts at least one row in each table of the emptied list.
    db->exec(kPlant);
    const std::vector<std::string> emptied = {
        "mnf_app.app_doc",          "mnf_app.app_spec",        "mnf_proc_tech.tp_operation",
        "accounts_dep.smena",       "accounts_dep.h_tabel",    "accounts_dep.person_temp",
        "stk_stocks.stock",         "stk_stocks.stock_in",     "stk_stocks.spec_in",
        "stk_stocks.stock_out",     "stk_stocks.spec_out",     "stk_stocks.stock_move",
        "stk_purchase.purchase_doc",
        "stk_purchase.purchase_spec"};
    const std::vector<std::string> kept = {
        "cmn_department.department",   "hrms_staffpos.staffpos",          "adm_role.roles",
        "cmn_contractor.person",       "cmn_contractor.jur_person",       "cmn_inventory_items.nomenclature",
        "cmn_inventory_items.inventory_items", "cmn_inventory_items.ii_type", "cmn_msm.msm",
        "mnf_operation.operation_type", "mnf_operation.operation",        "mnf_operation.operation_state",
        "mnf_proc_tech.proc_tech",      "public.ver"};
    // Each table must hold rows first; otherwise finding it empty afterwards proves nothing.
    for (auto& t : emptied) ASSERT_NE(count(t), "0") << t;
    std::vector<std::string> before;
    for (auto& t : kept) before.push_back(count(t));

    // The whole statement list goes into a single open, the way the main window sends it.
    dm->Control.sqlClear();
    dm->Control.sqlAdd(kCleanUp);
    dm->Control.open();
    EXPECT_TRUE(dm->Control.isActive());

    for (auto& t : emptied) EXPECT_EQ(count(t), "0") << t;
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(count(kept[i]), before[i]) << kept[i];
    // "is distinct from 0" also counts null prices, so the update must leave a zero, not a null.
    EXPECT_EQ(db->value("select count(*) from cmn_inventory_items.inventory_items where cost_price is distinct from 0"),
              "0");
    // The fixed rows the lists rely on are reference data too.
    EXPECT_EQ(count("cmn_inventory_items.inventory_items where id = 0"), "1");
    EXPECT_EQ(count("cmn_department.department where id = 0"), "1");
}

// A clean-up that fails after truncate_tables has run (in the handler's one transaction)
// leaves every row and every key sequence as it was: the next document takes the next key,
// not one that is already there.
struct FailedCleanUp {
    const char* name;
    // Only the access share lock is held; the truncation of the shift journal needs an exclusive
    // lock, so it waits and then times out.
    bool smenaInUse;    // another session reads the shift journal: the clean-up's lock times out
    // Appended to the end of kCleanUp, so it runs after every truncation has been done.
    const char* after;  // a statement failing after the clean-up's list
};

void PrintTo(const FailedCleanUp& c, std::ostream* os) { *os << c.name; }

class FailedCleanUps : public RoutinesTest, public ::testing::WithParamInterface<FailedCleanUp> {};

// Runs the clean-up inside one transaction, makes it fail after truncate_tables has already run,
// rolls back, and then checks that rows, sequence values and the next inserted keys are all as
// before.
TEST_P(FailedCleanUps, LeaveTheRowsAndTheKeysWhereTheyWere) {
    const auto& c = GetParam();
    db->exec(kPlant);
    // One line for all the sequences of the three schemas. A never-used sequence has a null
    // last_value, which shows as 'unused', so any restart that survives the rollback changes the
    // string.
    const std::string keys =
        "select string_agg(schemaname || '.' || sequencename || '=' || coalesce(last_value::text, 'unused'), ' ' "
        "order by sequencename) from pg_sequences where schemaname in ('mnf_app', 'stk_stocks', 'stk_purchase')";
    // One row each comes from kPlant, hence "1 1 1".
    const std::string rows = "select (select count(*) from mnf_app.app_doc) || ' ' || (select count(*) from "
                             "stk_stocks.stock_in) || ' ' || (select count(*) from stk_purchase.purchase_doc)";
    const std::string keysBefore = db->value(keys), rowsBefore = db->value(rows);
    ASSERT_EQ(rowsBefore, "1 1 1");

    Connection reader;
    if (c.smenaInUse) {
        // The reader has its own session, so its lock conflicts with the data module's session.
        reader.connect(db->adminParams());
        reader.begin();
        // a read alone opens no transaction: the lock is taken as a reading transaction holds it
        reader.run("lock table accounts_dep.smena in access share mode");
        // Set on the data module's session, so the clean-up fails within 200 ms instead of waiting
        // for the reader.
        dm->ADO_DB.run("set lock_timeout = '200ms'");
    }
    // Opened before the list so that truncate_tables' work and the failure fall in the same
    // transaction, and the rollback undoes both.
    dm->ADO_DB.begin();
    dm->Control.sqlClear();
    dm->Control.sqlAdd(std::string(kCleanUp) + c.after);
    // By then truncate_tables('mnf_app') has run, ahead of the statement that times out or divides
    // by zero.
    EXPECT_THROW(dm->Control.open(), DbError);
    dm->ADO_DB.rollback();
    // Releases the reader's lock, so later statements on the shift journal do not wait.
    if (c.smenaInUse) reader.rollback();

    EXPECT_EQ(db->value(rows), rowsBefore);
    EXPECT_EQ(db->value(keys), keysBefore);
    std::string message;
    // If the sequences had stayed restarted while the old rows came back, each insert would take
    // key 1 and fail on the duplicate. The error is caught so that its text appears in the failure
    // message.
    try {
        dm->ADO_DB.run("insert into mnf_app.app_doc(id_jur_person, id_person) values (1, 1);"
                       "insert into stk_stocks.stock_in(id_department) values (2);"
                       "insert into stk_purchase.purchase_doc(id_person) values (1)");
    } catch (const DbError& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "") << "the next documents take keys already used";
    // One new row in each of the three tables.
    EXPECT_EQ(db->value(rows), "2 2 2");
}

// One failure comes from a lock in the middle of the list, the other from an error after it ends.
INSTANTIATE_TEST_SUITE_P(Failures, FailedCleanUps, ::testing::Values(
    FailedCleanUp{"ShiftJournalInUseElsewhere", true, ""},
    FailedCleanUp{"LaterStatementFails", false, "select 1/0;"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- divide_between_person ----

// The shift record 1 of the plant: worker 1, shift 1, 05.03.2024, product 2, operation 1 at
// 12.5, request 1, line 1, 8 hours. Persons 2 to 5 can join the brigade.
class BrigadeTest : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db->exec(kPlant);
        // kPlant already puts person 2 in record 1's brigade; removing that leaves each test's
        // brigade to addMember alone.
        db->exec("delete from accounts_dep.person_temp");
    }
    // The record id and the quantity go in as text so the SQL receives them unchanged; hours
    // defaults to the plant's 8.
    void setOutput(const std::string& record, const std::string& kolVo, int brak, int hours = 8) {
        db->exec("update accounts_dep.smena set kol_vo = " + kolVo + ", brak = " + std::to_string(brak) +
                 ", time = " + std::to_string(hours) + " where id = " + record);
    }
    // The editor's brigade entry and its "Сохранить".
    void addMember(long long record, const std::string& person) {
        // The same statement and parameter names the editor uses, run on the data module's
        // connection.
        Command ins(dm->ADO_DB, "ins_person", "insert into accounts_dep.person_temp(id_smena, id_person) values(:s_id,:p_id)");
        ins.setParam("s_id", record);
        ins.setParam("p_id", person);
        ins.execute();
    }
    void saveAll(long long record) {
        // The split the editor's save calls for the record; it reads the brigade from person_temp.
        Command save(dm->ADO_DB, "save_all", "select accounts_dep.divide_between_person(:s_id)");
        save.setParam("s_id", record);
        save.execute();
    }
    // Reads the day column d<day> of the worker's March 2024 row for the given shift.
    std::string cell(const std::string& worker, int shift, int day) {
        return db->value("select d" + std::to_string(day) + " from accounts_dep.h_tabel where w_id = " + worker +
                         " and smena = " + std::to_string(shift) + " and month = 3 and year = 2024");
    }
};

struct ShareCase {
    // The record's quantity before the split.
    const char* kolVo;
    int brak;
    int members;
    // Each member's share, then what stays with the worker.
    const char* memberKol;
    int memberBrak;
    const char* workerKol;
    int workerBrak;
};

void PrintTo(const ShareCase& c, std::ostream* os) {
    *os << c.kolVo << " pieces, " << c.brak << " defects, worker and " << c.members << " members";
}

class BrigadeShares : public BrigadeTest, public ::testing::WithParamInterface<ShareCase> {};

// The worker and the members form members + 1 people. Each member gets the whole part of kol_vo /
// (members + 1) and of brak, and the worker keeps the remainder. For example, 10 pieces with 2
// members gives 3 to each member and 10 − 6 = 4 to the worker.
TEST_P(BrigadeShares, EveryMemberGetsAnEqualWholeShareAndTheWorkerTheRest) {
    const auto& c = GetParam();
    setOutput("1", c.kolVo, c.brak);
    // Read from the database clock, so it compares with vvod without any clock skew between client
    // and server.
    std::string started = db->value("select localtimestamp");
    std::vector<std::string> members;
    for (int i = 0; i < c.members; ++i) {
        // Persons 2 upward; the plant has five persons, so at most four members.
        members.push_back(std::to_string(2 + i));
        addMember(1, members.back());
    }
    saveAll(1);

    // Compared in SQL so that the numeric scale of kol_vo does not matter; the message shows the
    // actual values.
    EXPECT_EQ(db->value("select kol_vo = " + std::string(c.workerKol) + " and brak = " + std::to_string(c.workerBrak) +
                        " from accounts_dep.smena where id = 1"),
              "t")
        << db->value("select kol_vo || ' / ' || brak from accounts_dep.smena where id = 1");
    for (auto& m : members) {
        // A self-join pairs each member's record with the original; "is not distinct from" makes
        // equal nulls count as equal.
        auto rows = db->rows(
            "select s.kol_vo = " + std::string(c.memberKol) + " and s.brak = " + std::to_string(c.memberBrak) +
            ", s.kol_vo || ' / ' || s.brak, "
            "(s.data, s.smena, s.i_id, s.o_id, s.cena, s.id_doc, s.id_doc_item, s.time) is not distinct from "
            "(o.data, o.smena, o.i_id, o.o_id, o.cena, o.id_doc, o.id_doc_item, o.time), "
            "s.ok, s.vvod >= '" + started + "' "
            "from accounts_dep.smena s, accounts_dep.smena o where o.id = 1 and s.w_id = " + m);
        ASSERT_EQ(rows.size(), 1u) << "records of member " << m;
        EXPECT_EQ(rows[0][0], "t") << "member " << m << " got " << rows[0][1];
        EXPECT_EQ(rows[0][2], "t") << "member " << m << "'s record is like the original";
        EXPECT_EQ(rows[0][3], "no");
        EXPECT_EQ(rows[0][4], "t") << "entered now";
        // 05.03 is day 5, and each member is booked the record's full 8 hours, not a share of
        // them.
        EXPECT_EQ(cell(m, 1, 5), "8") << "time sheet of member " << m;
    }
    // The shares add back to the original, e.g. 4 + 3 + 3 = 10 pieces and 3 + 1 + 1 = 5 defects.
    EXPECT_EQ(db->value("select sum(kol_vo) = " + std::string(c.kolVo) + " and sum(brak) = " + std::to_string(c.brak) +
                        " from accounts_dep.smena"),
              "t")
        << "the shares add up to the original";
    EXPECT_EQ(db->value("select count(*) from accounts_dep.smena"), std::to_string(1 + c.members));
    // The split uses up the brigade entries of the record.
    EXPECT_EQ(db->value("select count(*) from accounts_dep.person_temp"), "0");
    // The counters of the line and its operation already hold the whole quantity.
    EXPECT_EQ(db->value("select done from mnf_app.app_spec where id = 1"), "10.0000");
    EXPECT_EQ(db->value("select string_agg(done::text, ',' order by id) from mnf_proc_tech.tp_operation"), "10,0");
    // The worker's own time sheet stays as his record's save left it.
    EXPECT_EQ(cell("1", 1, 5), "8");
}

// For example, 3 pieces and 3 defects among five people give each member 0 and leave 3 and 3 with
// the worker; 7 pieces and 1 defect between two give 3 and 0 to the member and leave 4 and 1.
INSTANTIATE_TEST_SUITE_P(Cases, BrigadeShares, ::testing::Values(
    ShareCase{"10", 0, 2, "3", 0, "4", 0},
    ShareCase{"9", 0, 2, "3", 0, "3", 0},
    ShareCase{"1", 0, 2, "0", 0, "1", 0},
    ShareCase{"10", 5, 2, "3", 1, "4", 3},
    ShareCase{"9", 3, 2, "3", 1, "3", 1},
    ShareCase{"7", 1, 1, "3", 0, "4", 1},
    ShareCase{"100", 10, 4, "20", 2, "20", 2},
    ShareCase{"3", 3, 4, "0", 0, "3", 3},
    ShareCase{"0", 0, 1, "0", 0, "0", 0}),
    [](const auto& info) {
        // A name such as pieces10_defects5_members2; each listed combination gives a different
        // name.
        return std::string("pieces") + info.param.kolVo + "_defects" + std::to_string(info.param.brak) + "_members" +
               std::to_string(info.param.members);
    });

// Person 2's existing row gets day 5 set to 6, replacing the 99 that was there rather than adding
// to it, and keeps day 3. Person 3 gets a new row holding only day 5.
TEST_F(BrigadeTest, MemberTimeSheetRowIsCreatedOrKeepsItsOtherDays) {
    // Person 2 has a row for March already, person 3 none.
    db->exec("insert into accounts_dep.h_tabel(w_id, smena, month, year, d3, d5) values (2, 1, 3, 2024, 7, 99)");
    setOutput("1", "10", 0, 6);
    addMember(1, "2");
    addMember(1, "3");
    saveAll(1);
    EXPECT_EQ(cell("2", 1, 5), "6");
    EXPECT_EQ(cell("2", 1, 3), "7");
    EXPECT_EQ(cell("3", 1, 5), "6");
    // The existing row was updated, not duplicated.
    EXPECT_EQ(db->value("select count(*) from accounts_dep.h_tabel where w_id in (2, 3)"), "2");
    std::string others;
    // Builds "0 + d1 + … + d31" without d5. A null day would make the sum null, so the other days
    // must be zero, not unset.
    for (int d = 1; d <= 31; ++d)
        if (d != 5) others += " + d" + std::to_string(d);
    EXPECT_EQ(db->value("select 0" + others + " from accounts_dep.h_tabel where w_id = 3"), "0");
}

// The cell is recounted from the member's records for that date and shift: 3 existing hours plus
// the 8 of his share. Shift 2 and day 6 keep their values.
TEST_F(BrigadeTest, MemberCellAddsUpHisRecordsOfTheDayAndShiftOnly) {
    // Person 2 already worked 3 hours that day in shift 1 and 5 hours in shift 2.
    db->exec("insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, cena, kol_vo, brak, time, ok, vvod, id_doc, "
             "id_doc_item) values ('2024-03-05', 1, 2, 2, 1, 12.5, 2, 0, 3, 'no', now(), 1, 1), "
             "('2024-03-05', 2, 2, 2, 1, 12.5, 2, 0, 5, 'no', now(), 1, 1), "
             "('2024-03-06', 1, 2, 2, 1, 12.5, 2, 0, 4, 'no', now(), 1, 1)");
    db->exec("insert into accounts_dep.h_tabel(w_id, smena, month, year, d5, d6) values (2, 1, 3, 2024, 3, 4), "
             "(2, 2, 3, 2024, 5, 0)");
    setOutput("1", "10", 0, 8);
    addMember(1, "2");
    saveAll(1);
    // 3 + 8.
    EXPECT_EQ(cell("2", 1, 5), "11");
    EXPECT_EQ(cell("2", 1, 6), "4");
    EXPECT_EQ(cell("2", 2, 5), "5");
}

TEST_F(BrigadeTest, TwoRecordsOfTheSameDaySharedWithOneMemberAddUp) {
    // A second record for the same day and shift: worker 4, operation 2, 6 pieces, 3 hours.
    db->exec("insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, cena, kol_vo, brak, time, prize, color, ok, "
             "vvod, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values "
             "('2024-03-05', 1, 4, 2, 2, 4, 6, 0, 3, 0, 0, 'no', now(), 1, 1, 0, 1, 0)");
    // That record's id, taken as the largest id.
    long long second = std::stoll(db->value("select max(id) from accounts_dep.smena"));
    addMember(1, "2");
    saveAll(1);
    addMember(second, "2");
    saveAll(second);
    // Each split adds its record's hours to the same cell.
    EXPECT_EQ(cell("2", 1, 5), "11");  // 8 + 3
    EXPECT_EQ(db->value("select count(*) from accounts_dep.smena where w_id = 2"), "2");
    // 6 pieces between worker 4 and member 2 give 3 each.
    EXPECT_EQ(db->value("select kol_vo = 3 from accounts_dep.smena where w_id = 2 and o_id = 2"), "t");
}

// Splitting record 1 leaves the second record's brigade entry in place and its quantity unchanged,
// and books nothing for person 3.
TEST_F(BrigadeTest, OnlyTheRecordsOwnBrigadeIsConsumed) {
    db->exec("insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, cena, kol_vo, brak, time, ok, vvod, id_doc, "
             "id_doc_item) values ('2024-03-05', 1, 4, 2, 1, 12.5, 6, 0, 3, 'no', now(), 1, 1)");
    std::string second = db->value("select max(id) from accounts_dep.smena");
    addMember(1, "2");
    addMember(std::stoll(second), "3");
    saveAll(1);
    EXPECT_EQ(db->value("select count(*) from accounts_dep.person_temp where id_smena = " + second), "1");
    EXPECT_EQ(db->value("select kol_vo = 6 from accounts_dep.smena where id = " + second), "t");
    EXPECT_EQ(db->value("select count(*) from accounts_dep.smena where w_id = 3"), "0");
}

TEST_F(BrigadeTest, EmptyBrigadeChangesNothing) {
    // Every row of both tables as JSON text, ordered by id, so a change to any column shows in the
    // comparison.
    auto snapshot = [&] {
        return db->rows("select (select json_agg(s order by id)::text from accounts_dep.smena s), "
                        "(select json_agg(h order by id)::text from accounts_dep.h_tabel h)");
    };
    auto before = snapshot();
    saveAll(1);
    EXPECT_EQ(snapshot(), before);
}

// Another master saves a record of a brigade member for the same day and shift while the
// split runs: his save holds the member's time-sheet row until it commits, and the split,
// waiting for it, then counts his record too. The day ends equal to the member's records.
struct CrossingSave {
    const char* name;
    // When false, the other master's save creates the member's March row.
    bool rowExisted;  // the member had a time-sheet row for the month before
};

void PrintTo(const CrossingSave& c, std::ostream* os) { *os << c.name; }

class BrigadeCrossing : public BrigadeTest, public ::testing::WithParamInterface<CrossingSave> {};

// The other master's insert and time-sheet update stay uncommitted while the split is sent on
// another session. The split must block on the member's time-sheet row, and once the master
// commits it must finish without error. The day then totals both records.
TEST_P(BrigadeCrossing, SplitWaitingForAnotherSaveCountsItsRecord) {
    if (GetParam().rowExisted)
        db->exec("insert into accounts_dep.h_tabel(w_id, smena, month, year, d3) values (2, 1, 3, 2024, 7)");
    addMember(1, "2");

    // It uses the same login as the splitter, so the lock is the only thing between them.
    Connection master;  // the other master's editor, in its handler's transaction
    master.connect(db->params("velt_test", "velt-test"));
    master.begin();
    master.run("insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, cena, kol_vo, brak, time, ok, vvod, "
               "id_doc, id_doc_item) values ('2024-03-05', 1, 2, 2, 1, 12.5, 2, 0, 3, 'no', now(), 1, 1)");
    // Holds the member's row for the day in h_tabel until commit.
    UpdateTimeSheetDay(master, 2, 1, DateTime::fromYmd(2024, 3, 5));

    Connection splitter;
    splitter.connect(db->params("velt_test", "velt-test"));
    // Sent without waiting for the result, so the test can look at the session while it is
    // blocked.
    ASSERT_TRUE(test::send(splitter, "select accounts_dep.divide_between_person(1)"));
    EXPECT_TRUE(test::waitsForALock(*db, splitter)) << "the split must wait for the member's time-sheet row";
    // Releases the row; the split continues and sees the committed record.
    master.commit();
    auto done = test::finish(splitter);
    // An empty state means the split ended without an error.
    EXPECT_EQ(done.state, "") << done.message;

    EXPECT_EQ(db->value("select sum(time) from accounts_dep.smena where w_id = 2 and smena = 1 and data = "
                        "'2024-03-05'"),
              "11");
    // The cell equals the sum of his records, 8 + 3, not just the last writer's hours.
    EXPECT_EQ(cell("2", 1, 5), "11") << "8 hours of the split and 3 of the other master's record";
    // The day 3 hours that were already in the row survive both writers.
    if (GetParam().rowExisted) EXPECT_EQ(cell("2", 1, 3), "7");
}

// Covers both the update of an existing row and the creation of the month's first row while the
// two saves cross.
INSTANTIATE_TEST_SUITE_P(Saves, BrigadeCrossing, ::testing::Values(
    CrossingSave{"FirstRowOfTheMonth", false},
    CrossingSave{"ExistingRow", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velt
