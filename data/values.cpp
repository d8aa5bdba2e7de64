/*
 * Converts between the text the server and the screens use and the program's values: dates and
 * times in ISO or day.month.year form, parameter texts from a Variant, and decimal numbers shown
 * with a comma and trimmed zeros. The parsers are strict and return nullopt rather than guess at
 * partly readable input, and the number formatters end in formatNumberText for their final
 * trimming. Small helpers for digits, month lengths and UTF-8 checking support them.
 */
#include "data/values.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace velt {

namespace {

// Reads at most `digits` decimal digits from pos and advances it; with `exact` the count must
// equal `digits`, otherwise one digit is enough, so "5." reads a day loosely but fails an exact
// two-digit read. No sign is accepted.
bool readInt(std::string_view s, size_t& pos, size_t digits, int& out, bool exact = true) {
    size_t start = pos;
    int v = 0;
    while (pos < s.size() && pos - start < digits && s[pos] >= '0' && s[pos] <= '9') {
        v = v * 10 + (s[pos] - '0');
        ++pos;
    }
    if (pos == start || (exact && pos - start != digits)) return false;
    out = v;
    return true;
}

int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap years: 2024 and 2000 give February 29 days, 1900 gives 28. m must be 1..12;
    // isValid checks the month before calling.
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return days[m - 1];
}

std::string two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

} // namespace

bool DateTime::isValid() const {
    // second may be 60, letting a leap second through.
    return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month) &&
           hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 61;
}

int DateTime::dayOfWeek() const {
    std::chrono::year_month_day ymd{std::chrono::year(year), std::chrono::month(unsigned(month)),
                                    std::chrono::day(unsigned(day))};
    std::chrono::weekday wd{std::chrono::sys_days(ymd)};
    // ISO numbering: Monday is 1, Sunday 7.
    return int(wd.iso_encoding());
}

std::int64_t DateTime::key() const {
    // Mixed-radix packing whose factors exceed each field's range (13, 32, 24, 60, 61), so
    // comparing keys of valid values orders them in time: 2024-01-01 23:59:59 keys below
    // 2024-01-02 00:00:00.
    return ((((std::int64_t(year) * 13 + month) * 32 + day) * 24 + hour) * 60 + minute) * 61 + second;
}

std::string DateTime::toDateText() const {
    char b[32];
    std::snprintf(b, sizeof b, "%02d.%02d.%04d", day, month, year);
    return b;
}

std::string DateTime::toText() const {
    std::string s = toDateText();
    if (hasTime()) s += " " + two(hour) + ":" + two(minute) + ":" + two(second);
    return s;
}

std::string DateTime::toIso() const {
    char b[40];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", year, month, day);
    std::string s = b;
    if (hasTime()) s += " " + two(hour) + ":" + two(minute) + ":" + two(second);
    return s;
}

DateTime DateTime::fromYmd(int y, int m, int d) {
    DateTime t;
    t.year = y;
    t.month = m;
    t.day = d;
    return t;
}

DateTime DateTime::today() {
    DateTime t = now();
    t.hour = t.minute = t.second = 0;
    return t;
}

DateTime DateTime::now() {
    std::time_t tt = std::time(nullptr);
    std::tm tm{};
    // localtime_r gives the local zone; tm_year counts from 1900 and tm_mon from 0, hence the
    // offsets below.
    localtime_r(&tt, &tm);
    DateTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    return t;
}

std::optional<DateTime> DateTime::parse(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    DateTime t;
    size_t pos = 0;
    // A dash at index 4 in text of at least ten characters selects "yyyy-mm-dd" with exact widths;
    // anything else is read as day.month.year with one- or two-digit day and month and a
    // four-digit year, so "5.3.2024" is 5 March.
    if (s.size() >= 10 && s[4] == '-') {
        if (!readInt(s, pos, 4, t.year) || s[pos++] != '-' || !readInt(s, pos, 2, t.month) ||
            pos >= s.size() || s[pos++] != '-' || !readInt(s, pos, 2, t.day))
            return std::nullopt;
    } else {
        if (!readInt(s, pos, 2, t.day, false) || pos >= s.size() || s[pos++] != '.' ||
            !readInt(s, pos, 2, t.month, false) || pos >= s.size() || s[pos++] != '.' ||
            !readInt(s, pos, 4, t.year))
            return std::nullopt;
    }
    if (pos < s.size()) {
        if (s[pos] != ' ' && s[pos] != 'T') return std::nullopt;
        ++pos;
        // The hour may have one digit, the minute needs two and seconds are optional:
        // "2024-03-05T9:30" gives 09:30:00.
        if (!readInt(s, pos, 2, t.hour, false) || pos >= s.size() || s[pos++] != ':' ||
            !readInt(s, pos, 2, t.minute))
            return std::nullopt;
        if (pos < s.size() && s[pos] == ':') {
            ++pos;
            if (!readInt(s, pos, 2, t.second)) return std::nullopt;
        }
        if (pos < s.size() && s[pos] == '.') {  // fractions of a second are not kept
            ++pos;
            while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
        }
        // An offset such as "+03" is skipped whole, so the time is kept as written, not shifted.
        if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) pos = s.size();  // zone
        if (pos != s.size()) return std::nullopt;
    }
    // Calendar checks come last, so "31.02.2024" is read fully and still refused.
    if (!t.isValid()) return std::nullopt;
    return t;
}

std::optional<std::string> variantToParameterText(const Variant& v) {
    struct Visitor {
        std::optional<std::string> operator()(std::monostate) const { return std::nullopt; }
        std::optional<std::string> operator()(long long i) const { return std::to_string(i); }
        std::optional<std::string> operator()(double d) const {
            char b[64];
            // %.17g keeps enough digits for the double to read back unchanged.
            std::snprintf(b, sizeof b, "%.17g", d);
            return std::string(b);
        }
        std::optional<std::string> operator()(const std::string& s) const { return s; }
        std::optional<std::string> operator()(bool b) const { return std::string(b ? "true" : "false"); }
        std::optional<std::string> operator()(const DateTime& t) const { return t.toIso(); }
    };
    return std::visit(Visitor{}, v);
}

std::string formatNumberText(std::string_view s) {
    std::string out(s);
    auto dot = out.find('.');
    if (dot == std::string::npos) return out;
    // Exponent forms such as "1e-05" are returned untouched.
    if (out.find_first_of("eE") != std::string::npos) return out;
    size_t end = out.size();
    while (end > dot + 1 && out[end - 1] == '0') --end;
    if (end == dot + 1) end = dot;
    out.resize(end);
    if (end > dot) out[dot] = ',';
    if (out == "-0") out = "0";
    return out;
}

// Zeros past the second digit say nothing: a quantity of numeric(28,6) reads "5,00", not "5,000000".
std::string formatScaledNumber(std::string_view raw, int scale) {
    std::string text(raw);
    // Text with anything but digits, '-' and a separator falls back to formatNumberText.
    if (text.empty() || text.find_first_not_of("-0123456789.,") != std::string::npos) return formatNumberText(raw);
    // Two decimals at most are kept as a floor: "5.000000" with scale 6 gives "5,00", "7" with
    // scale 3 becomes "7.00" then "7,00", and with scale 0 "5.000" trims to "5." and then "5".
    const int least = std::min(scale, 2);
    auto dot = text.find_first_of(".,");
    if (dot == std::string::npos) {
        if (least == 0) return text;
        dot = text.size();
        text += '.';
    }
    size_t end = text.size();
    while (end > dot + 1 + size_t(least) && text[end - 1] == '0') --end;
    text.resize(end);
    while (text.size() < dot + 1 + size_t(least)) text += '0';
    if (text.size() == dot + 1) text.pop_back();
    else text[dot] = ',';
    return text;
}

std::string FloatToStr(double value) {
    if (std::isnan(value) || std::isinf(value)) return "0";
    // Fifteen significant digits, as the platform gives them, then trimmed.
    char b[512];
    std::snprintf(b, sizeof b, "%.15g", value);
    std::string text = b;
    // Exponent output is redone in fixed notation with about fifteen significant digits: for 1e-05
    // the exponent is -5, decimals 19, and trimming gives "0,00001"; 1e20 gets no decimals. The
    // 340 cap keeps the text within the buffer.
    if (text.find_first_of("eE") != std::string::npos) {
        int exponent = int(std::floor(std::log10(std::fabs(value))));
        int decimals = std::max(0, 14 - exponent);
        std::snprintf(b, sizeof b, "%.*f", std::min(decimals, 340), value);
        text = b;
    }
    return formatNumberText(text);
}

std::optional<double> parseNumber(std::string_view s) {
    std::string t(s);
    for (auto& c : t)
        if (c == ',') c = '.';
    if (t.empty()) return std::nullopt;
    const char* begin = t.c_str();
    // from_chars takes a leading '-' but not '+', so the plus is skipped here; leading spaces are
    // not skipped and make the text fail.
    if (*begin == '+') ++begin;
    double v = 0;
    auto [ptr, ec] = std::from_chars(begin, t.c_str() + t.size(), v);
    // The whole text must be consumed, so "12abc" fails rather than reading 12; commas were turned
    // into dots, so "15,84" reads 15.84.
    if (ec != std::errc() || ptr != t.c_str() + t.size()) return std::nullopt;
    return v;
}

std::string trimmed(std::string_view s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

bool isValidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            // A NUL byte is refused even though UTF-8 can encode it.
            if (c == 0) return false;
            ++p;
            continue;
        }
        int n;
        std::uint32_t cp;
        if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
        else return false;
        // The lead byte and its n continuation bytes must all lie before end, so a truncated
        // sequence fails.
        if (end - p <= n) return false;
        for (int i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Refuses overlong encodings (C0 80 decodes to 0 with n 1), surrogates and anything past
        // U+10FFFF.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += n + 1;
    }
    return true;
}

} // namespace velt
