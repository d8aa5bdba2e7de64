// Figures of the stock movement ledger, with 1M movements in it against 10k: accepting a receipt
// line together with saving a shift record (each writes its movements into the ledger), and
// opening one item's card for a month. The ledger's history is kPerDay movements a day up to
// the end of 2019 at both sizes (the larger one goes further back), so the month the card shows
// holds as many movements at either size.
#include <stdexcept>
#include <string>

#include "bench/bench.h"
#include "bench/plants.h"
#include "data/connection.h"
#include "data/query.h"
#include "orders/item_card.h"
#include "orders/stock_actions.h"
#include "shopfloor/shift_actions.h"
#include "tests/support/test_db.h"

namespace velt::bench {

namespace {

constexpr int kReceiptLines = 1000;  // 100 materials in ten warehouses
constexpr int kPerDay = 300;
// The card: the first material, every paint, December 2019 (the history's last month).
constexpr long long kCardItem = 10001;
const DateTime kCardFrom = DateTime::fromYmd(2019, 12, 1);
const DateTime kCardTo = DateTime::fromYmd(2019, 12, 31);

// `moves` movements of the materials' stock rows, written straight into the ledger as the
// administrator (it takes no write from a login): receipts, reservations of request lines and
// their write-offs by shift, a few movements each line, 1440 / kPerDay minutes apart, the last
// just before 2020.
void fillLedger(test::TestDatabase& db, int moves) {
    const std::string n = std::to_string(moves);
    db.exec("insert into stk_stocks.stock_move(d_datetime, id_stock_row, id_stock, id_ii, id_ral, d_count,"
            " d_reserve, count_after, reserve_after, price, cause, id_doc, id_app_spec, reservation, login)"
            " select timestamp '2020-01-01' - interval '1 minute' * (1440.0 / " + std::to_string(kPerDay) +
            ") * (" + n + " - g + 1), s.id, s.id_stock, s.id_ii, s.id_ral,"
            " case g % 3 when 0 then 10 when 1 then 0 else -4 end, case g % 3 when 1 then 4 when 2 then -4 else 0 end,"
            " 1000 + g % 97, g % 13, 5, (array['receipt', 'take', 'shift'])[1 + g % 3], g, 100000 + g / 3,"
            " case when g % 3 > 0 then 'app_spec:' || (100000 + g / 3) end, 'kladovshik'"
            " from generate_series(1, " + n + ") g"
            " join (select id, id_stock, id_ii, id_ral, row_number() over (order by id) - 1 as k"
            " from stk_stocks.stock where id_ii between 10001 and 10100) s on s.k = g % " +
            std::to_string(kReceiptLines));
    db.exec("vacuum analyze stk_stocks.stock_move");
}

// One database: the warehouse with its receipt lines, the shop floor, the material of line 1
// reserved for it, and a ledger of `moves` movements; the client's connection as a storekeeper.
struct Ledger {
    test::TestDatabase db;
    Connection connection;
    Query card;
    long long nextLine = 1;
    int saves = 0;
    int cardRows = 0;

    explicit Ledger(int moves) : card(connection, "moves", itemCardQueryText()) {
        fillReceiptPlant(db, kReceiptLines);
        fillShiftPlant(db);
        // Line 1's material is its own reservation: the saves write off against it.
        db.exec("select stk_stocks.set_move_cause('correction', null, null);"
                "update stk_stocks.stock set reserve = 0 where id_ii = 1051;"
                "select stk_stocks.reserve('app_spec:1', 1051, 0, 1000000, 'material', 'take', 1, 1)");
        fillLedger(db, moves);
        connection.connect(db.params("velt_test", "velt-test"));
        card.setParam("id_ii", kCardItem);
        card.setParam("id_ral", -1LL);
        card.setParam("d1", kCardFrom);
        card.setParam("d2", kCardTo);
    }

    // A storekeeper accepts the next receipt line, and a master saves a shift record, each in a
    // transaction of its own.
    void moveStock() {
        if (AcceptReceiptLine(connection, nextLine++, ".").outcome != Acceptance::Accepted)
            throw std::runtime_error("a receipt line was not accepted");
        connection.begin();
        SavedShiftRecord saved = saveNewShiftRecord(connection, shiftPlantRecord(saves++));
        connection.commit();
        if (saved.refusal || saved.recordId == 0) throw std::runtime_error("save refused: " + saved.refusal.message);
    }

    void openCard() {
        card.close();
        card.open();
        if (card.recordCount() < 2) throw std::runtime_error("the card shows nothing");
        cardRows = card.recordCount();
    }
};

} // namespace

void ledgerBenchmarks() {
    Ledger small(10000), large(1000000);
    for (Ledger* l : {&small, &large})
        for (int i = 0; i < 5; ++i) {  // warms the server's caches
            l->openCard();
            l->moveStock();
        }
    auto [cardLarge, cardSmall] = inTurn(21, [&] { large.openCard(); }, [&] { small.openCard(); });
    if (large.cardRows != small.cardRows)
        throw std::runtime_error("the month's card differs: " + std::to_string(large.cardRows) + " rows against " +
                                 std::to_string(small.cardRows));
    report("item_card_1m", cardLarge, cardSmall);
    auto [moveLarge, moveSmall] = inTurn(41, [&] { large.moveStock(); }, [&] { small.moveStock(); });
    report("stock_move_1m", moveLarge, moveSmall);
}

} // namespace velt::bench
