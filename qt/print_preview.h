#pragma once
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "ui/printout.h"

class QAction;

namespace velt::qt {

// The printer of a preview, set up before the dialog reads it.
struct PreviewPrinter {
    explicit PreviewPrinter(const ui::Printout& printout);
    QPrinter printer_{QPrinter::HighResolution};
};

// The preview of what a window prints: pages as they come out of the printer, the printer's
// own dialog, and "Сохранить в PDF…" on the toolbar.
class PrintPreview : private PreviewPrinter, public QPrintPreviewDialog {
public:
    explicit PrintPreview(ui::Printout printout, QWidget* parent = nullptr);

    QAction* savePdfAction() const { return savePdf_; }
    // Writes the PDF; a file that cannot be written is told in a message box. False then.
    bool savePdf(const QString& path);

private:
    void askAndSavePdf();
    ui::Printout printout_;
    QAction* savePdf_ = nullptr;
};

} // namespace velt::qt
