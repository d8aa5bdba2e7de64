/*
 * Declares a window's menu tree: MenuItem nodes that own their sub-items and carry enabled and
 * visible flags and a click handler, and MainMenu, which owns the top row and searches the tree.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "data/signal.h"

namespace velt::ui {

class Form;

class MenuItem {
public:
    MenuItem(Form& form, std::string name, std::string caption);
    const std::string& name() const { return name_; }
    const std::string& caption() const { return caption_; }
    // A caption of a single dash marks a separator line.
    bool isSeparator() const { return caption_ == "-"; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isVisible() const { return visible_; }
    void setVisible(bool on);
    MenuItem* parent() const { return parent_; }
    std::function<void()> onClick;
    MenuItem& add(std::string name, std::string caption);
    const std::vector<std::unique_ptr<MenuItem>>& items() const { return items_; }
    // Throws UiError when the item or any ancestor is hidden or disabled, or when its window is
    // not shown or another window is active.
    void click();  // as a person chooses it

    // The listener also hears changes to every item below this one, because changed() climbs to
    // the parents.
    int subscribe(std::function<void()> listener);

private:
    void changed();
    Form& form_;
    std::string name_, caption_;
    bool enabled_ = true, visible_ = true;
    // Null for top items, which MainMenu::add creates without a parent.
    MenuItem* parent_ = nullptr;
    std::vector<std::unique_ptr<MenuItem>> items_;
    Signal<> listeners_;
};

class MainMenu {
public:
    explicit MainMenu(Form& form) : form_(form) {}
    MenuItem& add(std::string name, std::string caption);
    const std::vector<std::unique_ptr<MenuItem>>& items() const { return items_; }
    MenuItem* find(const std::string& nameOrCaption) const;

private:
    Form& form_;
    std::vector<std::unique_ptr<MenuItem>> items_;
};

} // namespace velt::ui
