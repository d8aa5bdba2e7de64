/*
 * Keeps one process-wide Application that runs every user action through dispatch, wraps it in a
 * transaction on the shared connection, and holds the modal window stack, the driver and the
 * registered forms and timers. dispatch can nest: depth_ counts the handlers now running, and only
 * the level that began the transaction, or the outermost one, commits or rolls it back. Anything
 * that makes a person wait (a message, a preview, a file question, a modal window) first goes
 * through suspend, which commits, and afterwards through resume, which begins again. When the
 * connection is lost, recoverConnection reconnects, and ActionAborted unwinds nested handlers back
 * to the level that owned the lost transaction.
 */
#include "ui/application.h"

#include <algorithm>

#include "data/connection.h"
#include "data/db_error.h"
#include "data/error_text.h"
#include "ui/box_limits.h"
#include "ui/control.h"
#include "ui/form.h"
#include "ui/live_lists.h"

namespace velt::ui {

// A function-local static, built on the first call; MessageBox and the controls reach the program
// through it.
Application& Application::instance() {
    static Application app;
    return app;
}

Application::Application() = default;
Application::~Application() = default;

void Application::setConnection(Connection* connection) {
    // Lists built over the old connection are dropped. Setting the same pointer again keeps them,
    // and liveLists builds new ones on its next call.
    if (connection != connection_) live_.reset();
    connection_ = connection;
}

LiveLists* Application::liveLists() {
    if (!connection_) return nullptr;
    if (!live_) live_ = std::make_unique<LiveLists>(*connection_);
    return live_.get();
}

Driver& Application::driver() const {
    // A UiError, so dispatch rethrows it to the caller instead of showing it.
    if (!driver_) throw UiError("no driver: nothing can be shown");
    return *driver_;
}

namespace {

// Thrown through the handlers that shared the transaction of an action whose connection was
// lost and restored: what they had begun went with the old connection, so they stop without
// a word. It stops at the dispatch that owned that transaction; windows shown since stay.
struct ActionAborted : std::exception {
    // dispatch catches this ahead of its std::exception clause, so it never turns into an error
    // message.
    const char* what() const noexcept override { return "action aborted"; }
};

// Counts a person being asked while the driver waits for the answer.
struct Asking {
    int& count;
    // The count stays raised for the whole scope and drops again even when the scope is left by an
    // exception; isAsking reads it.
    explicit Asking(int& c) : count(c) { ++count; }
    ~Asking() { --count; }
};

} // namespace

bool Application::holdsTransaction() const { return connection_ && connection_->holdsTransaction(); }

void Application::dispatch(const std::function<void()>& handler) {
    // Once terminate has run, every later action is dropped without a word.
    if (terminated_) return;
    if (connection_ && connection_->isBroken()) {
        // Lost between two actions: connect again before anything runs.
        bool sharedLost = depth_ > 0 && connection_->inTransaction();
        recoverConnection();
        if (sharedLost) throw ActionAborted();
        return;
    }
    if (live_) live_->noteInput();
    // Runs at most twice: the retry below continues only when attempt is 0.
    for (int attempt = 0;; ++attempt) {
        bool began = false;
        // suspend raises suspends_ each time someone is asked. A changed count means part of the
        // work is already committed, so running the action again would repeat it.
        int suspendsBefore = suspends_;
        // Raised before BEGIN so that a dispatch called from inside this handler sees depth_ > 0
        // and does not take the transaction as its own.
        ++depth_;
        try {
            // A nested dispatch finds the outer handler's transaction open, leaves began false and
            // runs inside it.
            if (connection_ && connection_->isConnected() && !connection_->inTransaction()) {
                // Owned even when BEGIN itself fails: the first statement after a server stop.
                began = true;
                connection_->begin();
            }
            handler();
            --depth_;
            // The level that began the transaction commits it. The outermost level (depth_ back at
            // 0) also commits one it did not begin, so that no transaction outlives the action.
            if (connection_ && connection_->inTransaction() && (began || depth_ == 0)) connection_->commit();
            return;
        } catch (const UiError&) {
            --depth_;
            if (connection_ && (began || depth_ == 0)) connection_->rollback();
            // Scripted steps no person could take reach the caller of the scenario, after the
            // rollback, and are not shown.
            throw;
        } catch (const ActionAborted&) {
            --depth_;
            // Example: an outer click handler begins, and a dispatch nested in it loses the
            // connection and throws ActionAborted. Each non-owning nested level rethrows it. The
            // owning level, or depth 0, swallows it, so windows opened meanwhile stay open.
            if (depth_ > 0 && !began) throw;
            return;
        } catch (const DbError& e) {
            --depth_;
            if (connection_ && (began || depth_ == 0)) connection_->rollback();
            // The error itself, or the connection's own state, can report the break.
            if (connection_ && (e.isConnectionBroken() || connection_->isBroken())) {
                recoverConnection();
                // An outer handler whose transaction this action ran in has lost its work too.
                if (depth_ > 0 && !began) throw ActionAborted();
                return;
            }
            // Another user's transaction got in the way: run the action once more, unless it
            // already committed part of its work before asking somebody something.
            if (isRetryable(e) && began && attempt == 0 && suspends_ == suspendsBefore) continue;
            // Any other database error is shown, and the action is not run again.
            showError(describeError(e));
            return;
        } catch (const std::exception& e) {
            --depth_;
            if (connection_ && (began || depth_ == 0)) connection_->rollback();
            // Rolled back under the same ownership rule as a DbError, then shown with its what()
            // text.
            showError(e.what());
            return;
        }
    }
}

void Application::recoverConnection() {
    // recovering_ makes a call made while one is already asking return at once.
    if (!connection_ || recovering_) return;
    recovering_ = true;
    std::string error;
    bool back = connection_->reconnect(error);
    // Each failed attempt asks the person again, with the latest failure text, until the
    // connection is back or he declines.
    while (!back) {
        Asking asking(asking_);
        Answer a = driver().message("Сервер базы данных недоступен.\n" + describeConnectFailure(error) +
                                        "\n\nПовторить подключение? «Нет» — выйти из программы.",
                                    "Ошибка", Icon::Stop, Buttons::YesNo);
        // Any answer but Yes ends the program. recovering_ is cleared first, so the flag does not
        // stay set.
        if (a != Answer::Yes) {
            recovering_ = false;
            terminate();
            return;
        }
        back = connection_->reconnect(error);
    }
    recovering_ = false;
    Asking asking(asking_);
    // Goes to the driver directly, not through ask, so no COMMIT or BEGIN is sent on the new
    // connection while the box is up.
    driver().message("Связь с сервером базы данных была прервана и восстановлена.\n"
                     "Последнее действие не сохранено: повторите его.",
                     "Ошибка", Icon::Warning, Buttons::Ok);
}

void Application::suspend() {
    // Counted even with no transaction open, so dispatch's retry check sees every question asked
    // during the action.
    ++suspends_;
    if (connection_ && connection_->inTransaction()) connection_->commit();
}

void Application::resume() {
    // A new transaction starts only inside a running dispatch, with the connection up and none
    // open, and never after terminate.
    if (depth_ > 0 && connection_ && connection_->isConnected() && !connection_->inTransaction() && !terminated_)
        connection_->begin();
}

void Application::ask(const std::function<void()>& question) {
    // The order matters: commit first, count the wait while the question runs, then begin again
    // for the rest of the handler.
    suspend();
    {
        Asking asking(asking_);
        question();
    }
    resume();
}

Answer Application::message(const std::string& text, const std::string& caption, Icon icon, Buttons buttons) {
    Answer a;
    ask([&] { a = driver().message(text, caption, icon, buttons); });
    return a;
}

void Application::printPreview(Form& form) {
    Printout printout;
    // When the form gives no printout, nothing is shown and nothing is committed.
    if (!form.printout(printout)) return;
    ask([&] { driver().printPreview(form, printout); });
}

std::string Application::askSaveFile(const std::string& caption, const std::string& suggestedName,
                                     const std::string& filter) {
    std::string path;
    ask([&] { path = driver().askSaveFile(caption, suggestedName, filter); });
    return path;
}

void Application::showError(const std::string& text) {
    // The server's first line is its message; the rest (statement position) helps nobody at the counter.
    std::string shown = text;
    // The prefix "ERROR:  " is 8 characters long. Example: "ERROR:  syntax error\nLINE 1: ..."
    // loses the prefix here and everything from "\nLINE " below, leaving "syntax error".
    if (shown.rfind("ERROR:  ", 0) == 0) shown = shown.substr(8);
    auto nl = shown.find("\nLINE ");
    if (nl != std::string::npos) shown = shown.substr(0, nl);
    Asking asking(asking_);
    // Sent to the driver directly, like recoverConnection's box: dispatch calls this after its
    // rollback, and ask would BEGIN again while depth_ > 0.
    driver().message(shown, "Ошибка", Icon::Stop, Buttons::Ok);
}

void Application::showModal(Form& form) {
    // A form already on the stack is not shown a second time.
    if (terminated_ || form.showing_) return;
    // A chooser opened by the "..." of a read-only box: once it has filled the box, typing
    // goes on in the next one.
    Form* caller = stack_.empty() ? nullptr : stack_.back();
    Control* chooser = caller ? caller->focused() : nullptr;
    const Control* filled = caller ? caller->boxOfChooser(chooser) : nullptr;
    // Kept so that the text can be compared after the window closes.
    const std::string before = filled ? filled->shownText() : std::string();
    // The caller's work is committed before the window waits for the person; resume begins again
    // after it closes.
    suspend();
    stack_.push_back(&form);
    form.showing_ = true;
    form.hidden_ = false;
    form.notice_.clear();
    form.changed();
    // Removes the form from the stack by value, not by popping, wherever it now stands. It runs on
    // the normal path and before any exception, ActionAborted included, travels on.
    auto leave = [&] {
        form.showing_ = false;
        form.focusPlaced_ = false;
        std::erase(stack_, &form);
        form.changed();
    };
    try {
        // suspend has just committed, so this dispatch opens and commits a transaction of its own
        // even when showModal runs inside a handler.
        dispatch([this, &form] {
            if (connection_ && connection_->isConnected()) applyColumnLimits(form, *connection_);
            form.FormActivate();
            // Typing starts in the first box, unless the window put the focus somewhere itself.
            if (!form.focusPlaced_ && form.showing_)
                if (Control* first = form.firstBox()) form.setFocused(first);
        });
        // FormActivate may close the form or end the program; then the modal loop is not entered.
        if (form.showing_ && !terminated_) driver().runModal(form);
    } catch (...) {
        leave();
        throw;
    }
    leave();
    resume();
    // Focus moves on only when the chooser filled the box (its text changed) and the focus is
    // still on the chooser.
    if (filled && caller->showing_ && caller->focused() == chooser && filled->shownText() != before)
        if (Control* next = caller->boxAfter(chooser)) caller->setFocused(next);
}

void Application::closeForm(Form& form) {
    if (!form.showing_) return;
    // FormClose runs while the form still counts as showing; listeners hear of the change only
    // after showing_ is cleared.
    form.FormClose();
    form.showing_ = false;
    form.changed();
}

void Application::setBusy(bool busy) {
    if (driver_) driver_->setBusy(busy);
}

void Application::terminate() {
    if (terminated_) return;
    terminated_ = true;
    // Whatever the running action had begun is rolled back.
    if (connection_) connection_->rollback();
    // Iterates over a copy, so a listener that edits stack_ during changed() cannot disturb the
    // loop.
    for (Form* f : std::vector<Form*>(stack_)) {
        f->showing_ = false;
        f->changed();
    }
    if (driver_) driver_->terminate();
}

std::vector<std::string> Application::styleNames() const {
    // Without a driver the list holds only "Windows". Either way it comes back sorted.
    auto names = driver_ ? driver_->styleNames() : std::vector<std::string>{"Windows"};
    std::sort(names.begin(), names.end());
    return names;
}

bool Application::applyStyle(const std::string& name) {
    auto names = styleNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        // Reported straight to the driver, and only when there is one; style_ keeps the style
        // already applied.
        if (driver_) driver_->message("Стиль \"" + name + "\" не найден", "Ошибка", Icon::Stop, Buttons::Ok);
        return false;
    }
    style_ = name;
    if (driver_) driver_->applyStyle(name);
    return true;
}

void Application::registerForm(Form& form) { forms_.push_back(&form); }
void Application::unregisterForm(Form& form) {
    // The driver is told while the form is still registered. The form also leaves the modal stack,
    // so the stack never holds a destroyed form.
    if (driver_) driver_->formDestroyed(form);
    std::erase(forms_, &form);
    std::erase(stack_, &form);
}

Form* Application::findForm(const std::string& name) const {
    // With duplicate names, the earliest registered form wins.
    for (Form* f : forms_)
        if (f->name() == name) return f;
    return nullptr;
}

void Application::registerTimer(Timer& timer) { timers_.push_back(&timer); }
void Application::unregisterTimer(Timer& timer) { std::erase(timers_, &timer); }

void Application::reset() {
    // driver_, forms_ and timers_ stay as they are, so windows and timers built before the reset
    // remain registered.
    depth_ = 0;
    suspends_ = 0;
    asking_ = 0;
    live_.reset();
    recovering_ = false;
    terminated_ = false;
    stack_.clear();
    style_.clear();
    userName_.clear();
    connection_ = nullptr;
}

Answer MessageBox(const std::string& text, const std::string& caption, Icon icon, Buttons buttons) {
    // Goes through message, so the running handler's work is committed before the box appears.
    return Application::instance().message(text, caption, icon, buttons);
}

} // namespace velt::ui
