/*
 * Builds a window's menu tree and lets a script choose an item as a person would. Each MenuItem
 * owns its sub-items and points back to its parent. A change of its enabled or visible state
 * notifies its own listeners and then every ancestor's. MainMenu owns the top items, which have no
 * parent.
 */
#include "ui/menu.h"

#include "ui/application.h"
#include "ui/form.h"
#include "ui/types.h"

namespace velt::ui {

MenuItem::MenuItem(Form& form, std::string name, std::string caption)
    : form_(form), name_(std::move(name)), caption_(std::move(caption)) {}

void MenuItem::setEnabled(bool on) {
    // Setting the state it already has notifies nobody.
    if (enabled_ == on) return;
    enabled_ = on;
    changed();
}

void MenuItem::setVisible(bool on) {
    if (visible_ == on) return;
    visible_ = on;
    changed();
}

MenuItem& MenuItem::add(std::string name, std::string caption) {
    items_.push_back(std::make_unique<MenuItem>(form_, std::move(name), std::move(caption)));
    items_.back()->parent_ = this;
    return *items_.back();
}

void MenuItem::click() {
    // Walks up through the ancestors, so a hidden or disabled parent blocks its sub-items even
    // when they are themselves on.
    for (const MenuItem* m = this; m; m = m->parent_) {
        if (!m->visible_) throw UiError("menu " + name_ + " is hidden: cannot choose it");
        if (!m->enabled_) throw UiError("menu " + name_ + " is disabled: cannot choose it");
    }
    auto& app = Application::instance();
    if (!form_.isShowing() || form_.isHidden() || (app.activeForm() && app.activeForm() != &form_))
        throw UiError(form_.name() + " is not the active window: cannot choose menu " + name_);
    // The handler is handed to the application's dispatch rather than called here; an empty
    // onClick makes choosing the item do nothing.
    app.dispatch([this] {
        if (onClick) onClick();
    });
}

int MenuItem::subscribe(std::function<void()> listener) { return listeners_.subscribe(std::move(listener)); }

void MenuItem::changed() {
    listeners_.notify();
    if (parent_) parent_->changed();
}

MenuItem& MainMenu::add(std::string name, std::string caption) {
    items_.push_back(std::make_unique<MenuItem>(form_, std::move(name), std::move(caption)));
    return *items_.back();
}

namespace {
MenuItem* findIn(const std::vector<std::unique_ptr<MenuItem>>& items, const std::string& key) {
    for (auto& m : items) {
        // A caption matches only when the key wraps it in double quotes, so a name and a caption
        // that read alike are told apart. The search is depth first, so the first match in menu
        // order wins.
        if (m->name() == key || "\"" + m->caption() + "\"" == key) return m.get();
        if (auto* found = findIn(m->items(), key)) return found;
    }
    return nullptr;
}
} // namespace

MenuItem* MainMenu::find(const std::string& nameOrCaption) const { return findIn(items_, nameOrCaption); }

} // namespace velt::ui
