/*
 * Tests the material-demand form TForm59. For each bought material of kind 0 it shows the need of
 * open request lines scaled by each product's mass, the stock across warehouses, and the amount to
 * buy, coloured by that amount. SetUp loads two warehouses, the items, one request with its lines
 * and the stock rows. One test opens the form and reads every row with its colours, one exports
 * the grid to a spreadsheet and checks that the amounts arrive as numbers, and one drives the
 * colour functions directly around the rounding edges.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "supply/demand.h"
#include "tests/support/app_fixture.h"
#include "tests/support/spreadsheet_reader.h"

namespace velt {
namespace {

using Rows = std::vector<std::string>;

// The colours come in pairs: kPink with kDarkRed marks a material to buy, and kLightGreen with
// kGreen a surplus, as the DemandColours cases show.
constexpr ui::Color kPink = 15658751;
constexpr ui::Color kDarkRed = 128;
constexpr ui::Color kLightGreen = 15663086;
constexpr ui::Color kGreen = 32768;

// Bought materials with the request lines that need them and the stock that holds them.
// Product А weighs 1 per piece, product Б 0.5.
//   Лист         10 А + 4 Б open (12), 5 + 3 in two warehouses (2 reserved)  → buy 4
//   Труба        needed by an accepted line only                               → not listed
//   Уголок       3 А, no stock                                                  → buy 3
//   Круг         5.4 А, 5 in stock                                              → 0.4
//   Полоса       5.6 А, 5 in stock                                              → 0.6
//   Пруток       2 А, 10 in stock                                               → −8
//   Шестигранник 2.5 А, 2 in stock                                              → 0.5
//   Квадрат      3.5 А, 2 in stock                                              → 1.5
//   Эмаль        a paint, not a bought material of kind 0                       → not listed
class Demand : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        db->exec(R"SQL(
insert into cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) values
    (10, 'Склад сырья', '', 0, 2, 'Склад сырья'), (11, 'Склад сырья №2', '', 0, 2, 'Склад сырья');
insert into cmn_inventory_items.inventory_items
    (id, marka, id_nom, id_type, massa, massa_kg, width, thick, ral, ral_cons, id_msm, cost_price) values
    (101, 'Лист 2 мм', 0, 0, 0, 1, 0, 0, false, 0, 1, 0),
    (102, 'Труба 20х20', 0, 0, 0, 1, 0, 0, false, 0, 1, 0),
    (103, 'Уголок 40х40', 0, 0, 0, 1, 0, 0, false, 0, 1, 0),
    (104, 'Эмаль RAL 5005', 0, 3, 0, 1, 0, 0, false, 0, 3, 0),
    (106, 'Круг 20', 0, 0, 0, 1, 0, 0, false, 0, 1, 0),
    (107, 'Полоса 4х40', 0, 0, 0, 1, 0, 0, false, 0, 1, 0),
    (108, 'Пруток 10', 0, 0, 0, 1, 0, 0, false, 0, 1, 0),
    (109, 'Шестигранник 12', 0, 0, 0, 1, 0, 0, false, 0, 1, 0),
    (110, 'Квадрат 10', 0, 0, 0, 1, 0, 0, false, 0, 1, 0),
    (120, 'Изделие А', 0, 2, 1, 1, 0, 0, false, 0, 4, 0),
    (121, 'Изделие Б', 0, 2, 0.5, 0.5, 0, 0, false, 0, 4, 0);
insert into mnf_app.app_doc(id, id_jur_person, id_person, d_mnf, d_out) values (60, 0, 0, '2026-03-10', '2026-03-20');
insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, id_ral, id_gds, price, cost_price, master_id, accept) values
    (70, 60, 120, 10, 0, 101, 1, 1, 0, false),
    (71, 60, 121, 4, 0, 101, 1, 1, 0, false),
    (72, 60, 120, 7, 0, 102, 1, 1, 0, true),
    (73, 60, 120, 3, 0, 103, 1, 1, 0, false),
    (74, 60, 120, 5.4, 0, 106, 1, 1, 0, false),
    (75, 60, 120, 5.6, 0, 107, 1, 1, 0, false),
    (76, 60, 120, 2, 0, 108, 1, 1, 0, false),
    (77, 60, 120, 2.5, 0, 109, 1, 1, 0, false),
    (78, 60, 120, 3.5, 0, 110, 1, 1, 0, false),
    (79, 60, 120, 1, 0, 104, 1, 1, 0, false),
    (80, 60, 120, 1, 0, 101, 1, 1, 0, true);
select stk_stocks.set_move_cause('correction', null, null);
insert into stk_stocks.stock(id, id_stock, id_ii, id_ral, count, reserve, price) values
    (180, 10, 101, 0, 5, 2, 1), (181, 11, 101, 0, 3, 0, 1), (182, 10, 102, 0, 1, 0, 1),
    (183, 10, 106, 0, 5, 0, 1), (184, 10, 107, 0, 5, 0, 1), (185, 10, 108, 0, 10, 0, 1),
    (186, 10, 109, 0, 2, 0, 1), (187, 10, 110, 0, 2, 0, 1);
)SQL");
        connectAsUser();
    }

    TForm59& demand() { return *forms->Form59; }

    // Each row as shown with its colours, sorted by material.
    Rows shownWithColours() {
        // Cells are joined with " | " and followed by background/foreground, with "-" for a colour
        // the grid leaves unset. Sorting makes the comparison independent of the query's row
        // order.
        const ui::Grid& g = demand().DBGridEh1;
        Rows out;
        for (int r = 0; r < g.rowCount(); ++r) {
            std::string line;
            for (int c = 0; c < int(g.columns.size()); ++c) line += (c ? " | " : "") + g.cellText(r, c);
            auto bg = g.rowBackground(r), fg = g.rowForeground(r);
            line += " | " + (bg ? std::to_string(*bg) : std::string("-")) + "/" +
                    (fg ? std::to_string(*fg) : std::string("-"));
            out.push_back(line);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(Demand, TheMenuShowsWhatOpenLinesNeedWhatTheWarehousesHoldAndWhatToBuy) {
    Rows rows;
    inForm(*forms->Form1, [&] {
        whenShown("TForm59", [&] {
            EXPECT_EQ(demand().caption(), "Потребность ТМЦ (59)");
            rows = shownWithColours();
        });
        forms->Form1->N30.click();
    });
    // The shown pairs match the colour functions on the rounded amount. Круг 0.40 and Шестигранник
    // 0.50 round to 0 and stay plain, Полоса 0.60 rounds to 1 and turns pink, and Пруток −8 is
    // green.
    const std::string pink = "15658751/128", green = "15663086/32768", plain = "-/-";
    // Need and amount to buy show two decimals with a comma, and stock shows a whole number.
    EXPECT_EQ(rows, (Rows{"Квадрат 10 | 3,50 | 2 | 1,50 | " + pink,
                          "Круг 20 | 5,40 | 5 | 0,40 | " + plain,
                          "Лист 2 мм | 12,00 | 8 | 4,00 | " + pink,
                          "Полоса 4х40 | 5,60 | 5 | 0,60 | " + pink,
                          "Пруток 10 | 2,00 | 10 | -8,00 | " + green,
                          "Уголок 40х40 | 3,00 | 0 | 3,00 | " + pink,
                          "Шестигранник 12 | 2,50 | 2 | 0,50 | " + plain}));
    // Read afresh at each opening.
    EXPECT_FALSE(demand().gds_needed.isActive());
}

TEST_F(Demand, TheListGoesToExcelWithItsAmountsAsNumbers) {
    // The database name in the file name keeps test runs on different databases from sharing one
    // file.
    std::string path = testing::TempDir() + "demand-" + db->name() + ".xlsx";
    // The driver answers the form's save-file question with this path, so the export needs no
    // user.
    driver.answerSaveFile(path);
    inForm(*forms->Form1, [&] {
        whenShown("TForm59", [&] { demand().DBGridEh1.exportToSpreadsheet(); });
        forms->Form1->N30.click();
    });
    // A message here means the export did not complete; its text is printed with the failure.
    ASSERT_TRUE(driver.messages.empty()) << driver.lastMessage().text;
    EXPECT_EQ(driver.saveFileQuestions.at(0).suggestedName, "Потребность ТМЦ.xlsx");
    auto sheet = test::readSpreadsheet(path);
    std::remove(path.c_str());
    EXPECT_EQ(sheet.title, "Потребность ТМЦ (59)");
    EXPECT_EQ(sheet.cells["A1"].value + "|" + sheet.cells["B1"].value + "|" + sheet.cells["C1"].value + "|" +
                  sheet.cells["D1"].value,
              "ТМЦ|Общая потреб.|На складах|Купить");
    // Each row: the material as text, then the amounts as numbers with the digits the list shows.
    Rows rows;
    // Row 1 holds the headers, so data starts at row 2; the rows are sorted because the sheet
    // keeps the grid's order.
    for (int r = 2; r <= sheet.maxRow; ++r) {
        std::string line = sheet.cells["A" + std::to_string(r)].value;
        for (const char* column : {"B", "C", "D"}) {
            const test::SheetCell& c = sheet.cells[column + std::to_string(r)];
            // The type "n" shows a real number cell. The value is written with a dot and without
            // trailing zeros, while the format carries the digits shown: "0.00" for need and
            // amount to buy, "0" for stock, as in the grid.
            line += " | " + c.type + " " + c.value + " " + c.format;
        }
        rows.push_back(line);
    }
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (Rows{"Квадрат 10 | n 3.5 0.00 | n 2 0 | n 1.5 0.00",
                          "Круг 20 | n 5.4 0.00 | n 5 0 | n 0.4 0.00",
                          "Лист 2 мм | n 12 0.00 | n 8 0 | n 4 0.00",
                          "Полоса 4х40 | n 5.6 0.00 | n 5 0 | n 0.6 0.00",
                          "Пруток 10 | n 2 0.00 | n 10 0 | n -8 0.00",
                          "Уголок 40х40 | n 3 0.00 | n 0 0 | n 3 0.00",
                          "Шестигранник 12 | n 2.5 0.00 | n 2 0 | n 0.5 0.00"}));
}

struct ColourCase {
    double toBuy;
    // An empty optional means the function leaves that colour unset.
    std::optional<ui::Color> background, text;
};

// The functions take the raw amount to buy and colour it by its value rounded half to even. 0.4,
// 0.5 and −0.5 round to 0 and get no colour. 0.6, 1.5 and 2.5 round to 1, 2 and 2 and get pink on
// dark red. −0.6 and −1.5 round to −1 and −2 and get light green on green.
TEST(DemandColours, FollowTheAmountToBuyRoundedHalvesToEven) {
    const std::vector<ColourCase> cases = {
        {0.4, {}, {}},           {0.6, kPink, kDarkRed},        {0.5, {}, {}},
        {1.5, kPink, kDarkRed},  {2.5, kPink, kDarkRed},        {-0.5, {}, {}},
        {-0.6, kLightGreen, kGreen}, {-1.5, kLightGreen, kGreen}, {0, {}, {}},
    };
    for (const ColourCase& c : cases) {
        EXPECT_EQ(demandBackground(c.toBuy), c.background) << c.toBuy;
        EXPECT_EQ(demandText(c.toBuy), c.text) << c.toBuy;
    }
}

} // namespace
} // namespace velt
