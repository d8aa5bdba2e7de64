/*
 * Drives the grid's xlsx export through a shown form and checks both the save dialog and the file
 * it writes. answerFileDialog arms a polling timer before the key press or menu command that opens
 * the modal dialog. The timer runs inside the dialog's own event loop, copies what the dialog
 * offers into seen, and accepts it with a typed name. isSpreadsheet then checks the written file,
 * and the disabled case relies on seen staying empty.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "qt/grid_view.h"
#include "tests/qt/qt_fixture.h"

namespace velt::test {
namespace {

// The save dialog as a person sees it, answered with a file name.
struct SaveDialogSeen {
    // title is the window title, offered is the preselected file name, and suffix is the default
    // suffix that is added to a bare name.
    QString title, offered, suffix;
    QStringList filters;
    bool saves = false;
};

// Fields are initialized in declaration order, so rows and list exist before form takes references
// to them.
class QtGridExport : public QtFixture {
protected:
    void SetUp() override {
        QtFixture::SetUp();
        rows.open();
        list.open();
    }
    // Answers the next file dialog with `path` once it is up.
    void answerFileDialog(const QString& path) {
        // The timer is parented to scope, so a timer whose dialog never appears is destroyed with
        // the fixture rather than polling on.
        auto* poll = new QTimer(&scope);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, path] {
            // The dialog is modal, so the key press that opened it has not yet returned; only a
            // timer ticking in the dialog's event loop can reach it. Ticks that come before the
            // dialog is up simply return.
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            // The timer is stopped first so that a later tick cannot answer the same dialog again.
            poll->stop();
            seen.title = dialog->windowTitle();
            // value(0) gives an empty string when nothing is selected, which leaves offered empty
            // instead of failing.
            seen.offered = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            seen.suffix = dialog->defaultSuffix();
            seen.filters = dialog->nameFilters();
            seen.saves = dialog->acceptMode() == QFileDialog::AcceptSave;
            // As a person does: goes to the folder and types the name into the box, which
            // selectFile() leaves alone once the box has the focus.
            dialog->setDirectory(QFileInfo(path).absolutePath());
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(QFileInfo(path).fileName());
            // accept() is virtual, so QFileDialog's own override still runs on the typed name; the
            // first test expects it to add the default suffix.
            static_cast<QDialog*>(dialog)->accept();  // the save button, through its checks
            poll->deleteLater();
        });
        poll->start(10);
    }
    static bool isSpreadsheet(const QString& path) {
        QFile f(path);
        // xlsx workbooks are ZIP archives, and a ZIP file begins with the bytes "PK". A file that
        // is missing or can't be read fails the open and counts as no spreadsheet.
        return f.open(QIODevice::ReadOnly) && f.read(2) == "PK";
    }

    MemoryDataset rows{"rows", sampleColumns(), sampleRows()};
    MemoryDataset list{"list", listColumns(), listRows()};
    SampleForm form{rows, list};
    QTemporaryDir folder;
    QObject scope;
    SaveDialogSeen seen;
    QStringList offered;  // the context menu's commands
};

TEST_F(QtGridExport, CtrlEAsksForTheFileAndWritesTheGrid) {
    // The name has no extension on purpose: the dialog's default suffix must supply .xlsx, which
    // is checked below.
    QString path = folder.filePath(QString::fromUtf8("проверка"));
    whileShown(form, [&](qt::FormView& view) {
        auto* g = dynamic_cast<qt::GridView*>(view.widgetFor(form.DBGridEh1));
        ASSERT_NE(g, nullptr);
        answerFileDialog(path);
        // This returns only after the dialog armed above has been answered and closed.
        QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier);
    });
    EXPECT_EQ(seen.title, QString::fromUtf8("Экспорт в Excel"));
    EXPECT_EQ(seen.offered, QString::fromUtf8("Проверка.xlsx")) << "the window's caption without its number";
    EXPECT_EQ(seen.filters, QStringList{QString::fromUtf8("Книга Excel (*.xlsx)")});
    EXPECT_EQ(seen.suffix, "xlsx");
    EXPECT_TRUE(seen.saves);
    EXPECT_TRUE(isSpreadsheet(path + ".xlsx")) << "a name typed bare gets the extension";
    EXPECT_FALSE(driver.isBusy());
}

TEST_F(QtGridExport, TheContextMenuOffersTheExportWithItsKey) {
    QString path = folder.filePath("menu.xlsx");
    whileShown(form, [&](qt::FormView& view) {
        auto* g = dynamic_cast<qt::GridView*>(view.widgetFor(form.DBGridEh1));
        ASSERT_NE(g, nullptr);
        // The zero-delay timer is queued before the menu opens, and the menu's own event loop runs
        // it while the menu is up. It can then read the actions and choose the first one.
        QTimer::singleShot(0, &scope, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "no context menu";
            for (QAction* a : menu->actions()) offered << a->text();
            // The answer is armed before Return triggers the export, because the dialog then
            // blocks this lambda.
            answerFileDialog(folder.filePath("menu.xlsx"));
            menu->setActiveAction(menu->actions().value(0));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // The click lands at the centre of the cell at row 1, column 1, in viewport coordinates;
        // the global position is mapped from the same point.
        QPoint at = g->visualRect(g->model()->index(1, 1)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, g->viewport()->mapToGlobal(at));
        QApplication::sendEvent(g->viewport(), &event);
    });
    // The shortcut appears after a tab in the action's text.
    EXPECT_EQ(offered, QStringList{QString::fromUtf8("Экспорт в Excel…\tCtrl+E")});
    EXPECT_EQ(seen.title, QString::fromUtf8("Экспорт в Excel"));
    EXPECT_TRUE(isSpreadsheet(path));
}

TEST_F(QtGridExport, ADisabledGridExportsNothing) {
    QString path = folder.filePath("disabled.xlsx");
    whileShown(form, [&](qt::FormView& view) {
        auto* g = dynamic_cast<qt::GridView*>(view.widgetFor(form.DBGridEh1));
        ASSERT_NE(g, nullptr);
        form.DBGridEh1.setEnabled(false);
        answerFileDialog(path);  // would answer a dialog wrongly shown
        QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier);
        // The command is also triggered directly, so neither the shortcut nor the action itself
        // may export while the grid is disabled.
        g->exportCommand()->trigger();
    });
    // seen is written only when a file dialog was found, so an empty title means no dialog
    // appeared while the form was shown.
    EXPECT_TRUE(seen.title.isEmpty()) << "no dialog was shown";
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
} // namespace velt::test
