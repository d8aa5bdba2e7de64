/*
 * Formats numbers for grids and paper as exact decimal text. shownDecimals picks a column's digit
 * count, taking the column's own setting or else two for a money title over a numeric field.
 * roundedDecimal and ownDigits split the server's text into sign, whole digits and fraction
 * digits, work on those strings, and join them back with a comma.
 */
#include "ui/number_format.h"

#include <algorithm>

#include "ui/grid.h"

namespace velt::ui {

bool isMoneyTitle(std::string_view title) {
    // Percent columns ("Премия (%)") are no money, whatever else their title says.
    if (title.find('%') != std::string_view::npos) return false;
    for (std::string_view word : {"Цена", "цена", "Сумма", "сумма", "Себес", "себес", "Стоимость", "стоимость",
                                  "Расценка", "расценка", "(р.)", "руб", "Зарплата", "Оплата"})
        if (title.find(word) != std::string_view::npos) return true;
    return false;
}

int shownDecimals(const Grid& grid, int column) {
    const GridColumn& c = grid.columns[column];
    if (c.decimals >= 0) return c.decimals;
    const Dataset* ds = grid.dataset();
    if (!ds || !ds->isActive() || !isMoneyTitle(c.title)) return -1;
    int field = ds->fieldIndex(c.field);
    if (field < 0) return -1;
    // Integer fields count too: a whole price of 150 shows as 150,00.
    switch (ds->fieldKind(field)) {
    case FieldKind::Integer:
    case FieldKind::Decimal:
    case FieldKind::Float: return 2;
    default: return -1;
    }
}

namespace {

struct Parts {
    bool negative = false;
    std::string whole, fraction;
};

// Accepts an optional sign, then digits with at most one point, either '.' or ','. A second point
// or any other character rejects the text. ".5" gives whole "0" and fraction "5", while a lone
// sign or point is rejected.
bool split(std::string_view raw, Parts& out) {
    if (raw.empty()) return false;
    size_t i = 0;
    if (raw[0] == '-' || raw[0] == '+') {
        out.negative = raw[0] == '-';
        i = 1;
    }
    bool point = false;
    for (; i < raw.size(); ++i) {
        char ch = raw[i];
        if (ch >= '0' && ch <= '9') (point ? out.fraction : out.whole) += ch;
        else if ((ch == '.' || ch == ',') && !point) point = true;
        else return false;
    }
    if (out.whole.empty() && out.fraction.empty()) return false;
    if (out.whole.empty()) out.whole = "0";
    return true;
}

std::string joined(const Parts& p) {
    std::string whole = p.whole;
    // Strips leading zeros but keeps the last digit: "007" becomes "7" and "000" becomes "0".
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    std::string text = whole + (p.fraction.empty() ? "" : "," + p.fraction);
    // A value that rounds to nothing shows no sign.
    bool zero = text.find_first_not_of("0,") == std::string::npos;
    return (p.negative && !zero ? "-" : "") + text;
}

} // namespace

std::string roundedDecimal(std::string_view raw, int decimals) {
    Parts p;
    if (!split(raw, p) || decimals < 0) return std::string(raw);
    std::string fraction = p.fraction;
    // Pads the fraction to one digit past the kept ones, so the deciding digit always exists.
    // "168.5176" at 2 keeps "51" and looks at '7'.
    fraction.resize(std::max(fraction.size(), size_t(decimals) + 1), '0');
    const bool up = fraction[size_t(decimals)] >= '5';
    std::string digits = p.whole + fraction.substr(0, size_t(decimals));
    // The carry runs through the whole and kept fraction digits as one string. "9.996" at 2 gives
    // digits "999", which roll to "000" and gain a leading 1. "1000" then splits into "10" and
    // "00", giving "10,00".
    if (up) {
        int i = int(digits.size()) - 1;
        for (; i >= 0 && digits[size_t(i)] == '9'; --i) digits[size_t(i)] = '0';
        if (i < 0) digits.insert(digits.begin(), '1');
        else ++digits[size_t(i)];
    }
    p.whole = digits.substr(0, digits.size() - size_t(decimals));
    p.fraction = digits.substr(digits.size() - size_t(decimals));
    return joined(p);
}

std::string ownDigits(std::string_view raw) {
    Parts p;
    if (!split(raw, p)) return std::string(raw);
    while (!p.fraction.empty() && p.fraction.back() == '0') p.fraction.pop_back();
    return joined(p);
}

} // namespace velt::ui
