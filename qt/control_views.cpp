/*
 * Qt widgets that each mirror one toolkit control. `ControlView` subscribes to the control's
 * notifications; each `sync` applies the shared state in `syncCommon` and then the subclass's
 * `syncOwn`. What a person does is not applied to the widget directly: subclasses pass it to the
 * control through `forward`, which runs it as a user action and then syncs, so the widget shows
 * what the control accepted or refused. `createControlWidget` picks the view class by the
 * control's kind. After `detach`, `sync` does nothing and the destructor leaves the control alone.
 */
#include "qt/control_views.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLocale>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>

#include "qt/colors.h"
#include "qt/grid_view.h"
#include "qt/pictures.h"
#include "qt/user_action.h"

namespace velt::qt {

namespace {

// Up/Down go to the toolkit unless a modifier asks Qt for something else (Alt+Down opens a list).
std::optional<ui::Key> arrowKey(const QKeyEvent* e) {
    if (e->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier)) return std::nullopt;
    if (e->key() == Qt::Key_Up) return ui::Key::Up;
    if (e->key() == Qt::Key_Down) return ui::Key::Down;
    return std::nullopt;
}

bool isEnterKey(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

QString qs(const std::string& s) { return QString::fromStdString(s); }

} // namespace

// For example, an average character width of 7 and 10 characters give 7 × 10 + 12 = 82 pixels.
int charsToPixels(const QWidget& widget, int chars) { return widget.fontMetrics().averageCharWidth() * chars + 12; }

// ---- ControlView ----

ControlView::ControlView(ui::Control& control, QWidget& widget) : control_(control), widget_(widget) {
    // The token is kept so that the destructor can unsubscribe.
    token_ = control_.subscribe([this] { sync(); });
}

ControlView::~ControlView() {
    // A detached view's control may already be destroyed, so only an attached view unsubscribes.
    if (attached_) control_.unsubscribe(token_);
}

void ControlView::sync() {
    if (!attached_) return;
    // The common state goes first: `ButtonView::syncOwn` reads `isEnabled`, which `syncCommon` has
    // just set, so a view's own step can only narrow what the common step decided.
    syncCommon();
    syncOwn();
}

void ControlView::forward(const std::function<void()>& action) {
    runUserAction(action);
    sync();
}

// The minimum width is the larger of the declared width in characters and the fitted width: a
// declared width of 10 with no fitted width gives 82 pixels at a character width of 7.
void ControlView::syncCommon() {
    QWidget& w = widget_;
    w.setEnabled(control_.isEnabled());
    w.setVisible(control_.isVisible());
    // The font and palette are reset only when this view set them earlier, so a control that never
    // was bold or coloured is not reset at every sync.
    if (control_.isBold()) {
        QFont f;
        f.setBold(true);
        w.setFont(f);
        boldSet_ = true;
    } else if (boldSet_) {
        w.setFont(QFont());
        boldSet_ = false;
    }
    if (auto c = control_.color()) {
        QPalette p;
        // One colour fills the backgrounds of windows, inputs and buttons, and `textOn` picks the
        // text colour that goes on it.
        QColor bg = toQColor(*c), fg = textOn(bg);
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) p.setColor(role, bg);
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) p.setColor(role, fg);
        w.setPalette(p);
        w.setAutoFillBackground(true);
        colorSet_ = true;
    } else if (colorSet_) {
        w.setPalette(QPalette());
        w.setAutoFillBackground(false);
        colorSet_ = false;
    }
    // Grids and pictures size themselves from the width.
    if (control_.kind() != ui::ControlKind::Grid && control_.kind() != ui::ControlKind::Image)
        w.setMinimumWidth(std::max(control_.width() > 0 ? charsToPixels(w, control_.width()) : 0, fittedWidth_));
}

void ControlView::setFittedWidth(int pixels) {
    // An unchanged width costs no extra sync.
    if (fittedWidth_ == pixels) return;
    fittedWidth_ = pixels;
    sync();
}

QWidget* createControlWidget(ui::Control& control) {
    switch (control.kind()) {
    // Each `static_cast` relies on `kind()` matching the control's concrete class.
    case ui::ControlKind::Button: return new ButtonView(static_cast<ui::Button&>(control));
    case ui::ControlKind::Label:
    case ui::ControlKind::DbText: return new LabelView(control);
    case ui::ControlKind::Edit: return new EditView(static_cast<ui::Edit&>(control));
    case ui::ControlKind::CheckBox: return new CheckBoxView(static_cast<ui::CheckBox&>(control));
    case ui::ControlKind::RadioButton: return new RadioButtonView(static_cast<ui::RadioButton&>(control));
    case ui::ControlKind::ComboBox: return new ComboBoxView(static_cast<ui::ComboBox&>(control));
    case ui::ControlKind::DatePicker: return new DatePickerView(static_cast<ui::DatePicker&>(control));
    case ui::ControlKind::LookupBox: return new LookupBoxView(static_cast<ui::LookupBox&>(control));
    case ui::ControlKind::GroupBox: return new GroupBoxView(static_cast<ui::GroupBox&>(control));
    case ui::ControlKind::Grid: return new GridView(static_cast<ui::Grid&>(control));
    case ui::ControlKind::Image: return new ImageView(static_cast<ui::Image&>(control));
    // Timers have no widget and fall through to nullptr.
    case ui::ControlKind::Timer: break;
    }
    return nullptr;
}

// Widgets that are not control views give nullptr.
ControlView* controlViewOf(QWidget* widget) { return dynamic_cast<ControlView*>(widget); }

// ---- Button, Label ----

ButtonView::ButtonView(ui::Button& button) : ControlView(button, *this), button_(button) {
    // The dialog routes Enter to the toolkit, which knows the default button.
    setAutoDefault(false);
    // A click never changes the button itself: the control's `click` runs as a user action, and
    // then the view syncs.
    connect(this, &QPushButton::clicked, this, [this] { forward([this] { button_.click(); }); });
}

// Runs after `syncCommon`, so a button without an `onClick` stays disabled even when its control
// is enabled.
void ButtonView::syncOwn() {
    setText(qs(button_.caption()));
    // A button that does nothing when clicked does not look as if it would.
    if (!button_.onClick && isEnabled()) setEnabled(false);
}

void ButtonView::keyPressEvent(QKeyEvent* event) {
    // An ignored Enter passes on to the parent widget instead of clicking this button.
    if (isEnterKey(event)) return event->ignore();
    QPushButton::keyPressEvent(event);
}

// Plain text, so characters that Qt would read as markup show as they are.
LabelView::LabelView(ui::Control& control) : ControlView(control, *this) { setTextFormat(Qt::PlainText); }

void LabelView::syncOwn() { setText(qs(control().shownText())); }

// ---- Edit ----

EditView::EditView(ui::Edit& edit) : ControlView(edit, *this), edit_(edit) {
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString& text) { forward([this, t = text.toStdString()] { edit_.setTextByUser(t); }); });
}

void EditView::syncOwn() {
    setEchoMode(edit_.isPassword() ? QLineEdit::Password : QLineEdit::Normal);
    // `lookSet_` makes the first sync apply the read-only state and the focus policy even when the
    // widget's default already matches.
    if (isReadOnly() != edit_.isReadOnly() || !lookSet_) {
        setReadOnly(edit_.isReadOnly());
        // Read-only boxes look it (grey, as the window's face) and Tab passes them by.
        setFocusPolicy(edit_.isReadOnly() ? Qt::ClickFocus : Qt::StrongFocus);
        lookSet_ = true;
    }
    // A control with a colour keeps the palette `syncCommon` gave it; the comparison skips setting
    // an equal palette.
    if (!edit_.color()) {
        QPalette p = QApplication::palette(this);
        if (edit_.isReadOnly()) p.setColor(QPalette::Base, p.color(QPalette::Window));
        if (palette() != p) setPalette(p);
    }
    // Setting it again would put the cursor at the end.
    int limit = edit_.maxLength() > 0 ? edit_.maxLength() : 32767;
    if (maxLength() != limit) setMaxLength(limit);
    // A context-menu paste would pass the key filter by.
    setContextMenuPolicy(edit_.keyFilter() == ui::KeyFilter::Any ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    // A box that takes only a number shows it as the lists do, to the right.
    Qt::Alignment align = Qt::AlignVCenter | (edit_.keyFilter() == ui::KeyFilter::Any ? Qt::AlignLeft : Qt::AlignRight);
    if (alignment() != align) setAlignment(align);
    QString t = qs(edit_.text());
    // The cursor stays at the end if it was there, and otherwise keeps its place, clamped to the
    // new length: at 3 in "abc" it goes to 4 in "abcd", and at 1 it stays at 1.
    if (text() != t) {
        int pos = cursorPosition();
        bool atEnd = pos == int(text().size());
        setText(t);
        setCursorPosition(atEnd ? int(t.size()) : std::min(pos, int(t.size())));
    }
}

void EditView::fitContent() {
    // A detached view leaves its width as it is.
    if (!isAttached()) return;
    // Room for the text and the frame; a very long value scrolls rather than widen the window.
    int needed = fontMetrics().horizontalAdvance(text()) + 2 * fontMetrics().averageCharWidth() + 12;
    // A text that fits the default size hint gives 0, so the declared width rules; a longer one is
    // capped at 60 characters.
    setFittedWidth(needed > QLineEdit::sizeHint().width() ? std::min(needed, charsToPixels(*this, 60)) : 0);
}

QString EditView::filtered(const QString& typed) const {
    QString out;
    // The filter sees one code point at a time, so a character outside the basic plane is not
    // split; what it returns, possibly nothing, replaces that character.
    for (char32_t cp : typed.toUcs4()) out += qs(edit_.filterChar(QString::fromUcs4(&cp, 1).toStdString()));
    return out;
}

void EditView::keyPressEvent(QKeyEvent* event) {
    // Up, Down, Enter and Escape go to the toolkit rather than to the line edit.
    std::optional<ui::Key> key = arrowKey(event);
    if (!key && isEnterKey(event)) key = ui::Key::Enter;
    if (!key && event->key() == Qt::Key_Escape) key = ui::Key::Escape;
    if (key) {
        // The toolkit runs the key-down handler and the form's default and cancel buttons.
        forward([this, k = *key] { edit_.pressKey(k); });
        return event->accept();
    }
    if (event->matches(QKeySequence::Paste)) {
        QString text = filtered(QApplication::clipboard()->text());
        if (!isReadOnly() && !text.isEmpty()) insert(text);  // emits textEdited, which reaches the toolkit
        return event->accept();
    }
    QString typed = event->text();
    // Keys with Ctrl, Alt or Meta are not counted as printable, so shortcuts such as Ctrl+A reach
    // `QLineEdit` unfiltered.
    bool printable = !typed.isEmpty() && typed.at(0).isPrint() &&
                     !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (printable && !isReadOnly()) {
        QString text = filtered(typed);
        if (text.isEmpty()) return event->accept();  // the filter drops the key
        // When the filter keeps the key as typed, the default handling inserts it and emits
        // `textEdited`.
        if (text != typed) {
            insert(text);
            return event->accept();
        }
    }
    QLineEdit::keyPressEvent(event);
}

// ---- CheckBox, RadioButton ----

CheckBoxView::CheckBoxView(ui::CheckBox& box) : ControlView(box, *this), box_(box) {}

void CheckBoxView::syncOwn() {
    setText(qs(box_.caption()));
    setChecked(box_.isChecked());
}

void CheckBoxView::nextCheckState() {
    // Qt calls this on a click; the base is not called, so the check mark changes only when the
    // next sync reads the control.
    forward([this] { box_.toggle(); });
}

RadioButtonView::RadioButtonView(ui::RadioButton& radio) : ControlView(radio, *this), radio_(radio) {
    // The toolkit unchecks the others of the group.
    setAutoExclusive(false);
}

void RadioButtonView::syncOwn() {
    setText(qs(radio_.caption()));
    setChecked(radio_.isChecked());
}

void RadioButtonView::nextCheckState() {
    // A click selects the radio button in the control rather than toggling it.
    forward([this] { radio_.select(); });
}

// ---- ComboBox ----

ComboBoxView::ComboBoxView(ui::ComboBox& combo) : ControlView(combo, *this), combo_(combo) {
    setEditable(false);
    // `activated` fires only on a person's choice, unlike the index changes that `syncOwn` makes.
    connect(this, &QComboBox::activated, this, [this](int index) { forward([this, index] { combo_.chooseIndex(index); }); });
}

void ComboBoxView::syncOwn() {
    // Blocked signals keep `clear`, `addItem` and `setCurrentIndex` during a sync from being read
    // as a person's doing.
    QSignalBlocker quiet(this);
    // The items are rebuilt only when the list has changed.
    if (items_ != combo_.items()) {
        items_ = combo_.items();
        clear();
        for (auto& item : items_) addItem(qs(item));
    }
    if (currentIndex() != combo_.itemIndex()) setCurrentIndex(combo_.itemIndex());
}

void ComboBoxView::keyPressEvent(QKeyEvent* event) {
    if (auto key = arrowKey(event)) {
        forward([this, k = *key] { combo_.pressKey(k); });
        return event->accept();
    }
    QComboBox::keyPressEvent(event);
}

// ---- DatePicker ----

DatePickerView::DatePickerView(ui::DatePicker& picker) : ControlView(picker, *this), picker_(picker) {
    setCalendarPopup(true);
    setDisplayFormat("dd.MM.yyyy");
    // Typed digits fill the day, the month and the year in turn; the date goes to the window
    // once typed (Enter, leaving the box), not at every digit: "1" of "15" is no date to act on.
    setKeyboardTracking(false);
    setLocale(QLocale());
    // `setDate` in `syncOwn` also emits `dateChanged`; `syncing_` keeps that from going back to
    // the control.
    connect(this, &QDateEdit::dateChanged, this, [this](QDate d) {
        if (syncing_ || !d.isValid()) return;
        forward([this, d] { picker_.chooseDate(DateTime::fromYmd(d.year(), d.month(), d.day())); });
    });
}

void DatePickerView::keyPressEvent(QKeyEvent* event) {
    // "15.12.2026" as "15122026": a section full after its digits moves on by itself, so the
    // point typed after it must not move on once more.
    const QString typed = event->text();
    const bool separator = typed.size() == 1 && QStringLiteral("./,-").contains(typed.at(0));
    if (separator && justAdvanced_) {
        justAdvanced_ = false;
        return event->accept();
    }
    const int section = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    // Typing "15" in the day: after "5" the section moves to the month, so `justAdvanced_` is set
    // and the following "." is swallowed. After a lone "1" nothing moves, and "." goes to
    // `QDateEdit`, which moves on by itself.
    justAdvanced_ = typed.size() == 1 && typed.at(0).isDigit() && currentSectionIndex() != section;
}

void DatePickerView::syncOwn() {
    const DateTime& d = picker_.date();
    // An invalid date leaves the date last shown.
    if (!d.isValid()) return;
    QDate shown(d.year, d.month, d.day);
    if (date() == shown) return;
    syncing_ = true;
    setDate(shown);
    syncing_ = false;
}

// ---- LookupBox ----

LookupBoxView::LookupBoxView(ui::LookupBox& lookup) : ControlView(lookup, *this), lookup_(lookup) {
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this](int index) {
        // `activated` can report an index the entries do not cover.
        if (index < 0 || index >= int(entries_.size())) return;
        forward([this, key = entries_[index].first] { lookup_.chooseKey(key); });
    });
}

void LookupBoxView::syncOwn() {
    QSignalBlocker quiet(this);
    auto now = lookup_.entries();
    if (now != entries_) {
        entries_ = std::move(now);
        clear();
        // Row i of the box is `entries_[i]`, which is how an index finds its key.
        for (auto& [key, text] : entries_) addItem(qs(text));
    }
    // With no entry for the current key, the index stays -1 and the box shows no entry.
    int at = -1;
    for (int i = 0; i < int(entries_.size()); ++i)
        if (entries_[i].first == lookup_.keyValue()) {
            at = i;
            break;
        }
    if (currentIndex() != at) setCurrentIndex(at);
}

void LookupBoxView::keyPressEvent(QKeyEvent* event) {
    if (auto key = arrowKey(event)) {
        forward([this, k = *key] { lookup_.pressKey(k); });
        return event->accept();
    }
    QComboBox::keyPressEvent(event);
}

void LookupBoxView::wheelEvent(QWheelEvent* event) {
    // Fine-grained wheels send small steps; one notch is 120.
    wheelRest_ += event->angleDelta().y();
    // Two steps of 60 add up to one notch; a notch up (+120) steps the key by -1 and a notch down
    // by +1, with any remainder kept for the next event.
    while (wheelRest_ >= 120) {
        wheelRest_ -= 120;
        forward([this] { lookup_.step(-1); });
    }
    while (wheelRest_ <= -120) {
        wheelRest_ += 120;
        forward([this] { lookup_.step(+1); });
    }
    event->accept();
}

// ---- GroupBox, Image ----

GroupBoxView::GroupBoxView(ui::GroupBox& group) : ControlView(group, *this) {}

void GroupBoxView::syncOwn() { setTitle(qs(control().caption())); }

ImageView::ImageView(ui::Image& image) : ControlView(image, *this), image_(image) {
    setAlignment(Qt::AlignCenter);
}

void ImageView::syncOwn() {
    // Without a declared width the picture is 720 pixels wide; the height is 5/8 of the width, 720
    // → 450.
    int w = image_.width() > 0 ? charsToPixels(*this, image_.width()) : 720;
    QSize size(w, w * 5 / 8);
    // The picture is drawn again only when the size changes or no pixmap is shown yet.
    if (this->size() != size || pixmap().isNull()) {
        setFixedSize(size);
        setPixmap(qt::picture(image_.picture(), size));
    }
}

// Empty sizes and sizes the pixmap already has are not redrawn.
void ImageView::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // Drawn at the size shown rather than scaled, so it stays crisp.
    if (!event->size().isEmpty() && pixmap().size() != event->size()) setPixmap(qt::picture(image_.picture(), event->size()));
}

} // namespace velt::qt
