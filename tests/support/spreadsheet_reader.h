#pragma once
#include <map>
#include <string>

namespace velt::test {

// A cell as a spreadsheet program reads it.
struct SheetCell {
    std::string type;    // openpyxl's data type: "n" number, "s" text, "b" boolean, "d" date
    std::string format;  // number format, "General" when none
    std::string value;   // Python's repr of numbers and booleans; dates in ISO form; texts as they are
    bool bold = false;
};

// The first sheet of an .xlsx file as Python's openpyxl (Debian's python3-openpyxl) reads it:
// a real reader, not ours. Empty cells are absent from `cells`.
struct SheetContents {
    std::string title;
    std::string frozen;                    // the top-left cell that scrolls, "" when nothing is frozen
    std::map<std::string, SheetCell> cells;  // "A1" → cell
    std::map<std::string, double> widths;    // "A" → column width in characters
    int maxRow = 0, maxColumn = 0;
};

// Throws, saying what to install, when python3 or openpyxl is missing or the file is unreadable.
SheetContents readSpreadsheet(const std::string& path);

} // namespace velt::test
