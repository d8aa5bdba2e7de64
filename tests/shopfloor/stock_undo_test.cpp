#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

#include "data/connection.h"
#include "orders/line_works.h"
#include "sales/shipping_actions.h"
#include "shopfloor/finished_goods_actions.h"
#include "shopfloor/shift_actions.h"
#include "tests/reference/other_user.h"
#include "tests/shopfloor/shopfloor_fixture.h"
#include "tests/support/stock_books.h"

namespace velt {
namespace {

using test::Rows;

// Undo gives back what was done, read from the movements the document caused, never recomputed
// from today's rates or quantities.
//
// Besides the line in production, the fixture holds a finished line 71 of the frame painted
// "Эмаль RAL 5005", received, 10 made: the frame lies in "Склад ГП" (row 4: 6) and in
// "Склад заготовок" (row 5: 8), and shipping request 90 of the customer waits for it.
class StockUndo : public test::ShopfloorData {
protected:
    void SetUp() override {
        ShopfloorData::SetUp();
        db->exec("insert into cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) values"
                 " (13, 'Склад ГП', '', 0, 0, 'Склад ГП'), (14, 'Склад заготовок', '', 0, 1, 'Склад заготовок');"
                 "insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, done, shipped, id_ral, id_gds, price,"
                 " state, accept, accept_stock) values (71, 60, 102, 10, 10, 0, 104, 101, 1500, 3, true, 2);"
                 "select stk_stocks.set_move_cause('correction', null, null);"
                 "insert into stk_stocks.stock(id, id_stock, id_ii, id_ral, count, reserve, price) values"
                 " (4, 13, 102, 104, 6, 0, 900), (5, 14, 102, 104, 8, 0, 900);"
                 "insert into stk_stocks.stock_out(id, id_person, id_jur_pers, id_accomp_doc, date_out) values"
                 " (90, 40, 50, '0', '2026-03-06')");
        logIn();
    }
    Connection& c() { return forms->DataModule6->ADO_DB; }

    long long save(int operation, const std::string& pieces) {
        NewShiftRecord r;
        r.workerId = 40;
        r.itemId = 102;
        r.requestId = 60;
        r.requestLineId = kLine;
        r.processId = 201;
        r.operationId = operation;
        r.date = day();
        r.quantity = pieces;
        r.hours = 8;
        SavedShiftRecord saved = saveNewShiftRecord(c(), r);
        EXPECT_FALSE(saved.refusal) << saved.refusal.message;
        return saved.recordId;
    }
    long long put(double quantity) {
        Transaction tx(c());
        EXPECT_EQ(PutOnShippingRequest(c(), 90, 71, quantity, "."), PutOutcome::Put);
        tx.commit();
        return std::stoll(db->value("select max(id) from stk_stocks.spec_out where id_stock_out=90"));
    }
    // The causes of the reversals of a document's movements, and "left" when a movement of it
    // (`cause`) is not reversed.
    Rows undone(const std::string& cause, long long doc) {
        Rows out;
        std::string d = std::to_string(doc);
        for (auto& r : db->rows("select distinct u.cause from stk_stocks.stock_move u join stk_stocks.stock_move m"
                                " on m.id = u.reverses where m.cause = '" + cause + "' and m.id_doc = " + d +
                                " order by 1"))
            out.push_back(r[0]);
        if (db->value("select count(*) from stk_stocks.stock_move m where m.cause = '" + cause + "' and m.id_doc = " +
                      d + " and not exists (select 1 from stk_stocks.stock_move u where u.reverses = m.id)") != "0")
            out.push_back("left");
        return out;
    }
};

enum class Kind { Record, Clearing, ShippingRow };
enum class Meanwhile { Nothing, RateChanged, ReserveExceeded };

struct UndoCase {
    Kind kind;
    Meanwhile meanwhile;
};
void PrintTo(const UndoCase& c, std::ostream* os) {
    *os << (c.kind == Kind::Record ? "Record" : c.kind == Kind::Clearing ? "Clearing" : "ShippingRow")
        << (c.meanwhile == Meanwhile::Nothing       ? "RateUnchanged"
            : c.meanwhile == Meanwhile::RateChanged ? "RateChanged"
                                                    : "ReserveExceeded");
}

class Undo : public StockUndo, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(Undo, GivesBackExactlyWhatWasDone) {
    const UndoCase& u = GetParam();
    Rows before = stock();
    ASSERT_EQ(before, (Rows{"1:100.00/25.00", "2:50.00/0.00", "3:20.00/3.00", "4:6.00/0.00", "5:8.00/0.00"}));
    long long doc = 0;
    if (u.kind == Kind::ShippingRow) {
        // 10 held: the 6 of "Склад ГП" first, then 4 of "Склад заготовок".
        doc = put(10);
        ASSERT_EQ(test::reservationRows(*db, "spec_out:" + std::to_string(doc)), (Rows{"4:6.00", "5:4.00"}));
        if (u.meanwhile == Meanwhile::RateChanged)
            db->exec("update stk_stocks.spec_out set cnt_gds=7 where id=" + std::to_string(doc));
        if (u.meanwhile == Meanwhile::ReserveExceeded)
            db->exec("update stk_stocks.spec_out set cnt_gds=12 where id=" + std::to_string(doc));
        Transaction tx(c());
        EXPECT_EQ(RemoveShippingRow(c(), doc, "."), RemoveOutcome::Removed);
        tx.commit();
    } else {
        // 3 of sheet a piece: 10 pieces take 30, more than the line's 25 reserved.
        if (u.meanwhile == Meanwhile::ReserveExceeded) db->exec("update cmn_inventory_items.inventory_items set massa=3 where id=102");
        doc = save(401, u.meanwhile == Meanwhile::ReserveExceeded ? "10" : "4");
        save(402, "2");
        if (u.meanwhile == Meanwhile::ReserveExceeded) {
            // What exceeded the reservation came off the count alone: no reserve below nothing.
            EXPECT_EQ(stock()[0], "1:70.00/0.00");
        }
        // The rate changes while the work is under way.
        db->exec("update cmn_inventory_items.inventory_items set massa=" +
                 std::string(u.meanwhile == Meanwhile::Nothing ? "2.5" : "2") + " where id=102");
        Transaction tx(c());
        if (u.kind == Kind::Record) EXPECT_FALSE(deleteShiftRecord(c(), doc));
        else EXPECT_EQ(ClearLineWorks(c(), kLine), LineWorks::Cleared);
        tx.commit();
    }
    EXPECT_EQ(stock(), before);
    EXPECT_EQ(test::rowsOffTheirMovements(*db), Rows{});
    EXPECT_EQ(test::reservationRows(*db, "app_spec:70"), (Rows{"1:25.00", "3:3.00"}));
    EXPECT_EQ(undone(u.kind == Kind::ShippingRow ? "hold" : "shift", doc),
              Rows{u.kind == Kind::Clearing ? "clear" : "undo"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Undo,
    ::testing::Values(UndoCase{Kind::Record, Meanwhile::Nothing}, UndoCase{Kind::Record, Meanwhile::RateChanged},
                      UndoCase{Kind::Record, Meanwhile::ReserveExceeded}, UndoCase{Kind::Clearing, Meanwhile::Nothing},
                      UndoCase{Kind::Clearing, Meanwhile::RateChanged},
                      UndoCase{Kind::Clearing, Meanwhile::ReserveExceeded},
                      UndoCase{Kind::ShippingRow, Meanwhile::Nothing},
                      UndoCase{Kind::ShippingRow, Meanwhile::RateChanged},
                      UndoCase{Kind::ShippingRow, Meanwhile::ReserveExceeded}),
    [](const auto& info) {
        std::ostringstream os;
        PrintTo(info.param, &os);
        return os.str();
    });

// A shipment takes exactly its hold: 10 from the rows that hold them, not 10 from each row of
// the product; the rows and the line's counters agree with the movements afterwards.
TEST_F(StockUndo, AShipmentTakesItsHoldFromTheRowsHoldingIt) {
    long long row = put(10);
    EXPECT_EQ(stock()[3], "4:6.00/6.00");
    EXPECT_EQ(stock()[4], "5:8.00/4.00");
    Transaction tx(c());
    EXPECT_EQ(ShipRow(c(), row, "."), ShipOutcome::Shipped);
    tx.commit();
    EXPECT_EQ(stock()[3], "4:0.00/0.00");
    EXPECT_EQ(stock()[4], "5:4.00/0.00");
    EXPECT_EQ(test::reservationRows(*db, "spec_out:" + std::to_string(row)), Rows{});
    EXPECT_EQ(test::rowsOffTheirMovements(*db), Rows{});
}

// A hold the free stock does not cover is refused: what another row holds is not free.
TEST_F(StockUndo, AHoldBeyondTheFreeStockIsRefusedWithNothingWritten) {
    put(10);
    db->exec("update mnf_app.app_spec set shipped=0 where id=71");
    db->exec("insert into stk_stocks.stock_out(id, id_person, id_jur_pers, id_accomp_doc, date_out) values"
             " (91, 40, 50, '0', '2026-03-07')");
    Rows before = stock();
    Transaction tx(c());
    EXPECT_EQ(PutOnShippingRequest(c(), 91, 71, 5, "."), PutOutcome::NotEnoughStock);
    tx.commit();
    EXPECT_EQ(stock(), before);
    EXPECT_EQ(db->value("select count(*) from stk_stocks.spec_out where id_stock_out=91"), "0");
    EXPECT_EQ(db->value("select shipped::numeric(15,2) from mnf_app.app_spec where id=71"), "0.00");
}


// ---- A line is received once ----

// The line's last pieces are recorded, the record's brigade listed; before the master divides
// the output, the storekeeper receives the line into "Склад ГП" at another workstation.
class ReceivedLine : public StockUndo {
protected:
    void SetUp() override {
        StockUndo::SetUp();
        db->exec("update mnf_app.app_spec set done=6 where id=70;"
                 "update mnf_proc_tech.tp_operation set done=case orderby when 3 then 6 else 10 end"
                 " where app_spec_id=70;"
                 "insert into stk_stocks.stock_in(id, date_in, id_accomp_doc, id_jur_pers, id_department) values"
                 " (95, '2026-03-05', '0', 10, 13)");
        storekeeper.connect(db->params("velt_test", "velt-test"));
    }
    // "Принять" and "Сохранить" of the finished-goods receipt, at the storekeeper's workstation.
    void receive() {
        ASSERT_EQ(MarkFinishedLine(storekeeper, kLine, true, "."), Marking::Done);
        FinishedReceipt r = ReceiveFinishedGoods(storekeeper, 95, {kLine}, ".");
        ASSERT_EQ(r.received, std::vector<long long>{kLine});
    }
    std::string received() {
        return db->value("select state || ' ' || accept_stock || ' ' || done::numeric(15,2) from mnf_app.app_spec"
                         " where id=70");
    }
    Connection storekeeper;
};

TEST_F(ReceivedLine, TheBrigadeSplitOfARecordEnteredBeforeTheReceiptIsRefused) {
    inJournal([&] {
        addRecord([&] {
            fillIn({.quantity = "4"});
            editor().Button1.click();
            chooseWorker(editor().Button7, "Петров Иван Ильич");
            receive();
            editor().Button9.click();
            EXPECT_FALSE(editor().isShowing());
        });
    });
    expectOnlyError(kLineReceivedMessage);
    // The record stays whole and received; nothing goes back to production.
    EXPECT_EQ(records(), Rows{"40 4.00/0 8h 1"});
    EXPECT_EQ(db->value("select string_agg(ok, ',') from accounts_dep.smena"), "ok");
    EXPECT_EQ(received(), "3 2 10.00");
    EXPECT_EQ(db->value("select count(*) from stk_stocks.spec_in where id_app_spec=70"), "1");
    EXPECT_EQ(test::rowsOffTheirMovements(*db), Rows{});
}

// Whoever loaded the line first: a record of a received line is neither added, changed nor
// deleted by the actions, which check the locked line.
TEST_F(ReceivedLine, TheActionsRefuseEveryChangeOfItsRecords) {
    long long record = save(403, "4");
    receive();
    // A record left unreceived, as an older client left one before the server kept the mark.
    db->exec("alter table accounts_dep.smena disable trigger keep_acceptance;"
             "update accounts_dep.smena set ok='no' where id=" + std::to_string(record) + ";"
             "alter table accounts_dep.smena enable trigger keep_acceptance");
    Rows before = records(), stockBefore = stock();
    Connection& c = forms->DataModule6->ADO_DB;
    {
        Transaction tx(c);
        EXPECT_EQ(deleteShiftRecord(c, record).message, kLineReceivedMessage);
        ShiftRecordChange change;
        change.shown = RowImage{"accounts_dep.smena", record, {}};
        change.workerId = 41;
        change.hours = 2;
        EXPECT_EQ(changeShiftRecord(c, change).message, kLineReceivedMessage);
        EXPECT_EQ(divideBetweenBrigade(c, record).message, kLineReceivedMessage);
        tx.commit();
    }
    db->exec("update mnf_app.app_spec set state=2 where id=70");  // a stale editor's idea of the line
    NewShiftRecord r;
    r.workerId = 41;
    r.itemId = 102;
    r.requestId = 60;
    r.requestLineId = kLine;
    r.processId = 201;
    r.operationId = 403;
    r.date = day();
    r.quantity = "0";
    EXPECT_EQ(saveNewShiftRecord(c, r).refusal.message, kLineReceivedMessage);
    EXPECT_EQ(records(), before);
    EXPECT_EQ(stock(), stockBefore);
}

// The server refuses it too, to any login, and still lets the receipt close the records.
TEST_F(ReceivedLine, TheServerRefusesAnyOtherWriteOfItsRecords) {
    long long record = save(403, "4");
    receive();
    std::string id = std::to_string(record);
    test::OtherUser master(*db);
    for (const std::string& write : Rows
         {"update accounts_dep.smena set time=2 where id=" + id, "delete from accounts_dep.smena where id=" + id,
          "insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, time, ok, id_doc,"
          " id_doc_item) values(41, 102, 403, 7.5, 1, 0, '2026-03-05', 1, 1, 'no', 60, 70)",
          "select accounts_dep.divide_between_person(" + id + ")"}) {
        if (write.rfind("select", 0) == 0)
            db->exec("insert into accounts_dep.person_temp(id_smena, id_person) values (" + id + ", 41)");
        try {
            master.exec(write);
            ADD_FAILURE() << "allowed: " << write;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(kLineReceivedMessage), std::string::npos) << e.what();
        }
        EXPECT_ANY_THROW(db->exec(write)) << "as administrator: " << write;
    }
    EXPECT_EQ(records(), Rows{"40 4.00/0 8h 1"});
    // The receipt's own write: the records closed, nothing else changed.
    EXPECT_NO_THROW(db->exec("update accounts_dep.smena set ok='ok' where id_doc_item=70"));
}

} // namespace
} // namespace velt
