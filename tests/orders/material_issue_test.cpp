/*
 * Drives the material-issue window of the stock screen against a seeded test database. Each test
 * opens the window the way the stock window's "Расход" does, then picks a row of the shared issue
 * list and presses "Отгрузить", double-clicks or uses the warehouse chooser. It then checks the
 * statements the app sent, the messages shown and the rows left behind. Parameterised suites vary
 * the seed to cover refusals, costs and rows that must stay untouched. OtherStorekeeper issues the
 * same line on a second connection, committing either at once or only after the app is seen
 * waiting on its row lock, so a repeated issue can be shown to write nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/connection.h"
#include "orders/issue_actions.h"
#include "orders/issue_warehouse.h"
#include "orders/material_issue.h"
#include "tests/support/app_fixture.h"
#include "tests/support/stock_books.h"
#include "ui/application.h"

namespace velt {
namespace {

using Rows = std::vector<std::string>;
using Table = std::vector<std::vector<std::string>>;

// Another storekeeper's workstation: the same issue action on a connection of its own, in a
// transaction it commits when told, or as soon as another session waits for one of its locks.
class OtherStorekeeper {
public:
    // The connection is separate from the app's, so the transaction it opens holds row locks that
    // the app's own statements must wait for.
    explicit OtherStorekeeper(const test::TestDatabase& db) : db_(db) {
        connection_.connect(db.params("velt_test", "velt-test"));
    }
    ~OtherStorekeeper() {
        // Joins a committer thread that is still running, so the thread never outlives the
        // connection and flag it writes to.
        if (committer_.joinable()) committer_.join();
    }

    // Issues the line of the row and keeps the transaction open.
    IssueOutcome issue(long long issueRowId) {
        // Begins a transaction and leaves it open: the rows IssueLine locks stay held until
        // commit() or the committer thread ends the transaction.
        connection_.begin();
        return IssueLine(connection_, issueRowId, ".");
    }
    void commit() { connection_.commit(); }
    void commitWhenWaitedFor() {
        // The thread polls pg_stat_activity every 10 ms for any session of the current database
        // waiting on a lock. The first nonzero count sets waited_ and stops the polling. The
        // commit then follows at once, or after 10 seconds with no waiter, in which case waited_
        // stays false.
        committer_ = std::thread([this] {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (std::chrono::steady_clock::now() < deadline) {
                if (db_.value("select count(*) from pg_stat_activity where datname = current_database()"
                              " and wait_event_type = 'Lock'") != "0") {
                    waited_ = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // The commit runs on the committer thread itself, so the app's blocked statement can
            // only go on after this point.
            connection_.commit();
        });
    }
    // Whether someone waited for this storekeeper's locks before the commit.
    bool finishCommit() {
        // Joins first, so waited_ is read only after the thread has set it and committed. If no
        // thread was ever started, this returns false.
        if (committer_.joinable()) committer_.join();
        return waited_;
    }

private:
    // Read only by the committer thread, to query pg_stat_activity. The referenced database must
    // outlive this object.
    const test::TestDatabase& db_;
    Connection connection_;
    std::thread committer_;
    // Atomic because it is written on the committer thread and read on the test thread.
    std::atomic<bool> waited_{false};
};

// Request 120 with three lines taken into work, their issue rows waiting at the warehouse:
//   line 130: "Рама сварная" ×4 painted "Эмаль RAL 5005", made by two processes (201: three
//             steps, 202: two steps); material row 190 (10 × 120,5), paint row 191 (1,2 × 312,35);
//   line 131: "Кронштейн" ×5 without paint, one process of one step; material row 192 (2 × 80);
//   line 132: "Опора" ×2, whose process has no step; material row 193.
// Two raw-materials warehouses hold the sheet: 10 (row 1: 100, of them 10 reserved for line
// 130 and 2 for line 132) and 11 (row 2: 50, of them 5 reserved long ago for nobody known).
class MaterialIssue : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        db->exec("insert into cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) values"
                 " (10, 'Склад сырья', '', 0, 2, 'Склад сырья'), (11, 'Склад сырья №2', '', 0, 2, 'Склад сырья');"
                 "insert into cmn_inventory_items.nomenclature(id, s_caption, id_department) values"
                 " (5, 'Металл', 10), (6, 'Изделия', 10), (7, 'Краски', 10);"
                 "insert into cmn_inventory_items.inventory_items"
                 " (id, marka, id_nom, id_type, massa, massa_kg, width, thick, ral, ral_cons, id_msm, cost_price)"
                 " values"
                 " (101, 'Лист 2 мм', 5, 0, 0, 15.7, 2000, 2, false, 0, 1, 120.5),"
                 " (102, 'Рама сварная', 6, 2, 2.5, 3.2, 1200, 0, true, 0.3, 4, 0),"
                 " (104, 'Эмаль RAL 5005', 7, 3, 0, 1, 0, 0, false, 0, 3, 312.35),"
                 " (105, 'Кронштейн', 6, 2, 0.4, 0.5, 150, 4, false, 0, 4, 0),"
                 " (106, 'Труба 20х20', 5, 0, 0, 1.1, 6000, 1.5, false, 0, 2, 80),"
                 " (107, 'Опора', 6, 2, 1, 1, 300, 0, false, 0, 4, 0);"
                 "insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values"
                 " (201, 'Рама из листа', 102, 101), (202, 'Рама из трубы', 102, 106),"
                 " (203, 'Кронштейн из трубы', 105, 106), (204, 'Опора из листа', 107, 101);"
                 "insert into mnf_operation.operation_type(id, s_caption, s_description) values"
                 " (301, 'Резка', ''), (302, 'Сварка', ''), (303, 'Покраска', '');"
                 "insert into mnf_operation.operation(id, id_type, id_state, price, id_inventory_items, id_proc_tech,"
                 " orderby) values (401, 301, 1, 12.5, 102, 201, 1), (402, 302, 1, 30, 102, 201, 2),"
                 " (403, 303, 0, 7.5, 102, 201, 3), (404, 301, 1, 10, 102, 202, 1), (405, 302, 0, 20, 102, 202, 2),"
                 " (406, 301, 0, 5, 105, 203, 1);"
                 "insert into cmn_contractor.jur_person(id, s_caption, s_full_caption, s_ogrn, s_inn) values"
                 " (50, 'Ромашка', 'ООО Ромашка', '', '');"
                 "insert into cmn_contractor.person(id, s_caption, s_second_name, s_first_name, s_third_name,"
                 " id_staffpos, id_department, id_role) values"
                 " (40, 'Иванов П. С.', 'Иванов', 'Пётр', 'Сергеевич', 0, 0, 0);"
                 "insert into mnf_app.app_doc(id, id_jur_person, id_person, d_mnf, d_out) values"
                 " (120, 50, 40, '2024-03-10', '2024-03-15');"
                 "insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, id_ral, id_gds, price, cost_price,"
                 " master_id, state, accept) values (130, 120, 102, 4, 104, 101, 5000, 0, 0, 1, true),"
                 " (131, 120, 105, 5, 0, 106, 700, 0, 0, 1, true), (132, 120, 107, 2, 0, 101, 900, 0, 0, 1, true);"
                 "select stk_stocks.set_move_cause('correction', null, null);"
                 "insert into stk_stocks.stock(id, id_stock, id_ii, count, reserve, price) values"
                 " (1, 10, 101, 100, 0, 120.5), (2, 11, 101, 50, 5, 120.5), (3, 10, 104, 20, 0, 312.35),"
                 " (4, 10, 106, 50, 0, 80);"
                 "select stk_stocks.reserve('app_spec:130', 101, 0, 10, 'material', 'take', 130, 130);"
                 "select stk_stocks.reserve('app_spec:132', 101, 0, 2, 'material', 'take', 132, 132);"
                 "select stk_stocks.reserve('app_spec:130', 104, 0, 1.2, 'material', 'take', 130, 130);"
                 "select stk_stocks.reserve('app_spec:131', 106, 0, 2, 'material', 'take', 131, 131);"
                 "insert into stk_stocks.spec_out(id, id_gds, id_stock_out, cnt_gds, price, d_datetime, accept,"
                 " id_app_doc, id_app_spec) values"
                 " (190, 101, 0, 10, 120.5, '2024-03-05 10:00', false, 120, 130),"
                 " (191, 104, 0, 1.2, 312.35, '2024-03-05 10:00', false, 120, 130),"
                 " (192, 106, 0, 2, 80, '2024-03-05 10:05', false, 120, 131),"
                 " (193, 101, 0, 2, 120.5, '2024-03-05 10:10', false, 120, 132)");
        // Connects the app as the ordinary user only once the seed is in place.
        connectAsUser();
    }

    // Form47 is the issue window and Form57 the warehouse chooser that its "Склад отгрузки"
    // ellipsis opens, as the tests' use of "TForm57" shows.
    TForm47& issue() { return *forms->Form47; }
    TForm57& chooser() { return *forms->Form57; }

    // What "Расход" of the stock window does: the shared list open, "Отгрузить" shown, the
    // window shown modally and the list closed afterwards.
    void fromStock(const std::function<void()>& body) {
        // Everything runs inside one dispatched UI call, so body runs while the modal window is up
        // and the shared list is closed only afterwards.
        ui::Application::instance().dispatch([&] {
            TDataModule6& d = *forms->DataModule6;
            d.spec_out.open();
            issue().Button1.setVisible(true);
            inForm(issue(), body);
            d.spec_out.close();
        });
    }
    // Makes the row showing `shown` in `field` current, as a person clicks it.
    void pick(const std::string& field, const std::string& shown) {
        // An ASSERT in a void helper ends only this helper, so the test goes on with whatever row
        // was current; the failure message names the value that was not found.
        ASSERT_TRUE(issue().DBGridEh1.findRow(field, shown)) << shown;
    }
    // The ellipsis of "Склад отгрузки" in the current row; `body` acts in the chooser.
    void chooseWarehouse(const std::function<void()>& body) {
        // Registers the handler before the click, so it is already in place when the click shows
        // the chooser modally.
        whenShown("TForm57", body);
        issue().DBGridEh1.clickCellButton(issue().DBGridEh1.columnByTitle("Склад отгрузки"));
    }
    void setWarehouse(int issueRow, int warehouse) {
        // Writes the warehouse straight into the issue row and bypasses the chooser, so no
        // reservation moves. Tests use this to pass the warehouse check before issuing.
        db->exec("update stk_stocks.spec_out set id_stock=" + std::to_string(warehouse) +
                 " where id=" + std::to_string(issueRow));
    }

    // The current row as shown: item | warehouse | quantity | issued.
    std::string currentRow() {
        const ui::Grid& g = issue().DBGridEh1;
        // Columns 0, 1, 2 and 7 are "Марка", "Склад отгрузки", "Количество" and "Отпущено", by the
        // titles checked in the issuing test. An empty string means the grid has no current row.
        int r = g.currentRow();
        if (r < 0) return "";
        return g.cellText(r, 0) + " | " + g.cellText(r, 1) + " | " + g.cellText(r, 2) + " | " + g.cellText(r, 7);
    }
    Table line(int id) {
        // State, accept flag and gds_price of a request line: issuing sets them to 2, t and the
        // summed cost.
        return db->rows("select state, accept, gds_price from mnf_app.app_spec where id=" + std::to_string(id));
    }
    Table issueRows(int line) {
        // Ordered by id, so a line's material row comes before its paint row (190 before 191).
        return db->rows("select id, id_stock, accept from stk_stocks.spec_out where id_app_spec=" +
                        std::to_string(line) + " order by id");
    }
    Table operations(int line) {
        // Ordered by process and then step, so the result compares with kFrameOperations whatever
        // order the rows were inserted in.
        return db->rows("select tp_id, operation_id, done, cnt, orderby from mnf_proc_tech.tp_operation"
                        " where app_spec_id=" + std::to_string(line) + " order by tp_id, orderby");
    }
    bool chooserShown() const {
        // The driver records every form shown, so this tells whether the chooser opened at any
        // point in the test.
        for (auto& f : driver.shownForms)
            if (f == "TForm57") return true;
        return false;
    }
};

const Table kFrameOperations = {{"201", "401", "0", "4", "1"}, {"201", "402", "0", "4", "2"},
                                {"201", "403", "0", "4", "3"}, {"202", "404", "0", "4", "1"},
                                {"202", "405", "0", "4", "2"}};
// State 2, accepted, and gds_price 10 × 120,5 + 1,2 × 312,35 = 1205 + 374,82 = 1579,82.
const Table kFrameIssued = {{"2", "t", "1579.8200"}};

// ---- The warehouse chooser ----

TEST_F(MaterialIssue, ChooserOffersTheItemsWarehousesAndSetsTheRowsWarehouse) {
    Rows entries;
    bool closedByChoice = false;
    std::string shownAfter;
    fromStock([&] {
        pick("marka", "Лист 2 мм");
        chooseWarehouse([&] {
            // Collects the entries as key and text and sorts them afterwards, so the check does
            // not depend on the order the chooser lists warehouses in.
            for (auto& [key, text] : chooser().DBLookupComboBox1.entries()) entries.push_back(key + ": " + text);
            chooser().DBLookupComboBox1.choose("Склад сырья - Лист 2 мм - резерв 12 кг");
            // Cleared right before the press, so statements[0] below is the first statement the OK
            // button sends.
            clearStatements();
            chooser().Button1.click();
            // Sampled right after the click: a closed chooser means the choice was accepted.
            closedByChoice = !chooser().isShowing();
        });
        shownAfter = currentRow();
    });
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (Rows{"10: Склад сырья - Лист 2 мм - резерв 12 кг",
                             "11: Склад сырья №2 - Лист 2 мм - резерв 5 кг"}));
    EXPECT_TRUE(closedByChoice);
    EXPECT_EQ(driver.messages.size(), 0u);
    // The row is locked and read again before anything is decided.
    ASSERT_GE(statements.size(), 3u);
    EXPECT_EQ(statements[0].text,
              "select so.id_gds, so.cnt_gds, so.accept, coalesce(so.id_stock_out, 0) as id_stock_out, so.id_app_spec "
              "from stk_stocks.spec_out so where so.id=$1 for update");
    // The line's reservation already lies there: it stays where it is.
    EXPECT_EQ(writes(), (Rows{"select stk_stocks.move_reservation('app_spec:130', '101'::numeric, '0'::numeric, "
                              "'10'::numeric, 'issue', '190'::bigint, '130'::bigint)",
                              "UPDATE stk_stocks.spec_out SET id_stock=10 WHERE id=190"}));
    // The sheet's reservation is still on stock row 1 and the paint's on row 3. Only the material
    // row 190 gets warehouse 10; the paint row 191 keeps none.
    EXPECT_EQ(test::reservationRows(*db, "app_spec:130"), (Rows{"1:10.00", "3:1.20"}));
    EXPECT_EQ(issueRows(130), (Table{{"190", "10", "f"}, {"191", "0", "f"}}));
    // The list is read again and stays on the row.
    EXPECT_EQ(shownAfter, "Лист 2 мм | Склад сырья | 10 | Нет");
    // The chooser's warehouse list is not left open once the chooser closes.
    EXPECT_FALSE(chooser().stk_id.isActive());
}

// A warehouse the chooser refuses, or a row issued while the chooser was open.
struct ChooserCase {
    const char* label;
    // A visible text of the chooser's lookup, matched as the person sees it.
    const char* entry;      // the entry chosen
    const char* meanwhile;  // what another user does after the chooser was opened ("" nothing)
    const char* error;      // the message shown ("" none)
    // Whether the chooser is still showing after OK: a refused choice keeps it open so another
    // warehouse can be picked.
    bool staysOpen;
};
// Names each instance by its label in gtest output.
void PrintTo(const ChooserCase& c, std::ostream* os) { *os << c.label; }

class ChooserRefusal : public MaterialIssue, public ::testing::WithParamInterface<ChooserCase> {};

TEST_P(ChooserRefusal, LeavesTheRowAsItIs) {
    const ChooserCase& c = GetParam();
    bool open = false;
    std::string shownAfter;
    fromStock([&] {
        pick("marka", "Лист 2 мм");
        chooseWarehouse([&] {
            chooser().DBLookupComboBox1.choose(c.entry);
            // The other user's change is applied through test::stockCorrection after the chooser
            // has read its entries, so the OK press decides on a state the chooser never showed.
            if (*c.meanwhile) db->exec(test::stockCorrection(c.meanwhile));
            clearStatements();
            chooser().Button1.click();
            open = chooser().isShowing();
        });
        shownAfter = currentRow();
    });
    if (*c.error) expectOnlyError(c.error);
    else EXPECT_EQ(driver.messages.size(), 0u);
    EXPECT_EQ(open, c.staysOpen);
    EXPECT_EQ(db->value("select id_stock from stk_stocks.spec_out where id=190"), "0");
    EXPECT_EQ(test::reservationRows(*db, "app_spec:130"), (Rows{"1:10.00", "3:1.20"}));
    if (!c.staysOpen) {
        // Only checked when the chooser closed. The list's "Отпущено" column then reads "Да"
        // because the other storekeeper accepted the row.
        EXPECT_EQ(shownAfter, "Лист 2 мм |  | 10 | Да") << "the list shows the row as issued";
    }
}

// In the first case, warehouse 11 has 50 with 5 reserved, and 40 more reserved meanwhile leaves 5
// free against the line's 10, so the choice is refused and the chooser stays open. In the second
// case the row is already issued, so OK closes the chooser without a message and without setting a
// warehouse.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooserRefusal,
    ::testing::Values(
        // 50 lie there, 45 of them free: 40 more are held there while the chooser is open.
        ChooserCase{"FreeStockTakenByAnotherUserMeanwhile", "Склад сырья №2 - Лист 2 мм - резерв 5 кг",
                    "select stk_stocks.set_move_cause('correction', null, null);"
                    "update stk_stocks.stock set reserve = reserve + 40 where id = 2",
                    kNotEnoughStockMessage, true},
        ChooserCase{"RowIssuedByAnotherStorekeeperMeanwhile", "Склад сырья - Лист 2 мм - резерв 12 кг",
                    "update stk_stocks.spec_out set accept=true where id_app_spec=130", "", false}),
    [](const auto& info) { return std::string(info.param.label); });

// The line's reservation goes with its row to the warehouse chosen: released on the rows
// that held it, reserved there; nothing of the warehouse's other reserve moves.
TEST_F(MaterialIssue, ChoosingAnotherWarehouseMovesTheLinesReservationThere) {
    fromStock([&] {
        pick("marka", "Лист 2 мм");
        chooseWarehouse([&] {
            chooser().DBLookupComboBox1.choose("Склад сырья №2 - Лист 2 мм - резерв 5 кг");
            chooser().Button1.click();
        });
    });
    EXPECT_EQ(driver.messages.size(), 0u);
    // Only the material row moves to warehouse 11; the paint row is untouched.
    EXPECT_EQ(issueRows(130), (Table{{"190", "11", "f"}, {"191", "0", "f"}}));
    EXPECT_EQ(test::reservationRows(*db, "app_spec:130"), (Rows{"2:10.00", "3:1.20"}));
    EXPECT_EQ(test::reservationRows(*db, "app_spec:132"), Rows{"1:2.00"});
    EXPECT_EQ(db->rows("select id, trim_scale(count)::text, trim_scale(reserve)::text from stk_stocks.stock"
                       " where id_ii=101 order by id"),
              (Table{{"1", "100", "2"}, {"2", "50", "15"}}));
    EXPECT_EQ(test::rowsOffTheirMovements(*db), Rows{});
}

// ---- Issuing a line ----

struct Refusal {
    const char* label;
    // SQL run before the window opens, putting one row into the state the refusal is about.
    const char* setUp;
    const char* field;  // the row issued from
    const char* shown;
    const char* message;
    // The request line whose values, issue rows and operation rows must stay as they were.
    int line;
};
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.label; }

class IssueRefusal : public MaterialIssue, public ::testing::WithParamInterface<Refusal> {};

TEST_P(IssueRefusal, SaysWhyAndWritesNothing) {
    const Refusal& c = GetParam();
    // Applied before the window opens, so the list already shows the setup.
    db->exec(c.setUp);
    // Snapshots of the line and its rows taken before the click. A refusal must leave them equal
    // and create no operation rows at all.
    Table lineBefore = line(c.line);
    Table rowsBefore = issueRows(c.line);
    fromStock([&] {
        pick(c.field, c.shown);
        // Cleared so that writes() sees only what the click sends.
        clearStatements();
        issue().Button1.click();
    });
    expectOnlyError(c.message);
    EXPECT_EQ(writes(), Rows{});
    EXPECT_EQ(line(c.line), lineBefore);
    EXPECT_EQ(issueRows(c.line), rowsBefore);
    EXPECT_EQ(operations(c.line), Table{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IssueRefusal,
    ::testing::Values(
        Refusal{"MaterialRowWithoutWarehouse", "update stk_stocks.spec_out set id_stock=10 where id=191", "marka",
                "Лист 2 мм", kNoWarehouseMessage, 130},
        // From the paint row alike: the line's material row still has no warehouse.
        Refusal{"MaterialRowWithoutWarehouseFromThePaintRow",
                "update stk_stocks.spec_out set id_stock=10 where id=191", "marka", "Эмаль RAL 5005",
                kNoWarehouseMessage, 130},
        // The material row has its warehouse; the paint row has none.
        Refusal{"PaintRowWithoutWarehouse", "update stk_stocks.spec_out set id_stock=10 where id=190", "marka",
                "Лист 2 мм", kNoPaintWarehouseMessage, 130},
        Refusal{"ProductWithoutOperations", "update stk_stocks.spec_out set id_stock=10 where id=193", "id_app_spec",
                "132", kNoOperationsMessage, 132},
        // Moved on by another screen since it was taken into work: no operation of state 1 left.
        Refusal{"LineNoLongerInState1",
                "update stk_stocks.spec_out set id_stock=10 where id=192; update mnf_app.app_spec set state=0 where "
                "id=131",
                "id_app_spec", "131", kNoOperationsMessage, 131}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(MaterialIssue, IssuingSendsTheStatementsInOrderAndMovesTheLineToProduction) {
    setWarehouse(190, 10);
    setWarehouse(191, 10);
    std::string shownAfter;
    Rows titles, shownBefore;
    fromStock([&] {
        for (auto& c : issue().DBGridEh1.columns) titles.push_back(c.title);
        // Visits every row, so shownBefore records the list's order and column 6, "Стр. спец.",
        // which holds the line id.
        for (int r = 0; r < issue().DBGridEh1.rowCount(); ++r) {
            issue().DBGridEh1.chooseRow(r);
            shownBefore.push_back(currentRow() + " | " + issue().DBGridEh1.cellText(r, 6));
        }
        pick("marka", "Лист 2 мм");
        // Cleared so the expected statements start with the click.
        clearStatements();
        issue().Button1.click();
        shownAfter = currentRow();
    });
    EXPECT_EQ(titles, (Rows{"Марка", "Склад отгрузки", "Количество", "Ед. изм.", "Дата", "Заявка", "Стр. спец.",
                            "Отпущено"}));
    // By request, line and item; a row without a warehouse shows none.
    EXPECT_EQ(shownBefore, (Rows{"Лист 2 мм | Склад сырья | 10 | Нет | 130",
                                 "Эмаль RAL 5005 | Склад сырья | 1,2 | Нет | 130", "Труба 20х20 |  | 2 | Нет | 131",
                                 "Лист 2 мм |  | 2 | Нет | 132"}));
    EXPECT_EQ(driver.messages.size(), 0u);
    // The last statement is the list's own SQL, re-read after the issue. It is taken from the data
    // module so the expectation follows its text.
    const std::string& list = forms->DataModule6->spec_out.sql();
    // The click reads the clicked row's line and then locks the line and all its issue rows in id
    // order. It re-reads the clicked row and checks it is not issued. It counts material and paint
    // rows with no warehouse and sums price × cnt_gds as the cost. It reads the line's operations
    // and inserts one tp_operation per step. Finally it accepts every issue row and moves the line
    // to state 2 with that cost.
    EXPECT_EQ(statementTexts(),
              (Rows{"select so.id_app_spec from stk_stocks.spec_out so where so.id=$1",
                    "select as1.id_ral from mnf_app.app_spec as1 where as1.id=$1 for update",
                    "select so.id from stk_stocks.spec_out so where so.id_app_spec=$1 order by so.id for update",
                    "select so.accept, coalesce(so.id_stock_out, 0) as id_stock_out from stk_stocks.spec_out so where so.id=$1",
                    "select count(*) filter (where not r.paint and r.id_stock = 0) as unplaced, "
                    "count(*) filter (where r.paint and r.id_stock = 0) as unplaced_paint, coalesce(sum(r.cost), 0) as cost "
                    "from (select coalesce(so.id_stock, 0) as id_stock, (so.price*so.cnt_gds)::t_money as cost, "
                    "coalesce(so.id_gds = as1.id_ral and as1.id_ral <> 0 or ii.id_type = 3, false) as paint "
                    "from stk_stocks.spec_out so join mnf_app.app_spec as1 on as1.id = so.id_app_spec "
                    "left join cmn_inventory_items.inventory_items ii on ii.id = so.id_gds "
                    "where so.id_app_spec = $1 and coalesce(so.id_stock_out, 0) = 0) r",
                    "SELECT as1.id , as1.cnt, pt.id as id_tp, o.id as id_operation, o.orderby\nfrom "
                    "mnf_proc_tech.proc_tech pt, mnf_app.app_spec as1, cmn_inventory_items.inventory_items ii, "
                    "mnf_operation.operation o, mnf_operation.operation_type ot\nwhere id_ii = ii.id and as1.state=1 "
                    "and pt.id_inventory_items = ii.id and o.id_proc_tech = pt.id and o.id_type =ot.id and "
                    "as1.id=$1",
                    "INSERT INTO mnf_proc_tech.tp_operation(app_spec_id, tp_id, operation_id, done, cnt, "
                    "orderby)VALUES(130, 201, 401, 0, 4, 1)",
                    "INSERT INTO mnf_proc_tech.tp_operation(app_spec_id, tp_id, operation_id, done, cnt, "
                    "orderby)VALUES(130, 201, 402, 0, 4, 2)",
                    "INSERT INTO mnf_proc_tech.tp_operation(app_spec_id, tp_id, operation_id, done, cnt, "
                    "orderby)VALUES(130, 201, 403, 0, 4, 3)",
                    "INSERT INTO mnf_proc_tech.tp_operation(app_spec_id, tp_id, operation_id, done, cnt, "
                    "orderby)VALUES(130, 202, 404, 0, 4, 1)",
                    "INSERT INTO mnf_proc_tech.tp_operation(app_spec_id, tp_id, operation_id, done, cnt, "
                    "orderby)VALUES(130, 202, 405, 0, 4, 2)",
                    "UPDATE stk_stocks.spec_out SET accept=true WHERE id_app_spec=130",
                    "UPDATE mnf_app.app_spec SET state=2, gds_price=1579.82 WHERE id=130", list}));
    // The line's rows are read for the line.
    ASSERT_EQ(statements.size(), 14u);
    EXPECT_EQ(statements[4].params, (ParamValues{"130"}));
    EXPECT_EQ(line(130), kFrameIssued);
    EXPECT_EQ(issueRows(130), (Table{{"190", "10", "t"}, {"191", "10", "t"}}));
    // Issue changes no stock row.
    EXPECT_EQ(db->rows("select id_stock, id_ii, count, reserve from stk_stocks.stock order by id_ii, id_stock"),
              (Table{{"10", "101", "100.000000", "12.000000"}, {"11", "101", "50.000000", "5.000000"},
                     {"10", "104", "20.000000", "1.200000"}, {"10", "106", "50.000000", "2.000000"}}));
    // The re-read list stays on the same row, which now shows as issued.
    EXPECT_EQ(shownAfter, "Лист 2 мм | Склад сырья | 10 | Да");
    // Closing the window closes the shared list.
    EXPECT_FALSE(forms->DataModule6->spec_out.isActive());
    // Closing also leaves no filter behind on the shared list.
    EXPECT_FALSE(forms->DataModule6->spec_out.isFiltered());
}

TEST_F(MaterialIssue, ALineWhoseProductHasTwoProcessesGetsTheOperationsOfBoth) {
    setWarehouse(190, 10);
    setWarehouse(191, 10);
    fromStock([&] {
        pick("marka", "Лист 2 мм");
        // A double click issues the line just as "Отгрузить" does.
        issue().DBGridEh1.dblClick();
    });
    EXPECT_EQ(driver.messages.size(), 0u);
    // Process 201 gives three rows and 202 gives two: five in all, in step order within each
    // process.
    EXPECT_EQ(operations(130), kFrameOperations);
    // Only the line issued gets operation rows.
    EXPECT_EQ(db->value("select count(*) from mnf_proc_tech.tp_operation where app_spec_id<>130"), "0");
}

// The cost written onto the line: its material's price × quantity plus its paint's, whichever
// of its rows is current. The plant keeps its paint in a group of its own choosing.
struct Cost {
    const char* label;
    const char* current;        // the row issued from
    // The issue rows given warehouse 10 before the click.
    int materialRow, paintRow;  // paintRow 0: the line has no paint
    // The text expected in column 6 of the current row, checked before the click so a wrong pick
    // fails early.
    const char* line;           // shown in "Стр. спец."
    int lineId;
    // gds_price as the database prints it, with four decimals.
    const char* gdsPrice;
    // Operation rows expected for the line: five for the frame's two processes, one for the
    // bracket.
    int operationRows;
};
void PrintTo(const Cost& c, std::ostream* os) { *os << c.label; }

class IssuedCost : public MaterialIssue, public ::testing::WithParamInterface<Cost> {};

TEST_P(IssuedCost, IsTheMaterialsAndThePaints) {
    const Cost& c = GetParam();
    setWarehouse(c.materialRow, 10);
    if (c.paintRow) setWarehouse(c.paintRow, 10);
    // Puts the paint item into the metal group. The paint row must then be recognised by the
    // line's id_ral or by item type 3, as the check statement does, and not by its group.
    db->exec("update cmn_inventory_items.inventory_items set id_nom=5 where id=104");
    fromStock([&] {
        pick("marka", c.current);
        ASSERT_EQ(issue().DBGridEh1.cellText(issue().DBGridEh1.currentRow(), 6), c.line);
        issue().Button1.click();
    });
    EXPECT_EQ(driver.messages.size(), 0u);
    EXPECT_EQ(line(c.lineId), (Table{{"2", "t", c.gdsPrice}}));
    EXPECT_EQ(db->value("select count(*) from mnf_proc_tech.tp_operation where app_spec_id=" +
                        std::to_string(c.lineId)),
              std::to_string(c.operationRows));
    // Every row of the line ends up accepted, whichever row was current.
    EXPECT_EQ(db->value("select count(*) from stk_stocks.spec_out where accept=false and id_app_spec=" +
                        std::to_string(c.lineId)),
              "0");
}

INSTANTIATE_TEST_SUITE_P(Cases, IssuedCost,
                         ::testing::Values(  // 1205 + 374,82; 2 × 80
                             Cost{"WithPaintFromTheMaterialRow", "Лист 2 мм", 190, 191, "130", 130, "1579.8200", 5},
                             Cost{"WithPaintFromThePaintRow", "Эмаль RAL 5005", 190, 191, "130", 130, "1579.8200", 5},
                             Cost{"WithoutPaint", "Труба 20х20", 192, 0, "131", 131, "160.0000", 1}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- A line is issued once ----

enum class Second { SameScreenAgain, StaleScreen, SameMoment };
// Gives each parameter its enumerator's name, both in failure output and, through the
// instantiation below, in test names.
void PrintTo(Second s, std::ostream* os) {
    *os << (s == Second::SameScreenAgain ? "SameScreenAgain" : s == Second::StaleScreen ? "StaleScreen" : "SameMoment");
}

class IssuedOnce : public MaterialIssue, public ::testing::WithParamInterface<Second> {};

TEST_P(IssuedOnce, ASecondIssueOfTheLineDoesNothing) {
    setWarehouse(190, 10);
    setWarehouse(191, 10);
    // Declared outside the window's body, so its destructor runs after the window closes and joins
    // any committer thread still running.
    OtherStorekeeper other(*db);
    bool waited = false;
    std::string shownAfter;
    fromStock([&] {
        pick("marka", "Лист 2 мм");
        switch (GetParam()) {
        // The first press issues the line; the press after the switch then finds it already
        // issued.
        case Second::SameScreenAgain:
            issue().Button1.click();
            break;
        case Second::StaleScreen:
            // Another storekeeper issues the line after this screen was read.
            ASSERT_EQ(other.issue(190), IssueOutcome::Issued);
            // Committed before this window's press, while the list still shows the line as not
            // issued.
            other.commit();
            break;
        case Second::SameMoment:
            // … and is still committing when this storekeeper presses "Отгрузить".
            ASSERT_EQ(other.issue(190), IssueOutcome::Issued);
            // Left open: the press below blocks on the other's lock, and the committer commits
            // once it sees that wait.
            other.commitWhenWaitedFor();
            break;
        }
        clearStatements();
        // In every case this press must find the line issued and write nothing.
        issue().Button1.click();
        // Joins any committer and reports whether a wait was seen. The result is false in the
        // first two cases, where no thread was started.
        waited = other.finishCommit();
        shownAfter = currentRow();
    });
    EXPECT_EQ(driver.messages.size(), 0u);
    EXPECT_EQ(writes(), Rows{});
    EXPECT_EQ(operations(130), kFrameOperations);
    EXPECT_EQ(line(130), kFrameIssued);
    // The list is re-read after the press, so even the stale screen ends up showing the row as
    // issued.
    EXPECT_EQ(shownAfter, "Лист 2 мм | Склад сырья | 10 | Да");
    if (GetParam() == Second::SameMoment) {
        EXPECT_TRUE(waited) << "the issue waits for the other one's lock";
    }
}

// Builds each instance name with PrintTo, so names match the printed parameter.
INSTANTIATE_TEST_SUITE_P(Cases, IssuedOnce,
                         ::testing::Values(Second::SameScreenAgain, Second::StaleScreen, Second::SameMoment),
                         [](const auto& info) {
                             std::ostringstream os;
                             PrintTo(info.param, &os);
                             return os.str();
                         });

// Rows "Отгрузить", a double click and the ellipsis leave alone.
struct Untouched {
    const char* label;
    // SQL run before the window opens.
    const char* setUp;
    // An empty field leaves the current row as the list opens it, which for an empty list means
    // none.
    const char* field;  // the row made current ("" none)
    const char* shown;
    // Whether the ellipsis is expected to show the chooser. Its handler is only registered when
    // this is true.
    bool chooserOpens;
};
void PrintTo(const Untouched& c, std::ostream* os) { *os << c.label; }

class NothingHappens : public MaterialIssue, public ::testing::WithParamInterface<Untouched> {};

TEST_P(NothingHappens, OnThisRow) {
    const Untouched& c = GetParam();
    db->exec(c.setUp);
    Table before = db->rows("select id, id_stock, accept from stk_stocks.spec_out order by id");
    fromStock([&] {
        if (*c.field) pick(c.field, c.shown);
        clearStatements();
        // All three actions are tried in turn on the same row. clickCellButton(1) is the ellipsis
        // of column 1, "Склад отгрузки".
        issue().Button1.click();
        issue().DBGridEh1.dblClick();
        if (c.chooserOpens) whenShown("TForm57", [] {});
        issue().DBGridEh1.clickCellButton(1);
    });
    EXPECT_EQ(driver.messages.size(), 0u);
    EXPECT_EQ(writes(), Rows{});
    // Issue rows are unchanged and no operation row exists anywhere.
    EXPECT_EQ(db->rows("select id, id_stock, accept from stk_stocks.spec_out order by id"), before);
    EXPECT_EQ(db->value("select count(*) from mnf_proc_tech.tp_operation"), "0");
    EXPECT_EQ(chooserShown(), c.chooserOpens);
}

// One case has an issued row that already has a warehouse; the other has an empty list with no
// current row.
INSTANTIATE_TEST_SUITE_P(
    Cases, NothingHappens,
    ::testing::Values(
        Untouched{"IssuedRow", "update stk_stocks.spec_out set accept=true, id_stock=10 where id_app_spec=130", "marka",
                  "Лист 2 мм", false},
        Untouched{"EmptyList", "delete from stk_stocks.spec_out", "", "", false}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace velt
