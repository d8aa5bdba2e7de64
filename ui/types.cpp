/*
 * Turns the UI enums into the words that are shown or parsed, and picks out questions whose "Да"
 * destroys data.
 */
#include "ui/types.h"

namespace velt::ui {

// Icon::None, and any value the switch does not list, falls through to "none".
const char* iconName(Icon icon) {
    switch (icon) {
    case Icon::Stop: return "stop";
    case Icon::Question: return "question";
    case Icon::Information: return "information";
    case Icon::Warning: return "warning";
    case Icon::None: break;
    }
    return "none";
}

const char* answerText(Answer answer) {
    switch (answer) {
    case Answer::Yes: return "Да";
    case Answer::No: return "Нет";
    case Answer::Cancel: return "Отмена";
    case Answer::Ok: break;
    }
    return "OK";
}

const char* keyName(Key key) {
    switch (key) {
    case Key::Enter: return "Enter";
    case Key::Escape: return "Escape";
    case Key::Up: return "Up";
    case Key::Down: return "Down";
    case Key::Backspace: return "Backspace";
    case Key::Delete: return "Delete";
    case Key::Tab: return "Tab";
    case Key::None: break;
    }
    return "None";
}

// Reverses keyName over the seven real keys only, matching case exactly: "enter" and "None" both
// give Key::None.
Key keyFromName(const std::string& name) {
    for (Key k : {Key::Enter, Key::Escape, Key::Up, Key::Down, Key::Backspace, Key::Delete, Key::Tab})
        if (name == keyName(k)) return k;
    return Key::None;
}

// Only Yes/No questions qualify; a Yes/No/Cancel question is never destructive.
bool isDestructiveQuestion(const std::string& text, const std::string& caption, Buttons buttons) {
    if (buttons != Buttons::YesNo) return false;
    if (caption == "Удаление") return true;
    // rfind at position 0 tests for a prefix: "Удалить запись?" matches, "Запись удалить?" does
    // not.
    for (const char* verb : {"Удалить", "Очистить", "Будут удалены"})
        if (text.rfind(verb, 0) == 0) return true;
    return false;
}

} // namespace velt::ui
