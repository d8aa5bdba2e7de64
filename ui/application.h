#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/driver.h"
#include "ui/types.h"

namespace velt {
class Connection;
}

namespace velt::ui {

class Form;
class Timer;
class LiveLists;

// The one dispatch point, the modal stack and the program's lifetime.
class Application {
public:
    Application();
    ~Application();
    static Application& instance();

    void setDriver(Driver* driver) { driver_ = driver; }
    Driver& driver() const;
    bool hasDriver() const { return driver_ != nullptr; }
    // The connection whose transactions wrap every handler.
    void setConnection(Connection* connection);
    Connection* connection() const { return connection_; }
    // Whether the server holds a transaction of the client open right now. Nobody is ever
    // asked anything while it does: the drivers of the tests and scenarios check it.
    bool holdsTransaction() const;
    // The login of the person at the keyboard: what he sets for himself (column widths) is his.
    void setUserName(std::string name) { userName_ = std::move(name); }
    const std::string& userName() const { return userName_; }

    // Runs a handler inside a transaction; commits when it ends, rolls back and shows the
    // error when it throws. UiError (a scripted step no person could take) passes through.
    // When the connection turns out lost, it is made again and the person told that the
    // action was not saved; the open windows stay as they are, so it can be repeated.
    void dispatch(const std::function<void()>& handler);
    bool isDispatching() const { return depth_ > 0; }
    // A message box, a print preview or a file question waits for the person.
    bool isAsking() const { return asking_ > 0; }
    // The lists that follow other workstations' changes, over the connection (made on first
    // use; nullptr without a connection). The drivers' event loops keep them going.
    LiveLists* liveLists();

    // A message box. The work so far is committed first: nobody waits inside a transaction.
    Answer message(const std::string& text, const std::string& caption, Icon icon, Buttons buttons = Buttons::Ok);
    // The default exception display.
    void showError(const std::string& text);
    void showModal(Form& form);
    // The print preview of what the form prints (a "Печать" button). The work so far is
    // committed first, as before any window a person looks at.
    void printPreview(Form& form);
    // The file a person chooses to write ("" when cancelled); the work so far is committed first.
    std::string askSaveFile(const std::string& caption, const std::string& suggestedName, const std::string& filter);
    void closeForm(Form& form);
    Form* activeForm() const { return stack_.empty() ? nullptr : stack_.back(); }
    const std::vector<Form*>& modalStack() const { return stack_; }

    void setBusy(bool busy);
    // Ends the program: every modal loop returns.
    void terminate();
    bool isTerminated() const { return terminated_; }

    std::vector<std::string> styleNames() const;
    // Applies a style by name; an unknown name is reported and the look stays.
    bool applyStyle(const std::string& name);
    const std::string& activeStyle() const { return style_; }

    // Forms by name, for the scenario runner and the registry.
    void registerForm(Form& form);
    void unregisterForm(Form& form);
    Form* findForm(const std::string& name) const;
    const std::vector<Form*>& forms() const { return forms_; }
    void registerTimer(Timer& timer);
    void unregisterTimer(Timer& timer);
    const std::vector<Timer*>& timers() const { return timers_; }

    // Back to the state of a new program run (tests).
    void reset();

private:
    void suspend();  // commits the running handler's work before someone is asked
    void resume();
    // A person is asked (a message, a preview, a file name): the handler's work is committed
    // first and the lists hold back until the answer.
    void ask(const std::function<void()>& question);
    // After the connection broke: connects again with the same login, or asks to try again or quit.
    void recoverConnection();
    int suspends_ = 0;
    int asking_ = 0;
    std::unique_ptr<LiveLists> live_;
    bool recovering_ = false;
    Driver* driver_ = nullptr;
    Connection* connection_ = nullptr;
    int depth_ = 0;
    bool terminated_ = false;
    std::string style_;
    std::string userName_;
    std::vector<Form*> stack_;
    std::vector<Form*> forms_;
    std::vector<Timer*> timers_;
};

// Shorthand for windows: Application::instance().message(…).
Answer MessageBox(const std::string& text, const std::string& caption, Icon icon, Buttons buttons = Buttons::Ok);
// A refusal as the windows show it: caption "Ошибка", stop icon, OK.
inline void Refuse(const std::string& text) { MessageBox(text, "Ошибка", Icon::Stop); }

} // namespace velt::ui
