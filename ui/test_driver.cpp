/*
 * Plays the person's part for unit tests from queues filled beforehand. Each modal form is matched
 * against the next expected form name and runs its queued actions, each question takes the next
 * queued answer, and each file-name question takes the next queued path. An empty queue or a wrong
 * form throws UiError. Every modal showing and message first counts a check and fails if the
 * application holds a transaction.
 */
#include "ui/test_driver.h"

#include "ui/application.h"
#include "ui/form.h"

namespace velt::ui {

void TestDriver::onShow(const std::string& formName, std::function<void(Form&)> actions) {
    actions_.emplace_back(formName, std::move(actions));
}

const TestDriver::Message& TestDriver::lastMessage() const {
    if (messages.empty()) throw UiError("no message was shown");
    return messages.back();
}

// The counter goes up before the check, so a showing that fails is counted too.
void TestDriver::checkNoTransaction(const std::string& what) {
    ++checkedShowings;
    if (Application::instance().holdsTransaction())
        throw UiError(what + " is shown while the client's transaction is open on the server");
}

void TestDriver::runModal(Form& form) {
    shownForms.push_back(form.name());
    checkNoTransaction(form.name());
    // Forms must come in the order they were registered with onShow; a mismatch throws without
    // consuming the expected entry.
    if (actions_.empty() || actions_.front().first != form.name())
        throw UiError(form.name() + " was shown, but the test expected " +
                      (actions_.empty() ? std::string("no window") : actions_.front().first));
    // The entry is popped before the actions run, so a modal form they open matches the following
    // entry.
    auto actions = std::move(actions_.front().second);
    actions_.pop_front();
    actions(form);
    // A terminated application may leave the form showing.
    if (form.isShowing() && !Application::instance().isTerminated())
        throw UiError(form.name() + " is still open after the test's actions");
}

Answer TestDriver::message(const std::string& text, const std::string& caption, Icon icon, Buttons buttons) {
    checkNoTransaction("the message \"" + text + "\"");
    // The answer is not chosen yet, so the callback sees Cancel in its place.
    if (onMessage) onMessage({text, caption, icon, buttons, Answer::Cancel});
    Answer a = Answer::Ok;
    if (buttons != Buttons::Ok) {
        if (answers_.empty()) {
            // Recorded before throwing, so lastMessage still returns the unanswered question.
            messages.push_back({text, caption, icon, buttons, Answer::Cancel});
            throw UiError("question without an answer: " + caption + ": " + text);
        }
        a = answers_.front();
        answers_.pop_front();
    }
    messages.push_back({text, caption, icon, buttons, a});
    return a;
}

std::string TestDriver::askSaveFile(const std::string& caption, const std::string& suggestedName,
                                    const std::string& filter) {
    saveFileQuestions.push_back({caption, suggestedName, filter});
    if (saveFiles_.empty()) throw UiError("a file name was asked without an answer: " + caption);
    std::string path = std::move(saveFiles_.front());
    saveFiles_.pop_front();
    return path;
}

void TestDriver::setBusy(bool b) {
    // Only real changes count: setBusy(true) twice adds one.
    if (b != busy) ++busyChanges;
    busy = b;
}

} // namespace velt::ui
