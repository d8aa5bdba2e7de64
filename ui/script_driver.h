#pragma once
#include <deque>
#include <optional>
#include <istream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ui/driver.h"

namespace velt::ui {

class Form;
class Control;

// Runs the client from a scenario file, one command a line, as a person would act; a modal
// form takes the following commands until it closes. Message boxes are printed as
// "MESSAGE <caption> <icon>: <text>", a print preview as "PRINT <title>".
class ScriptDriver : public Driver {
public:
    ScriptDriver(std::istream& script, std::ostream& out, std::string fileName);

    // Forms that may still be open when the script ends (the program's own windows).
    void setBaseForms(std::set<std::string> names) { baseForms_ = std::move(names); }
    // After the program has returned: fails when commands are left or a modal form is open.
    void finish();

    void runModal(Form& form) override;
    Answer message(const std::string& text, const std::string& caption, Icon icon, Buttons buttons) override;
    void terminate() override { terminated_ = true; }
    void applyStyle(const std::string& name) override { style_ = name; }
    void printPreview(Form& form, const Printout& printout) override;
    std::string askSaveFile(const std::string& caption, const std::string& suggestedName,
                            const std::string& filter) override;

    // Reads the commands from this descriptor (a pipe or FIFO another program writes to) rather
    // than from the stream: while no command has come, the lists of the shown windows follow
    // other workstations' changes.
    void setInputDescriptor(int fd) { fd_ = fd; }

    // Runs one command line (also used by tests).
    void execute(const std::string& line);
    // Message boxes and modal windows shown, each checked to come with no transaction of the
    // client open on the server (the scenario fails otherwise).
    int checkedShowings() const { return checked_; }

private:
    bool nextCommand(std::string& line);
    bool readLine(std::string& line);
    // Lets the live lists do what is due; with `waitForInput`, then waits for the input, the
    // connection or the lists' next due time, whichever comes first.
    void serviceLists(bool waitForInput);
    [[noreturn]] void fail(const std::string& why) const;
    void checkNoTransaction(const std::string& what);
    Form& formNamed(const std::string& name) const;
    Control& controlNamed(const std::string& ref) const;
    template <class T> T& controlAs(const std::string& ref, const char* kind) const;

    std::istream& in_;
    int fd_ = -1;
    std::string pending_;  // read from fd_, not yet a whole line
    bool inputEnded_ = false;
    std::ostream& out_;
    std::string file_;
    int lineNo_ = 0;
    std::string current_;
    std::deque<Answer> answers_;
    std::optional<std::string> saveFile_;  // the file the running `export` names
    std::set<std::string> baseForms_;
    bool terminated_ = false;
    int checked_ = 0;
    std::string style_;
};

// Splits a command line into words; "double quotes" hold blanks, \" a quote.
std::vector<std::string> splitCommand(const std::string& line);

} // namespace velt::ui
