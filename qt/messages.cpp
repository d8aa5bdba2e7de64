/*
 * Turns the toolkit's message kinds into a QMessageBox: messageButtons picks the buttons and their
 * roles, messageIcon the icon, escapeAnswer the answer a dismissal stands for, and showMessage
 * runs the box modally and maps the clicked button back to a ui::Answer. The first button is the
 * default, except for a question ui::isDestructiveQuestion flags, where No is.
 */
#include "qt/messages.h"

#include <QPushButton>

namespace velt::qt {

namespace {
// Yes and No keep their own roles, Ok accepts, and any other answer (Cancel) rejects; the caption
// comes from ui::answerText as UTF-8.
MessageButton button(ui::Answer a) {
    QMessageBox::ButtonRole role = a == ui::Answer::Yes   ? QMessageBox::YesRole
                                   : a == ui::Answer::No  ? QMessageBox::NoRole
                                   : a == ui::Answer::Ok  ? QMessageBox::AcceptRole
                                                          : QMessageBox::RejectRole;
    return {a, QString::fromUtf8(ui::answerText(a)), role};
}
} // namespace

// The vector's order is the order the buttons are added, which decides the first, default button;
// Ok and any value the switch doesn't name give a single Ok button.
std::vector<MessageButton> messageButtons(ui::Buttons buttons) {
    using ui::Answer;
    switch (buttons) {
    case ui::Buttons::OkCancel: return {button(Answer::Ok), button(Answer::Cancel)};
    case ui::Buttons::YesNo: return {button(Answer::Yes), button(Answer::No)};
    case ui::Buttons::YesNoCancel: return {button(Answer::Yes), button(Answer::No), button(Answer::Cancel)};
    case ui::Buttons::Ok: break;
    }
    return {button(Answer::Ok)};
}

QMessageBox::Icon messageIcon(ui::Icon icon) {
    switch (icon) {
    case ui::Icon::Stop: return QMessageBox::Critical;
    case ui::Icon::Question: return QMessageBox::Question;
    case ui::Icon::Information: return QMessageBox::Information;
    case ui::Icon::Warning: return QMessageBox::Warning;
    case ui::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The answer Escape or closing the window gives: Cancel where there is one, No for YesNo, Ok
// otherwise.
ui::Answer escapeAnswer(ui::Buttons buttons) {
    switch (buttons) {
    case ui::Buttons::OkCancel:
    case ui::Buttons::YesNoCancel: return ui::Answer::Cancel;
    case ui::Buttons::YesNo: return ui::Answer::No;
    case ui::Buttons::Ok: break;
    }
    return ui::Answer::Ok;
}

ui::Answer showMessage(const std::string& text, const std::string& caption, ui::Icon icon, ui::Buttons buttons,
                       QWidget* parent) {
    QMessageBox box(parent);
    box.setIcon(messageIcon(icon));
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    // Plain text, so a message holding angle brackets is not read as rich text.
    box.setTextFormat(Qt::PlainText);
    std::vector<std::pair<QAbstractButton*, ui::Answer>> shown;
    ui::Answer onEscape = escapeAnswer(buttons);
    bool destructive = ui::isDestructiveQuestion(text, caption, buttons);
    for (const auto& b : messageButtons(buttons)) {
        QPushButton* pb = box.addButton(b.text, b.role);
        shown.emplace_back(pb, b.answer);
        // For a destructive question No is the default, so Enter does not confirm it; otherwise
        // the first added button is.
        if (destructive ? b.answer == ui::Answer::No : shown.size() == 1) box.setDefaultButton(pb);
        if (b.answer == onEscape) box.setEscapeButton(pb);
    }
    box.exec();
    for (auto& [pb, answer] : shown)
        if (box.clickedButton() == pb) return answer;
    // Closed without a shown button clicked: the escape answer.
    return onEscape;
}

} // namespace velt::qt
