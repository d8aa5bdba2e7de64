// The item's card: the movements of one item as the ledger recorded them, reached from the stock
// windows as a storekeeper reaches it.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "orders/item_card.h"
#include "orders/raw_stock.h"
#include "shopfloor/finished_stock.h"
#include "tests/orders/stock_fixture.h"
#include "tests/support/app_fixture.h"
#include "tests/support/spreadsheet_reader.h"
#include "data/query.h"

namespace velt {
namespace {

using Rows = std::vector<std::string>;

// The plant of the stock windows with a history of "Лист 2 мм" in two raw-materials
// warehouses and of a painted frame in the finished-goods warehouse:
//   15.01.2020 09:00  what the plant holds (Лист 40 in Склад сырья)
//   20.02.2020 10:15  receipt line 170: Лист +10 in Склад сырья            (50)
//   03.03.2020 09:30  receipt line 173: Лист 5 into Склад сырья №2          (new row)
//   04.03.2020 11:00  finished-goods receipt line 190: the frame in Эмаль, 4 into Склад ГП
//   05.03.2020 14:00  request line 300 reserves 8 of Лист (Склад сырья, the most free)
//   07.03.2020 12:00  a correction of Эмаль (another item)
//   10.03.2020 16:20  shift record 345 writes 3 off line 300's reservation
//   12.03.2020 08:45  shift record 345 undone: the 3 come back, reserved again
//   01.04.2020 10:00  receipt line 174: Лист +7 in Склад сырья №2           (12)
class ItemCard : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        db->exec(test::kStockPlant);
        dated("2020-01-15 09:00:00", "select 1", "");  // the plant's own movements
        dated("2020-02-20 10:15:00",
              "select stk_stocks.set_move_cause('receipt', 170, null);"
              "update stk_stocks.stock set count = count + 10 where id = 180");
        dated("2020-03-03 09:30:00",
              "select stk_stocks.set_move_cause('receipt', 173, null);"
              "insert into stk_stocks.stock(id, id_stock, id_ii, id_ral, count, reserve, price)"
              " values (184, 11, 101, 0, 5, 0, 4)");
        dated("2020-03-04 11:00:00",
              "select stk_stocks.set_move_cause('fg_receipt', 190, 310);"
              "insert into stk_stocks.stock(id, id_stock, id_ii, id_ral, count, reserve, price)"
              " values (185, 13, 103, 104, 4, 0, 30)");
        dated("2020-03-05 14:00:00", "select stk_stocks.reserve('app_spec:300', 101, 0, 8, 'material', 'take', 300, 300)");
        dated("2020-03-07 12:00:00",
              "select stk_stocks.set_move_cause('correction', null, null);"
              "update stk_stocks.stock set count = count + 1 where id = 181");
        dated("2020-03-10 16:20:00", "select stk_stocks.consume('app_spec:300', 101, 0, 3, 'shift', 345, 300)");
        dated("2020-03-12 08:45:00", "select stk_stocks.reverse('shift', 345, 'undo')");
        dated("2020-04-01 10:00:00",
              "select stk_stocks.set_move_cause('receipt', 174, null);"
              "update stk_stocks.stock set count = count + 7 where id = 184");
        admin = db->value("select session_user");
        connectAsUser();
    }

    // Runs `sql` as one transaction and dates the movements it wrote (or, by default, every
    // movement so far) at `when`, as if it had been done then.
    void dated(const std::string& when, const std::string& sql, const std::string& which = " where d_datetime = now()") {
        db->exec(sql + ";"
                 "alter table stk_stocks.stock_move disable trigger stock_move_keep;"
                 "update stk_stocks.stock_move set d_datetime = '" + when + "'" + which + ";"
                 "alter table stk_stocks.stock_move enable trigger stock_move_keep");
    }

    TForm74& card() { return *forms->Form74; }

    // The main menu's `menu`, in the stock window the row whose `field` shows `value`, its
    // "Карточка"; `body` acts in the card.
    void cardFrom(ui::MenuItem& menu, const std::string& stockWindow, ui::Grid& grid, ui::Button& button,
                  const std::string& field, const std::string& value, const std::function<void()>& body) {
        whenShown("TForm1", [&] { menu.click(); });
        whenShown(stockWindow, [&] {
            ASSERT_TRUE(grid.findRow(field, value)) << value;
            whenShown("TForm74", body);
            button.click();
        });
        forms->Form1->showModal();
    }
    // "Склад сырья и заготовок", the row of `item`.
    void fromRawStock(const std::string& item, const std::function<void()>& body) {
        TForm36& stock = *forms->Form36;
        cardFrom(forms->Form1->N15, "TForm36", stock.DBGridEh1, stock.Button4, "ii_caption", item, body);
    }
    // "Склад ГП и заготовок", the row holding `count`.
    void fromFinishedStock(const std::string& count, const std::function<void()>& body) {
        TForm50& stock = *forms->Form50;
        cardFrom(forms->Form1->N14, "TForm50", stock.DBGridEh1, stock.Button5, "count", count, body);
    }
    void period(const DateTime& from, const DateTime& to) {
        card().DateTimePicker1.chooseDate(from);
        card().DateTimePicker2.chooseDate(to);
        card().Button1.click();
    }
    // The card's rows, cells joined by "|"; the login of a movement reads "admin" when it is
    // the administrator's who wrote the history.
    Rows shown() const {
        const ui::Grid& g = forms->Form74->DBGridEh1;
        Rows out;
        for (int r = 0; r < g.rowCount(); ++r) {
            std::string line;
            for (size_t c = 0; c < g.columns.size(); ++c) {
                std::string cell = g.cellText(r, int(c));
                if (g.columns[c].field == "login" && cell == admin) cell = "admin";
                line += (c ? "|" : "") + cell;
            }
            out.push_back(line);
        }
        return out;
    }

    std::string admin;
};

TEST_F(ItemCard, OpensForTheCurrentRowAtThisMonthAndShowsTodaysMovements) {
    // Today a storekeeper corrects the count in Склад сырья.
    db->exec(test::stockCorrection("update stk_stocks.stock set count = count + 1 where id = 180"));
    const DateTime today = DateTime::today();
    Rows rows;
    fromRawStock("Лист 2 мм", [&] {
        EXPECT_EQ(card().caption(), "Карточка ТМЦ (74)");
        EXPECT_EQ(card().Label1.caption(), "Лист 2 мм");
        EXPECT_EQ(card().DateTimePicker1.date(), DateTime::fromYmd(today.year, today.month, 1));
        EXPECT_EQ(card().DateTimePicker2.date(), today);
        Rows titles;
        for (auto& c : card().DBGridEh1.columns) titles.push_back(c.title);
        EXPECT_EQ(titles, (Rows{"Дата и время", "Документ", "Склад", "Приход", "Расход", "В резерв", "Из резерва",
                                "Остаток", "Резерв", "Пользователь"}));
        rows = shown();
        EXPECT_EQ(writes(), Rows{}) << "the card only reads";
    });
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "|Остаток на начало|Склад сырья|||||50|8|");
    EXPECT_EQ(rows[1], "|Остаток на начало|Склад сырья №2|||||12|0|");
    EXPECT_EQ(rows[2].substr(0, 10), today.toDateText());
    EXPECT_EQ(rows[2].substr(rows[2].find('|')), "|Ручная корректировка|Склад сырья|1||||51|8|admin");
    EXPECT_EQ(rows[3], "|Итого||1|0|||||");
    EXPECT_FALSE(card().moves.isActive()) << "closed with the window";
}

struct PeriodCase {
    const char* name;
    DateTime from, to;
    Rows rows;
};
void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }

class ItemCardPeriod : public ItemCard, public ::testing::WithParamInterface<PeriodCase> {};

// What each warehouse held when the period began, then the period's movements in the order
// they were made, in and out summed; the other item's and the other paint's movements are
// not the card's.
TEST_P(ItemCardPeriod, StartsFromEachWarehousesBalanceThenListsThePeriod) {
    const PeriodCase& p = GetParam();
    fromRawStock("Лист 2 мм", [&] {
        period(p.from, p.to);
        EXPECT_EQ(shown(), p.rows);
    });
}

INSTANTIATE_TEST_SUITE_P(Periods, ItemCardPeriod, ::testing::Values(
    PeriodCase{"February", DateTime::fromYmd(2020, 2, 1), DateTime::fromYmd(2020, 2, 29),
               {"|Остаток на начало|Склад сырья|||||40|0|",
                "20.02.2020 10:15:00|Приход сырья № 170|Склад сырья|10||||50|0|admin",
                "|Итого||10|0|||||"}},
    // The second warehouse has nothing before its first receipt; the undo gives back exactly
    // what the shift wrote off, to the reservation it came from.
    PeriodCase{"March", DateTime::fromYmd(2020, 3, 1), DateTime::fromYmd(2020, 3, 31),
               {"|Остаток на начало|Склад сырья|||||50|0|",
                "|Остаток на начало|Склад сырья №2|||||0|0|",
                "03.03.2020 09:30:00|Приход сырья № 173|Склад сырья №2|5||||5|0|admin",
                "05.03.2020 14:00:00|Резерв под заявку № 300|Склад сырья|||8||50|8|admin",
                "10.03.2020 16:20:00|Списание по смене № 345|Склад сырья||3||3|47|5|admin",
                "12.03.2020 08:45:00|Отмена: Списание по смене № 345|Склад сырья|3||3||50|8|admin",
                "|Итого||8|3|||||"}},
    // A day's period holds the movements of the whole day.
    PeriodCase{"OneDay", DateTime::fromYmd(2020, 3, 10), DateTime::fromYmd(2020, 3, 10),
               {"|Остаток на начало|Склад сырья|||||50|8|",
                "|Остаток на начало|Склад сырья №2|||||5|0|",
                "10.03.2020 16:20:00|Списание по смене № 345|Склад сырья||3||3|47|5|admin",
                "|Итого||0|3|||||"}},
    PeriodCase{"April", DateTime::fromYmd(2020, 4, 1), DateTime::fromYmd(2020, 4, 30),
               {"|Остаток на начало|Склад сырья|||||50|8|",
                "|Остаток на начало|Склад сырья №2|||||5|0|",
                "01.04.2020 10:00:00|Приход сырья № 174|Склад сырья №2|7||||12|0|admin",
                "|Итого||7|0|||||"}},
    // Nothing moved: what is held, and no turnover.
    PeriodCase{"Quiet", DateTime::fromYmd(2020, 5, 1), DateTime::fromYmd(2020, 5, 31),
               {"|Остаток на начало|Склад сырья|||||50|8|",
                "|Остаток на начало|Склад сырья №2|||||12|0|",
                "|Итого||0|0|||||"}},
    // Before the item was held anywhere: an empty card.
    PeriodCase{"BeforeAnyStock", DateTime::fromYmd(2019, 12, 1), DateTime::fromYmd(2019, 12, 31), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The finished-goods warehouse keeps a product per paint: the card is the row's paint's.
TEST_F(ItemCard, FinishedGoodsShowTheCurrentRowsPaintOnly) {
    Rows painted, plain;
    std::string paintedName, plainName;
    fromFinishedStock("4", [&] {
        period(DateTime::fromYmd(2020, 3, 1), DateTime::fromYmd(2020, 3, 31));
        paintedName = card().Label1.caption();
        painted = shown();
    });
    fromFinishedStock("2", [&] {
        period(DateTime::fromYmd(2020, 3, 1), DateTime::fromYmd(2020, 3, 31));
        plainName = card().Label1.caption();
        plain = shown();
    });
    EXPECT_EQ(paintedName, "Заготовка рамы, краска Эмаль RAL 5005");
    EXPECT_EQ(painted, (Rows{"|Остаток на начало|Склад ГП|||||0|0|",
                             "04.03.2020 11:00:00|Приход ГП № 190|Склад ГП|4||||4|0|admin",
                             "|Итого||4|0|||||"}));
    EXPECT_EQ(plainName, "Заготовка рамы");
    EXPECT_EQ(plain, (Rows{"|Остаток на начало|Склад ГП|||||2|0|",
                           "|Остаток на начало|Склад заготовок|||||6|0|",
                           "|Итого||0|0|||||"}));
}

TEST_F(ItemCard, PrintsThePeriodAsTheGridShowsIt) {
    fromRawStock("Лист 2 мм", [&] {
        period(DateTime::fromYmd(2020, 3, 1), DateTime::fromYmd(2020, 3, 31));
        clearStatements();
        card().Button2.click();
        EXPECT_EQ(writes(), Rows{}) << "printing only reads";
    });
    ASSERT_EQ(driver.printouts.size(), 1u);
    const ui::Printout& p = driver.printouts.back();
    EXPECT_EQ(p.title, "Карточка ТМЦ: Лист 2 мм");
    EXPECT_EQ(p.heading, (Rows{"Период: с 01.03.2020 по 31.03.2020"}));
    Rows titles;
    for (auto& c : p.columns) titles.push_back(c.title);
    EXPECT_EQ(titles, (Rows{"Дата и время", "Документ", "Склад", "Приход", "Расход", "В резерв", "Из резерва",
                            "Остаток", "Резерв", "Пользователь"}));
    EXPECT_EQ(p.columns[3].align, ui::Align::Right);
    ASSERT_EQ(p.rows.size(), 6u);
    // Quantities in kilograms show the digits they have.
    EXPECT_EQ(p.rows[0], (Rows{"", "Остаток на начало", "Склад сырья", "", "", "", "", "50", "0", ""}));
    EXPECT_EQ(p.rows[5], (Rows{"12.03.2020 08:45:00", "Отмена: Списание по смене № 345", "Склад сырья", "3", "",
                               "3", "", "50", "8", admin}));
    EXPECT_EQ(p.total, (Rows{"", "Итого", "", "8", "3", "", "", "", "", ""}));
    EXPECT_EQ(p.orientation, ui::Printout::Orientation::Landscape);
    EXPECT_TRUE(p.fitToWidth);
}

TEST_F(ItemCard, GoesToExcelWithDatesAsDatesAndQuantitiesAsNumbers) {
    std::string path = testing::TempDir() + "card-" + db->name() + ".xlsx";
    driver.answerSaveFile(path);
    fromRawStock("Лист 2 мм", [&] {
        period(DateTime::fromYmd(2020, 3, 1), DateTime::fromYmd(2020, 3, 31));
        card().DBGridEh1.exportToSpreadsheet();
    });
    ASSERT_TRUE(driver.messages.empty()) << driver.lastMessage().text;
    EXPECT_EQ(driver.saveFileQuestions.at(0).suggestedName, "Карточка ТМЦ.xlsx");
    auto sheet = test::readSpreadsheet(path);
    std::remove(path.c_str());
    // The card's item and period stand above the table, a blank row before it.
    EXPECT_EQ(sheet.cells["A1"].value, "Карточка ТМЦ: Лист 2 мм");
    EXPECT_EQ(sheet.cells["A2"].value, "Период: с 01.03.2020 по 31.03.2020");
    EXPECT_EQ(sheet.cells.count("A3"), 0u);
    EXPECT_EQ(sheet.maxRow, 11);
    EXPECT_EQ(sheet.maxColumn, 10);
    Rows header;
    for (char c = 'A'; c <= 'J'; ++c) header.push_back(sheet.cells[std::string(1, c) + "4"].value);
    EXPECT_EQ(header, (Rows{"Дата и время", "Документ", "Склад", "Приход", "Расход", "В резерв", "Из резерва",
                            "Остаток", "Резерв", "Пользователь"}));
    // Row 10: the undo. Its date is a date, its quantities numbers, its empty cells empty.
    EXPECT_EQ(sheet.cells["A10"].type, "d");
    EXPECT_EQ(sheet.cells["A10"].value, "2020-03-12 08:45:00");
    EXPECT_EQ(sheet.cells["B10"].value, "Отмена: Списание по смене № 345");
    EXPECT_EQ(sheet.cells["D10"].type + " " + sheet.cells["D10"].value, "n 3");
    EXPECT_EQ(sheet.cells.count("E10"), 0u);
    EXPECT_EQ(sheet.cells["H10"].type + " " + sheet.cells["H10"].value, "n 50");
    // The opening line has no date; the total row sums in and out.
    EXPECT_EQ(sheet.cells.count("A5"), 0u);
    EXPECT_EQ(sheet.cells["B5"].value, "Остаток на начало");
    EXPECT_EQ(sheet.cells["B11"].value, "Итого");
    EXPECT_EQ(sheet.cells["D11"].type + " " + sheet.cells["D11"].value + " " + sheet.cells["E11"].value, "n 8 3");
}

// The card reads a month through the ledger's indexes, whatever its length: by item and time
// for the period, by warehouse row for each balance at the start.
TEST_F(ItemCard, ReadsTheLedgerThroughItsIndexes) {
    std::vector<std::string> names;
    std::string sendText = translateNamedParameters(itemCardQueryText(), names);
    std::string args;
    for (const std::string& n : names)
        args += std::string(args.empty() ? "" : ", ") +
                (n == "id_ii" ? "'101'" : n == "id_ral" ? "'-1'" : n == "d1" ? "'2020-03-01'" : "'2020-03-31'");
    auto plan = db->rows("set enable_seqscan = off; prepare card as " + sendText + "; explain execute card(" + args + ")");
    std::string text;
    for (auto& row : plan) text += row.at(0) + "\n";
    EXPECT_NE(text.find("stock_move_item_idx"), std::string::npos) << text;
    EXPECT_NE(text.find("stock_move_row_idx"), std::string::npos) << text;
    EXPECT_EQ(text.find("Seq Scan on stock_move"), std::string::npos) << text;
}

} // namespace
} // namespace velt
