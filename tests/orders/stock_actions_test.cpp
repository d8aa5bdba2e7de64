#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "data/connection.h"
#include "orders/stock_actions.h"
#include "tests/orders/stock_fixture.h"
#include "tests/support/test_db.h"

namespace velt {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class StockActions : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db->exec(test::kStockPlant);
    }

    AcceptedReceipt accept(long long line) { return AcceptReceiptLine(dm->ADO_DB, line, "."); }
    // The stock rows of an item: warehouse, count, price.
    Rows stockOf(int item) const {
        return db->rows("select id_stock::text, trim_scale(count)::text, trim_scale(price)::text"
                        " from stk_stocks.stock where id_ii=" + std::to_string(item) + " order by id_stock");
    }
    std::string costPrice(int item) const {
        return db->value("select trim_scale(cost_price)::text from cmn_inventory_items.inventory_items where id=" +
                         std::to_string(item));
    }
    std::string accepted(long long line) const {
        return db->value("select accept::text from stk_stocks.spec_in where id=" + std::to_string(line));
    }
    // The statements sent since the last clearStatements(), reads included.
    std::vector<std::string> sent() const { return statementTexts(); }
};

// ---- The price a receipt leaves ----

struct PriceCase {
    const char* name;
    const char* stock;     // rows of item 102 before: "(warehouse, count, price), …" or ""
    const char* quantity;  // of the line received into warehouse 10
    const char* price;
    Rows after;           // rows of item 102 after: warehouse, count, price
    const char* cost;      // the item's cost price after (it starts at 0)
    const char* written;   // the price the statements carry; nullptr when no price moved
};

class ReceiptPrices : public StockActions, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(ReceiptPrices, AreTheQuantityWeightedAverageOverEveryWarehouse) {
    const PriceCase& c = GetParam();
    if (*c.stock)
        db->exec(test::stockCorrection(std::string("insert into stk_stocks.stock(id_stock, id_ii, count, price) "
                                                   "select w, 102, n, p from (values ") +
                                       c.stock + ") v(w, n, p)"));
    db->exec(std::string("insert into stk_stocks.spec_in(id, id_stock_in, id_gds, id_msm, cnt_gds, price) values "
                         "(190, 160, 102, 2, ") + c.quantity + ", " + c.price + ")");
    AcceptedReceipt r = accept(190);
    EXPECT_EQ(r.outcome, Acceptance::Accepted);
    EXPECT_EQ(r.price, c.written ? std::optional<std::string>(c.written) : std::nullopt);
    EXPECT_EQ(stockOf(102), c.after);
    EXPECT_EQ(costPrice(102), c.cost);
    EXPECT_EQ(accepted(190), "true");
    // Other items keep their prices.
    EXPECT_EQ(stockOf(101), (Rows{{"10", "40", "4"}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReceiptPrices, ::testing::Values(
    PriceCase{"FirstReceiptAnywhere", "", "10", "5", {{"10", "10", "5"}}, "5", "5"},
    PriceCase{"SecondReceiptIntoTheSameWarehouse", "(10, 10, 4)", "10", "6", {{"10", "20", "5"}}, "5", "5"},
    // 10 held at 5 and nothing at 5 elsewhere, 10 more at 5: the price stays 5.
    PriceCase{"TwoWarehousesAtOnePrice", "(10, 10, 5), (11, 0, 5)", "10", "5",
              {{"10", "20", "5"}, {"11", "0", "5"}}, "5", "5"},
    PriceCase{"HeldOnlyInAnotherWarehouse", "(11, 30, 2)", "10", "6", {{"10", "10", "3"}, {"11", "30", "3"}}, "3",
              "3"},
    PriceCase{"FractionalAverage", "(10, 2, 1)", "1", "2", {{"10", "3", "1.333333"}}, "1.333333",
              "1.33333333333333"},
    PriceCase{"LessThanNothingHeld", "(10, -6, 8), (11, 2, 3)", "10", "5", {{"10", "4", "5"}, {"11", "2", "5"}}, "5",
              "5"},
    PriceCase{"ZeroQuantityWhileStocked", "(10, 10, 4), (11, 10, 6)", "0", "9",
              {{"10", "10", "5"}, {"11", "10", "5"}}, "5", "5"},
    PriceCase{"ZeroQuantityOnNoStock", "", "0", "5", {}, "0", nullptr},
    PriceCase{"ZeroQuantityOnAnEmptyRow", "(11, 0, 7)", "0", "5", {{"11", "0", "7"}}, "0", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- What an acceptance sends ----

TEST_F(StockActions, AcceptanceLocksReadsAndWritesInThisOrder) {
    clearStatements();
    AcceptedReceipt r = accept(170);
    EXPECT_EQ(r.outcome, Acceptance::Accepted);
    EXPECT_EQ(sent(), (std::vector<std::string>{
        "select si.accept, si.id_gds, si.cnt_gds, si.price, si.id_purchase_spec, so.id_department "
        "from stk_stocks.spec_in si join stk_stocks.stock_in so on so.id = si.id_stock_in "
        "where si.id = $1 for update of si",
        "select id from cmn_inventory_items.inventory_items where id = $1 for no key update",
        "select id from stk_stocks.stock where id_ii = $1 for update",
        "select coalesce(sum(coalesce(count, 0) * coalesce(price, 0)), 0) as worth, "
        "coalesce(sum(coalesce(count, 0)), 0) as held from stk_stocks.stock where id_ii = $1",
        "select stk_stocks.set_move_cause($1, $2::bigint, $3::bigint, $4)",
        "INSERT INTO stk_stocks.stock (id_stock, id_ii, count, price)VALUES(10, 101, 10, 4.2) ON CONFLICT "
        "(id_stock, id_ii, id_ral) DO UPDATE SET count = stock.count + EXCLUDED.count, price = EXCLUDED.price",
        "UPDATE stk_stocks.spec_in SET accept=true WHERE id=170",
        "UPDATE stk_purchase.purchase_spec SET accept=true WHERE id=210",
        "UPDATE stk_stocks.stock SET price=4.2 WHERE id_ii=101",
        "UPDATE cmn_inventory_items.inventory_items set cost_price = 4.2 WHERE id=101"}));
    EXPECT_EQ(stockOf(101), (Rows{{"10", "50", "4.2"}}));
    EXPECT_EQ(costPrice(101), "4.2");
    // The stock row grew as a movement of the receipt line.
    EXPECT_EQ(db->rows("select cause, id_doc::text, trim_scale(d_count)::text from stk_stocks.stock_move"
                       " where cause = 'receipt'"),
              (Rows{{"receipt", "170", "10"}}));
    EXPECT_EQ(db->value("select accept::text from stk_purchase.purchase_spec where id=210"), "true");

    // Accepted once, the line is left alone.
    clearStatements();
    EXPECT_EQ(accept(170).outcome, Acceptance::AlreadyAccepted);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(stockOf(101), (Rows{{"10", "50", "4.2"}}));

    // A line deleted meanwhile is said so, and nothing is written.
    clearStatements();
    EXPECT_EQ(accept(999).outcome, Acceptance::Gone);
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(StockActions, ALineEnteredByHandTouchesNoPurchaseLine) {
    // 171 names no purchase line; an older line may carry 0 instead.
    db->exec("insert into stk_stocks.spec_in(id, id_stock_in, id_gds, id_msm, cnt_gds, price, id_purchase_spec)"
             " values (190, 160, 102, 2, 6, 25, 0)");
    for (long long line : {171, 190}) {
        clearStatements();
        EXPECT_EQ(accept(line).outcome, Acceptance::Accepted) << line;
        for (const std::string& s : sent()) EXPECT_EQ(s.find("purchase_spec "), std::string::npos) << s;
    }
    EXPECT_EQ(db->rows("select accept::text, state::text from stk_purchase.purchase_spec"),
              (Rows{{"false", "2"}}));
    EXPECT_EQ(stockOf(102), (Rows{{"10", "10", "25"}}));
}

TEST_F(StockActions, OneStockRowPerWarehouseItemAndPaint) {
    // The key holds for every writer: the same warehouse, item and paint once.
    EXPECT_THROW(db->exec(test::stockCorrection(
                     "insert into stk_stocks.stock(id_stock, id_ii, count, price) values (10, 101, 1, 1)")),
                 std::exception);
    EXPECT_THROW(db->exec(test::stockCorrection("update stk_stocks.stock set id_stock = 10, id_ii = 101 where id = 181")),
                 std::exception);
    // A painted finished product is a row of its own, and so is another warehouse.
    db->exec(test::stockCorrection("insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, price) values "
                                   "(10, 101, 104, 1, 1), (11, 101, 0, 1, 1)"));
    EXPECT_EQ(db->value("select count(*) from stk_stocks.stock where id_ii = 101"), "3");
}

// ---- Two storekeepers at once ----

// Whether a server process waits for a lock, looked at until it does or ten seconds passed.
bool waitsForALock(const test::TestDatabase& db, int pid) {
    for (int i = 0; i < 1000; ++i) {
        if (db.value("select count(*) from pg_locks where not granted and pid = " + std::to_string(pid)) != "0")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string outcome(Acceptance a) {
    switch (a) {
    case Acceptance::Accepted: return "accepted";
    case Acceptance::AlreadyAccepted: return "already accepted";
    case Acceptance::Gone: return "gone";
    }
    return "?";
}

std::string outcome(Deletion d) {
    switch (d) {
    case Deletion::Deleted: return "deleted";
    case Deletion::Refused: return "refused";
    case Deletion::Gone: return "gone";
    }
    return "?";
}

struct RaceCase {
    const char* name;
    const char* setup;  // extra rows, or ""
    // What the first storekeeper does, inside a transaction still open when the second acts.
    std::function<void(Connection&)> first;
    // What the second one does (with the limited rights of a storekeeper's login); it waits
    // for the first to commit and decides on what it finds then.
    std::function<std::string(Connection&)> second;
    const char* outcome;
    const char* check;  // a query over what is left
    const char* left;
};

class TwoStorekeepers : public StockActions, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(TwoStorekeepers, TheSecondWaitsAndDecidesOnWhatTheFirstLeft) {
    const RaceCase& c = GetParam();
    if (*c.setup) db->exec(c.setup);
    Connection other;
    other.connect(db->params("vestra", "velt-test"));
    int otherPid = PQbackendPID(other.handle());

    Transaction first(dm->ADO_DB);
    c.first(dm->ADO_DB);
    auto second = std::async(std::launch::async, [&] { return c.second(other); });
    ASSERT_TRUE(waitsForALock(*db, otherPid)) << "the second storekeeper did not wait";
    first.commit();
    EXPECT_EQ(second.get(), c.outcome);
    EXPECT_EQ(db->value(c.check), c.left);
}

const char* const kItem102 =
    "select string_agg(id_stock || ':' || trim_scale(count) || '@' || trim_scale(price), ' ') || ' cost ' ||"
    " (select trim_scale(cost_price) from cmn_inventory_items.inventory_items where id = 102)"
    " from stk_stocks.stock where id_ii = 102";

INSTANTIATE_TEST_SUITE_P(Cases, TwoStorekeepers, ::testing::Values(
    RaceCase{"AcceptTheSameLineFromTwoScreens", "",
             [](Connection& c) { AcceptReceiptLine(c, 170, "."); },
             [](Connection& c) { return outcome(AcceptReceiptLine(c, 170, ".").outcome); },
             "already accepted",
             "select trim_scale(count) || '@' || trim_scale(price) from stk_stocks.stock where id_ii = 101 and id_stock = 10",
             "50@4.2"},
    // Two first receipts of one item into one warehouse: one row, priced from both.
    RaceCase{"TwoFirstReceiptsOfOneItem",
             "insert into stk_stocks.spec_in(id, id_stock_in, id_gds, id_msm, cnt_gds, price) values"
             " (190, 160, 102, 2, 10, 4), (191, 160, 102, 2, 30, 8)",
             [](Connection& c) { AcceptReceiptLine(c, 190, "."); },
             [](Connection& c) { return outcome(AcceptReceiptLine(c, 191, ".").outcome); },
             "accepted", kItem102, "10:40@7 cost 7"},
    // A shift record takes 20 sheets while the receipt waits: the price is made from the 20 left.
    RaceCase{"StockTakenWhileTheReceiptWaits", "",
             [](Connection& c) {
                 c.run("select stk_stocks.set_move_cause('shift', null, null);"
                       "UPDATE stk_stocks.stock SET count=count-20 WHERE id_stock=10 AND id_ii=101");
             },
             [](Connection& c) { return outcome(AcceptReceiptLine(c, 170, ".").outcome); },
             "accepted",
             "select trim_scale(count) || '@' || trim_scale(price) || ' cost ' || (select trim_scale(cost_price) from "
             "cmn_inventory_items.inventory_items where id = 101) from stk_stocks.stock where id_ii = 101",
             "30@4.333333 cost 4.333333"},
    RaceCase{"DeleteAnOrderWhileItsLineGoesIn", "",
             [](Connection& c) { AcceptReceiptLine(c, 170, "."); },
             [](Connection& c) { return outcome(DeleteReceiptOrder(c, 160)); },
             "refused", "select count(*) from stk_stocks.spec_in where id_stock_in = 160", "2"},
    RaceCase{"AcceptALineWhileItsOrderIsDeleted", "",
             [](Connection& c) { DeleteReceiptOrder(c, 160); },
             [](Connection& c) { return outcome(AcceptReceiptLine(c, 171, ".").outcome); },
             "gone", "select count(*) from stk_stocks.stock where id_ii = 102", "0"},
    RaceCase{"DeleteALineWhileItGoesIn", "",
             [](Connection& c) { AcceptReceiptLine(c, 171, "."); },
             [](Connection& c) { return outcome(DeleteReceiptLine(c, 171)); },
             "refused", kItem102, "10:4@25 cost 25"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Deleting ----

TEST_F(StockActions, DeletionsKeepWhatIsInStock) {
    EXPECT_EQ(DeleteReceiptLine(dm->ADO_DB, 172), Deletion::Refused);
    EXPECT_EQ(DeleteReceiptOrder(dm->ADO_DB, 161), Deletion::Refused);
    EXPECT_EQ(db->value("select count(*) from stk_stocks.spec_in where id_stock_in = 161"), "1");

    EXPECT_EQ(DeleteReceiptLine(dm->ADO_DB, 171), Deletion::Deleted);
    EXPECT_EQ(DeleteReceiptLine(dm->ADO_DB, 171), Deletion::Gone);
    clearStatements();
    EXPECT_EQ(DeleteReceiptOrder(dm->ADO_DB, 160), Deletion::Deleted);
    EXPECT_EQ(sent(), (std::vector<std::string>{
        "select 1 from stk_stocks.stock_in where id=$1 for update",
        "select id from stk_stocks.spec_in where id_stock_in = $1 for update",
        "select count(*) from stk_stocks.spec_in where id_stock_in = $1 and accept",
        "UPDATE stk_purchase.purchase_spec SET state=1 WHERE id in (select si.id_purchase_spec from "
        "stk_stocks.spec_in si where si.id_stock_in=160 and not coalesce(si.accept, false)) and state=2 and not "
        "coalesce(accept, false)",
        "delete from stk_stocks.stock_in where id=160"}));
    // Its lines went with it.
    EXPECT_EQ(db->value("select count(*) from stk_stocks.spec_in where id_stock_in = 160"), "0");
    EXPECT_EQ(DeleteReceiptOrder(dm->ADO_DB, 160), Deletion::Gone);
}

// A purchase line taken into a receipt goes back to purchasing ("Закупка") when the receipt
// line, or its whole order, is deleted before it went into stock; one received stays.
TEST_F(StockActions, ADeletedReceiptLineReturnsItsPurchaseLineToPurchasing) {
    struct Case {
        const char* name;
        std::function<Deletion(Connection&)> remove;
    };
    const Case cases[] = {
        {"Line", [](Connection& c) { return DeleteReceiptLine(c, 170); }},
        {"Order", [](Connection& c) { return DeleteReceiptOrder(c, 160); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // A second purchase line already received into the order stays in the warehouse state.
        db->exec("insert into stk_purchase.purchase_spec(id, id_purchase_doc, id_gds, id_item, cnt, cnt_need,"
                 " gds_price, state, accept) values (211, 200, 102, 102, 4, 4, 25, 2, true);"
                 "update stk_stocks.spec_in set id_purchase_spec = 211 where id = 172");
        EXPECT_EQ(c.remove(dm->ADO_DB), Deletion::Deleted);
        EXPECT_EQ(db->rows("select id::text, state::text, accept::text from stk_purchase.purchase_spec order by id"),
                  (Rows{{"210", "1", "false"}, {"211", "2", "true"}}));
    }
}

} // namespace
} // namespace velt
