#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/printout.h"

namespace velt {
class Connection;
}

namespace velt::ui {

class Grid;

// Writes a printout as a PDF file at a path. The renderer lives in the Qt front, which
// installs it at start; the scenario runner and the windows reach it through here.
// A file that cannot be written raises std::runtime_error naming it.
using PdfWriter = std::function<void(const Printout& printout, const std::string& path)>;
void setPdfWriter(PdfWriter writer);
bool hasPdfWriter();
// UiError when no writer is installed.
void writePdf(const Printout& printout, const std::string& path);

// How a value read from the database goes on paper.
enum class Printed { Text, Quantity, Money };
std::string printedValue(const std::optional<std::string>& serverText, Printed as);

// A document's lines: each row of the query (:id is the document's id) becomes a printed row
// led by its number from 1; the columns as `as` says, one entry per column of the query.
void addNumberedRows(Printout& out, Connection& connection, const std::string& sql, long long documentId,
                     const std::vector<Printed>& as);

// A report's grid on paper as the screen shows it: its columns (shaded where the column is), its
// rows, and the row whose `totalFlag` field reads 1 as the total row.
void addGridRows(Printout& out, const Grid& grid, std::string_view totalFlag);

// A sum of money on paper: the server's exact decimal (rounded there to kopecks) with ","
// for the point; null reads as "0,00".
std::string printedMoney(std::string_view serverText);

} // namespace velt::ui
