/*
 * Builds the read-only demand window. One query works out three figures per material: what it is
 * needed for (count times the item's massa, summed over app_spec lines whose accept is false),
 * what all its stock rows hold, and the difference. A grid shows these rows, coloured by that
 * difference. The two colour functions stand alone so that each row's colours depend only on its
 * gds_need, and the grid calls them for each row it draws.
 */
#include "supply/demand.h"

#include <cmath>

#include "app/forms.h"

namespace velt {

namespace {

const char* const kDemandText =
    "select sum(as2.cnt*ii.massa) as all_gds_need, sum(as2.cnt*ii.massa)- (case (select sum(s.count) as sum_cnt from "
    "stk_stocks.stock s where s.id_ii = as2.id_gds) isnull when true then 0 else (select sum(s.count) as sum_cnt from "
    "stk_stocks.stock s where s.id_ii = as2.id_gds) end) as gds_need, ii2.marka, as2.id_gds,\n"
    "case (select sum(s.count) as sum_cnt from stk_stocks.stock s where s.id_ii = as2.id_gds) isnull when true then 0 "
    "else (select sum(s.count) as sum_cnt from stk_stocks.stock s where s.id_ii = as2.id_gds) end as gds_stk\n"
    "from mnf_app.app_spec as2, cmn_inventory_items.inventory_items ii, cmn_inventory_items.inventory_items ii2\n"
    "where ii.id=as2.id_ii and ii2.id=as2.id_gds and ii2.id_type = 0 and as2.accept=false\n"
    "group by ii2.marka, as2.id_gds ";

constexpr ui::Color kPink = 15658751;
constexpr ui::Color kDarkRed = 128;
constexpr ui::Color kLightGreen = 15663086;
constexpr ui::Color kGreen = 32768;

// Rounded to the nearest whole number, a half to the even one (the default rounding mode).
double rounded(double value) { return std::nearbyint(value); }

} // namespace

// Example: 0.4 and 0.5 both round to 0 and leave the row unchanged, while 1.5 rounds to 2 and
// turns it pink. -0.4 rounds to -0, which is not below 0, so that row stays unchanged too.
std::optional<ui::Color> demandBackground(double toBuy) {
    double r = rounded(toBuy);
    if (r > 0) return kPink;
    if (r < 0) return kLightGreen;
    return std::nullopt;
}

// Takes the same branches as demandBackground on the same rounding, so a row gets both its
// background and text colour or neither.
std::optional<ui::Color> demandText(double toBuy) {
    double r = rounded(toBuy);
    if (r > 0) return kDarkRed;
    if (r < 0) return kGreen;
    return std::nullopt;
}

const char* demandQueryText() { return kDemandText; }

// The query is built from the same text that demandQueryText returns; the constructor only binds
// it to the grid and does not open it.
TForm59::TForm59() : Form("TForm59", "Потребность ТМЦ (59)"), gds_needed(dm().ADO_DB, "gds_needed", kDemandText) {
    DBGridEh1.setDataset(&gds_needed);
    DBGridEh1.titlesBold = true;
    DBGridEh1.titlesCentered = true;
    DBGridEh1.setColumns({
        {.title = "ТМЦ", .field = "marka", .width = 30},
        {.title = "Общая потреб.", .field = "all_gds_need", .decimals = 2},
        {.title = "На складах", .field = "gds_stk", .decimals = 0},
        {.title = "Купить", .field = "gds_need", .decimals = 2},
    });
    // Both colour callbacks read gds_need, the to-buy column, from the row being drawn.
    DBGridEh1.rowColor = [](const ui::RowView& row) { return demandBackground(row.number("gds_need")); };
    DBGridEh1.rowTextColor = [](const ui::RowView& row) { return demandText(row.number("gds_need")); };
    layout = ui::column({DBGridEh1, ui::row({ui::stretch(), Button4})});
    cancelButton = &Button4;
    Button4.onClick = [this] { close(); };
}

} // namespace velt
