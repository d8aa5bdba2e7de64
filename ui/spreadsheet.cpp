#include "ui/spreadsheet.h"

#include <sys/stat.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "data/values.h"
#include "ui/grid.h"
#include "ui/number_format.h"

namespace velt::ui {

namespace {

constexpr int kMinWidth = 6;    // characters: a narrow column keeps room for its filter button
constexpr int kMaxWidth = 60;   // a long comment stays one screen wide
constexpr int kMaxRows = 1048576;
constexpr size_t kMaxCellChars = 32767;
constexpr int kMaxDecimals = 20;

size_t utf8Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The first `chars` characters of a UTF-8 text.
std::string_view utf8Prefix(std::string_view s, size_t chars) {
    size_t seen = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && seen++ == chars) return s.substr(0, i);
    return s;
}

std::string writeFailure(const std::string& path, const std::string& why) {
    return "Не удалось записать файл \"" + path + "\": " + why;
}

std::string reasonOf(int error) {
    switch (error) {
    case ENOENT: return "папка не найдена";
    case ENOTDIR: return "часть пути не является папкой";
    case EACCES:
    case EPERM: return "нет прав на запись";
    case EISDIR: return "под этим именем находится папка";
    case EROFS: return "диск доступен только для чтения";
    case ENOSPC:
    case EDQUOT: return "на диске нет места";
    case ENAMETOOLONG: return "слишком длинное имя файла";
    case ETXTBSY:
    case EBUSY: return "файл занят другой программой";
    default: return "ошибка записи (код " + std::to_string(error) + ")";
    }
}

// The workbook being written; an abandoned one leaves no file behind that was not there.
class Book {
public:
    explicit Book(const std::string& path) : path_(path) {
        struct stat st;
        existed_ = ::stat(path.c_str(), &st) == 0;
        // libxlsxwriter opens the file only when closing the book, after all the work: the
        // person hears of a wrong folder before that.
        errno = 0;
        FILE* probe = std::fopen(path.c_str(), "ab");
        if (!probe) throw std::runtime_error(writeFailure(path, reasonOf(errno)));
        std::fclose(probe);
        lxw_workbook_options options{};
        // Rows go to a temporary file as they are written: memory stays flat whatever the grid.
        options.constant_memory = LXW_TRUE;
        book_ = workbook_new_opt(path.c_str(), &options);
        if (!book_) fail("не удалось начать книгу");
    }
    ~Book() {
        if (book_) lxw_workbook_free(book_);
        if (!written_ && !existed_) std::remove(path_.c_str());
    }

    lxw_workbook* get() const { return book_; }
    [[noreturn]] void fail(const std::string& why) const { throw std::runtime_error(writeFailure(path_, why)); }
    void check(lxw_error error) const {
        if (error != LXW_NO_ERROR) fail(lxw_strerror(error));
    }

    void close() {
        errno = 0;
        lxw_error error = workbook_close(book_);
        book_ = nullptr;
        if (error == LXW_ERROR_CREATING_XLSX_FILE) fail(reasonOf(errno ? errno : EIO));
        if (error == LXW_ERROR_CREATING_TMPFILE) fail("не удалось создать временный файл");
        check(error);
        written_ = true;
    }

private:
    std::string path_;
    lxw_workbook* book_ = nullptr;
    bool existed_ = false;
    bool written_ = false;
};

// A visible grid column as it is written.
struct SheetColumn {
    int gridColumn;
    int field;  // dataset column; -1 when the dataset has no such field
    FieldKind kind;
    bool checkBox;
    int decimals;
    size_t width;  // characters of the longest shown text
};

// Fractional digits a number shows by itself: those of the server's text without trailing
// zeros; -1 (Excel's general format) for a text in exponent form.
int ownDecimals(std::string_view raw) {
    if (raw.find_first_of("eE") != std::string_view::npos) return -1;
    auto dot = raw.find('.');
    if (dot == std::string_view::npos) return 0;
    size_t end = raw.size();
    while (end > dot + 1 && raw[end - 1] == '0') --end;
    return int(end - dot - 1);
}

size_t numberWidth(double value, int decimals) {
    double a = std::fabs(value);
    size_t digits = 1;
    for (double p = 10; a >= p && digits < 309; p *= 10) ++digits;
    return digits + (value < 0) + (decimals > 0 ? size_t(decimals) + 1 : 0);
}

class SheetWriter {
public:
    SheetWriter(Book& book, lxw_worksheet* sheet) : book_(book), sheet_(sheet) {
        title_ = workbook_add_format(book.get());
        format_set_bold(title_);
        date_ = workbook_add_format(book.get());
        format_set_num_format(date_, "dd.mm.yyyy");
        dateTime_ = workbook_add_format(book.get());
        format_set_num_format(dateTime_, "dd.mm.yyyy hh:mm:ss");
    }

    void title(lxw_row_t row, int column, const std::string& text) {
        text_.assign(utf8Prefix(text, kMaxCellChars));
        book_.check(worksheet_write_string(sheet_, row, lxw_col_t(column), text_.c_str(), title_));
    }

    // Returns the width of the text shown.
    size_t text(lxw_row_t row, int column, std::string_view value) {
        if (value.empty()) return 0;
        text_.assign(utf8Prefix(value, kMaxCellChars));
        book_.check(worksheet_write_string(sheet_, row, lxw_col_t(column), text_.c_str(), nullptr));
        return utf8Length(text_);
    }

    // `decimals` -1: Excel's general format.
    size_t number(lxw_row_t row, int column, double value, int decimals) {
        book_.check(worksheet_write_number(sheet_, row, lxw_col_t(column), value, numberFormat(decimals)));
        return numberWidth(value, decimals);
    }

    size_t boolean(lxw_row_t row, int column, bool value) {
        book_.check(worksheet_write_boolean(sheet_, row, lxw_col_t(column), value, nullptr));
        return value ? 4 : 5;  // ИСТИНА / ЛОЖЬ in a Russian Excel is wider, TRUE / FALSE narrower
    }

    // False when Excel cannot hold the moment (before 1900): the caller writes it as text.
    bool date(lxw_row_t row, int column, const DateTime& d, bool withTime) {
        if (d.year < 1900 || d.year > 9999) return false;
        lxw_datetime when{d.year, d.month, d.day, d.hour, d.minute, double(d.second)};
        book_.check(worksheet_write_datetime(sheet_, row, lxw_col_t(column), &when, withTime ? dateTime_ : date_));
        return true;
    }

private:
    lxw_format* numberFormat(int decimals) {
        if (decimals < 0) return nullptr;
        decimals = std::min(decimals, kMaxDecimals);
        lxw_format*& f = numbers_[size_t(decimals)];
        if (!f) {
            std::string pattern = decimals ? "0." + std::string(size_t(decimals), '0') : "0";
            f = workbook_add_format(book_.get());
            format_set_num_format(f, pattern.c_str());
        }
        return f;
    }

    Book& book_;
    lxw_worksheet* sheet_;
    lxw_format* title_;
    lxw_format* date_;
    lxw_format* dateTime_;
    std::array<lxw_format*, kMaxDecimals + 1> numbers_{};
    std::string text_;
};

} // namespace

void exportGrid(const Grid& grid, const std::string& path, const std::string& sheetName,
                const std::vector<std::string>& heading) {
    const Dataset* ds = grid.dataset() && grid.dataset()->isActive() ? grid.dataset() : nullptr;
    const int rows = ds ? grid.rowCount() : 0;
    if (rows >= kMaxRows)
        throw std::runtime_error("В таблице " + std::to_string(rows) + " строк, а лист Excel вмещает не более " +
                                 std::to_string(kMaxRows - 1) + ": сузьте отбор");

    std::vector<SheetColumn> columns;
    for (int i = 0; i < int(grid.columns.size()); ++i) {
        const GridColumn& c = grid.columns[i];
        // A column that holds only its cell buttons has nothing to export.
        if (!c.visible || (c.cellButton && c.field.empty())) continue;
        int field = ds ? ds->fieldIndex(c.field) : -1;
        columns.push_back({i, field, field >= 0 ? ds->fieldKind(field) : FieldKind::Text,
                           c.checkBox || grid.isTickColumn(i), shownDecimals(grid, i), utf8Length(c.title) + 1});
    }

    Book book(path);
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), sheetNameFor(sheetName).c_str());
    if (!sheet) book.fail("не удалось создать лист книги");
    SheetWriter out(book, sheet);
    // What the table covers (the report, its period, department, worker) stands above it.
    lxw_row_t top = 0;
    for (const std::string& line : heading) out.title(top++, 0, line);
    if (top > 0) ++top;
    for (size_t i = 0; i < columns.size(); ++i) out.title(top, int(i), grid.columns[columns[i].gridColumn].title);

    std::string shown;
    for (int r = 0; r < rows; ++r) {
        const lxw_row_t row = lxw_row_t(r) + 1 + top;
        for (size_t i = 0; i < columns.size(); ++i) {
            SheetColumn& c = columns[i];
            const int at = int(i);
            if (c.field < 0) continue;
            size_t width = 0;
            if (c.checkBox) {
                width = out.boolean(row, at, grid.cellChecked(r, c.gridColumn));
            } else if (!ds->isNullAt(r, c.field)) {
                std::string_view raw = ds->rawAt(r, c.field);
                switch (c.kind) {
                case FieldKind::Integer:
                case FieldKind::Decimal:
                case FieldKind::Float: {
                    double value = 0;
                    auto [end, error] = std::from_chars(raw.data(), raw.data() + raw.size(), value);
                    if (error == std::errc() && end == raw.data() + raw.size() && std::isfinite(value)) {
                        // Whole numbers keep Excel's general format, which shows them as they are.
                        int decimals = c.decimals >= 0 ? c.decimals : c.kind == FieldKind::Integer ? -1 : ownDecimals(raw);
                        width = out.number(row, at, value, decimals);
                        if (decimals < 0) width = raw.size();
                    } else {
                        width = out.text(row, at, grid.cellText(r, c.gridColumn));
                    }
                    break;
                }
                case FieldKind::Boolean:
                    // Shown as 1 or 0 where the grid draws no tick.
                    width = out.number(row, at, raw == "t" ? 1 : 0, -1);
                    break;
                case FieldKind::Date:
                case FieldKind::DateTime: {
                    auto d = DateTime::parse(raw);
                    bool withTime = c.kind == FieldKind::DateTime && d && d->hasTime();
                    if (d && out.date(row, at, *d, withTime)) {
                        width = withTime ? 19 : 10;
                    } else {
                        shown = ds->textAt(r, c.field);
                        width = out.text(row, at, shown);
                    }
                    break;
                }
                case FieldKind::Text: width = out.text(row, at, raw); break;
                }
            }
            c.width = std::max(c.width, width);
        }
    }

    for (size_t i = 0; i < columns.size(); ++i) {
        double width = double(std::clamp(columns[i].width + 2, size_t(kMinWidth), size_t(kMaxWidth)));
        book.check(worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), width, nullptr));
    }
    worksheet_freeze_panes(sheet, top + 1, 0);
    book.close();
}

std::string sheetNameFor(const std::string& caption) {
    std::string name;
    for (char ch : caption) name += std::string_view("[]:*?/\\").find(ch) == std::string_view::npos ? ch : '_';
    name = trimmed(utf8Prefix(name, 31));
    // Excel takes a leading or trailing apostrophe for its own quoting.
    while (!name.empty() && name.front() == '\'') name.erase(0, 1);
    while (!name.empty() && name.back() == '\'') name.pop_back();
    if (name.empty() || name == "History") return "Лист1";
    return name;
}

std::string withoutWindowNumber(const std::string& caption) {
    // "Сводные отчеты (74)": the number in brackets at the end is the window's, not the file's.
    auto open = caption.rfind(" (");
    if (open == std::string::npos || caption.empty() || caption.back() != ')') return caption;
    std::string_view number(caption.data() + open + 2, caption.size() - open - 3);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) return caption;
    return caption.substr(0, open);
}

std::string spreadsheetFileNameFor(const std::string& caption) {
    std::string name;
    for (char ch : caption)
        name += std::string_view("/\\:*?\"<>|").find(ch) == std::string_view::npos && static_cast<unsigned char>(ch) >= 0x20
                    ? ch
                    : '_';
    name = trimmed(withoutWindowNumber(name));
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    return (name.empty() ? std::string("Таблица") : name) + ".xlsx";
}

} // namespace velt::ui
