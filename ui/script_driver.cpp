/*
 * Runs a text scenario against the windows. Each line names a command and its arguments, and the
 * driver acts through controls, menus and the application's dispatch as a person would. It also
 * stands in for the person at dialogs: messages print and take answers queued by earlier answer
 * lines, file names come from export, and previews print their title. With fd_ set, input is read
 * without blocking, so the live lists are serviced while no line has arrived. Failures raise
 * UiError prefixed with file, line and command.
 */
#include "ui/script_driver.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "data/connection.h"
#include "ui/application.h"
#include "ui/live_lists.h"
#include "ui/form.h"
#include "ui/printing.h"

namespace velt::ui {

// Splits on spaces and tabs, while double quotes group text with spaces. `type F.E "a b"` gives
// three words, the last a b without quotes. A quote right after a dot keeps its quotes, and a pair
// of empty quotes still yields an empty word.
std::vector<std::string> splitCommand(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string w;
        bool any = false;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            if (line[i] == '"') {
                // A quoted part; TForm36."Приход" keeps its quotes so the caption can be told from a name.
                bool keep = !w.empty() && w.back() == '.';
                if (keep) w += '"';
                ++i;
                while (i < line.size() && line[i] != '"') {
                    // The backslash is dropped and the next character, a quote included, is copied
                    // as it is.
                    if (line[i] == '\\' && i + 1 < line.size()) ++i;
                    w += line[i++];
                }
                if (i >= line.size()) throw UiError("unclosed quote");
                ++i;
                if (keep) w += '"';
                any = true;
            } else {
                w += line[i++];
                any = true;
            }
        }
        if (any) words.push_back(w);
    }
    return words;
}

ScriptDriver::ScriptDriver(std::istream& script, std::ostream& out, std::string fileName)
    : in_(script), out_(out), file_(std::move(fileName)) {}

// Always throws. The message reads file:line: command: reason, and the command part is left out
// when current_ is empty.
void ScriptDriver::fail(const std::string& why) const {
    throw UiError(file_ + ":" + std::to_string(lineNo_) + ": " + (current_.empty() ? "" : current_ + ": ") + why);
}

// Lets the live lists take pending notifications. When asked to wait, it sleeps until the script
// input or the connection's socket is readable, or until the lists' next due time, but at most a
// second. A due time already past gives a zero timeout.
void ScriptDriver::serviceLists(bool waitForInput) {
    auto& app = Application::instance();
    LiveLists* live = app.liveLists();
    if (live) live->service();
    if (!waitForInput) return;
    int timeout = 1000;
    if (live)
        if (auto due = live->nextDue()) {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*due - live->now()).count();
            timeout = int(std::clamp<long long>(ms, 0, 1000));
        }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {-1, POLLIN, 0}};
    if (live && app.connection()) fds[1].fd = app.connection()->socket();
    ::poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout);
}

// Without a descriptor it reads from the stream. Otherwise it collects bytes from fd_ in pending_
// and hands out each complete line first. After end of input, a last line with no newline is still
// returned once.
bool ScriptDriver::readLine(std::string& line) {
    if (fd_ < 0) return bool(std::getline(in_, line));
    while (true) {
        auto nl = pending_.find('\n');
        if (nl != std::string::npos) {
            line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return true;
        }
        if (inputEnded_) {
            if (pending_.empty()) return false;
            line = std::move(pending_);
            pending_.clear();
            return true;
        }
        pollfd in{fd_, POLLIN, 0};
        // A zero timeout only asks whether input is there; the waiting itself happens in
        // serviceLists.
        if (::poll(&in, 1, 0) <= 0) {
            // nothing yet: the event loop turns while the person thinks
            serviceLists(true);
            continue;
        }
        char buffer[4096];
        ssize_t got = ::read(fd_, buffer, sizeof buffer);
        // An interrupted or would-block read tries again; zero bytes or any other error ends the
        // input.
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) inputEnded_ = true;
        else pending_.append(buffer, size_t(got));
    }
}

// Counts every line read, blank lines and comments too, so lineNo_ in failures matches the script
// file. It strips a trailing carriage return and leading blanks, and skips lines starting with #.
bool ScriptDriver::nextCommand(std::string& line) {
    // what other workstations committed meanwhile reaches the lists before the next command
    serviceLists(false);
    while (readLine(line)) {
        ++lineNo_;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t s = line.find_first_not_of(" \t");
        if (s == std::string::npos || line[s] == '#') continue;
        line = line.substr(s);
        return true;
    }
    return false;
}

// Called for each modal window and message. It fails while the application holds an open
// transaction, and checked_ counts the checks.
void ScriptDriver::checkNoTransaction(const std::string& what) {
    ++checked_;
    if (Application::instance().holdsTransaction())
        fail(what + " is shown while the client's transaction is open on the server");
}

// Feeds commands until the modal form closes or the program ends. If the lines run out while a
// base form is open, the program ends quietly; with any other form open it is an error.
void ScriptDriver::runModal(Form& form) {
    checkNoTransaction(form.name());
    std::string line;
    while (form.isShowing() && !terminated_ && !Application::instance().isTerminated()) {
        if (!nextCommand(line)) {
            current_.clear();
            if (baseForms_.count(form.name())) {
                Application::instance().terminate();
                return;
            }
            fail("the scenario ends with " + form.name() + " open");
        }
        execute(line);
    }
}

// After the program ends, any remaining command or an unused queued answer is an error.
void ScriptDriver::finish() {
    std::string line;
    if (nextCommand(line)) {
        current_ = line;
        fail("the program has ended; the command is never reached");
    }
    if (!answers_.empty()) {
        current_.clear();
        fail("an answer was given but no question was asked");
    }
}

Answer ScriptDriver::message(const std::string& text, const std::string& caption, Icon icon, Buttons buttons) {
    checkNoTransaction("the message \"" + text + "\"");
    out_ << "MESSAGE " << caption << " " << iconName(icon) << ": " << text << "\n";
    out_.flush();
    // An OK-only message takes a queued OK at the front but needs none. Any other queued answer
    // stays for the next question.
    if (buttons == Buttons::Ok) {
        if (!answers_.empty() && answers_.front() == Answer::Ok) answers_.pop_front();
        return Answer::Ok;
    }
    if (answers_.empty()) fail("a question without an answer: " + caption + ": " + text);
    Answer a = answers_.front();
    answers_.pop_front();
    // For other button sets, any answer except OK fits.
    bool fits = buttons == Buttons::YesNo ? (a == Answer::Yes || a == Answer::No)
              : buttons == Buttons::OkCancel ? (a == Answer::Ok || a == Answer::Cancel)
                                             : a != Answer::Ok;
    if (!fits) fail(std::string("the answer ") + answerText(a) + " is not offered by: " + text);
    return a;
}

void ScriptDriver::printPreview(Form& form, const Printout& printout) {
    (void)form;
    out_ << "PRINT " << printout.title << "\n";
    out_.flush();
}

std::string ScriptDriver::askSaveFile(const std::string& caption, const std::string& suggestedName,
                                      const std::string& filter) {
    (void)filter;
    // The path is used once, so a second file question in the same command fails.
    if (!saveFile_) fail("a file name is asked (" + caption + ") but the command gives none");
    std::string path = std::move(*saveFile_);
    saveFile_.reset();
    out_ << "SAVE " << caption << " \"" << suggestedName << "\": " << path << "\n";
    out_.flush();
    return path;
}

Form& ScriptDriver::formNamed(const std::string& name) const {
    Form* f = Application::instance().findForm(name);
    if (!f) fail("unknown form " + name);
    return *f;
}

// Splits at the first dot: the part before it names the form, and everything after it goes to
// findControl.
Control& ScriptDriver::controlNamed(const std::string& ref) const {
    auto dot = ref.find('.');
    if (dot == std::string::npos) fail("expected FORM.CONTROL, got " + ref);
    Form& f = formNamed(ref.substr(0, dot));
    Control* c = f.findControl(ref.substr(dot + 1));
    if (!c) fail("unknown control " + ref);
    return *c;
}

// The cast checks the control's kind, so `click` on an edit box fails with "is not a button"
// instead of acting.
template <class T> T& ScriptDriver::controlAs(const std::string& ref, const char* kind) const {
    auto* c = dynamic_cast<T*>(&controlNamed(ref));
    if (!c) fail(ref + " is not a " + kind);
    return *c;
}

void ScriptDriver::execute(const std::string& line) {
    current_ = line;
    std::vector<std::string> w;
    try {
        w = splitCommand(line);
    } catch (const UiError& e) {
        fail(e.what());
    }
    if (w.empty()) return;
    const std::string& cmd = w[0];
    auto need = [&](size_t n) {
        if (w.size() != n + 1) fail("expected " + std::to_string(n) + " argument(s)");
    };
    // Accepts only a whole integer: "12" gives 12, while "12a" or "1.5" fail because stoi stops
    // before the end.
    auto number = [&](const std::string& s) {
        try {
            size_t used = 0;
            int v = std::stoi(s, &used);
            if (used != s.size()) throw std::invalid_argument(s);
            return v;
        } catch (const std::exception&) {
            fail("not a number: " + s);
        }
    };
    try {
        if (cmd == "login") {
            need(2);
            controlAs<Edit>("TForm23.Edit1", "edit box").replaceText(w[1]);
            controlAs<Edit>("TForm23.Edit2", "edit box").replaceText(w[2]);
            controlAs<Button>("TForm23.Button1", "button").click();
        } else if (cmd == "menu") {
            need(1);
            MenuItem* item = nullptr;
            // Searches the active window's menu first, then every form's menu in the application's
            // order. An item found in several windows therefore resolves to the active one.
            if (Form* active = Application::instance().activeForm(); active && active->menu)
                item = active->menu->find(w[1]);
            for (Form* f : Application::instance().forms())
                if (!item && f->menu) item = f->menu->find(w[1]);
            if (!item) fail("unknown menu item " + w[1]);
            item->click();
        } else if (cmd == "click") {
            need(1);
            controlAs<Button>(w[1], "button").click();
        } else if (cmd == "type") {
            need(2);
            controlAs<Edit>(w[1], "edit box").replaceText(w[2]);
        } else if (cmd == "key") {
            need(2);
            Key k = keyFromName(w[2]);
            if (k == Key::None) fail("unknown key " + w[2]);
            controlNamed(w[1]).pressKey(k);
        } else if (cmd == "check") {
            need(2);
            if (w[2] != "on" && w[2] != "off") fail("expected on or off");
            controlAs<CheckBox>(w[1], "check box").setCheckedByUser(w[2] == "on");
        } else if (cmd == "radio") {
            need(1);
            controlAs<RadioButton>(w[1], "radio button").select();
        } else if (cmd == "choose") {
            need(2);
            controlAs<ComboBox>(w[1], "drop-down list").choose(w[2]);
        } else if (cmd == "lookup") {
            need(2);
            controlAs<LookupBox>(w[1], "lookup box").choose(w[2]);
        } else if (cmd == "date") {
            need(2);
            auto d = DateTime::parse(w[2]);
            if (!d) fail("not a date: " + w[2]);
            controlAs<DatePicker>(w[1], "date picker").chooseDate(*d);
        } else if (cmd == "row") {
            need(2);
            // Scripts count rows from 1 and grids from 0, so `row G 1` chooses the first row.
            controlAs<Grid>(w[1], "grid").chooseRow(number(w[2]) - 1);
        } else if (cmd == "find") {
            need(3);
            if (!controlAs<Grid>(w[1], "grid").findRow(w[2], w[3])) fail("no row shows " + w[3] + " in " + w[2]);
        } else if (cmd == "select") {
            if (w.size() < 3) fail("expected a grid and row numbers");
            std::vector<int> rows;
            for (size_t i = 2; i < w.size(); ++i) rows.push_back(number(w[i]) - 1);
            controlAs<Grid>(w[1], "grid").selectRows(rows);
        } else if (cmd == "dblclick") {
            need(1);
            controlAs<Grid>(w[1], "grid").dblClick();
        } else if (cmd == "title") {
            need(2);
            auto& g = controlAs<Grid>(w[1], "grid");
            int c = g.columnByTitle(w[2]);
            if (c < 0) fail("no column titled " + w[2]);
            g.clickTitle(c);
        } else if (cmd == "cellbutton") {
            need(2);
            auto& g = controlAs<Grid>(w[1], "grid");
            int c = g.columnByTitle(w[2]);
            // A column is named by its title or, when no title matches, by its number from 1.
            if (c < 0) c = number(w[2]) - 1;
            g.clickCellButton(c);
        } else if (cmd == "export") {
            need(2);
            auto& g = controlAs<Grid>(w[1], "grid");
            // The export's file question takes this path through askSaveFile. Forget clears it on
            // every way out, so an unasked path cannot reach a later command.
            saveFile_ = w[2];
            struct Forget {
                std::optional<std::string>& file;
                ~Forget() { file.reset(); }
            } forget{saveFile_};
            g.exportToSpreadsheet();
            // A path still set means the export never asked for a file name.
            if (saveFile_) fail("no file name was asked");
        } else if (cmd == "answer") {
            need(1);
            if (w[1] == "Да") answers_.push_back(Answer::Yes);
            else if (w[1] == "Нет") answers_.push_back(Answer::No);
            else if (w[1] == "OK") answers_.push_back(Answer::Ok);
            else if (w[1] == "Отмена") answers_.push_back(Answer::Cancel);
            else fail("answer Да, Нет, OK or Отмена");
        } else if (cmd == "print") {
            need(1);
            // With no dot, prints the form's name, caption and whether it is shown. A grid prints
            // its printout; any other control prints its shown text and flags.
            if (w[1].find('.') == std::string::npos) {
                Form& f = formNamed(w[1]);
                out_ << f.name() << "\t" << f.caption() << "\tshown=" << (f.isShowing() && !f.isHidden()) << "\n";
            } else if (auto* g = dynamic_cast<Grid*>(&controlNamed(w[1]))) {
                out_ << g->printout();
            } else {
                Control& c = controlNamed(w[1]);
                out_ << c.shownText() << "\tenabled=" << (c.isEnabled() ? 1 : 0) << "\tvisible=" << (c.isVisible() ? 1 : 0)
                     << "\n";
            }
            out_.flush();
        } else if (cmd == "pdf") {
            need(2);
            Form& f = formNamed(w[1]);
            if (!f.isShowing() || f.isHidden()) fail(f.name() + " is not shown");
            if (!hasPdfWriter()) fail("this program writes no PDF");
            Printout printout;
            bool prints = false;
            // The form fills the printout through the dispatch; a false result means it prints
            // nothing.
            Application::instance().dispatch([&] { prints = f.printout(printout); });
            if (!prints) fail(f.name() + " prints nothing");
            try {
                writePdf(printout, w[2]);
            } catch (const UiError&) {
                throw;
            } catch (const std::exception& e) {
                fail(e.what());
            }
            out_ << "PDF " << w[2] << ": " << printout.title << "\n";
            out_.flush();
        } else if (cmd == "close") {
            need(1);
            Form& f = formNamed(w[1]);
            auto& app = Application::instance();
            if (!f.isShowing() || f.isHidden()) fail(f.name() + " is not shown");
            if (app.activeForm() != &f) fail(f.name() + " is not the active window");
            app.dispatch([&f] { f.close(); });
        } else if (cmd == "tick") {
            need(1);
            auto& t = controlAs<Timer>(w[1], "timer");
            if (!t.isTimerEnabled()) fail(w[1] + " is not running");
            t.fire();
        } else {
            fail("unknown command " + cmd);
        }
    } catch (const UiError& e) {
        std::string what = e.what();
        // An error already carrying this file's prefix came from fail and is rethrown as it is.
        // Other UiErrors from controls get the prefix here, so each message is prefixed exactly
        // once.
        if (what.rfind(file_ + ":", 0) == 0) throw;
        fail(what);
    }
}

} // namespace velt::ui
