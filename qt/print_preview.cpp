/*
 * Builds the print preview around a printer that PreviewPrinter sets up first. PreviewPrinter is a
 * base listed before QPrintPreviewDialog, so it is constructed earlier, and the dialog receives a
 * printer already named and on A4. Each paintRequested signal repaints the stored printout on the
 * printer the dialog passes in, so a page the person turns is laid out again. A toolbar action
 * asks for a file name and writes the same printout as PDF. Errors from painting or writing are
 * shown in message boxes and do not leave the Qt slot.
 */
#include "qt/print_preview.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QToolBar>
#include <algorithm>
#include <stdexcept>

#include "qt/messages.h"
#include "qt/print_layout.h"

namespace velt::qt {

PreviewPrinter::PreviewPrinter(const ui::Printout& printout) {
    printer_.setDocName(QString::fromStdString(printout.title));
    setUpPage(printer_, printout);
}

// Bases are built before members, so PreviewPrinter reads `printout` before it is moved into
// printout_.
PrintPreview::PrintPreview(ui::Printout printout, QWidget* parent)
    : PreviewPrinter(printout), QPrintPreviewDialog(&printer_, parent), printout_(std::move(printout)) {
    setWindowTitle(QString::fromStdString(printout_.title));
    connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
        try {
            paintPrintout(*printer, printout_);
        } catch (const std::exception& e) {
            showMessage(e.what(), "Ошибка", ui::Icon::Stop, ui::Buttons::Ok, this);
        }
    });
    // Readable at once: a tall window, the page as wide as the window.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The result is nine tenths of the available height, and never less than three quarters: a
        // 1000-pixel-high area gives max(750, min(1000, 900)) = 900.
        const int height = std::max(area.height() * 3 / 4, std::min(area.height(), area.height() * 9 / 10));
        // With that 900 the page-shaped width is 675, raised to 800 and capped by the screen: on a
        // 1920-pixel-wide area the window is 800 × 900.
        const int width = std::min(area.width(), std::max(height * 3 / 4, 800));
        resize(width, height);
        move(area.center() - QPoint(width / 2, height / 2));
    }
    // If the dialog has no such child widget, the preview keeps its own zoom.
    if (auto* pages = findChild<QPrintPreviewWidget*>()) pages->setZoomMode(QPrintPreviewWidget::FitToWidth);
    savePdf_ = new QAction(QStringLiteral("Сохранить в PDF…"), this);
    savePdf_->setObjectName(QStringLiteral("savePdf"));
    connect(savePdf_, &QAction::triggered, this, [this] { askAndSavePdf(); });
    // Without a toolbar, the action still belongs to the dialog and stays reachable through
    // savePdfAction().
    if (auto* bar = findChild<QToolBar*>()) {
        bar->addSeparator();
        bar->addAction(savePdf_);
    } else {
        addAction(savePdf_);
    }
}

void PrintPreview::askAndSavePdf() {
    // The title makes the file name; a slash would make it a folder.
    QString suggested = QString::fromStdString(printout_.title).replace(QLatin1Char('/'), QLatin1Char('-'));
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить в PDF"), suggested + ".pdf",
                                                QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty()) return;
    // "отчёт" becomes "отчёт.pdf", while "Отчёт.PDF" is kept as typed.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) path += QLatin1String(".pdf");
    savePdf(path);
}

// askAndSavePdf ignores the result, because the message box has already told the person.
bool PrintPreview::savePdf(const QString& path) {
    try {
        writePdfFile(printout_, path);
        return true;
    } catch (const std::exception& e) {
        showMessage(e.what(), "Ошибка", ui::Icon::Stop, ui::Buttons::Ok, this);
        return false;
    }
}

} // namespace velt::qt
