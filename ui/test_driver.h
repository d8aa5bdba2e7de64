#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ui/driver.h"

namespace velt::ui {

// The driver the unit tests feed from code: what a person does in each modal form, in
// the order the forms appear, and the answers to the questions asked.
class TestDriver : public Driver {
public:
    struct Message {
        std::string text, caption;
        Icon icon;
        Buttons buttons;
        Answer answer;
    };

    // The next time `formName` is shown modally, `actions` runs; the form must be closed
    // when they end.
    void onShow(const std::string& formName, std::function<void(Form&)> actions);
    // Answers the next question (a message with more than an OK button).
    void answer(Answer a) { answers_.push_back(a); }

    std::vector<Message> messages;
    // Runs as each message is shown, before it is answered (another user acting meanwhile).
    std::function<void(const Message&)> onMessage;
    std::vector<std::string> shownForms;  // every modal showing, in order
    bool busy = false;
    int busyChanges = 0;
    bool terminated = false;
    std::vector<std::string> appliedStyles;
    std::vector<Printout> printouts;  // every print preview shown, in order
    // Answers the next file-name question with a path; "" cancels it.
    void answerSaveFile(std::string path) { saveFiles_.push_back(std::move(path)); }
    struct SaveFileQuestion {
        std::string caption, suggestedName, filter;
    };
    std::vector<SaveFileQuestion> saveFileQuestions;

    // Every message and modal window is shown with no transaction of the client open on the
    // server, or the test fails there (UiError): nobody may hold locks while a person reads.
    // How many showings were checked so.
    int checkedShowings = 0;

    // The last message, or a failure when none was shown.
    const Message& lastMessage() const;
    bool pendingActions() const { return !actions_.empty(); }

    void runModal(Form& form) override;
    Answer message(const std::string& text, const std::string& caption, Icon icon, Buttons buttons) override;
    void setBusy(bool b) override;
    void terminate() override { terminated = true; }
    void applyStyle(const std::string& name) override { appliedStyles.push_back(name); }
    void printPreview(Form& form, const Printout& printout) override {
        (void)form;
        printouts.push_back(printout);
    }
    std::string askSaveFile(const std::string& caption, const std::string& suggestedName,
                            const std::string& filter) override;

private:
    void checkNoTransaction(const std::string& what);
    std::deque<std::pair<std::string, std::function<void(Form&)>>> actions_;
    std::deque<Answer> answers_;
    std::deque<std::string> saveFiles_;
};

} // namespace velt::ui
