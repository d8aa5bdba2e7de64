#include "qt/form_view.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFocusEvent>
#include <QHideEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "qt/control_views.h"
#include "qt/pictures.h"
#include "qt/user_action.h"
#include "ui/application.h"
#include "ui/column_widths.h"

namespace velt::qt {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
} // namespace

FormView::FormView(ui::Form& form, QWidget* parent) : QDialog(parent), form_(form) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowIcon(appIcon());
    setSizeGripEnabled(true);
    build();
    token_ = form_.subscribe([this] { formChanged(); });
    syncAll();
}

FormView::~FormView() {
    if (!isFormAlive(&form_)) detach();
    if (attached_) form_.unsubscribe(token_);
}

void FormView::detach() {
    attached_ = false;
    for (ControlView* v : views_) v->detach();
}

// ---- building ----

void FormView::build() {
    QLayout* root = buildLayout(form_.layout);
    auto* column = qobject_cast<QVBoxLayout*>(root);
    if (!column) {
        column = new QVBoxLayout;
        root->setContentsMargins(0, 0, 0, 0);
        column->addLayout(root);
        root = column;
    }
    const int lastItem = column->count() - 1;  // the window's own last row: its buttons, as a rule
    notice_ = new QLabel(this);
    notice_->setEnabled(false);  // greyed: it informs, it asks nothing
    notice_->setVisible(false);
    column->addWidget(notice_);
    // A spacer adds its width to a column of items but takes no height.
    titleRoom_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->addItem(titleRoom_);
    // Grids take the room a person gives the window; a window without one keeps its boxes
    // at the top and its buttons at the bottom.
    bool grows = false;
    for (auto& [control, widget] : widgets_)
        if (control->kind() == ui::ControlKind::Grid && widget->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag)
            grows = true;
    if (!grows) column->insertStretch(std::max(0, lastItem));
    root->setSizeConstraint(QLayout::SetDefaultConstraint);
    if (form_.menu) {
        menuBar_ = new QMenuBar(this);
        root->setMenuBar(menuBar_);
        buildMenu();
    }
    setLayout(root);
    if (form_.defaultButton)
        if (auto* b = qobject_cast<QPushButton*>(widgetFor(*form_.defaultButton))) b->setDefault(true);
}

QWidget* FormView::widgetOf(ui::Control* control) {
    if (!control) return nullptr;
    if (auto it = widgets_.find(control); it != widgets_.end()) return it->second;
    QWidget* w = createControlWidget(*control);
    if (!w) return nullptr;
    // A parent from the start: a parentless widget would show as a window of its own.
    w->setParent(this);
    widgets_[control] = w;
    if (auto* v = controlViewOf(w)) views_.push_back(v);
    w->installEventFilter(this);
    if (control->kind() == ui::ControlKind::GroupBox) {
        auto& group = static_cast<ui::GroupBox&>(*control);
        w->setLayout(buildLayout(group.body));
    }
    return w;
}

QLayout* FormView::buildLayout(const ui::LayoutNode& node) {
    using Kind = ui::LayoutNode::Kind;
    if (node.kind == Kind::Fields) {
        auto* form = new QFormLayout;
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        for (size_t i = 0; i + 1 < node.children.size(); i += 2) {
            QWidget* label = asWidget(node.children[i]);
            const ui::LayoutNode& field = node.children[i + 1];
            if (field.kind == Kind::Control) {
                QWidget* w = widgetOf(field.control);
                if (label && w) form->addRow(label, w);
                else if (label || w) form->addRow(label ? label : w);
            } else if (field.kind == Kind::Row || field.kind == Kind::Column || field.kind == Kind::Fields) {
                QLayout* inner = buildLayout(field);
                if (label) form->addRow(label, inner);
                else form->addRow(inner);
            }
        }
        if (node.children.size() % 2 == 1)
            if (QWidget* w = asWidget(node.children.back())) form->addRow(w);
        return form;
    }
    QBoxLayout* box = node.kind == Kind::Row ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
    if (node.kind == Kind::Row || node.kind == Kind::Column)
        for (auto& child : node.children) addNode(box, child);
    else
        addNode(box, node);
    return box;
}

void FormView::addNode(QBoxLayout* layout, const ui::LayoutNode& node) {
    switch (node.kind) {
    case ui::LayoutNode::Kind::Control:
        if (QWidget* w = widgetOf(node.control)) layout->addWidget(w);
        break;
    case ui::LayoutNode::Kind::Stretch: layout->addStretch(); break;
    default: layout->addLayout(buildLayout(node)); break;
    }
}

QWidget* FormView::asWidget(const ui::LayoutNode& node) {
    if (node.kind == ui::LayoutNode::Kind::Control) return widgetOf(node.control);
    if (node.isEmpty() || node.kind == ui::LayoutNode::Kind::Stretch) return nullptr;
    auto* holder = new QWidget(this);
    QLayout* inner = buildLayout(node);
    inner->setContentsMargins(0, 0, 0, 0);
    holder->setLayout(inner);
    return holder;
}

// ---- menu ----

void FormView::buildMenu() {
    for (auto& top : form_.menu->items()) {
        if (top->isSeparator()) {
            linkAction(menuBar_->addSeparator(), *top, false);
        } else if (top->items().empty()) {
            linkAction(menuBar_->addAction(qs(top->caption())), *top, true);
        } else {
            QMenu* menu = menuBar_->addMenu(qs(top->caption()));
            linkAction(menu->menuAction(), *top, false);
            fillMenu(menu, *top);
        }
    }
}

void FormView::fillMenu(QMenu* menu, const ui::MenuItem& item) {
    for (auto& child : item.items()) {
        if (child->isSeparator()) {
            linkAction(menu->addSeparator(), *child, false);
        } else if (child->items().empty()) {
            linkAction(menu->addAction(qs(child->caption())), *child, true);
        } else {
            QMenu* sub = menu->addMenu(qs(child->caption()));
            linkAction(sub->menuAction(), *child, false);
            fillMenu(sub, *child);
        }
    }
}

void FormView::linkAction(QAction* action, ui::MenuItem& item, bool triggers) {
    // Menu items cannot be unsubscribed from; the guard keeps a late notice harmless.
    QPointer<QAction> guard(action);
    auto sync = [guard, &item] {
        if (!guard) return;
        guard->setEnabled(item.isEnabled());
        guard->setVisible(item.isVisible());
    };
    sync();
    item.subscribe(sync);
    if (triggers)
        connect(action, &QAction::triggered, this, [&item] { runUserAction([&item] { item.click(); }); });
}

// ---- following the form ----

QWidget* FormView::widgetFor(const ui::Control& control) const {
    auto it = widgets_.find(&control);
    return it == widgets_.end() ? nullptr : it->second;
}

ui::Control* FormView::controlAt(QWidget* widget) const {
    for (QWidget* w = widget; w && w != this; w = w->parentWidget())
        if (ControlView* v = controlViewOf(w))
            if (widgetFor(v->control()) == w) return &v->control();
    return nullptr;
}

void FormView::syncAll() {
    if (!attached_) return;
    setWindowTitle(qs(form_.caption()));
    for (ControlView* v : views_) v->sync();
}

void FormView::formChanged() {
    if (!attached_) return;
    setWindowTitle(qs(form_.caption()));
    if (notice_) {
        notice_->setText(qs(form_.notice()));
        notice_->setVisible(!form_.notice().empty());
    }
    if (loop_) {
        if (!form_.isShowing()) {
            hide();
            loop_->quit();
        } else if (form_.isHidden()) {
            if (isVisible()) hide();
        } else if (!isVisible()) {
            place();
            if (maximizeWhenShown_) showMaximized();
            else show();
        }
    }
    syncFocus();
}

void FormView::syncFocus() {
    if (!isVisible()) return;
    ui::Control* c = form_.focused();
    QWidget* w = c ? widgetFor(*c) : nullptr;
    if (w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus && !w->hasFocus())
        w->setFocus(Qt::OtherFocusReason);
}

void FormView::place() {
    for (ControlView* v : views_) v->fitContent();
    fitCaption();
    if (layout()) layout()->activate();
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    maximizeWhenShown_ = false;
    if (auto kept = ui::keptWindowPlace(form_)) {
        QRect r(kept->x, kept->y, kept->width, kept->height);
        // A place on a screen no longer there comes back onto this one.
        if (area.isValid()) {
            r.setSize(r.size().boundedTo(area.size()).expandedTo(minimumSizeHint()));
            if (!area.intersects(r)) r.moveTopLeft(area.topLeft());
        }
        resize(r.size());
        move(r.topLeft());
        maximizeWhenShown_ = kept->maximized;
        placedSize_ = size();
        return;
    }
    // What the layout asks for, as far as the screen allows (adjustSize would stop at two
    // thirds of the screen and cut a wide list's columns).
    QSize wanted = sizeHint().expandedTo(minimumSizeHint());
    if (area.isValid()) wanted = wanted.boundedTo(area.size());
    resize(wanted);
    placedSize_ = size();
    if (!form_.centered || !screen) return;
    QPoint at = area.center() - QPoint(width() / 2, height() / 2);
    // A dialog taller or wider than the screen keeps its title bar reachable.
    move(std::max(at.x(), area.left()), std::max(at.y(), area.top()));
}

void FormView::keepPlace() {
    if (!attached_ || !placedSize_.isValid()) return;
    const bool maximized = isMaximized();
    const QRect r = maximized ? normalGeometry() : geometry();
    if (!maximized && r.size() == placedSize_ && !ui::keptWindowPlace(form_)) return;
    ui::keepWindowPlace(form_, {r.x(), r.y(), r.width(), r.height(), maximized});
}

void FormView::hideEvent(QHideEvent* event) {
    keepPlace();
    QDialog::hideEvent(event);
}

void FormView::fitCaption() {
    if (!titleRoom_) return;
    // The window manager's title bar: the icon, the caption and the close button.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    int wanted = QFontMetrics(font).horizontalAdvance(windowTitle()) + 120;
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) wanted = std::min(wanted, screen->availableGeometry().width() * 9 / 10);
    // Margins of the window stand on both sides of the spacer.
    QMargins m = layout()->contentsMargins();
    wanted = std::max(0, wanted - m.left() - m.right());
    if (titleRoom_->sizeHint().width() == wanted) return;
    titleRoom_->changeSize(wanted, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout()->invalidate();
}

void FormView::beginModal(QEventLoop* loop) {
    if (isVisible()) hide();
    loop_ = loop;
    setWindowModality(Qt::ApplicationModal);
    syncAll();
    if (form_.isShowing() && !form_.isHidden()) {
        place();
        if (maximizeWhenShown_) showMaximized();
        else show();
        raise();
        activateWindow();
        syncFocus();
    }
}

void FormView::endModal() {
    loop_ = nullptr;
    hide();
    setWindowModality(Qt::NonModal);
}

void FormView::showForCapture() {
    syncAll();
    place();
    show();
}

// ---- keys and the close box ----

void FormView::routeKey(ui::Key key) {
    if (!attached_) return;
    if (ui::Control* c = controlAt(QApplication::focusWidget())) {
        runUserAction([c, key] { c->pressKey(key); });
        return;
    }
    ui::Button* b = key == ui::Key::Enter ? form_.defaultButton : key == ui::Key::Escape ? form_.cancelButton : nullptr;
    if (b) runUserAction([b] { b->click(); });
}

void FormView::keyPressEvent(QKeyEvent* event) {
    // Taken here, not by QDialog: no autoDefault click, no reject() closing the dialog by itself.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        routeKey(ui::Key::Enter);
        return event->accept();
    case Qt::Key_Escape:
        routeKey(ui::Key::Escape);
        return event->accept();
    default: QDialog::keyPressEvent(event);
    }
}

void FormView::reject() { routeKey(ui::Key::Escape); }

void FormView::closeEvent(QCloseEvent* event) {
    if (!attached_ || !loop_ || !form_.isShowing()) return event->accept();
    // The form decides; the dialog hides when the form reports itself closed.
    event->ignore();
    runUserAction([this] { ui::Application::instance().dispatch([this] { form_.close(); }); });
}

namespace {

// The focus moved by a person: a click, Tab or a shortcut. It also comes back to a widget
// when a message box closes, or when code sets it: that leaves no box.
bool movedByPerson(const QEvent* event) {
    switch (static_cast<const QFocusEvent*>(event)->reason()) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: return true;
    default: return false;
    }
}

} // namespace

bool FormView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && attached_ && movedByPerson(event))
        if (auto* w = qobject_cast<QWidget*>(watched))
            if (ui::Control* c = controlAt(w); c && form_.focused() != c) {
                // Once the click that moved it is over: a click on a button leaves the box with
                // the click itself, and a box that refuses to be left takes the focus back, so
                // its message is shown once and not again for the focus moving. Nor while a
                // message box (that very message) stands over the window.
                QPointer<QWidget> target(w);
                QTimer::singleShot(0, this, [this, target, c] {
                    if (!attached_ || !target || focusWidget() != target || !form_.isShowing() ||
                        form_.focused() == c || QApplication::activeModalWidget() != this)
                        return;
                    runUserAction([this, c] { form_.focusByUser(c); });
                });
            }
    return QDialog::eventFilter(watched, event);
}

} // namespace velt::qt
