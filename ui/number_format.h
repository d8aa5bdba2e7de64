#pragma once
#include <string>
#include <string_view>

namespace velt::ui {

class Grid;

// Numbers as a bookkeeper reads them: the comma, money with two decimals, quantities with the
// digits they have (pieces whole).

// A column of money by its title: prices, sums, costs, rates, pay ("Цена", "Сумма",
// "Себес.", "Расценка", "Итого (р.)").
bool isMoneyTitle(std::string_view title);
// The fractional digits a grid column shows: as the window declares them, else two for a
// column of money over a number field; -1 when the value's own digits decide.
int shownDecimals(const Grid& grid, int column);
// A decimal text ("168.5176", "-3", "1e3" is no such text) rounded half away from zero to
// `decimals` digits, with the comma: "168,52". Exact: no binary floating point on the way.
// A text that is no plain decimal comes back as it is.
std::string roundedDecimal(std::string_view raw, int decimals);
// A decimal text with the digits it has, trailing zeros dropped, the comma: "5.00" → "5",
// "15.840000" → "15,84".
std::string ownDigits(std::string_view raw);

} // namespace velt::ui
