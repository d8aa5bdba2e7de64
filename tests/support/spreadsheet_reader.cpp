/*
 * Reads an .xlsx file with openpyxl through an outside Python script, which is written beside the
 * file, run and removed, and turns its tab-separated lines into SheetContents. Each line starts
 * with a tag (title, frozen, size, width or cell) that fixes its field count.
 */
#include "tests/support/spreadsheet_reader.h"

#include "tests/support/run_command.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace velt::test {

namespace {

// One record a line, fields split by tabs; a text's own tabs, line breaks and backslashes
// are escaped.
const char* kScript = R"PY(
import sys
try:
    import openpyxl
except ImportError:
    sys.stderr.write("python3-openpyxl is missing: run tools/deps\n")
    sys.exit(3)
from openpyxl.utils import get_column_letter
import datetime

def esc(s):
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")

wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
print("title\t" + esc(ws.title))
print("frozen\t" + (ws.freeze_panes or ""))
print("size\t%d\t%d" % (ws.max_row, ws.max_column))
for i in range(1, ws.max_column + 1):
    letter = get_column_letter(i)
    print("width\t%s\t%r" % (letter, ws.column_dimensions[letter].width))
for row in ws.iter_rows():
    for c in row:
        if c.value is None:
            continue
        v = c.value
        if isinstance(v, datetime.datetime):
            text = v.isoformat(" ")
        elif isinstance(v, str):
            text = esc(v)
        else:
            text = repr(v)
        print("cell\t%s\t%s\t%s\t%d\t%s" % (c.coordinate, c.data_type, esc(c.number_format), 1 if c.font.b else 0, text))
)PY";

// Splits at bare tabs and undoes esc: a backslash takes the next character, with t and n becoming
// a tab and a line break, so the text x\ty stays one field holding a tab. A lone trailing
// backslash stays as it is, and an empty line gives one empty field.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> out(1);
    for (size_t i = 0; i < line.size(); ++i) {
        char ch = line[i];
        if (ch == '\t') {
            out.emplace_back();
        } else if (ch == '\\' && i + 1 < line.size()) {
            char next = line[++i];
            out.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next;
        } else {
            out.back() += ch;
        }
    }
    return out;
}

// Wraps the text in single quotes for the shell, each quote inside becoming '\'' (close, escaped
// quote, reopen): it's gives 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char ch : s) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

} // namespace

SheetContents readSpreadsheet(const std::string& path) {
    std::string scriptPath = path + ".read.py";
    {
        std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(scriptPath.c_str(), "w"), &std::fclose);
        if (!f) throw std::runtime_error("cannot write " + scriptPath);
        std::fputs(kScript, f.get());
    }
    CommandOutput read = runCommand(std::string(VELT_PYTHON3) + " " + quoted(scriptPath) + " " + quoted(path));
    // The script is removed before the status check, so a failed read leaves no script behind.
    std::remove(scriptPath.c_str());
    if (read.status != 0)
        throw std::runtime_error("reading " + path + " with " + VELT_PYTHON3 +
                                 " and openpyxl (Debian's python3-openpyxl, installed by tools/deps) failed:\n" +
                                 read.text);

    SheetContents sheet;
    std::istringstream lines(read.text);
    std::string line;
    while (std::getline(lines, line)) {
        auto f = splitTabs(line);
        // runCommand merges errors into the text, so any stray line the interpreter prints, a
        // warning for instance, throws here like a malformed one.
        if (f[0] == "title" && f.size() == 2) sheet.title = f[1];
        else if (f[0] == "frozen" && f.size() == 2) sheet.frozen = f[1];
        else if (f[0] == "size" && f.size() == 3) sheet.maxRow = std::stoi(f[1]), sheet.maxColumn = std::stoi(f[2]);
        else if (f[0] == "width" && f.size() == 3) sheet.widths[f[1]] = f[2] == "None" ? 0 : std::stod(f[2]);
        else if (f[0] == "cell" && f.size() == 6) sheet.cells[f[1]] = {f[2], f[3], f[5], f[4] == "1"};
        else throw std::runtime_error("unexpected line from the reader: " + line);
    }
    return sheet;
}

} // namespace velt::test
