// Schema versions: tools/velt-db creates and upgrades databases of the test cluster by the
// numbered migrations of sql/migrations, records them, and refuses a database whose record
// does not match the files.
#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/build_stamp.h"
#include "tests/support/run_command.h"
#include "tests/support/test_db.h"

namespace velt {
namespace {

namespace fs = std::filesystem;

const std::string kSource = VELT_SOURCE_DIR;
const char* const kOpened = "applied 0002_stock_ledger";

// The newest migration of the files, e.g. "0003_logins".
std::string latestMigration() {
    std::string latest;
    for (auto& entry : std::filesystem::directory_iterator(kSource + "/sql/migrations"))
        if (entry.is_directory()) latest = std::max(latest, entry.path().filename().string());
    return latest;
}

std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Migrations : public ::testing::Test {
protected:
    void TearDown() override {
        for (auto& name : made_) test::veltDb("drop " + name);
        if (!scratch_.empty()) fs::remove_all(scratch_);
    }

    // A database of this test's own, made by `velt-db create NAME ARGS`.
    std::string create(const std::string& args = "") {
        std::string name = newName();
        test::CommandOutput r = test::veltDb("create " + name + " " + args);
        EXPECT_EQ(r.status, 0) << r.text;
        return name;
    }
    std::string newName() {
        static std::atomic<int> counter{0};
        made_.push_back("m_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        return made_.back();
    }

    static std::vector<std::vector<std::string>> rows(const std::string& db, const std::string& sql) {
        return test::TestCluster::instance().adminRows(db, sql);
    }
    static std::string value(const std::string& db, const std::string& sql) {
        auto r = rows(db, sql);
        return r.empty() || r[0].empty() ? std::string() : r[0][0];
    }
    static void exec(const std::string& db, const std::string& sql) { test::TestCluster::instance().adminExec(db, sql); }

    // The plant as the first release's demo left it, loaded the way an administrator would.
    static void loadFirstReleasePlant(const std::string& db) {
        test::CommandOutput r = test::veltDb("apply " + db + " " + shellQuoted(kSource + "/tests/tools/release1_plant.sql"));
        ASSERT_EQ(r.status, 0) << r.text;
    }

    // The record: version, name and checksum of each migration applied.
    static std::vector<std::vector<std::string>> record(const std::string& db) {
        return rows(db, "select version::text, name, checksum from public.schema_migration order by version");
    }

    // pg_dump --schema-only of the database, without the lines that differ at every run (the
    // random key of \restrict).
    static std::string schemaDump(const std::string& db) {
        auto& cluster = test::TestCluster::instance();
        int major = std::stoi(value(db, "select current_setting('server_version_num')")) / 10000;
        std::string dump = "/usr/lib/postgresql/" + std::to_string(major) + "/bin/pg_dump";
        if (!fs::exists(dump)) dump = "pg_dump";
        test::CommandOutput r =
            test::runCommand(dump + " --schema-only -d " + shellQuoted(cluster.adminConninfo() + " dbname=" + db));
        EXPECT_EQ(r.status, 0) << r.text;
        std::istringstream in(r.text);
        std::string line, out;
        while (std::getline(in, line))
            if (line.rfind("\\restrict ", 0) != 0 && line.rfind("\\unrestrict ", 0) != 0) out += line + "\n";
        return out;
    }

    // The row count and a checksum of each table named, or of every table the database has.
    // Each table's rows, keyed "schema.table(column,…)" by the columns it has, so that the same
    // columns are compared after an upgrade that added others.
    static std::map<std::string, std::string> tableContents(const std::string& db) {
        std::vector<std::string> tables;
        for (auto& t : rows(db, "select format('%I.%I', c.table_schema, c.table_name) || '(' || "
                                "string_agg(quote_ident(c.column_name), ',' order by c.ordinal_position) || ')' "
                                "from information_schema.columns c join pg_tables p "
                                "on p.schemaname = c.table_schema and p.tablename = c.table_name "
                                "where c.table_schema not in ('pg_catalog', 'information_schema') "
                                "and (c.table_schema, c.table_name) <> ('public', 'schema_migration') "
                                "group by c.table_schema, c.table_name"))
            tables.push_back(t[0]);
        return tableContents(db, tables);
    }
    static std::map<std::string, std::string> tableContents(const std::string& db, const std::vector<std::string>& tables) {
        std::map<std::string, std::string> out;
        for (auto& key : tables) {
            auto open = key.find('(');
            std::string table = key.substr(0, open), columns = key.substr(open + 1, key.size() - open - 2);
            out[key] = value(db, "select count(*) || ' ' || coalesce(md5(string_agg(t::text, '|' order by t::text)), '')"
                                 " from (select " + columns + " from " + table + ") t");
        }
        return out;
    }
    static std::vector<std::string> namesOf(const std::map<std::string, std::string>& contents) {
        std::vector<std::string> out;
        for (auto& [table, _] : contents) out.push_back(table);
        return out;
    }

    // The stock rows holding something, and the movements that do not open exactly one of them.
    static std::string stockRows(const std::string& db) {
        return value(db, "select count(*) from stk_stocks.stock where coalesce(count, 0) <> 0 or coalesce(reserve, 0) <> 0");
    }
    static std::string unmatchedOpenings(const std::string& db) {
        return value(db,
                     "select count(*) from stk_stocks.stock s"
                     " full join stk_stocks.stock_move m on m.id_stock_row = s.id"
                     " where (m.id is not null or coalesce(s.count, 0) <> 0 or coalesce(s.reserve, 0) <> 0)"
                     "   and not (m.cause = 'opening' and m.id_stock = s.id_stock and m.id_ii = s.id_ii"
                     "            and m.id_ral is not distinct from s.id_ral"
                     "            and m.d_count = coalesce(s.count, 0) and m.d_reserve = coalesce(s.reserve, 0)"
                     "            and m.count_after is not distinct from s.count"
                     "            and m.reserve_after is not distinct from s.reserve)");
    }

    // sql/migrations copied into a folder of the test's own, where migrations can be added.
    std::string scratchMigrations() {
        scratch_ = fs::temp_directory_path() / ("velt-migrations-" + std::to_string(getpid()));
        fs::remove_all(scratch_);
        fs::copy(kSource + "/sql/migrations", scratch_, fs::copy_options::recursive);
        return scratch_;
    }
    static void write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

private:
    std::vector<std::string> made_;
    std::string scratch_;
};

// ---- The first release's database, upgraded ----

// A database of the first release, with its plant, upgraded, is one made now: the same schema
// to the last grant, the data as they were, its stock opened in the ledger, its books agreeing.
TEST_F(Migrations, AnUpgradedFirstReleaseDatabaseIsOneMadeNow) {
    std::string fresh = create();
    std::string old = create("--to 1");
    EXPECT_EQ(test::veltDb("version " + old).text, "1\n");
    EXPECT_EQ(value(old, "select to_regclass('stk_stocks.stock_move') is null"), "t");
    loadFirstReleasePlant(old);
    auto before = tableContents(old);
    ASSERT_NE(stockRows(old), "0");

    test::CommandOutput r = test::veltDb("upgrade " + old);
    ASSERT_EQ(r.status, 0) << r.text;
    EXPECT_TRUE(contains(r.text, "velt-db: " + old + ": " + kOpened + "\n")) << r.text;
    EXPECT_FALSE(contains(r.text, "0001_plant")) << r.text;

    EXPECT_EQ(schemaDump(old), schemaDump(fresh));
    EXPECT_EQ(tableContents(old, namesOf(before)), before);
    EXPECT_EQ(unmatchedOpenings(old), "0");
    EXPECT_EQ(value(old, "select count(*) from stk_stocks.stock_move"), stockRows(old));
    EXPECT_EQ(rows(old, "select rule, message from stk_stocks.check_books()"), std::vector<std::vector<std::string>>{});
    EXPECT_EQ(record(old), record(fresh));
    EXPECT_EQ(test::veltDb("version " + old).text, std::to_string(schemaVersion()) + "\n");
}

// ---- Nothing to do ----

// A database at the files' version is left exactly as it is, by upgrade and by create alike:
// no record written, no grant made again (a right taken away by hand stays away).
TEST_F(Migrations, UpgradingAnUpToDateDatabaseChangesNothing) {
    std::string db = create();
    exec(db, "revoke select on public.ver from velt_user");
    auto recorded = rows(db, "select version::text, name, checksum, applied_at::text, applied_by from public.schema_migration");
    std::string schema = schemaDump(db);

    for (const char* command : {"upgrade ", "create "}) {
        test::CommandOutput r = test::veltDb(command + db);
        EXPECT_EQ(r.status, 0) << command << r.text;
        EXPECT_TRUE(contains(r.text, "velt-db: " + db + " is up to date (" + latestMigration() + ")\n")) << command << r.text;
        EXPECT_FALSE(contains(r.text, "applied")) << command << r.text;
        EXPECT_EQ(rows(db, "select version::text, name, checksum, applied_at::text, applied_by from public.schema_migration"),
                  recorded)
            << command;
    }
    EXPECT_EQ(schemaDump(db), schema);
    EXPECT_EQ(value(db, "select has_table_privilege('velt_user', 'public.ver', 'select')"), "f");
}

// create on a database of an older version upgrades it, its data kept; with --demo the demo
// plant is not loaded into a database that is there already.
TEST_F(Migrations, CreateUpgradesAnOlderDatabase) {
    std::string db = create("--to 1");
    exec(db, "insert into cmn_department.department(s_caption, id_parent, type) values ('Кузница', 0, -1)");
    test::CommandOutput r = test::veltDb("create " + db);
    ASSERT_EQ(r.status, 0) << r.text;
    EXPECT_TRUE(contains(r.text, kOpened)) << r.text;
    EXPECT_EQ(value(db, "select count(*) from cmn_department.department where s_caption = 'Кузница'"), "1");
    EXPECT_EQ(test::veltDb("version " + db).text, std::to_string(schemaVersion()) + "\n");
    // ./run's create of the demo on the demo it made before: brought up to date, nothing loaded
    r = test::veltDb("create " + db + " --demo --service " + db);
    ASSERT_EQ(r.status, 0) << r.text;
    EXPECT_TRUE(contains(r.text, "velt-db: " + db + " is up to date")) << r.text;
    EXPECT_EQ(value(db, "select count(*) from cmn_department.department where id <> 0"), "1");
}

// ---- Refusals ----

struct RefusalCase {
    const char* name;
    const char* createArgs;  // the database as velt-db made it
    const char* tamper;      // then changed by hand
    const char* says;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusals : public Migrations, public ::testing::WithParamInterface<RefusalCase> {};

// A record that does not match the files stops the upgrade before anything is applied.
TEST_P(Refusals, ApplyNothing) {
    const auto& c = GetParam();
    std::string db = create(c.createArgs);
    exec(db, c.tamper);
    auto recorded = rows(db, "select version::text, name, checksum, applied_at::text from public.schema_migration order by 1");
    std::string ledger = value(db, "select to_regclass('stk_stocks.stock_move')::text");

    test::CommandOutput r = test::veltDb("upgrade " + db);
    EXPECT_EQ(r.status, 1) << r.text;
    EXPECT_TRUE(contains(r.text, c.says)) << r.text;
    EXPECT_FALSE(contains(r.text, "applied 0")) << r.text;
    EXPECT_EQ(rows(db, "select version::text, name, checksum, applied_at::text from public.schema_migration order by 1"),
              recorded);
    EXPECT_EQ(value(db, "select to_regclass('stk_stocks.stock_move')::text"), ledger);
    // create refuses it the same way
    EXPECT_EQ(test::veltDb("create " + db).status, 1);
}

INSTANTIATE_TEST_SUITE_P(Records, Refusals, ::testing::Values(
    RefusalCase{"AnAppliedMigrationChanged", "--to 1",
                "update public.schema_migration set checksum = 'edited' where version = 1",
                "migration 0001_plant was changed after database"},
    RefusalCase{"NewerThanTheFiles", "",
                "insert into public.schema_migration(version, name, checksum) values (999, '0999_later', '-')",
                "has migration 0999 (0999_later), newer than the files here"},
    RefusalCase{"AGapInTheRecord", "", "delete from public.schema_migration where version = 1",
                "lacks migration 0001_plant but has later ones"}),
    [](const auto& info) { return std::string(info.param.name); });

// A migration that fails is rolled back whole: the database stays at the one before it, which
// has its rights, and says so.
TEST_F(Migrations, AFailingMigrationLeavesThePreviousVersion) {
    std::string dir = scratchMigrations();
    // the migration after the newest
    char breaks[32];
    std::snprintf(breaks, sizeof breaks, "%04d_breaks", schemaVersion() + 1);
    write(fs::path(dir) / breaks / "10_table.sql", "create table public.made_by_0003(id integer);\n");
    write(fs::path(dir) / breaks / "20_fails.sql", "select 1 / 0;\n");
    std::string db = create("--to 1");

    test::CommandOutput r = test::veltDb("upgrade " + db, "VELT_MIGRATIONS_DIR=" + shellQuoted(dir));
    EXPECT_EQ(r.status, 1) << r.text;
    EXPECT_TRUE(contains(r.text, kOpened)) << r.text;
    EXPECT_TRUE(contains(r.text, "migration " + std::string(breaks) + " failed and was not applied; the database "
                                 "stays at " + latestMigration()))
        << r.text;
    EXPECT_EQ(value(db, "select max(version) from public.schema_migration"), std::to_string(schemaVersion()));
    EXPECT_EQ(value(db, "select to_regclass('public.made_by_0003') is null"), "t");
    EXPECT_EQ(value(db, "select has_table_privilege('velt_user', 'stk_stocks.stock_move', 'select')::text || "
                        "has_table_privilege('velt_user', 'stk_stocks.stock_move', 'insert')::text"),
              "truefalse");

    // A new database that cannot be made whole is not left half made.
    std::string broken = newName();
    r = test::veltDb("create " + broken, "VELT_MIGRATIONS_DIR=" + shellQuoted(dir));
    EXPECT_EQ(r.status, 1) << r.text;
    EXPECT_TRUE(contains(r.text, "database " + broken + " dropped")) << r.text;
    EXPECT_EQ(value("postgres", "select count(*) from pg_database where datname = '" + broken + "'"), "0");
}

// ---- Adoption ----

struct AdoptionCase {
    const char* name;
    bool hadLedger;  // made by the files of the ledger's time, before the record
};
void PrintTo(const AdoptionCase& c, std::ostream* os) { *os << c.name; }

class Adoption : public Migrations, public ::testing::WithParamInterface<AdoptionCase> {};

// A database in use before versions were recorded counts as the first migration, which does
// not run again; what follows is applied, and stock it already opened is not opened twice.
TEST_P(Adoption, RecordsTheFirstMigrationAndAppliesTheRest) {
    std::string fresh = create();
    std::string db = create("--to 1");
    loadFirstReleasePlant(db);
    if (GetParam().hadLedger) {
        ASSERT_EQ(test::veltDb("upgrade " + db).status, 0);
    }
    exec(db, "drop table public.schema_migration");
    std::string moves = GetParam().hadLedger ? stockRows(db) : "0";
    auto before = tableContents(db);
    test::CommandOutput v = test::veltDb("version " + db);
    EXPECT_TRUE(contains(v.text, "made before its migrations were recorded")) << v.text;
    EXPECT_EQ(v.text.substr(v.text.size() - 2), "1\n");

    test::CommandOutput r = test::veltDb("upgrade " + db);
    ASSERT_EQ(r.status, 0) << r.text;
    EXPECT_TRUE(contains(r.text, "velt-db: " + db + ": adopted as 0001_plant")) << r.text;
    EXPECT_TRUE(contains(r.text, kOpened)) << r.text;
    EXPECT_EQ(record(db), record(fresh));
    EXPECT_EQ(schemaDump(db), schemaDump(fresh));
    if (GetParam().hadLedger) {
        EXPECT_EQ(value(db, "select count(*) from stk_stocks.stock_move"), moves);
        EXPECT_EQ(tableContents(db, namesOf(before)), before);
    }
    EXPECT_EQ(unmatchedOpenings(db), "0");
    EXPECT_EQ(rows(db, "select rule, message from stk_stocks.check_books()"), std::vector<std::vector<std::string>>{});
}

INSTANTIATE_TEST_SUITE_P(Databases, Adoption, ::testing::Values(
    AdoptionCase{"OfTheFirstRelease", false},
    AdoptionCase{"ThatHadTheLedger", true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The client ----

// The client is built for the highest migration there is.
TEST(ClientSchemaVersion, IsTheLatestMigration) {
    int latest = 0;
    for (auto& entry : fs::directory_iterator(kSource + "/sql/migrations"))
        if (entry.is_directory()) latest = std::max(latest, std::stoi(entry.path().filename().string().substr(0, 4)));
    EXPECT_GE(latest, 2);
    EXPECT_EQ(schemaVersion(), latest);
}

} // namespace
} // namespace velt
