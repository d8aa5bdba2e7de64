#pragma once
#include <QString>

class QPagedPaintDevice;

namespace velt::ui {
struct Printout;
}

namespace velt::qt {

// Puts the device on A4 in the printout's orientation, with the margins of every printout.
void setUpPage(QPagedPaintDevice& device, const ui::Printout& printout);

// Paints the printout on the device's pages as they are laid out now (the preview's printer
// may have been turned by the person): the title and heading lines on the first page, the
// table with its titles repeated on every page, the total row, the footer lines after the
// table, "Стр. N из M" at the foot of each page. Returns the number of pages.
int paintPrintout(QPagedPaintDevice& device, const ui::Printout& printout);

// Writes the printout as a PDF file; std::runtime_error when the file cannot be written.
int writePdfFile(const ui::Printout& printout, const QString& path);

} // namespace velt::qt
