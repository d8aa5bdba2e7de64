#include "ui/form.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/control.h"

namespace velt::ui {

Form::Form(std::string name, std::string caption) : name_(std::move(name)), caption_(std::move(caption)) {
    Application::instance().registerForm(*this);
}

Form::~Form() {
    controls_.clear();
    Application::instance().unregisterForm(*this);
}

void Form::setCaption(std::string caption) {
    if (caption_ == caption) return;
    caption_ = std::move(caption);
    changed();
}

void Form::showModal() { Application::instance().showModal(*this); }
void Form::close() { Application::instance().closeForm(*this); }

void Form::setHidden(bool on) {
    if (hidden_ == on) return;
    hidden_ = on;
    changed();
}

Control* Form::findControl(const std::string& key) const {
    bool quoted = key.size() >= 2 && key.front() == '"' && key.back() == '"';
    std::string caption = quoted ? key.substr(1, key.size() - 2) : std::string();
    Control* label = nullptr;
    for (auto& c : controls_) {
        if (!quoted) {
            if (c->name() == key) return c.get();
            continue;
        }
        if (c->caption() != caption) continue;
        if (c->kind() != ControlKind::Label) return c.get();
        if (!label) label = c.get();
    }
    if (!label) return nullptr;
    // A box without a caption of its own goes by the label in front of it.
    for (auto& c : controls_)
        if (c->kind() != ControlKind::Label && c->kind() != ControlKind::GroupBox && labelOf(*c) == label)
            return c.get();
    return label;
}

namespace {

// The first control of a layout node, depth first.
const Control* firstControl(const LayoutNode& node) {
    if (node.kind == LayoutNode::Kind::Control) return node.control;
    for (const LayoutNode& child : node.children)
        if (const Control* c = firstControl(child)) return c;
    return nullptr;
}

Control* labelIn(const LayoutNode& node, const Control& box) {
    const auto& items = node.children;
    for (size_t i = 0; i < items.size(); ++i) {
        const LayoutNode& item = items[i];
        // A label's pair may be a row led by the box (the box, then its unit).
        if (node.kind == LayoutNode::Kind::Fields && i % 2 == 1 && item.kind != LayoutNode::Kind::Control &&
            firstControl(item) == &box)
            return items[i - 1].control;
        if (item.kind == LayoutNode::Kind::Control && item.control == &box) {
            if (node.kind == LayoutNode::Kind::Fields && i % 2 == 1) return items[i - 1].control;
            if (node.kind == LayoutNode::Kind::Row && i > 0 && items[i - 1].kind == LayoutNode::Kind::Control &&
                items[i - 1].control && items[i - 1].control->kind() == ControlKind::Label)
                return items[i - 1].control;
            return nullptr;
        }
        if (item.kind == LayoutNode::Kind::Control && item.control &&
            item.control->kind() == ControlKind::GroupBox)
            if (Control* l = labelIn(static_cast<const GroupBox*>(item.control)->body, box)) return l;
        if (Control* l = labelIn(item, box)) return l;
    }
    return nullptr;
}

} // namespace

Control* Form::labelOf(const Control& box) const {
    if (Control* l = labelIn(layout, box)) return l;
    for (auto& c : controls_)
        if (c->kind() == ControlKind::GroupBox)
            if (Control* l = labelIn(static_cast<const GroupBox&>(*c).body, box)) return l;
    return nullptr;
}

MainMenu& Form::mainMenu() {
    if (!menu) menu = std::make_unique<MainMenu>(*this);
    return *menu;
}

namespace {

// Every control of a layout in reading order, group boxes opened.
void inOrder(const LayoutNode& node, std::vector<Control*>& out) {
    if (node.kind == LayoutNode::Kind::Control && node.control) {
        out.push_back(node.control);
        if (node.control->kind() == ControlKind::GroupBox)
            inOrder(static_cast<const GroupBox*>(node.control)->body, out);
        return;
    }
    for (const LayoutNode& child : node.children) inOrder(child, out);
}

bool isInput(const Control& c) {
    switch (c.kind()) {
    case ControlKind::Edit:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::ComboBox:
    case ControlKind::DatePicker:
    case ControlKind::LookupBox:
    case ControlKind::Grid: return true;
    default: return false;
    }
}

} // namespace

namespace {

std::vector<Control*> readingOrder(const Layout& layout, const std::vector<std::unique_ptr<Control>>& controls) {
    std::vector<Control*> order;
    inOrder(layout, order);
    if (order.empty())
        for (auto& c : controls) order.push_back(c.get());
    return order;
}

bool isReadOnlyEdit(const Control& c) {
    return c.kind() == ControlKind::Edit && static_cast<const Edit&>(c).isReadOnly();
}

// The "..." button right after a read-only box: the box is filled by the chooser it opens.
bool isChooserButton(const std::vector<Control*>& order, size_t at) {
    return at > 0 && order[at]->kind() == ControlKind::Button && order[at]->caption() == "..." &&
           isReadOnlyEdit(*order[at - 1]);
}

// Where a person types or chooses: a writable box, a list, a date, a drop-down, a chooser button.
bool takesInput(const std::vector<Control*>& order, size_t at) {
    const Control& c = *order[at];
    if (!c.isUsable()) return false;
    if (isChooserButton(order, at)) return true;
    return isInput(c) && !isReadOnlyEdit(c);
}

} // namespace

Control* Form::firstBox() const {
    const std::vector<Control*> order = readingOrder(layout, controls_);
    bool hasGrid = false;
    for (Control* c : order) hasGrid = hasGrid || (c->kind() == ControlKind::Grid && c->isUsable());
    for (size_t i = 0; i < order.size(); ++i) {
        Control* c = order[i];
        if (!c->isUsable()) continue;
        if (c->kind() == ControlKind::Grid) return c;
        if (c->kind() == ControlKind::Edit && !isReadOnlyEdit(*c)) return c;
        // An editor starts on its first box to fill, whatever kind; a list on its grid.
        if (!hasGrid && takesInput(order, i) && c->kind() != ControlKind::CheckBox &&
            c->kind() != ControlKind::RadioButton)
            return c;
    }
    // A read-only box takes no typing: the first control that does (a date, a lookup).
    for (size_t i = 0; i < order.size(); ++i)
        if (takesInput(order, i) && order[i]->kind() != ControlKind::Button) return order[i];
    return nullptr;
}

Control* Form::boxAfter(const Control* control) const {
    const std::vector<Control*> order = readingOrder(layout, controls_);
    auto at = std::find(order.begin(), order.end(), control);
    if (at == order.end()) return nullptr;
    for (size_t i = size_t(at - order.begin()) + 1; i < order.size(); ++i)
        if (takesInput(order, i)) return order[i];
    return nullptr;
}

const Control* Form::boxOfChooser(const Control* button) const {
    const std::vector<Control*> order = readingOrder(layout, controls_);
    auto at = std::find(order.begin(), order.end(), button);
    if (at == order.end() || !isChooserButton(order, size_t(at - order.begin()))) return nullptr;
    return *(at - 1);
}

void Form::setFocused(Control* control) {
    focusPlaced_ = true;
    if (focus_ == control) return;
    focus_ = control;
    changed();
}

bool Form::focusByUser(Control* control) {
    if (focus_ == control) return true;
    Control* leaving = focus_;
    // Whoever leaves for the window's cancel button wants out, not the box's check: the
    // window closes with the box as it is, and nothing of it is saved.
    bool cancelling = control && control == cancelButton;
    if (leaving && leaving->onExit && !cancelling) {
        bool failed = false;
        Application::instance().dispatch([&] {
            try {
                leaving->onExit();
            } catch (...) {
                failed = true;
                throw;
            }
        });
        if (failed) {
            // Views put the focus back in the box the person tried to leave.
            changed();
            return false;
        }
    }
    setFocused(control);
    return true;
}

int Form::subscribe(std::function<void()> listener) { return listeners_.subscribe(std::move(listener)); }

void Form::unsubscribe(int token) { listeners_.unsubscribe(token); }

void Form::setNotice(std::string text) {
    if (text == notice_) return;
    notice_ = std::move(text);
    changed();
}

void Form::changed() { listeners_.notify(); }

} // namespace velt::ui
