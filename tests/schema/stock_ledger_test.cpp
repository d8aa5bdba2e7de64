// The stock movement ledger: every change of a stock row's count or reserve is one movement
// written by the trigger under the cause its writer named; and the routines the actions move
// stock with: reserve, consume, move_reservation, reverse, reservation_left. After every test
// each stock row is the sum of its movements.
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <fstream>
#include <future>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "data/connection.h"
#include "data/db_error.h"
#include "tests/schema/two_sessions.h"
#include "tests/support/test_db.h"

namespace velt {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The server's refusal text for a change of count or reserve made with no cause set. Tests look
// for it as a substring of the error, so it must match what the trigger raises word for word.
const char* const kRefusal = "Остаток ТМЦ меняется только документом: движение без основания запрещено.";

// Warehouses of every kind: two of raw materials (10, 11), blanks (12), finished goods (13)
// and a workshop (14) that is none of them; a material, a product and a paint.
const char* const kPlant = R"SQL(
insert into cmn_department.department(id, s_caption, id_parent, type, s_type) values
    (10, 'Склад сырья', 0, 2, 'Склад сырья'), (11, 'Склад сырья №2', 0, 2, 'Склад сырья'),
    (12, 'Склад заготовок', 0, 1, 'Склад заготовок'), (13, 'Склад ГП', 0, 0, 'Склад ГП'),
    (14, 'Цех', 0, -1, '');
insert into cmn_inventory_items.inventory_items(id, marka, id_type, massa, ral, ral_cons, id_msm, cost_price) values
    (101, 'Лист 2 мм', 0, 1, false, 0, 1, 10), (102, 'Кронштейн', 2, 1.5, true, 0.2, 4, 0),
    (104, 'RAL 9005', 3, 1, false, 0, 3, 300);
)SQL";

// One stock row: warehouse, item, paint, count, reserve.
struct StockRow {
    int warehouse;
    int item;
    int paint;
    // Count and reserve are SQL literal text, so they go into the insert exactly as written, e.g.
    // "1.5" or "-0.5", with no float formatting on the way.
    const char* count;
    const char* reserve;
};

// Every test starts from the plant's warehouses and items. On teardown each stock row is checked
// against the sum of its movements, so a test that changes stock behind the ledger fails there
// even when its own expectations pass.
class StockLedger : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // The plant is seeded through the administrator connection `db`. Tests then act either
        // through that connection or through the ordinary test login via `call`.
        db->exec(kPlant);
    }
    void TearDown() override {
        // The sum check needs the administrator connection. Without it the check is skipped, but
        // the base teardown still runs.
        if (db) {
            EXPECT_EQ(disagreements(), Rows{}) << "a stock row is not the sum of its movements";
        }
        DbTest::TearDown();
    }

    // Stock rows made by hand, in the order given (ids from 1 up).
    void stock(const std::vector<StockRow>& rows) {
        // Builds one multi-row insert, with the price fixed at 10 for every row. It is not run
        // bare: the first trigger test shows that an insert holding stock is refused without a
        // cause, so the statement goes through `test::stockCorrection`. Row ids follow the order
        // given, so the first row is row 1 in `movesAfter` output.
        std::string sql = "insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, reserve, price) values ";
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto& r = rows[i];
            // The first tuple opens with "(" and the rest with ", (". For example, {10, 101, 0,
            // "40", "5"} becomes "(10, 101, 0, 40, 5, 10)".
            sql += (i ? ", (" : "(") + std::to_string(r.warehouse) + ", " + std::to_string(r.item) + ", " +
                   std::to_string(r.paint) + ", " + r.count + ", " + r.reserve + ", 10)";
        }
        db->exec(test::stockCorrection(sql));
    }

    // The rows of an item as "warehouse:count/reserve", in id order.
    std::vector<std::string> rowsOf(int item) {
        std::vector<std::string> out;
        // The label is the warehouse (`id_stock`), not the row id, and `trim_scale` drops trailing
        // zeros. A row holding 40.000 with 5.000 reserved in warehouse 10 reads "10:40/5".
        for (auto& r : db->rows("select id_stock || ':' || trim_scale(count) || '/' || trim_scale(reserve) "
                                "from stk_stocks.stock where id_ii = " + std::to_string(item) + " order by id"))
            out.push_back(r[0]);
        return out;
    }

    // Rows whose count or reserve is not the sum of their movements.
    Rows disagreements() {
        // The left join plus `coalesce` count a row with no movements as sums of 0. So an empty
        // row with no movements agrees, and only rows with a real gap are returned. An empty
        // result means the ledger holds.
        return db->rows("select s.id::text from stk_stocks.stock s left join (select id_stock_row, sum(d_count) c, "
                        "sum(d_reserve) r from stk_stocks.stock_move group by 1) m on m.id_stock_row = s.id "
                        "where coalesce(s.count, 0) <> coalesce(m.c, 0) or coalesce(s.reserve, 0) <> coalesce(m.r, 0)");
    }

    // The movements after the given id, one text each: row, d_count/d_reserve, cause, doc, line,
    // reservation, reverses.
    std::vector<std::string> movesAfter(const std::string& id) {
        std::vector<std::string> out;
        // Null fields print as "-". A receipt of 2.5 with 1 released reads "1 2.5/-1 receipt 170
        // 130 app_spec:130 -". The id is spliced in as text, which is why callers pass the value
        // of `lastMove`.
        for (auto& r : db->rows("select id_stock_row || ' ' || trim_scale(d_count) || '/' || trim_scale(d_reserve) || ' ' "
                                "|| cause || ' ' || coalesce(id_doc::text, '-') || ' ' || coalesce(id_app_spec::text, '-') "
                                "|| ' ' || coalesce(reservation, '-') || ' ' || coalesce(reverses::text, '-') "
                                "from stk_stocks.stock_move where id > " + id + " order by id"))
            out.push_back(r[0]);
        return out;
    }
    // Gives "0" on an empty ledger, so `movesAfter(lastMove())` also works before anything has
    // moved.
    std::string lastMove() { return db->value("select coalesce(max(id), 0) from stk_stocks.stock_move"); }

    // A statement on the ordinary test login's connection; the first value of its first row.
    std::string call(const std::string& sql) { return call(dm->ADO_DB, sql); }
    // Runs on any connection, such as the limited login's. It returns "" when there is no result,
    // no row or no column, so an update or insert yields "". A server error escapes to the caller,
    // where `refusal` catches it as `DbError`.
    static std::string call(Connection& c, const std::string& sql) {
        ResultPtr r = c.run(sql);
        if (!r || PQntuples(r.get()) == 0 || PQnfields(r.get()) == 0) return {};
        return PQgetvalue(r.get(), 0, 0);
    }
    // What the server said when it refused, "" when it did not.
    std::string refusal(const std::string& sql) {
        // Only `DbError` is caught, so any other exception still fails the test instead of reading
        // as a refusal.
        try {
            call(sql);
        } catch (const DbError& e) {
            return e.what();
        }
        return {};
    }
    // The same, through the administrator connection, catching any `std::exception`. It shows the
    // trigger's rules hold for the administrator too.
    std::string adminRefusal(const std::string& sql) {
        try {
            db->exec(sql);
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
};

std::string reserve(const std::string& reservation, int item, int paint, const std::string& qty, const char* order,
                    const char* cause = "take", int doc = 7, int line = 7) {
    return "select trim_scale(stk_stocks.reserve('" + reservation + "', " + std::to_string(item) + ", " +
           std::to_string(paint) + ", " + qty + ", '" + order + "', '" + cause + "', " + std::to_string(doc) + ", " +
           std::to_string(line) + "))";
}

std::string consume(const std::string& reservation, int item, int paint, const std::string& qty,
                    const char* cause = "shift", int doc = 50, int line = 7) {
    return "select stk_stocks.consume('" + reservation + "', " + std::to_string(item) + ", " + std::to_string(paint) +
           ", " + qty + ", '" + cause + "', " + std::to_string(doc) + ", " + std::to_string(line) + ")";
}

std::string moveReservation(const std::string& reservation, int item, int warehouse, int doc = 60) {
    return "select stk_stocks.move_reservation('" + reservation + "', " + std::to_string(item) + ", 0, " +
           std::to_string(warehouse) + ", 'issue', " + std::to_string(doc) + ", 7)";
}

// What the reservation still holds of the item in the given paint, trimmed of trailing zeros.
std::string left(const std::string& reservation, int item, int paint = 0) {
    return "select trim_scale(stk_stocks.reservation_left('" + reservation + "', " + std::to_string(item) + ", " +
           std::to_string(paint) + "))";
}

// ---- the trigger ----

TEST_F(StockLedger, AChangeWithoutACauseIsRefusedToEveryLogin) {
    stock({{10, 101, 0, "40", "5"}});
    const std::string before = lastMove();
    // One statement for each way a stock row changes: count, reserve, an insert that holds stock,
    // and a delete.
    for (const char* sql : {"update stk_stocks.stock set count = count - 1 where id_ii = 101",
                            "update stk_stocks.stock set reserve = reserve + 1 where id_ii = 101",
                            "insert into stk_stocks.stock(id_stock, id_ii, count, price) values (11, 101, 3, 10)",
                            "delete from stk_stocks.stock where id_ii = 101"}) {
        EXPECT_NE(refusal(sql).find(kRefusal), std::string::npos) << sql;
        // Also refused for the administrator.
        EXPECT_NE(adminRefusal(sql).find(kRefusal), std::string::npos) << "as administrator: " << sql;
    }
    EXPECT_EQ(rowsOf(101), (std::vector<std::string>{"10:40/5"}));
    // Nothing changed: the row still reads 40/5 and no movement was written.
    EXPECT_EQ(movesAfter(before), std::vector<std::string>{});
}

TEST_F(StockLedger, ACauseLastsOneTransaction) {
    stock({{10, 101, 0, "40", "0"}});
    // In autocommit the cause ends with its own transaction, so the update that follows has no
    // cause and is refused.
    call("select stk_stocks.set_move_cause('receipt', 170, null)");  // a transaction of its own
    EXPECT_NE(refusal("update stk_stocks.stock set count = count + 1").find(kRefusal), std::string::npos);
    // Inside one explicit transaction the cause covers the update after it. Commit then leaves 40
    // + 1 = 41.
    Transaction tx(dm->ADO_DB);
    call("select stk_stocks.set_move_cause('receipt', 170, null)");
    call("update stk_stocks.stock set count = count + 1");
    tx.commit();
    EXPECT_EQ(rowsOf(101), (std::vector<std::string>{"10:41/0"}));
}

TEST_F(StockLedger, AMovementRecordsTheChangeTheRowAfterItAndWhoMadeIt) {
    stock({{10, 101, 0, "40", "5"}});
    const std::string before = lastMove();
    // Both statements go in one string and share a transaction, so the cause set in the first
    // applies to the update in the second. The fourth argument names the reservation recorded on
    // the movement.
    call("select stk_stocks.set_move_cause('receipt', 170, 130, 'app_spec:130');"
         "update stk_stocks.stock set count = count + 2.5, reserve = reserve - 1, price = 12 where id_ii = 101");
    EXPECT_EQ(movesAfter(before), (std::vector<std::string>{"1 2.5/-1 receipt 170 130 app_spec:130 -"}));
    // The movement also records the row after the change: count 40 + 2.5 = 42.5, reserve 5 − 1 =
    // 4, the new price 12, and the login that made it.
    EXPECT_EQ(db->rows("select id_stock::text, id_ii::text, id_ral::text, trim_scale(count_after)::text, "
                       "trim_scale(reserve_after)::text, trim_scale(price)::text, login, "
                       "(d_datetime <= localtimestamp)::text from stk_stocks.stock_move where id > " + before),
              (Rows{{"10", "101", "0", "42.5", "4", "12", "velt_test", "true"}}));
}

TEST_F(StockLedger, ThePriceAloneMovesNothing) {
    stock({{10, 101, 0, "40", "5"}});
    const std::string before = lastMove();
    // Only count and reserve need a cause; a price change writes no movement.
    call("update stk_stocks.stock set price = 11 where id_ii = 101");  // no cause needed
    EXPECT_EQ(db->value("select trim_scale(price) from stk_stocks.stock"), "11");
    EXPECT_EQ(movesAfter(before), std::vector<std::string>{});
}

TEST_F(StockLedger, AnEmptyRowComesAndGoesWithoutAMovement) {
    // A row inserted empty writes no movement, so the ledger stays at "0". Its delete is allowed
    // without a cause, and the teardown sum still holds through `coalesce`.
    call("insert into stk_stocks.stock(id_stock, id_ii, count, price) values (10, 101, 0, 10)");
    EXPECT_EQ(lastMove(), "0");
    call("delete from stk_stocks.stock where id_ii = 101");
    EXPECT_EQ(db->value("select count(*) from stk_stocks.stock"), "0");
}

TEST_F(StockLedger, ARowHoldingStockIsNeverDeletedNorMovedElsewhere) {
    // Count 0 with 2 reserved still holds stock. Even with a cause set, deleting the row or moving
    // it to another warehouse or item is refused.
    stock({{10, 101, 0, "0", "2"}});
    const std::string cause = "select stk_stocks.set_move_cause('correction', null, null);";
    EXPECT_NE(refusal(cause + "delete from stk_stocks.stock").find(kRefusal), std::string::npos);
    EXPECT_NE(refusal(cause + "update stk_stocks.stock set id_stock = 11").find(kRefusal), std::string::npos);
    EXPECT_NE(refusal(cause + "update stk_stocks.stock set id_ii = 104").find(kRefusal), std::string::npos);
    EXPECT_EQ(rowsOf(101), (std::vector<std::string>{"10:0/2"}));
}

TEST_F(StockLedger, AnUnknownCauseOrReservationIsRefused) {
    // An unknown cause and a null cause are both refused.
    EXPECT_NE(refusal("select stk_stocks.set_move_cause('gift', null, null)").find("Неизвестное основание"),
              std::string::npos);
    EXPECT_NE(refusal("select stk_stocks.set_move_cause(null, null, null)").find("Неизвестное основание"),
              std::string::npos);
    // 'line:1' is refused as a reservation name, while 'app_spec:130' passed in the test above.
    EXPECT_NE(refusal("select stk_stocks.set_move_cause('take', 1, 1, 'line:1')").find("Неверное имя резерва"),
              std::string::npos);
}

TEST_F(StockLedger, MovementsAreNeverChangedNorDeleted) {
    stock({{10, 101, 0, "40", "5"}});
    // Even the administrator can neither update nor delete a movement. The count stays at the 1
    // opening movement written by `stock`.
    for (const char* sql : {"update stk_stocks.stock_move set d_count = 0", "delete from stk_stocks.stock_move"})
        EXPECT_NE(adminRefusal(sql).find("Движение ТМЦ не изменяется и не удаляется"), std::string::npos) << sql;
    EXPECT_EQ(db->value("select count(*) from stk_stocks.stock_move"), "1");
}

// A change that names a movement it undoes must be its exact opposite.
TEST_F(StockLedger, AnUndoThatIsNotTheOppositeIsRefused) {
    stock({{10, 101, 0, "40", "0"}});
    // The only movement so far: +40 on row 1, written by `stock`.
    const std::string first = db->value("select min(id) from stk_stocks.stock_move");
    // The movement being undone is named through a transaction-local setting (the third argument,
    // true), alongside the `undo` cause.
    const std::string undo = "select stk_stocks.set_move_cause('undo', 1, null); "
                             "select set_config('velt.move_reverses', '" + first + "', true); ";
    // −39 is not the opposite of +40 and is refused; −40 is accepted, giving an empty refusal.
    EXPECT_NE(refusal(undo + "update stk_stocks.stock set count = count - 39").find("не совпадает"),
              std::string::npos);
    EXPECT_EQ(refusal(undo + "update stk_stocks.stock set count = count - 40"), "");
    EXPECT_EQ(rowsOf(101), (std::vector<std::string>{"10:0/0"}));
}

// Stock that was kept before the ledger gets its opening movements when the ledger file is
// applied to the database, once.
TEST_F(StockLedger, RowsFromBeforeTheLedgerOpenIt) {
    // With the trigger off, three rows go in without movements, as stock kept before the ledger
    // would be. The third row is empty.
    db->exec("alter table stk_stocks.stock disable trigger stock_move_write;"
             "insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, reserve, price) values"
             " (10, 101, 0, 40, 5, 10), (13, 102, 104, 3, 0, 50), (11, 101, 0, 0, 0, 10);"
             "alter table stk_stocks.stock enable trigger stock_move_write");
    // `VELT_SOURCE_DIR` locates the ledger's migration file in the source tree.
    std::ifstream in(std::string(VELT_SOURCE_DIR) + "/sql/migrations/0002_stock_ledger/85_stock_ledger.sql");
    std::stringstream file;
    file << in.rdbuf();
    ASSERT_FALSE(file.str().empty());
    // Notices are silenced so the file's output does not flood the test log.
    const std::string quietly = "set client_min_messages = warning;" + file.str();
    // The file is applied twice. The expectation of exactly two openings, for rows 1 and 2 but not
    // the empty row 3, shows the second application adds nothing.
    db->exec(quietly);
    db->exec(quietly);
    EXPECT_EQ(movesAfter("0"), (std::vector<std::string>{"1 40/5 opening - - - -", "2 3/0 opening - - - -"}));
}

// ---- reserve ----

struct ReserveCase {
    const char* name;
    std::vector<StockRow> rows;
    const char* order;
    const char* qty;
    const char* shortage;               // what reserve() returns
    std::vector<std::string> after;     // rows of the item, "warehouse:count/reserve"
};

// Names each case in gtest output by its name instead of dumping the struct's bytes.
void PrintTo(const ReserveCase& c, std::ostream* os) { *os << c.name; }

class Reserving : public StockLedger, public ::testing::WithParamInterface<ReserveCase> {};

TEST_P(Reserving, TakesDefiniteRowsInTheirOrder) {
    const ReserveCase& c = GetParam();
    // `NoRowAtAll` has no rows, and `stock` would then build an insert with an empty values list,
    // so it is not called.
    if (!c.rows.empty()) stock(c.rows);
    const std::string before = lastMove();
    EXPECT_EQ(call(reserve("app_spec:7", 101, 0, c.qty, c.order)), c.shortage);
    EXPECT_EQ(rowsOf(101), c.after);
    // every movement is the line's reservation, on reserve alone
    EXPECT_EQ(db->value("select count(*) from stk_stocks.stock_move where id > " + before +
                        " and not (cause = 'take' and id_doc = 7 and id_app_spec = 7 and reservation = 'app_spec:7'"
                        " and d_count = 0 and d_reserve > 0)"),
              "0");
    // What the new movements reserved in total must equal what `reservation_left` reports. In
    // `SplitWhenOneRowDoesNotCover` that is 2 + 9 = 11.
    std::string total = db->value("select trim_scale(coalesce(sum(d_reserve), 0)) from stk_stocks.stock_move "
                                  "where id > " + before);
    EXPECT_EQ(call(left("app_spec:7", 101)), total);
}

// Worked cases. For 16 of material: raw row 10 gives 3, blanks 4, finished goods 5, the workshop 4
// of its 6. For 13 of goods: finished goods 5, blanks 4, raw 3, workshop 1. Largest free: row 10
// has 10 − 6 = 4 free and warehouse 11 has 9, so 11 takes all 5. Equal free: the first-inserted
// row (warehouse 11) takes the 3. Short: 2 + 1.5 = 3.5 taken, 1.5 returned. Over-reserved: 5 − 7 =
// −2 free, so blanks give the 2.
INSTANTIATE_TEST_SUITE_P(Cases, Reserving, ::testing::Values(
    ReserveCase{"MaterialTakesRawMaterialsFirst",
                {{13, 101, 0, "100", "0"}, {12, 101, 0, "100", "0"}, {10, 101, 0, "5", "0"}}, "material", "5", "0",
                {"13:100/0", "12:100/0", "10:5/5"}},
    ReserveCase{"MaterialThenBlanksThenFinishedGoodsThenOther",
                {{14, 101, 0, "6", "0"}, {13, 101, 0, "5", "0"}, {12, 101, 0, "4", "0"}, {10, 101, 0, "3", "0"}},
                "material", "16", "0", {"14:6/4", "13:5/5", "12:4/4", "10:3/3"}},
    ReserveCase{"GoodsTakeFinishedGoodsThenBlanksThenRawMaterials",
                {{14, 101, 0, "6", "0"}, {13, 101, 0, "5", "0"}, {12, 101, 0, "4", "0"}, {10, 101, 0, "3", "0"}},
                "goods", "13", "0", {"14:6/1", "13:5/5", "12:4/4", "10:3/3"}},
    ReserveCase{"LargestFreeFirstWithinAKind", {{10, 101, 0, "10", "6"}, {11, 101, 0, "9", "0"}}, "material", "5",
                "0", {"10:10/6", "11:9/5"}},
    ReserveCase{"EqualFreeTheLowerRowFirst", {{11, 101, 0, "5", "0"}, {10, 101, 0, "5", "0"}}, "material", "3",
                "0", {"11:5/3", "10:5/0"}},
    ReserveCase{"SplitWhenOneRowDoesNotCover", {{10, 101, 0, "4", "0"}, {11, 101, 0, "9", "0"}}, "material", "11",
                "0", {"10:4/2", "11:9/9"}},
    ReserveCase{"OnlyWhatIsFreeAndTheShortageReturned", {{10, 101, 0, "10", "8"}, {12, 101, 0, "1.5", "0"}},
                "material", "5", "1.5", {"10:10/10", "12:1.5/1.5"}},
    ReserveCase{"AnOverReservedRowIsPassedBy", {{10, 101, 0, "5", "7"}, {12, 101, 0, "3", "0"}}, "material", "2",
                "0", {"10:5/7", "12:3/2"}},
    ReserveCase{"NoRowAtAll", {}, "material", "4.25", "4.25", {}},
    ReserveCase{"NothingToReserve", {{10, 101, 0, "5", "0"}}, "material", "0", "0", {"10:5/0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StockLedger, AReservationIsOfItsPaint) {
    // Two rows of one item in one warehouse, differing only in paint. Reserving paint 104 touches
    // only its row, and `reservation_left` is kept per paint.
    stock({{13, 102, 104, "5", "0"}, {13, 102, 0, "9", "0"}});
    EXPECT_EQ(call(reserve("spec_out:90", 102, 104, "3", "goods", "hold", 90, 70)), "0");
    EXPECT_EQ(rowsOf(102), (std::vector<std::string>{"13:5/3", "13:9/0"}));
    EXPECT_EQ(call(left("spec_out:90", 102, 104)), "3");
    EXPECT_EQ(call(left("spec_out:90", 102, 0)), "0");
}

TEST_F(StockLedger, ANegativeQuantityOrAnUnknownOrderIsRefused) {
    stock({{10, 101, 0, "5", "0"}});
    // Each of the three is refused before any stock changes, so the row stays 5/0.
    EXPECT_NE(refusal(reserve("app_spec:7", 101, 0, "-1", "material")).find("отрицательным"), std::string::npos);
    EXPECT_NE(refusal(reserve("app_spec:7", 101, 0, "1", "cheapest")).find("Неизвестный порядок"), std::string::npos);
    EXPECT_NE(refusal(consume("app_spec:7", 101, 0, "-1")).find("отрицательным"), std::string::npos);
    EXPECT_EQ(rowsOf(101), (std::vector<std::string>{"10:5/0"}));
}

// ---- consume ----

// Line 8 reserves 3 of the sheet, on the raw-materials row with the most free (the second);
// line 7 then 11: 6 on the second and 5 on the first. The blanks warehouse holds 20 more.
class Consuming : public StockLedger {
protected:
    void SetUp() override {
        StockLedger::SetUp();
        stock({{10, 101, 0, "5", "0"}, {11, 101, 0, "9", "0"}, {12, 101, 0, "20", "0"}});
        call(reserve("app_spec:8", 101, 0, "3", "material", "take", 8, 8));
        call(reserve("app_spec:7", 101, 0, "11", "material"));
        // Raw materials hold 5 + 9 = 14 free, exactly the 3 + 11 reserved, so blanks keep all 20
        // free.
        EXPECT_EQ(rowsOf(101), (std::vector<std::string>{"10:5/5", "11:9/9", "12:20/0"}));
    }
};

struct ConsumeCase {
    const char* name;
    const char* qty;
    std::vector<std::string> after;
    // `left7` is a reservation total, trimmed like the other quantities.
    const char* left7;  // what line 7's reservation holds afterwards
};

// Names each case in gtest output.
void PrintTo(const ConsumeCase& c, std::ostream* os) { *os << c.name; }

class ConsumeCases : public Consuming, public ::testing::WithParamInterface<ConsumeCase> {};

TEST_P(ConsumeCases, WritesOffAgainstTheReservation) {
    const ConsumeCase& c = GetParam();
    const std::string before = lastMove();
    call(consume("app_spec:7", 101, 0, c.qty));
    EXPECT_EQ(rowsOf(101), c.after);
    EXPECT_EQ(call(left("app_spec:7", 101)), c.left7);
    EXPECT_EQ(call(left("app_spec:8", 101)), "3") << "another line's reservation is never touched";
    EXPECT_EQ(db->value("select count(*) from stk_stocks.stock_move where id > " + before +
                        " and not (cause = 'shift' and id_doc = 50 and id_app_spec = 7 and reservation = 'app_spec:7')"),
              "0");
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsumeCases, ::testing::Values(
    // the largest hold first
    ConsumeCase{"LessThanTheLargestHold", "4", {"10:5/5", "11:5/5", "12:20/0"}, "7"},
    ConsumeCase{"ExactlyTheReservation", "11", {"10:0/0", "11:3/3", "12:20/0"}, "0"},
    // the excess on count only, on the row that held the most; line 8's 3 stay reserved
    ConsumeCase{"MoreThanTheReservation", "14.5", {"10:0/0", "11:-0.5/3", "12:20/0"}, "0"},
    ConsumeCase{"Nothing", "0", {"10:5/5", "11:9/9", "12:20/0"}, "11"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Consuming, AReservationThatHoldsNothingFallsOnTheFirstRowOfTheMaterialOrder) {
    // 'app_spec:9' has nothing reserved, so the 2 comes off count alone.
    call(consume("app_spec:9", 101, 0, "2", "shift", 51, 9));
    // raw materials first, the largest free quantity among them: both have 0 free, the lower id
    EXPECT_EQ(rowsOf(101), (std::vector<std::string>{"10:3/5", "11:9/9", "12:20/0"}));
    // Count alone: −2 on count, nothing on reserve.
    EXPECT_EQ(db->value("select trim_scale(d_count) || '/' || trim_scale(d_reserve) from stk_stocks.stock_move "
                        "where id_doc = 51"),
              "-2/0");
}

TEST_F(Consuming, AnItemWithNoStockRowIsRefused) {
    const std::string before = lastMove();
    // Item 104 has no stock row in this fixture, so the call is refused and writes no movement.
    EXPECT_NE(refusal(consume("app_spec:7", 104, 0, "1")).find("Нет ТМЦ на складе"), std::string::npos);
    EXPECT_EQ(movesAfter(before), std::vector<std::string>{});
}

// ---- move_reservation ----

struct MoveCase {
    const char* name;
    int warehouse;
    const char* result;
    std::vector<std::string> after;
};

// Names each case in gtest output.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MoveCases : public Consuming, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveCases, MovesTheWholeReservationOrNothing) {
    const MoveCase& c = GetParam();
    const std::string before = lastMove();
    const auto rowsBefore = rowsOf(101);
    // "t" when the reservation moved or was already there, "f" when nothing moved.
    EXPECT_EQ(call(moveReservation("app_spec:7", 101, c.warehouse)), c.result);
    EXPECT_EQ(rowsOf(101), c.after);
    EXPECT_EQ(call(left("app_spec:7", 101)), "11") << "the reservation keeps its size";
    EXPECT_EQ(call(left("app_spec:8", 101)), "3");
    if (std::string(c.result) == "f" || c.after == rowsBefore)
        EXPECT_EQ(movesAfter(before), std::vector<std::string>{});
    else
        EXPECT_EQ(db->value("select count(*) from stk_stocks.stock_move where id > " + before +
                            " and not (cause = 'issue' and id_doc = 60 and id_app_spec = 7 and d_count = 0 "
                            "and reservation = 'app_spec:7')"),
                  "0");
}

// To warehouse 12: row 10 releases 5, row 11 releases 6, and row 12, with 20 free, takes 11. To
// warehouse 11: the 5 on row 10 would need 5 free on row 11, which has 0, so nothing moves.
// Warehouse 13 has no row of the item.
INSTANTIATE_TEST_SUITE_P(Cases, MoveCases, ::testing::Values(
    MoveCase{"ToAnotherWarehouse", 12, "t", {"10:5/0", "11:9/3", "12:20/11"}},
    MoveCase{"OntoOneOfItsRows", 11, "f", {"10:5/5", "11:9/9", "12:20/0"}},  // 0 free there for the 5
    MoveCase{"NoRowThere", 13, "f", {"10:5/5", "11:9/9", "12:20/0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Consuming, AReservationAlreadyInOneWarehouseStaysThere) {
    // After this all 11 sit on row 12. Moving again to the same warehouse returns "t" and writes
    // nothing.
    call(moveReservation("app_spec:7", 101, 12));
    const std::string before = lastMove();
    EXPECT_EQ(call(moveReservation("app_spec:7", 101, 12, 61)), "t");
    EXPECT_EQ(movesAfter(before), std::vector<std::string>{});
    // and what was freed there takes another reservation
    EXPECT_EQ(call(moveReservation("app_spec:8", 101, 10, 62)), "t");
    EXPECT_EQ(rowsOf(101), (std::vector<std::string>{"10:5/3", "11:9/0", "12:20/11"}));
}

TEST_F(Consuming, NotEnoughFreeThereMovesNothing) {
    call("select stk_stocks.set_move_cause('correction', null, null);"
         "update stk_stocks.stock set reserve = reserve + 10 where id_stock = 12");  // 10 free, 11 to move
    const std::string before = lastMove();
    EXPECT_EQ(call(moveReservation("app_spec:7", 101, 12)), "f");
    EXPECT_EQ(movesAfter(before), std::vector<std::string>{});
}

// ---- reverse ----

TEST_F(Consuming, AnUndoGivesBackExactlyWhatWasWrittenWhateverChangedSince) {
    // The write-off of 14.5 is three movements: 6/6 on row 2, 5/5 on row 1, and 3.5 on count only
    // on row 2.
    call(consume("app_spec:7", 101, 0, "14.5", "shift", 50, 7));
    // Meanwhile the rate of the product and the price of the stock change, and stock comes in.
    db->exec("update cmn_inventory_items.inventory_items set massa = 3 where id = 102");
    // The receipt adds 7 to row 11 and changes its price.
    call("select stk_stocks.set_move_cause('receipt', 171, null);"
         "update stk_stocks.stock set count = count + 7, price = 13 where id_stock = 11");
    const std::string before = lastMove();
    auto originals = db->rows("select id::text from stk_stocks.stock_move where cause = 'shift' and id_doc = 50 "
                              "order by id desc");
    // Newest first, so `originals[0]` is the 3.5 written last.
    ASSERT_EQ(originals.size(), 3u);

    // Returns how many movements it undid.
    EXPECT_EQ(call("select stk_stocks.reverse('shift', 50, 'undo')"), "3");
    EXPECT_EQ(rowsOf(101), (std::vector<std::string>{"10:5/5", "11:16/9", "12:20/0"}));
    EXPECT_EQ(call(left("app_spec:7", 101)), "11");
    // newest first, each naming what it undoes, with the original's line and reservation
    EXPECT_EQ(movesAfter(before), (std::vector<std::string>{
                                      "2 3.5/0 undo 50 7 app_spec:7 " + originals[0][0],
                                      "1 5/5 undo 50 7 app_spec:7 " + originals[1][0],
                                      "2 6/6 undo 50 7 app_spec:7 " + originals[2][0]}));
}

TEST_F(Consuming, AMovementIsUndoneOnce) {
    call(consume("app_spec:7", 101, 0, "4", "shift", 50, 7));
    // The write-off of 4 was one movement on row 11, so one is undone.
    EXPECT_EQ(call("select stk_stocks.reverse('shift', 50, 'clear')"), "1");
    const std::string before = lastMove();
    // The second undo finds nothing left, returns 0 and writes nothing.
    EXPECT_EQ(call("select stk_stocks.reverse('shift', 50, 'clear')"), "0");
    EXPECT_EQ(movesAfter(before), std::vector<std::string>{});
    EXPECT_EQ(rowsOf(101), (std::vector<std::string>{"10:5/5", "11:9/9", "12:20/0"}));
}

TEST_F(Consuming, AnUndoTouchesOnlyItsDocument) {
    call(consume("app_spec:7", 101, 0, "4", "shift", 50, 7));
    call(consume("app_spec:7", 101, 0, "1", "shift", 52, 7));
    // A different cause under the same document number 50, which the undo must leave alone.
    call(consume("app_spec:8", 101, 0, "1", "ship", 50, 8));  // another cause, the same number
    // Only the `shift` of document 50 is undone: +4 back on row 11. The rows still show document
    // 52's 1 from row 10 and the `ship` of 1 from row 11.
    EXPECT_EQ(call("select stk_stocks.reverse('shift', 50, 'undo')"), "1");
    EXPECT_EQ(rowsOf(101), (std::vector<std::string>{"10:4/4", "11:8/8", "12:20/0"}));
    // A null document matches nothing.
    EXPECT_EQ(call("select stk_stocks.reverse('shift', null, 'undo')"), "0");
}

// Two users undoing one document at once: the second waits for the first and then finds
// nothing left to undo.
TEST_F(Consuming, TwoUndosOfOneDocumentTakeTurns) {
    // The write-off of 11 is two movements, 6 and 5, so the first undo returns 2.
    call(consume("app_spec:7", 101, 0, "11", "shift", 50, 7));
    Connection other;
    // A second session on the limited login.
    other.connect(db->params("vestra", "velt-test"));

    Transaction first(dm->ADO_DB);
    EXPECT_EQ(call("select stk_stocks.reverse('shift', 50, 'undo')"), "2");
    // The second session's undo is sent without waiting for it. The test then asserts that it is
    // waiting on a lock held by the first, uncommitted transaction.
    ASSERT_TRUE(test::send(other, "select stk_stocks.reverse('shift', 50, 'undo')"));
    ASSERT_TRUE(test::waitsForALock(*db, other));
    first.commit();
    test::Finished second = test::finish(other);
    // After the commit the second session finishes without an error and finds 0 to undo, so the
    // stock is undone once.
    EXPECT_EQ(second.state, "") << second.message;
    EXPECT_EQ(second.value, "0");
    EXPECT_EQ(rowsOf(101), (std::vector<std::string>{"10:5/5", "11:9/9", "12:20/0"}));
}

// A routine names its own cause and leaves the caller's as it found it.
TEST_F(StockLedger, ARoutineLeavesTheCallersCause) {
    stock({{10, 101, 0, "5", "0"}});
    Transaction tx(dm->ADO_DB);
    // The receipt cause is set first in the transaction, then `reserve` runs and the update
    // follows.
    call("select stk_stocks.set_move_cause('receipt', 170, null)");
    call(reserve("app_spec:7", 101, 0, "1", "material"));
    call("update stk_stocks.stock set count = count + 1");
    tx.commit();
    // The last movement, the update after the routine, is still `receipt` 170, so the routine put
    // the caller's cause back.
    EXPECT_EQ(db->value("select cause || ' ' || id_doc from stk_stocks.stock_move order by id desc limit 1"),
              "receipt 170");
}

// The order path's logins move stock through the routines.
TEST_F(StockLedger, ALimitedLoginMovesStockThroughTheRoutines) {
    stock({{10, 101, 0, "5", "0"}, {12, 101, 0, "5", "0"}});
    Connection limited;
    limited.connect(db->params("vestra", "velt-test"));
    // Raw materials come first, so the 3 is reserved on warehouse 10.
    EXPECT_EQ(call(limited, reserve("app_spec:7", 101, 0, "3", "material")), "0");
    // All 3 move to warehouse 12, which has 5 free.
    EXPECT_EQ(call(limited, moveReservation("app_spec:7", 101, 12)), "t");
    call(limited, consume("app_spec:7", 101, 0, "1"));
    // The consume of 1 used the default document 50, and undoing it restores 12:5/3.
    EXPECT_EQ(call(limited, "select stk_stocks.reverse('shift', 50, 'undo')"), "1");
    EXPECT_EQ(rowsOf(101), (std::vector<std::string>{"10:5/0", "12:5/3"}));
    // Apart from the corrections that `stock` writes, every movement carries the limited login.
    EXPECT_EQ(db->value("select string_agg(distinct login, ',') from stk_stocks.stock_move where cause <> 'correction'"),
              "vestra");
}

} // namespace
} // namespace velt
