/*
 * Connects the toolkit's forms, timers and live lists to Qt's event loop. Each form gets one
 * FormView, kept in views_ until it is released or its form is destroyed. runModal spins its own
 * QEventLoop for each form and records it in loops_, so terminate can quit every nested loop at
 * once. Toolkit timers are mirrored by QTimers in timers_, and each is checked against the
 * application's registry before it fires, since a timer can be destroyed together with its form.
 * Live lists are serviced when the connection's socket turns readable or when listsTimer_ reaches
 * the next due time.
 */
#include "qt/qt_driver.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QEventLoop>
#include <QPointer>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

#include "qt/form_view.h"
#include "qt/language.h"
#include "qt/messages.h"
#include "qt/print_preview.h"
#include "qt/styles.h"
#include "qt/user_action.h"
#include "data/connection.h"
#include "ui/application.h"
#include "ui/live_lists.h"
#include "ui/control.h"
#include "ui/form.h"

namespace velt::qt {

namespace {
// Only addresses are compared, so a timer that may already be destroyed can be asked about without
// being dereferenced.
bool isRegistered(const ui::Timer* timer) {
    const auto& all = ui::Application::instance().timers();
    return std::find(all.begin(), all.end(), timer) != all.end();
}
} // namespace

QtDriver::QtDriver(QObject* parent) : QObject(parent) { speakRussian(); }

QtDriver::~QtDriver() {
    releaseViews();
    // setBusy pushes at most one override cursor, so exactly one restore balances it.
    if (busy_) QApplication::restoreOverrideCursor();
}

FormView& QtDriver::view(ui::Form& form) {
    // The first lookup inserts an empty pointer, which is filled at once, so later calls return
    // the same view.
    auto& v = views_[&form];
    if (!v) v = std::make_unique<FormView>(form);
    return *v;
}

FormView* QtDriver::existingView(const ui::Form& form) const {
    auto it = views_.find(&form);
    return it == views_.end() ? nullptr : it->second.get();
}

void QtDriver::releaseView(const ui::Form& form) { views_.erase(&form); }

void QtDriver::formDestroyed(ui::Form& form) {
    auto it = views_.find(&form);
    if (it == views_.end()) return;
    // Its controls are already gone: the view lets go without touching them.
    it->second->detach();
    // runModal is still running this view's loop and holds it through a QPointer. Ownership is
    // therefore handed to deleteLater, and once the view is gone that QPointer turns null and ends
    // the loop.
    if (it->second->isInModalRun()) it->second.release()->deleteLater();
    views_.erase(it);
}
void QtDriver::releaseViews() { views_.clear(); }

void QtDriver::runModal(ui::Form& form) {
    auto& app = ui::Application::instance();
    if (terminated_ || app.isTerminated()) return;
    syncTimers();
    followLists();
    // A QPointer, because formDestroyed may delete the view while the loop runs.
    QPointer<FormView> v = &view(form);
    // Not QDialog::exec(): a form that hides itself stays in its modal loop.
    QEventLoop loop;
    loops_.push_back(&loop);
    v->beginModal(&loop);
    while (v && form.isShowing() && !terminated_ && !app.isTerminated())
        if (loop.exec(QEventLoop::DialogExec) < 0) break;  // the program is quitting
    if (v) v->endModal();
    // Removed after the loop ends, so terminate never quits a loop that no longer exists.
    std::erase(loops_, &loop);
}

ui::Answer QtDriver::message(const std::string& text, const std::string& caption, ui::Icon icon,
                             ui::Buttons buttons) {
    // After termination no box is shown; the answer that escape would give is returned.
    if (terminated_) return escapeAnswer(buttons);
    QWidget* over = QApplication::activeModalWidget();
    // A modal widget that is hidden is not used as the parent.
    return showMessage(text, caption, icon, buttons, over && over->isVisible() ? over : nullptr);
}

std::string QtDriver::askSaveFile(const std::string& caption, const std::string& suggestedName,
                                  const std::string& filter) {
    if (terminated_) return {};
    QWidget* over = QApplication::activeModalWidget();
    QString nameFilter = QString::fromStdString(filter);
    QFileDialog dialog(over && over->isVisible() ? over : nullptr, QString::fromStdString(caption),
                       saveFolder_.isEmpty() ? QDir::homePath() : saveFolder_, nameFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // "Книга Excel (*.xlsx)": a name typed without an extension gets this one.
    int star = nameFilter.indexOf("*.");
    // For "Книга Excel (*.xlsx)", mid gives "xlsx)" and the section before the first space, ')' or
    // ';' is "xlsx"; "Текст (*.txt *.csv)" gives "txt".
    if (star >= 0) dialog.setDefaultSuffix(nameFilter.mid(star + 2).section(QRegularExpression("[ );]"), 0, 0));
    dialog.selectFile(QString::fromStdString(suggestedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    QString path = dialog.selectedFiles().first();
    // Remembered, so the next save dialog opens in this folder.
    saveFolder_ = QFileInfo(path).absolutePath();
    return path.toStdString();
}

void QtDriver::followLists() {
    auto& app = ui::Application::instance();
    Connection* connection = app.connection();
    int fd = connection && connection->isConnected() ? connection->socket() : -1;
    // a reconnect brings a new socket
    if (socketNotifier_ && (fd < 0 || socketNotifier_->socket() != fd)) {
        delete socketNotifier_;
        socketNotifier_ = nullptr;
    }
    // Created only while the connection has a socket, and parented to the driver, which deletes
    // it.
    if (fd >= 0 && !socketNotifier_) {
        socketNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(socketNotifier_, &QSocketNotifier::activated, this, [this] { serviceLists(); });
    }
    if (!listsTimer_) {
        listsTimer_ = new QTimer(this);
        listsTimer_->setSingleShot(true);
        connect(listsTimer_, &QTimer::timeout, this, [this] { serviceLists(); });
    }
    // A timer already counting down is left alone; otherwise servicing runs on the next pass of
    // the event loop.
    if (!listsTimer_->isActive()) listsTimer_->start(0);
}

void QtDriver::serviceLists() {
    auto& app = ui::Application::instance();
    if (terminated_ || app.isTerminated()) return;
    ui::LiveLists* live = app.liveLists();
    if (!live) return;
    live->service();
    // followLists has just restarted the single-shot timer at 0; the start or stop below replaces
    // that.
    followLists();
    if (auto due = live->nextDue()) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*due - live->now()).count();
        // A due time already past gives 0, and one 90 s away is cut to 60000, so lists are looked
        // at again within a minute.
        listsTimer_->start(int(std::clamp<long long>(ms, 0, 60000)));
    } else {
        listsTimer_->stop();
    }
}

void QtDriver::setBusy(bool busy) {
    // A state, not a count: one wait cursor at most, gone when the toolkit says so.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else QApplication::restoreOverrideCursor();
}

void QtDriver::terminate() {
    if (terminated_) return;
    terminated_ = true;
    // Stopped here, and timerChanged keeps them stopped from now on because it checks terminated_.
    for (auto& [t, qt] : timers_) qt->stop();
    for (QEventLoop* loop : loops_) loop->quit();
    QCoreApplication::exit(0);
}

void QtDriver::timerChanged(ui::Timer& timer) {
    if (!isRegistered(&timer)) return;
    // The QTimer is created on first use, parented to the driver, and fires with the toolkit
    // timer's address.
    QTimer*& qt = timers_[&timer];
    if (!qt) {
        qt = new QTimer(this);
        connect(qt, &QTimer::timeout, this, [this, t = &timer] { fire(t); });
    }
    // A negative interval is treated as 0.
    int interval = std::max(0, timer.interval());
    if (qt->interval() != interval) qt->setInterval(interval);
    bool run = timer.isTimerEnabled() && !terminated_;
    // Start or stop only on a change of state, so a running timer's countdown is not restarted.
    if (run && !qt->isActive()) qt->start();
    else if (!run && qt->isActive()) qt->stop();
}

void QtDriver::syncTimers() {
    // Timers destroyed with their forms leave; the rest follow their toolkit state.
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (isRegistered(it->first)) {
            ++it;
        } else {
            // Removed here because the registry no longer lists this timer.
            it->second->stop();
            it->second->deleteLater();
            it = timers_.erase(it);
        }
    }
    for (ui::Timer* t : ui::Application::instance().timers()) timerChanged(*t);
}

const QTimer* QtDriver::timerFor(const ui::Timer& timer) const {
    auto it = timers_.find(&timer);
    return it == timers_.end() ? nullptr : it->second;
}

void QtDriver::fire(ui::Timer* timer) {
    // A timeout may already be queued when the timer leaves the registry, so the timer is checked
    // before it is dereferenced.
    if (!isRegistered(timer)) {
        if (auto it = timers_.find(timer); it != timers_.end()) {
            it->second->stop();
            it->second->deleteLater();
            timers_.erase(it);
        }
        return;
    }
    runUserAction([timer] { timer->fire(); });
}

void QtDriver::printPreview(ui::Form& form, const ui::Printout& printout) {
    (void)form;
    if (terminated_) return;
    QWidget* over = QApplication::activeModalWidget();
    PrintPreview preview(printout, over && over->isVisible() ? over : nullptr);
    // Blocks until the person closes the preview; the printout is copied into the dialog.
    preview.exec();
}

std::vector<std::string> QtDriver::styleNames() const { return qt::styleNames(); }

void QtDriver::applyStyle(const std::string& name) { applyNamedStyle(name); }

} // namespace velt::qt
