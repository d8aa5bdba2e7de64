#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/row_access.h"
#include "ui/control.h"
#include "ui/grid.h"
#include "ui/layout.h"
#include "ui/menu.h"
#include "ui/printout.h"
#include "data/signal.h"

namespace velt::ui {

// The quiet line of an editor whose row another workstation has changed meanwhile.
inline constexpr const char* kChangedElsewhereNotice = "Запись изменена другим пользователем";

// A window: created once, shown modally as often as needed. `Tag` carries the mode its
// opener sets.
class Form {
public:
    Form(std::string name, std::string caption);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& name() const { return name_; }
    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    int Tag = 0;

    // Shows the form modally and returns when it has closed.
    void showModal();
    // Closes it as its own code or its close box does.
    void close();
    bool isShowing() const { return showing_; }
    // Hides it while it stays in its modal loop (the login window behind the main window).
    bool isHidden() const { return hidden_; }
    void setHidden(bool on);

    // Fired when the form is shown and when it closes.
    virtual void FormActivate() {}
    virtual void FormClose() {}
    // What the window puts on paper; false when it prints nothing (or nothing now).
    virtual bool printout(Printout& out) const { (void)out; return false; }

    template <class T, class... Args> T& add(Args&&... args) {
        auto c = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T& ref = *c;
        controls_.push_back(std::move(c));
        return ref;
    }
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
    // By name, or by caption when written in double quotes. Nullptr when absent.
    Control* findControl(const std::string& nameOrQuotedCaption) const;
    // The label in front of a box in the layout (its caption names the box); nullptr when none.
    Control* labelOf(const Control& box) const;

    Layout layout;
    std::unique_ptr<MainMenu> menu;
    MainMenu& mainMenu();

    // Enter clicks the default button, Escape the cancel button.
    Button* defaultButton = nullptr;
    Button* cancelButton = nullptr;
    bool centered = true;
    std::string icon = "Icon_1";
    // The control that has the focus.
    Control* focused() const { return focus_; }
    // From the window's code; a window that does so while it opens keeps that focus.
    void setFocused(Control* control);
    // Where typing starts in a window that has just opened: the first usable, writable edit
    // box in layout order, or the first grid when one comes before any such box (a list); in
    // a window without a grid the first box to fill of any kind (a lookup, a date, the "..."
    // of a box filled by a chooser); failing all, the first usable input control.
    Control* firstBox() const;
    // The next control after `control` in layout order that takes input (a writable box, a
    // list, a date, a drop-down, or the "..." button that fills a read-only box).
    Control* boxAfter(const Control* control) const;
    // The read-only box a "..." button fills through its chooser; nullptr for other controls.
    const Control* boxOfChooser(const Control* button) const;
    // The focus moves where a person put it: the control that loses it runs its onExit first,
    // through the dispatch point (not when the focus goes to the cancel button). False when
    // that handler failed; the focus then stays, and views are told so they put it back.
    bool focusByUser(Control* control);

    // The row an editor shows, as it read it (none, or an id of 0: a new record). When
    // another workstation changes that row while the window is open, the window shows
    // kChangedElsewhereNotice in its notice line and leaves the person's boxes as they are.
    // The editor names the member it keeps the row in.
    void watchRow(const std::optional<RowImage>& row) {
        editedRow_ = [&row] { return row ? &*row : nullptr; };
    }
    void watchRow(const RowImage& row) {
        editedRow_ = [&row] { return &row; };
    }
    const RowImage* editedRow() const { return editedRow_ ? editedRow_() : nullptr; }
    // A quiet line under the window's controls; empty when there is nothing to say. Cleared
    // whenever the window is shown.
    const std::string& notice() const { return notice_; }
    void setNotice(std::string text);

    int subscribe(std::function<void()> listener);
    void unsubscribe(int token);
    void changed();

private:
    friend class Application;
    std::string name_;
    std::string caption_;
    bool showing_ = false;
    bool hidden_ = false;
    Control* focus_ = nullptr;
    // The window's code placed the focus since the window last closed.
    bool focusPlaced_ = false;
    std::string notice_;
    std::function<const RowImage*()> editedRow_;
    std::vector<std::unique_ptr<Control>> controls_;
    Signal<> listeners_;
};

} // namespace velt::ui
