// The server views the lists read: the parents of departments, the production-request
// register (one row per request line) and current production (one row per product).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "data/query.h"
#include "tests/support/test_db.h"

namespace velt {
namespace {

// ---- departments ----

const char* const kDepartmentText =
    "select d.*, d1.s_caption s_parent from cmn_department.department d, cmn_department.v_department d1 \n"
    "where d.id_parent = d1.id \n"
    "order by s_caption;";

// One expectation for the department query: the caption to look for, how many rows should carry it
// and the parent caption those rows should show.
struct DepartmentCase {
    const char* caption;
    int listed;          // rows of the department query with this caption
    const char* parent;  // their s_parent
};

class DepartmentParents : public test::DbTest {};

// The query joins each department to its parent by id_parent, so a department appears only when
// its parent is a row of v_department. The root 0 is such a row with an empty caption.
TEST_F(DepartmentParents, ListedOnceUnderTheirParentWhenItIsFound) {
    db->exec("insert into cmn_department.department(id, s_caption, id_parent, type, s_type) values "
             "(1, 'Завод', 0, -1, ''), (2, 'Цех 1', 1, -1, ''), (3, 'Участок резки', 2, -1, ''), "
             "(4, 'Склад сырья', 0, 2, 'Склад сырья'), (99, 'Упразднён', 0, -1, ''), (5, 'Сирота', 99, -1, ''), "
             "(6, 'Без родителя', null, -1, '')");
    // gone without the server's refusal, as a database from before it may hold
    db->exec("set session_replication_role = replica; delete from cmn_department.department where id = 99");
    // Завод and Склад сырья hang under department 0, so they are listed with an empty parent.
    // Сирота points at 99, which is gone, and Без родителя has a null id_parent. The join drops
    // both.
    const DepartmentCase cases[] = {
        {"Завод", 1, ""},            // top level: under the root, whose caption is empty
        {"Склад сырья", 1, ""},
        {"Цех 1", 1, "Завод"},
        {"Участок резки", 1, "Цех 1"},
        {"Сирота", 0, ""},           // its parent is gone
        {"Без родителя", 0, ""},
        {"", 0, ""},                 // the fixed department 0 itself
    };
    // Runs the same text through the application's Query on dm->ADO_DB, not through db. This
    // covers the path the lists use.
    Query q(dm->ADO_DB, "department", kDepartmentText);
    q.open();
    for (auto& c : cases) {
        int listed = 0;
        // Each record is scanned for every case instead of stopping at the first match. A caption
        // the join repeats is then counted twice and fails the listed check.
        for (int r = 0; r < q.recordCount(); ++r) {
            // Record numbers passed to setRecNo start at 1, so record r is r + 1.
            q.setRecNo(r + 1);
            if (q.field("s_caption").asString() != c.caption) continue;
            ++listed;
            EXPECT_EQ(q.field("s_parent").asString(), c.parent) << c.caption;
            // A top-level department must get the root's empty caption, not a null from a missing
            // parent.
            EXPECT_FALSE(q.field("s_parent").isNull()) << c.caption;
        }
        // For a case with listed 0 the inner checks never run. This count is the only proof that
        // the department was left out.
        EXPECT_EQ(listed, c.listed) << "'" << c.caption << "'";
    }
    // Only Завод, Склад сырья, Цех 1 and Участок резки find their parent, so the query returns 4
    // rows.
    EXPECT_EQ(q.recordCount(), 4);
}

// ---- production-request register and current production ----

// Material 1 and blank 2, product 3 (massa 2, paint 0.5 per piece, unit "шт") made from
// material 1 by process 3, paints 4 and 5, product 6 without any process, item 7 that
// has nothing to do with them. Request 1 is from sales, request 2 asks for blanks for its
// line 10. Lines: 10 (product 3 × 10, 3 made, paint 4, taken into work, received), 11
// (product 3 × 4, unpainted, marked for receipt) and 12 (product 6 × 5). Customer 21, person
// 31 and warehouses 2 to 4 exist, as every reference must name a row.
const char* const kRequests = R"SQL(
insert into cmn_contractor.jur_person(id, s_caption) values (21, 'Альфа');
insert into cmn_contractor.person(id, s_caption) values (31, 'Иванов И.И.');
insert into cmn_department.department(id, s_caption, id_parent, type) values (2, 'Склад сырья', 0, 2), (3, 'Склад 2', 0, 2),
    (4, 'Склад 3', 0, 2);
insert into cmn_inventory_items.inventory_items(id, marka, id_type, massa, ral, ral_cons, id_msm) values
    (1, 'Лист 2 мм', 0, 1, false, 0, 1),
    (2, 'Заготовка Z', 1, 1, false, 0, 4),
    (3, 'Кронштейн', 2, 2, true, 0.5, 4),
    (4, 'RAL 9005', 3, 1, false, 0, 3),
    (5, 'RAL 3020', 3, 1, false, 0, 3),
    (6, 'Шайба', 2, 1, false, 0, 4),
    (7, 'Прочее', 0, 1, false, 0, 4);
insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values (3, 'ТП кронштейна', 3, 1);
insert into mnf_app.app_doc(id, id_jur_person, id_person, d_mnf, d_out, id_app_doc, id_app_spec) values
    (1, 21, 31, '2024-03-10', '2024-03-15', 0, null),
    (2, 21, 31, '2024-03-08', '2024-03-09', 1, 10);
insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, done, id_ral, id_gds, price, job_price, gds_price,
                             accept, accept_stock) values
    (10, 1, 3, 10, 3, 4, 1, 100, 5, 7, true, 2),
    (11, 2, 3, 4, 0, 0, 1, 0, 0, 0, false, 1),
    (12, 1, 6, 5, 0, 0, 0, 20, 0, 0, false, 0);
select stk_stocks.set_move_cause('correction', null, null);
insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, reserve, price) values
    (2, 1, 0, 40, 10, 10), (3, 1, 0, 35, 5, 10),
    (2, 4, 0, 10, 0, 300), (3, 4, 0, 12, 2, 300),
    (2, 7, 0, 1000, 0, 1);
)SQL";

// One column of the register row to check. expected is compared with "is not distinct from", so
// NULL matches an empty column and 0 does not.
struct ColumnValue {
    const char* column;
    const char* expected;  // an SQL expression; NULL for an empty column
};

// One register line: the app_spec id to fetch and the columns it must hold. name becomes the
// test's name.
struct LineCase {
    const char* name;
    int line;
    std::vector<ColumnValue> columns;
};

// gtest calls this to print the parameter in failure messages, so a failure shows only the line
// number.
void PrintTo(const LineCase& c, std::ostream* os) { *os << "line " << c.line; }

class RegisterLines : public test::DbTest, public ::testing::WithParamInterface<LineCase> {};

// Loads the fixture and checks each expected column of the line's single row with its own query.
TEST_P(RegisterLines, CarryTheLineItsRequestAndItsNeeds) {
    const auto& c = GetParam();
    db->exec(kRequests);
    const std::string where = " from mnf_app.v_app_spec55 where id = " + std::to_string(c.line);
    // The line must appear exactly once before its columns are checked, so every later query can
    // take r[0].
    ASSERT_EQ(db->value("select count(*)" + where), "1");
    for (auto& v : c.columns) {
        // column is pasted into the SQL as it stands, so an expression such as
        // pg_typeof(gds_need)::text can be checked like a column. The boolean is cast to text,
        // which gives "true" rather than libpq's "t".
        auto r = db->rows(std::string("select (") + v.column + " is not distinct from " + v.expected + ")::text, " +
                          v.column + "::text" + where);
        EXPECT_EQ(r[0][0], "true") << c.line << "." << v.column << " is '" << r[0][1] << "', expected " << v.expected;
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, RegisterLines, ::testing::Values(
    LineCase{"PaintedLineOfASalesRequest", 10, {
        {"id_app_doc", "1"}, {"id_ii", "3"}, {"id_ral", "4"}, {"cnt", "10"}, {"done", "3"},
        {"accept", "true"}, {"accept_stock", "2"}, {"job_price", "5"}, {"gds_price", "7"},
        {"cnt_done", "7"},
        {"ii_s_caption", "'Кронштейн'"}, {"msm_s_caption", "'шт'"}, {"ral_s_caption", "'RAL 9005'"},
        {"id_gds", "1"}, {"gds_s_caption", "'Лист 2 мм'"}, {"id_type_gds", "0"},
        {"gds_need", "20"}, {"massa_gds", "20"}, {"ral_need", "5"}, {"ral_cons", "0.5"},
        {"pg_typeof(gds_need)::text", "'t_money'"}, {"pg_typeof(massa_gds)::text", "'t_money'"},
        {"pg_typeof(ral_need)::text", "'t_money'"},
        {"stk_gds", "60"},   // free 30 in each of two warehouses
        {"stk_ral", "20"},   // free 10 and 10
        {"yesno", "'Да'"}, {"yesno_stk", "'Да'"},
        {"ad_id_app_doc", "NULL"},
        {"d_mnf", "date '2024-03-10'"}, {"d_out", "date '2024-03-15'"}, {"id_jur_person", "21"}, {"id_person", "31"},
        {"id_app_spec", "NULL"}}},
    LineCase{"UnpaintedLineOfARequestForBlanks", 11, {
        {"id_app_doc", "2"}, {"cnt_done", "4"}, {"id_ral", "0"}, {"ral_s_caption", "''"},
        {"gds_need", "8"}, {"massa_gds", "8"}, {"ral_need", "2"},
        {"stk_gds", "60"}, {"stk_ral", "NULL"},
        {"yesno", "'Нет'"}, {"yesno_stk", "'Нет'"},  // marked for receipt is not received
        {"ad_id_app_doc", "1"}, {"id_app_spec", "10"}, {"d_mnf", "date '2024-03-08'"}}},
    LineCase{"LineOfAProductWithoutProcess", 12, {
        {"id_ii", "6"}, {"ii_s_caption", "'Шайба'"}, {"cnt_done", "5"}, {"gds_need", "5"},
        {"id_gds", "NULL"}, {"gds_s_caption", "NULL"}, {"id_type_gds", "NULL"}, {"stk_gds", "NULL"},
        {"yesno", "'Нет'"}, {"yesno_stk", "'Нет'"}, {"ad_id_app_doc", "NULL"}}}),
    [](const auto& info) { return std::string(info.param.name); });

class RegisterView : public test::DbTest {};

// Processes 7 to 9 give products 3 and 6 more than one material, and warehouse 4 adds more stock
// rows. A view that joined processes or stock rows directly would return more than three rows.
TEST_F(RegisterView, OneRowPerLine) {
    db->exec(kRequests);
    // A second and third process and more stock rows must not multiply the lines.
    db->exec(test::stockCorrection(
        "insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values "
        "(7, 'ТП 7', 3, 2), (8, 'ТП 8', 6, 2), (9, 'ТП 9', 6, 1);"
        "insert into stk_stocks.stock(id_stock, id_ii, count, reserve) values (4, 1, 5, 0), (4, 2, 5, 0)"));
    EXPECT_EQ(db->value("select count(*) from mnf_app.v_app_spec55"), "3");
    // Besides the count, the ids must be exactly 10, 11 and 12. A repeated line cannot hide a
    // missing one.
    EXPECT_EQ(db->value("select string_agg(id::text, ',' order by id) from mnf_app.v_app_spec55"), "10,11,12");
}

// Process 1 has a lower id than process 3 but makes product 3 from blank 2. Process 9 uses item 7.
// Only process 1's material may appear.
TEST_F(RegisterView, ProductWithSeveralProcessesTakesTheMaterialOfTheLowestProcessId) {
    db->exec(kRequests);
    // Entered after process 3, but with a lower id; another one with a higher id.
    db->exec(test::stockCorrection(
        "insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values "
        "(1, 'ТП из заготовки', 3, 2), (9, 'ТП 9', 3, 7);"
        "insert into stk_stocks.stock(id_stock, id_ii, count, reserve) values (3, 2, 15, 3)"));
    auto r = db->rows("select id_gds, gds_s_caption, id_type_gds, stk_gds from mnf_app.v_app_spec55 where id = 10");
    ASSERT_EQ(r.size(), 1u);
    // Blank 2 is type 1. Its only stock row is in warehouse 3 with 15 − 3 = 12 free.
    EXPECT_EQ(r[0], (std::vector<std::string>{"2", "Заготовка Z", "1", "12.000000"}));
}

// Free stock is the sum of count − reserve over the item's rows, in whatever warehouse.
struct FreeStockCase {
    // The case's test name.
    const char* name;
    // Each pair becomes one stock row of material 1. Rows go to warehouses 2, 3, 4 and so on, in
    // order.
    std::vector<std::pair<int, int>> material;  // (count, reserve) of the material's rows
    std::vector<std::pair<int, int>> paint;
    // Both expected values are SQL expressions, so NULL can stand for no stock rows.
    const char* stkGds;  // an SQL expression
    const char* stkRal;
};

void PrintTo(const FreeStockCase& c, std::ostream* os) { *os << c.name; }

class FreeStock : public test::DbTest, public ::testing::WithParamInterface<FreeStockCase> {};

TEST_P(FreeStock, SumsTheFreeQuantitiesOfEveryRow) {
    const auto& c = GetParam();
    db->exec(kRequests);
    // rows are emptied before they go: a row holding stock is never deleted
    db->exec(test::stockCorrection("update stk_stocks.stock set count = 0, reserve = 0 where id_ii in (1, 4);"
                                   "delete from stk_stocks.stock where id_ii in (1, 4)"));
    // warehouse restarts at 2 for each item, so the material and the paint each get one row per
    // warehouse.
    auto add = [&](int item, const std::vector<std::pair<int, int>>& rows) {
        int warehouse = 2;
        for (auto [count, reserve] : rows)
            db->exec(test::stockCorrection(
                "insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, reserve, price) values (" +
                std::to_string(warehouse++) + ", " + std::to_string(item) + ", 0, " + std::to_string(count) + ", " +
                std::to_string(reserve) + ", 1)"));
    };
    add(1, c.material);
    add(4, c.paint);
    auto r = db->rows(std::string("select (stk_gds is not distinct from ") + c.stkGds + ")::text, stk_gds::text, " +
                      "(stk_ral is not distinct from " + c.stkRal + ")::text, stk_ral::text "
                      "from mnf_app.v_app_spec55 where id = 10");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0], "true") << "stk_gds is '" << r[0][1] << "', expected " << c.stkGds;
    EXPECT_EQ(r[0][2], "true") << "stk_ral is '" << r[0][3] << "', expected " << c.stkRal;
    // The product's row of current production shows the same free stock of the material.
    EXPECT_EQ(db->value(std::string("select (stk_gds is not distinct from ") + c.stkGds +
                        ")::text from mnf_app.v_app_spec where id_ii = 3"),
              "true");
}

// ThreeRowsTwoAlike gives 30 + 30 + 20 = 80 and 1 + 2 + 2 = 5, so rows with equal quantities must
// not merge into one. A fully reserved row adds 0, and its paint total is 0, not NULL. With no
// rows at all both totals are NULL.
INSTANTIATE_TEST_SUITE_P(Rows, FreeStock, ::testing::Values(
    FreeStockCase{"EqualFreeQuantitiesInTwoWarehousesAddUp", {{30, 0}, {40, 10}}, {{5, 0}, {5, 0}}, "60", "10"},
    FreeStockCase{"DifferentFreeQuantitiesAddUp", {{30, 0}, {25, 5}}, {{8, 2}, {3, 0}}, "50", "9"},
    FreeStockCase{"OneRow", {{30, 12}}, {{7, 0}}, "18", "7"},
    FreeStockCase{"ThreeRowsTwoAlike", {{30, 0}, {30, 0}, {20, 0}}, {{1, 0}, {2, 0}, {2, 0}}, "80", "5"},
    FreeStockCase{"FullyReservedRowAddsNothing", {{30, 30}, {20, 0}}, {{4, 4}}, "20", "0"},
    FreeStockCase{"NoStockRows", {}, {}, "NULL", "NULL"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each declared field must be found in the view when the query opens. A column missing from the
// view makes open() fail.
TEST_F(RegisterView, OpensAsTheScreensRoleWithTheRegistersColumns) {
    db->exec(kRequests);
    Query q(dm->ADO_DB, "app_spec", "select * from mnf_app.v_app_spec55");
    for (const char* f : {"id", "id_app_doc", "id_ii", "id_ral", "cnt", "done", "accept", "accept_stock", "job_price",
                          "gds_price", "cnt_done", "ii_s_caption", "msm_s_caption", "ral_s_caption", "id_gds",
                          "gds_s_caption", "id_type_gds", "gds_need", "massa_gds", "ral_need", "ral_cons", "stk_gds",
                          "stk_ral", "yesno", "yesno_stk", "ad_id_app_doc", "d_mnf", "d_out", "id_jur_person",
                          "id_person", "id_app_spec"})
        q.declareField({f});
    ASSERT_NO_THROW(q.open());
    EXPECT_EQ(q.recordCount(), 3);
    // The screens read accept as an integer.
    ASSERT_TRUE(q.locate("id", 10LL));
    EXPECT_NE(q.field("accept").asInteger(), 0);
    ASSERT_TRUE(q.locate("id", 11LL));
    EXPECT_EQ(q.field("accept").asInteger(), 0);
}

// ---- current production ----

class CurrentProduction : public test::DbTest {
protected:
    // Sorted by id_ii, so product 3's row comes before product 6's.
    std::vector<std::vector<std::string>> productRows(const std::string& columns) {
        return db->rows("select " + columns + " from mnf_app.v_app_spec order by id_ii");
    }
};

TEST_F(CurrentProduction, OneRowPerProductSummingItsOpenLines) {
    db->exec(kRequests);
    // A finished line of product 3 and product 6's only line finished.
    db->exec("insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, done, id_ral) values (13, 1, 3, 6, 6, 4);"
             "update mnf_app.app_spec set done = 5 where id = 12");
    auto rows = productRows("id_ii, sum_all = 14, done = 3, cnt_done = 11, ii_s_caption, msm_s_caption, gds_s_caption, "
                            "sum_all::text || ' ' || done::text || ' ' || cnt_done::text");
    // Product 6's row is gone because its only line is finished.
    ASSERT_EQ(rows.size(), 1u) << "product 6 has nothing left to make";
    EXPECT_EQ(rows[0][0], "3");
    // The three comparisons come back as "t" each. Column 7 shows the real values when they
    // differ.
    EXPECT_EQ(rows[0][1] + rows[0][2] + rows[0][3], "ttt") << "sum_all, done, cnt_done: " << rows[0][7];
    EXPECT_EQ(rows[0][4], "Кронштейн");
    EXPECT_EQ(rows[0][5], "шт");
    EXPECT_EQ(rows[0][6], "Лист 2 мм");
}

// With nothing made, both products stay listed and need the full count. Product 3 needs 2 × (10 +
// 4) = 28, whatever is already done.
TEST_F(CurrentProduction, MaterialNeedOfLinesNotStarted) {
    db->exec(kRequests);
    db->exec("update mnf_app.app_spec set done = 0");
    auto rows = productRows("id_ii, (gds_need = 28)::text, gds_need::text, pg_typeof(gds_need)::text");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "true") << "massa 2 × (10 + 4), got " << rows[0][2];
    EXPECT_EQ(rows[0][3], "t_money");
    EXPECT_EQ(rows[1][0], "6");
    // Product 6 has no process and so no material, which leaves its free stock NULL rather than 0.
    EXPECT_EQ(db->value("select stk_gds is null from mnf_app.v_app_spec where id_ii = 6"), "t");
}

// Product 3's lines for one case: open lines with the given paints and, optionally, one finished
// line.
struct PaintCase {
    const char* name;
    std::vector<int> openPaints;  // paints of product 3's open lines
    // A finished line is inserted with done = cnt = 5, so it must not count as open.
    int madePaint;                // paint of a finished line of product 3 (-1: none)
    const char* idRal;            // an SQL expression
    const char* caption;
};

void PrintTo(const PaintCase& c, std::ostream* os) { *os << c.name; }

class CurrentProductionPaint : public test::DbTest, public ::testing::WithParamInterface<PaintCase> {};

TEST_P(CurrentProductionPaint, NamedWhenTheOpenLinesShareIt) {
    const auto& c = GetParam();
    db->exec(kRequests);
    db->exec("delete from mnf_app.app_spec where id_ii = 3");
    // New lines take ids from 20, clear of the fixture's 10 to 12. Each open line has cnt 5 and
    // done 1.
    int id = 20;
    for (int paint : c.openPaints)
        db->exec("insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, done, id_ral) values (" +
                 std::to_string(id++) + ", 1, 3, 5, 1, " + std::to_string(paint) + ")");
    if (c.madePaint >= 0)
        db->exec("insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, done, id_ral) values (" +
                 std::to_string(id++) + ", 1, 3, 5, 5, " + std::to_string(c.madePaint) + ")");
    auto r = db->rows(std::string("select (id_ral is not distinct from ") + c.idRal + ")::text, id_ral::text, " +
                      "(ral_s_caption is not distinct from " + c.caption + ")::text, ral_s_caption "
                      "from mnf_app.v_app_spec where id_ii = 3");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0], "true") << "id_ral is '" << r[0][1] << "', expected " << c.idRal;
    EXPECT_EQ(r[0][2], "true") << "ral_s_caption is '" << r[0][3] << "', expected " << c.caption;
}

// When the open lines share one paint, id_ral is that paint. When they differ, id_ral is NULL and
// the caption lists the distinct names in name order: paints 5, 4, 5 give 'RAL 3020, RAL 9005'. An
// unpainted line (0) adds no name, so 4 and 0 give just 'RAL 9005'.
INSTANTIATE_TEST_SUITE_P(Paints, CurrentProductionPaint, ::testing::Values(
    PaintCase{"OnePaint", {4}, -1, "4", "'RAL 9005'"},
    PaintCase{"SharedPaint", {4, 4}, -1, "4", "'RAL 9005'"},
    PaintCase{"FinishedLinesDoNotCount", {4, 4}, 5, "4", "'RAL 9005'"},
    PaintCase{"AllUnpainted", {0, 0}, -1, "0", "''"},
    PaintCase{"TwoPaintsAreListedByName", {5, 4, 5}, -1, "NULL", "'RAL 3020, RAL 9005'"},
    PaintCase{"PaintedAndUnpainted", {4, 0}, -1, "NULL", "'RAL 9005'"}),
    [](const auto& info) { return std::string(info.param.name); });

// Opens the view through Query with the filter cnt_done > 0 in the SQL text.
TEST_F(CurrentProduction, OpensThroughTheWindowsQueryAsTheScreensRole) {
    db->exec(kRequests);
    // Finishing product 6 leaves only product 3 with anything left to make.
    db->exec("update mnf_app.app_spec set done = cnt where id_ii = 6");
    Query q(dm->ADO_DB, "app_spec", "select * from mnf_app.v_app_spec vas where cnt_done >0");
    for (const char* f : {"id_ii", "ii_s_caption", "msm_s_caption", "ral_s_caption", "id_ral", "gds_s_caption",
                          "sum_all", "done", "cnt_done", "gds_need", "stk_gds"})
        q.declareField({f});
    ASSERT_NO_THROW(q.open());
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field("id_ii").asInteger(), 3);
    EXPECT_EQ(q.field("cnt_done").asFloat(), 11);
    EXPECT_EQ(q.field("stk_gds").asFloat(), 60);  // 30 free in each of two warehouses
}

} // namespace
} // namespace velt
