/*
 * Implements the controls of a form. Plain setters store a value and notify subscribers through
 * changed(), most of them only when the value really differs. Operations that stand for a person's
 * act (click, typing, choosing, keys) go through userAction, which checks that the control is
 * usable, its form shown and active and the focus free to move, then runs the work in
 * Application::dispatch so it gets a transaction. Edit checks its column limits with fits both
 * while typing and later through limitProblem. LookupBox and DbText subscribe to a Dataset and
 * drop the pointer when it reports Destroyed, and a Timer stays registered with the Application
 * for its lifetime.
 */
#include "ui/control.h"

#include <algorithm>
#include <string>

#include "ui/application.h"
#include "ui/form.h"
#include "ui/number_format.h"

namespace velt::ui {

namespace {

// Splits UTF-8 text into characters.
std::vector<std::string> characters(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        // The length comes from the lead byte alone. Example: "é" is 0xC3 0xA9, and 0xC3 & 0xE0 ==
        // 0xC0 gives one 2-byte character.
        size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

void eraseLastCharacter(std::string& s) {
    if (s.empty()) return;
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    s.erase(i);
}

} // namespace

// ---- Control ----

Control::Control(Form& form, std::string name, ControlKind kind) : form_(form), name_(std::move(name)), kind_(kind) {}
Control::~Control() = default;

void Control::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    changed();
}

void Control::setVisible(bool on) {
    if (visible_ == on) return;
    visible_ = on;
    changed();
}

bool Control::isUsable() const {
    // Walks up the parent chain, so a disabled or hidden parent makes every control under it
    // unusable.
    for (const Control* c = this; c; c = c->parent_)
        if (!c->enabled_ || !c->visible_) return false;
    return true;
}

void Control::setCaption(std::string caption) {
    if (caption_ == caption) return;
    caption_ = std::move(caption);
    changed();
}

void Control::setBold(bool on) {
    if (bold_ == on) return;
    bold_ = on;
    changed();
}

void Control::setColor(std::optional<Color> color) {
    if (color_ == color) return;
    color_ = color;
    changed();
}

void Control::setWidth(int chars) {
    width_ = chars;
    changed();
}

void Control::setFocus() { form_.setFocused(this); }

int Control::subscribe(std::function<void()> listener) { return listeners_.subscribe(std::move(listener)); }

void Control::unsubscribe(int token) { listeners_.unsubscribe(token); }

void Control::changed() { listeners_.notify(); }

void Control::userAction(const std::string& what, const std::function<void()>& action) {
    std::string who = form_.name() + "." + name_;
    if (!isUsable()) {
        bool hidden = false;
        // The message says hidden when this control or any group above it is invisible, otherwise
        // disabled.
        for (const Control* c = this; c; c = c->parentGroup()) hidden = hidden || !c->isVisible();
        throw UiError(who + " is " + (hidden ? "hidden" : "disabled") + ": cannot " + what);
    }
    auto& app = Application::instance();
    if (!form_.isShowing() || form_.isHidden()) throw UiError(form_.name() + " is not shown: cannot " + what + " " + who);
    // With an empty modal stack there is no active form, and this check is skipped.
    if (app.activeForm() && app.activeForm() != &form_)
        throw UiError(form_.name() + " is not the active window (" + app.activeForm()->name() + " is): cannot " + what +
                      " " + who);
    // A box left with a text its exit handler refuses keeps the focus; the action is not taken.
    if (!form_.focusByUser(this)) return;
    app.dispatch(action);
}

void Control::pressKey(Key key) {
    userAction(std::string("press ") + keyName(key), [this, key] {
        // Enter and Escape go to the form's default and cancel buttons before the control.
        Button* dialogButton = key == Key::Enter ? form_.defaultButton : key == Key::Escape ? form_.cancelButton : nullptr;
        if (dialogButton && dialogButton->isUsable()) {
            // The dialog button's handler runs inside this key's dispatch; it is not a separate
            // click, so the button's own focus and window checks are not made.
            if (dialogButton->onClick) dialogButton->onClick();
            return;
        }
        Key k = key;
        // A handler consumes the key by setting k to Key::None, and then defaultKey is skipped.
        if (onKeyDown) onKeyDown(k);
        if (k != Key::None) defaultKey(k);
        // Editing keys also arrive as characters, which a consumed key-down does not stop.
        if (key == Key::Backspace)
            if (auto* edit = dynamic_cast<Edit*>(this); edit && !edit->isReadOnly()) {
                std::string t = edit->text();
                eraseLastCharacter(t);
                edit->setText(t);
                if (edit->onChange) edit->onChange();
            }
    });
}

// ---- Button, Label ----

Button::Button(Form& form, std::string name, std::string caption) : Control(form, std::move(name), ControlKind::Button) {
    setCaption(std::move(caption));
}

void Button::click() {
    userAction("click", [this] {
        // A click puts the focus on a chooser's "...", so that typing goes on after its box.
        if (form().focused() != this && form().boxOfChooser(this)) form().setFocused(this);
        if (onClick) onClick();
    });
}

Label::Label(Form& form, std::string name, std::string caption) : Control(form, std::move(name), ControlKind::Label) {
    setCaption(std::move(caption));
}

// ---- Edit ----

Edit::Edit(Form& form, std::string name) : Control(form, std::move(name), ControlKind::Edit) {}

void Edit::setText(std::string text) {
    if (text_ == text) return;
    text_ = std::move(text);
    changed();
}

void Edit::setReadOnly(bool on) {
    readOnly_ = on;
    changed();
}

void Edit::setPassword(bool on) {
    password_ = on;
    changed();
}

std::string Edit::filterChar(const std::string& ch) const {
    bool digit = ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9';
    switch (filter_) {
    case KeyFilter::Any: return ch;
    case KeyFilter::Digits: return digit ? ch : std::string();
    case KeyFilter::Decimal: return digit || ch == "," || ch == "." ? ch : std::string();
    // Refused characters come back empty; in DecimalComma mode a typed "." is turned into ",".
    case KeyFilter::DecimalComma: return digit || ch == "," ? ch : ch == "." ? std::string(",") : std::string();
    }
    return ch;
}

void Edit::setColumn(std::string qualifiedColumn) {
    column_ = std::move(qualifiedColumn);
    // Cleared so that the next applyColumnLimits reads the new column's limits.
    columnResolved_ = false;
}

void Edit::setMaxLength(int chars) {
    maxLength_ = chars;
    changed();
}

namespace {

// Digits before the separator, leading zeros and a sign left out; -1 when the text is no number.
int wholeDigits(const std::string& text, std::string& digits) {
    digits.clear();
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '-' || text[i] == '+')) ++i;
    for (; i < text.size() && text[i] != ',' && text[i] != '.'; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        if (digits.empty() && text[i] == '0') continue;
        digits += text[i];
    }
    return int(digits.size());
}

} // namespace

bool Edit::fits(const std::string& text) const {
    // Counts characters, not bytes.
    if (maxLength_ > 0 && int(characters(text).size()) > maxLength_) return false;
    std::string digits;
    // A text that is no number (-1) passes the digit check.
    if (intDigits_ > 0 && wholeDigits(text, digits) > intDigits_) return false;
    if (maxInteger_ > 0) {
        int n = wholeDigits(text, digits);
        // More than 19 digits is refused outright. Example: with maxInteger_ 100, "150" has 3
        // digits and 150 > 100, so it does not fit. n > 0 keeps an empty digit string away from
        // stold.
        if (n > 19 || (n > 0 && std::stold(digits) > (long double)maxInteger_)) return false;
    }
    return true;
}

std::string Edit::limitProblem() const {
    // Names the first limit broken, in the order length, integer, digits.
    if (fits(text_)) return {};
    if (maxLength_ > 0 && int(characters(text_).size()) > maxLength_)
        return "не более " + std::to_string(maxLength_) + " символов";
    if (maxInteger_ > 0) return "число не больше " + std::to_string(maxInteger_);
    return "не более " + std::to_string(intDigits_) + " цифр до запятой";
}

void Edit::typeText(const std::string& utf8) {
    userAction("type into", [this, utf8] {
        if (readOnly_) return;
        for (auto& ch : characters(utf8)) {
            std::string c = filterChar(ch);
            // Each character that would break a limit is dropped on its own, and onChange fires
            // once for each character kept.
            if (c.empty() || !fits(text_ + c)) continue;
            setText(text_ + c);
            if (onChange) onChange();
        }
    });
}

void Edit::replaceText(const std::string& utf8) {
    userAction("type into", [this, utf8] {
        if (readOnly_) return;
        // Clearing is a change of its own and fires onChange before any new character.
        if (!text_.empty()) {
            setText({});
            if (onChange) onChange();
        }
        for (auto& ch : characters(utf8)) {
            std::string c = filterChar(ch);
            if (c.empty() || !fits(text_ + c)) continue;
            setText(text_ + c);
            if (onChange) onChange();
        }
    });
}

void Edit::setTextByUser(const std::string& utf8) {
    userAction("edit", [this, utf8] {
        if (readOnly_ || utf8 == text_) return;
        // An over-long text is refused only while the current one fits. A box whose text already
        // breaks its limit takes the new text anyway.
        if (!fits(utf8) && fits(text_)) {
            changed();  // the view goes back to the text that fits
            return;
        }
        setText(utf8);
        if (onChange) onChange();
    });
}

// One "*" per character, so the mask's length matches what was typed, not the byte count.
std::string Edit::shownText() const { return password_ ? std::string(characters(text_).size(), '*') : text_; }

void Edit::defaultKey(Key) {}

// ---- CheckBox, RadioButton ----

CheckBox::CheckBox(Form& form, std::string name, std::string caption)
    : Control(form, std::move(name), ControlKind::CheckBox) {
    setCaption(std::move(caption));
}

void CheckBox::setChecked(bool on) {
    if (checked_ == on) return;
    checked_ = on;
    changed();
}

void CheckBox::toggle() {
    userAction("tick", [this] {
        setChecked(!checked_);
        if (onClick) onClick();
    });
}

void CheckBox::setCheckedByUser(bool on) {
    // Ticking to the state it already has still goes through userAction, so a hidden or disabled
    // box throws all the same.
    if (checked_ != on) toggle();
    else userAction("tick", [] {});
}

std::string CheckBox::shownText() const { return caption() + (checked_ ? " [x]" : " [ ]"); }

RadioButton::RadioButton(Form& form, std::string name, std::string caption, std::string group)
    : Control(form, std::move(name), ControlKind::RadioButton), group_(std::move(group)) {
    setCaption(std::move(caption));
}

void RadioButton::setChecked(bool on) {
    if (checked_ == on) return;
    checked_ = on;
    // Others of the same group on the form are cleared through their fields directly, not through
    // setChecked, so the call does not recurse.
    if (on)
        for (auto& c : form().controls())
            if (auto* r = dynamic_cast<RadioButton*>(c.get()); r && r != this && r->group_ == group_ && r->checked_) {
                r->checked_ = false;
                r->changed();
            }
    changed();
}

void RadioButton::select() {
    userAction("select", [this] {
        // Selecting the button already checked fires no onClick.
        if (checked_) return;
        setChecked(true);
        if (onClick) onClick();
    });
}

std::string RadioButton::shownText() const { return caption() + (checked_ ? " (*)" : " ( )"); }

// ---- ComboBox ----

ComboBox::ComboBox(Form& form, std::string name) : Control(form, std::move(name), ControlKind::ComboBox) {}

void ComboBox::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
    if (sorted_) std::sort(items_.begin(), items_.end());
    // New items clear the selection.
    index_ = -1;
    changed();
}

void ComboBox::addItem(std::string item) {
    items_.push_back(std::move(item));
    if (sorted_) std::sort(items_.begin(), items_.end());
    changed();
}

void ComboBox::setSorted(bool on) {
    sorted_ = on;
    if (on) std::sort(items_.begin(), items_.end());
    changed();
}

void ComboBox::setItemIndex(int index) {
    // Anything outside the items becomes -1, no selection.
    if (index < -1 || index >= int(items_.size())) index = -1;
    if (index_ == index) return;
    index_ = index;
    changed();
}

std::string ComboBox::text() const { return index_ >= 0 ? items_[index_] : std::string(); }

int ComboBox::indexOf(const std::string& text) const {
    auto it = std::find(items_.begin(), items_.end(), text);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

void ComboBox::choose(const std::string& text) {
    int i = indexOf(text);
    if (i < 0) throw UiError(form().name() + "." + name() + " has no item \"" + text + "\"");
    chooseIndex(i);
}

void ComboBox::chooseIndex(int index) {
    userAction("choose in", [this, index] {
        setItemIndex(index);
        if (onChange) onChange();
    });
}

void ComboBox::defaultKey(Key key) {
    if (key != Key::Up && key != Key::Down) return;
    // Example: with 3 items and index -1, Down selects 0. At index 2, Down clamps to 2 and nothing
    // changes.
    int i = std::clamp(index_ + (key == Key::Down ? 1 : -1), 0, int(items_.size()) - 1);
    if (i == index_ || items_.empty()) return;
    setItemIndex(i);
    if (onChange) onChange();
}

// ---- DatePicker ----

DatePicker::DatePicker(Form& form, std::string name) : Control(form, std::move(name), ControlKind::DatePicker) {}

void DatePicker::setDate(const DateTime& date) {
    DateTime d = date;
    // The time of day is dropped, so two moments on the same day count as the same date.
    d.hour = d.minute = d.second = 0;
    if (d == date_) return;
    date_ = d;
    changed();
}

void DatePicker::chooseDate(const DateTime& date) {
    userAction("set the date of", [this, date] {
        DateTime before = date_;
        setDate(date);
        // onChange fires only when the stored date really changed, which happens only on a
        // different day.
        if (!(before == date_) && onChange) onChange();
    });
}

// ---- LookupBox ----

LookupBox::LookupBox(Form& form, std::string name) : Control(form, std::move(name), ControlKind::LookupBox) {}

LookupBox::~LookupBox() {
    if (list_) list_->unsubscribe(listToken_);
}

void LookupBox::setList(Dataset* dataset, std::string keyField, std::string listField) {
    if (list_) list_->unsubscribe(listToken_);
    list_ = dataset;
    keyField_ = std::move(keyField);
    listField_ = std::move(listField);
    if (list_)
        listToken_ = list_->subscribe([this](Dataset::Change c) {
            // After Destroyed the pointer is cleared so it is never used again. Moved does not
            // redraw, since moving the cursor leaves the entries as they were.
            if (c == Dataset::Change::Destroyed) list_ = nullptr;
            if (c != Dataset::Change::Moved) changed();
        });
    changed();
}

void LookupBox::setKeyValue(std::string key) {
    if (key_ == key) return;
    key_ = std::move(key);
    changed();
}

long long LookupBox::keyAsInteger() const {
    if (key_.empty()) return 0;
    auto n = parseNumber(key_);
    // A key that does not parse as a number gives 0.
    return n ? (long long)*n : 0;
}

std::string LookupBox::listedKeyOrZero() const {
    // "0" when no key is set or the key is not among the listed entries.
    if (key_.empty()) return "0";
    for (auto& [k, t] : entries())
        if (k == key_) return std::to_string(keyAsInteger());
    return "0";
}

std::vector<std::pair<std::string, std::string>> LookupBox::entries() const {
    std::vector<std::pair<std::string, std::string>> out;
    // Empty without a list, with an inactive one, or when either field is missing.
    if (!list_ || !list_->isActive()) return out;
    int k = list_->fieldIndex(keyField_), l = list_->fieldIndex(listField_);
    if (k < 0 || l < 0) return out;
    for (int r = 0; r < list_->recordCount(); ++r) out.emplace_back(list_->textAt(r, k), list_->textAt(r, l));
    return out;
}

std::string LookupBox::text() const {
    if (key_.empty()) return {};
    for (auto& [k, t] : entries())
        if (k == key_) return t;
    return {};
}

void LookupBox::choose(const std::string& text) {
    for (auto& [k, t] : entries())
        if (t == text) return chooseKey(k);
    throw UiError(form().name() + "." + name() + " has no entry \"" + text + "\"");
}

void LookupBox::chooseKey(const std::string& key) {
    userAction("choose in", [this, key] {
        if (key == key_) return;
        setKeyValue(key);
        if (onChange) onChange();
    });
}

void LookupBox::step(int delta) {
    userAction("scroll", [this, delta] {
        auto e = entries();
        if (e.empty()) return;
        int at = -1;
        for (int i = 0; i < int(e.size()); ++i)
            if (e[i].first == key_) at = i;
        // Example: with no current key, a positive delta picks the first entry and a negative one
        // the last. With 5 entries at index 3, delta +4 clamps to 4.
        int next = at < 0 ? (delta > 0 ? 0 : int(e.size()) - 1) : std::clamp(at + delta, 0, int(e.size()) - 1);
        if (next == at) return;
        setKeyValue(e[next].first);
        if (onChange) onChange();
    });
}

void LookupBox::defaultKey(Key key) {
    if (key != Key::Up && key != Key::Down) return;
    auto e = entries();
    if (e.empty()) return;
    int at = -1;
    for (int i = 0; i < int(e.size()); ++i)
        if (e[i].first == key_) at = i;
    // Unlike step, Up with no current key also starts at the first entry.
    int next = at < 0 ? 0 : std::clamp(at + (key == Key::Down ? 1 : -1), 0, int(e.size()) - 1);
    if (next == at) return;
    setKeyValue(e[next].first);
    if (onChange) onChange();
}

// ---- DbText, GroupBox, Image ----

DbText::DbText(Form& form, std::string name) : Control(form, std::move(name), ControlKind::DbText) {}

DbText::~DbText() {
    if (source_) source_->unsubscribe(token_);
}

void DbText::setSource(Dataset* dataset, std::string field) {
    if (source_) source_->unsubscribe(token_);
    source_ = dataset;
    field_ = std::move(field);
    if (source_)
        token_ = source_->subscribe([this](Dataset::Change c) {
            if (c == Dataset::Change::Destroyed) source_ = nullptr;
            // Every change, Moved included, redraws, since the text follows the current record.
            changed();
        });
    changed();
}

std::string DbText::shownText() const {
    if (!source_ || !source_->isActive() || !source_->hasField(field_)) return {};
    if (decimals >= 0) {
        auto raw = source_->field(field_).raw();
        // With decimals set, the raw value is rounded for display; a missing raw value shows as
        // empty.
        return raw ? roundedDecimal(*raw, decimals) : std::string();
    }
    return source_->field(field_).asString();
}

GroupBox::GroupBox(Form& form, std::string name, std::string caption)
    : Control(form, std::move(name), ControlKind::GroupBox) {
    setCaption(std::move(caption));
}

Image::Image(Form& form, std::string name, std::string picture)
    : Control(form, std::move(name), ControlKind::Image), picture_(std::move(picture)) {}

// ---- Timer ----

Timer::Timer(Form& form, std::string name, int intervalMs, bool enabled)
    : Control(form, std::move(name), ControlKind::Timer), interval_(intervalMs) {
    setEnabled(enabled);
    // Registered for as long as the timer exists; the destructor takes it off the list again.
    Application::instance().registerTimer(*this);
}

Timer::~Timer() { Application::instance().unregisterTimer(*this); }

void Timer::setInterval(int ms) {
    interval_ = ms;
    // The driver is told only when there is one; before that, the new interval is just stored.
    if (Application::instance().hasDriver()) Application::instance().driver().timerChanged(*this);
}

void Timer::setTimerEnabled(bool on) {
    setEnabled(on);
    if (Application::instance().hasDriver()) Application::instance().driver().timerChanged(*this);
}

void Timer::fire() {
    // A disabled timer ignores firing. An enabled one goes straight to dispatch, without
    // userAction's form and focus checks.
    if (!isEnabled()) return;
    Application::instance().dispatch([this] {
        if (onTimer) onTimer();
    });
}

} // namespace velt::ui
