/*
 * Checks how the Qt view is built from a toolkit form and then kept in step with it. The checks
 * cover the widget each control gets, the layout, window flags, opening size and kept window
 * place, property changes reaching the widgets, focus and Tab order, button clicks, key filtering
 * and two-way text in edit boxes, Enter and Escape routing, the close box and the menu bar.
 * QtFormView opens two datasets after the base setup and works on SampleForm. NewRecordEditor is a
 * smaller form without a grid, used for the focus, resizing and disabled-button cases. Widgets are
 * found with view.widgetFor and mapped back with controlAt; checks that need a running dialog go
 * through whileShown, while the rest only build the view with driver.view.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "data/db_error.h"
#include "qt/grid_view.h"
#include "ui/column_widths.h"
#include "tests/qt/qt_fixture.h"

namespace velt::test {
namespace {

class QtFormView : public QtFixture {
protected:
    void SetUp() override {
        QtFixture::SetUp();
        rows.open();
        list.open();
    }
    // rows and list are declared before form, so they exist before it and outlive it; the form
    // takes them by reference.
    MemoryDataset rows{"rows", sampleColumns(), sampleRows()};
    MemoryDataset list{"list", listColumns(), listRows()};
    SampleForm form{rows, list};
};

// A new record's editor: a read-only box, a lookup and a text box.
class NewRecordEditor : public ui::Form {
public:
    // The read-only Edit1, the lookup and Edit2 form one fields block above a row where a stretch
    // pushes both buttons to the right.
    explicit NewRecordEditor(Dataset& list) : Form("TFormNew", "Ведение данных") {
        Edit1.setReadOnly(true);
        // The lookup keys on list's id column and shows its s_caption.
        LCB_id_dep.setList(&list, "id", "s_caption");
        layout = ui::column({ui::fields({{&Label1, &Edit1}, {&Label2, &LCB_id_dep}, {&Label3, &Edit2}}),
                             ui::row({ui::stretch(), Button1, Button2})});
        // Button1 is the Enter button and Button2 the Escape button; Button1 gets no onClick here,
        // which AButtonWithoutAnActionIsShownDisabled relies on.
        defaultButton = &Button1;
        cancelButton = &Button2;
    }
    // Members are initialised in declaration order before the constructor body runs, so every
    // control exists when the body uses it.
    ui::Label& Label1 = add<ui::Label>("Label1", "Контрагент:");
    ui::Edit& Edit1 = add<ui::Edit>("Edit1");
    ui::Label& Label2 = add<ui::Label>("Label2", "Подразделение");
    ui::LookupBox& LCB_id_dep = add<ui::LookupBox>("LCB_id_dep");
    ui::Label& Label3 = add<ui::Label>("Label3", "Наименование");
    ui::Edit& Edit2 = add<ui::Edit>("Edit2");
    ui::Button& Button1 = add<ui::Button>("Button1", "Записать");
    ui::Button& Button2 = add<ui::Button>("Button2", "Отмена");
};

// ---- building ----

struct WidgetKind {
    const char* control;
    // The Qt class name is tested with inherits, so a widget derived from that class also passes.
    const char* qtClass;  // the Qt class the widget must be (or derive from)
};

TEST_F(QtFormView, EveryControlGetsTheWidgetOfItsKind) {
    const WidgetKind cases[] = {
        {"Label1", "QLabel"},         {"Edit1", "QLineEdit"},       {"CheckBox1", "QCheckBox"},
        {"RadioButton1", "QRadioButton"}, {"ComboBox1", "QComboBox"}, {"DateT", "QDateEdit"},
        {"LCB_id_dep", "QComboBox"},  {"DBText1", "QLabel"},        {"GroupBox1", "QGroupBox"},
        {"DBGridEh1", "QTableView"},  {"Image1", "QLabel"},         {"Button1", "QPushButton"},
    };
    auto& view = driver.view(form);
    for (const auto& c : cases) {
        // Each control is looked up by its name through findControl.
        QWidget* w = view.widgetFor(*form.findControl(c.control));
        ASSERT_NE(w, nullptr) << c.control;
        EXPECT_TRUE(w->inherits(c.qtClass)) << c.control << " is a " << w->metaObject()->className();
        // The mapping must also work the other way, from widget to control.
        EXPECT_EQ(view.controlAt(w), form.findControl(c.control)) << c.control;
    }
    EXPECT_EQ(view.widgetFor(form.Timer1), nullptr) << "a timer has no widget";
}

TEST_F(QtFormView, LayoutPlacesFieldsGroupsAndRowsAsDeclared) {
    auto& view = driver.view(form);
    QWidget* group = view.widgetFor(form.GroupBox1);
    for (auto* r : {&form.RadioButton1, &form.RadioButton2, &form.RadioButton3})
        EXPECT_EQ(view.widgetFor(*r)->parentWidget(), group) << r->name() << " sits in its group box";
    // Label and edit pairs share a form layout row.
    auto* fields = qobject_cast<QFormLayout*>(view.widgetFor(form.Edit1)->parentWidget()->layout()->itemAt(1)->layout());
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->rowCount(), 3);
    EXPECT_EQ(fields->itemAt(0, QFormLayout::LabelRole)->widget(), view.widgetFor(form.Label1));
    EXPECT_EQ(fields->itemAt(0, QFormLayout::FieldRole)->widget(), view.widgetFor(form.Edit1));
    EXPECT_EQ(fields->itemAt(2, QFormLayout::FieldRole)->widget(), view.widgetFor(form.Edit3));
}

TEST_F(QtFormView, DialogHasAResizableBorderWithMaximiseAndTheFormsCaption) {
    auto& view = driver.view(form);
    Qt::WindowFlags f = view.windowFlags();
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(f & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(f & Qt::WindowMaximizeButtonHint);
    // Neither the fixed-size dialog hint nor a SetFixedSize constraint is set, so the window can
    // be resized.
    EXPECT_FALSE(f & Qt::MSWindowsFixedSizeDialogHint);
    EXPECT_NE(view.layout()->sizeConstraint(), QLayout::SetFixedSize);
    EXPECT_FALSE(view.windowIcon().isNull());
    // The title comes from the form's caption, and setCaption later updates it.
    EXPECT_EQ(view.windowTitle(), QString::fromUtf8("Проверка (99)"));
    form.setCaption("Другая (99)");
    EXPECT_EQ(view.windowTitle(), QString::fromUtf8("Другая (99)"));
}

TEST_F(QtFormView, ItOpensAtTheLayoutsSizeCentred) {
    whileShown(form, [&](qt::FormView& view) {
        EXPECT_NE(view.minimumSize(), view.maximumSize()) << "a person may resize it";
        // The opening size is the layout's size hint, cut down to the screen's available area if
        // it is larger.
        EXPECT_EQ(view.size(), view.sizeHint().boundedTo(view.screen()->availableGeometry().size()));
        QRect area = view.screen()->availableGeometry();
        // The window must be centred to within 2 pixels, to allow for rounding.
        EXPECT_LE(std::abs(view.geometry().center().x() - area.center().x()), 2);
        EXPECT_LE(std::abs(view.geometry().center().y() - area.center().y()), 2);
    });
}

// Made larger, the grid takes the room and the buttons keep to their edges; the next opening
// comes back at the size and place the person left, also maximised.
TEST_F(QtFormView, AResizedWindowGrowsItsGridKeepsItsButtonsAndComesBackSoSized) {
    QSize opened, resized;
    int gridWidth = 0, gridHeight = 0, buttonFromRight = 0, buttonFromBottom = 0;
    whileShown(form, [&](qt::FormView& view) {
        QWidget* grid = view.widgetFor(form.DBGridEh1);
        QWidget* exit = view.widgetFor(form.Button2);
        opened = view.size();
        gridWidth = grid->width();
        gridHeight = grid->height();
        buttonFromRight = view.width() - exit->geometry().right();
        buttonFromBottom = view.height() - exit->geometry().bottom();
        // As much larger as the screen allows.
        const QSize room = view.screen()->availableGeometry().size() - opened;
        // The window grows by up to 200×120 but never past the screen; for example, 150 px of room
        // left gives 150 px more width.
        const QSize grow(std::min(200, room.width()), std::min(120, room.height()));
        ASSERT_GT(grow.width(), 0);
        ASSERT_GT(grow.height(), 0);
        // activate lays the widgets out at once, without waiting for the event loop.
        view.resize(opened + grow);
        view.layout()->activate();
        resized = view.size();
        EXPECT_EQ(grid->width(), gridWidth + grow.width()) << "the grid takes the width";
        EXPECT_EQ(grid->height(), gridHeight + grow.height()) << "and the height";
        EXPECT_EQ(view.width() - exit->geometry().right(), buttonFromRight) << "buttons keep to the right";
        EXPECT_EQ(view.height() - exit->geometry().bottom(), buttonFromBottom) << "and to the bottom";
    });
    // The second showing must come back at the resized size.
    whileShown(form, [&](qt::FormView& view) { EXPECT_EQ(view.size(), resized) << "reopened as left"; });
    // The third showing is maximised; the kept place must then say maximised and still hold the
    // resized size.
    whileShown(form, [&](qt::FormView& view) {
        view.showMaximized();
        QApplication::processEvents();
    });
    auto kept = ui::keptWindowPlace(form);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->maximized);
    EXPECT_EQ(QSize(kept->width, kept->height), resized) << "the size to come back to from maximised";
}

TEST_F(QtFormView, AWindowLeftAsItOpenedKeepsNoPlace) {
    // The window is shown and closed without being touched.
    whileShown(form, [&](qt::FormView&) {});
    EXPECT_FALSE(ui::keptWindowPlace(form)) << "it keeps fitting what it shows";
}

TEST_F(QtFormView, AWindowWithoutAGridKeepsItsBoxesUpAndButtonsDown) {
    NewRecordEditor editor(list);
    whileShown(editor, [&](qt::FormView& view) {
        QWidget* box = view.widgetFor(editor.Edit1);
        QWidget* save = view.widgetFor(editor.Button1);
        const int top = box->y(), fromBottom = view.height() - save->geometry().bottom();
        // The editor has no grid, so the extra 100×150 goes between the fields and the buttons.
        view.resize(view.size() + QSize(100, 150));
        view.layout()->activate();
        EXPECT_EQ(box->y(), top);
        EXPECT_EQ(view.height() - save->geometry().bottom(), fromBottom);
    });
}

// ---- keeping in step ----

TEST_F(QtFormView, EnabledVisibleCaptionBoldAndColourReachTheWidgets) {
    auto& view = driver.view(form);
    // The list covers every control kind here that has a widget, including the grid and the group
    // box.
    ui::Control* controls[] = {&form.Button1, &form.Label1, &form.Edit1, &form.CheckBox1, &form.ComboBox1,
                               &form.LCB_id_dep, &form.DBGridEh1, &form.GroupBox1};
    for (ui::Control* c : controls) {
        QWidget* w = view.widgetFor(*c);
        // Each property is turned off and back on, so the next control starts with all of them on.
        c->setEnabled(false);
        EXPECT_FALSE(w->isEnabled()) << c->name();
        c->setEnabled(true);
        EXPECT_TRUE(w->isEnabled()) << c->name();
        // isHidden is used, not isVisible, because the view is not shown and isVisible would be
        // false anyway.
        c->setVisible(false);
        EXPECT_TRUE(w->isHidden()) << c->name();
        c->setVisible(true);
        EXPECT_FALSE(w->isHidden()) << c->name();
        c->setBold(true);
        EXPECT_TRUE(w->font().bold()) << c->name();
        c->setBold(false);
        EXPECT_FALSE(w->font().bold()) << c->name();
    }
    // A label colour fills the widget's Window colour with autoFillBackground on, since a QLabel
    // draws no background otherwise.
    form.Label1.setColor(ui::kAttentionColor);
    EXPECT_EQ(view.widgetFor(form.Label1)->palette().color(QPalette::Window), QColor(255, 238, 238));
    EXPECT_TRUE(view.widgetFor(form.Label1)->autoFillBackground());
    // nullopt removes the colour and turns the background filling off.
    form.Label1.setColor(std::nullopt);
    EXPECT_FALSE(view.widgetFor(form.Label1)->autoFillBackground());
}

TEST_F(QtFormView, CaptionsReachButtonsLabelsBoxesAndGroups) {
    auto& view = driver.view(form);
    // The caption lands in a different Qt property per kind: text for buttons, labels, check boxes
    // and radio buttons, title for a group box.
    form.Button1.setCaption("Изменить");
    form.Label1.setCaption("Марка");
    form.CheckBox1.setCaption("Праздник");
    form.GroupBox1.setCaption("Смены");
    form.RadioButton2.setCaption("Вторая");
    EXPECT_EQ(qobject_cast<QPushButton*>(view.widgetFor(form.Button1))->text(), QString::fromUtf8("Изменить"));
    EXPECT_EQ(qobject_cast<QLabel*>(view.widgetFor(form.Label1))->text(), QString::fromUtf8("Марка"));
    EXPECT_EQ(qobject_cast<QCheckBox*>(view.widgetFor(form.CheckBox1))->text(), QString::fromUtf8("Праздник"));
    EXPECT_EQ(qobject_cast<QGroupBox*>(view.widgetFor(form.GroupBox1))->title(), QString::fromUtf8("Смены"));
    EXPECT_EQ(qobject_cast<QRadioButton*>(view.widgetFor(form.RadioButton2))->text(), QString::fromUtf8("Вторая"));
}

TEST_F(QtFormView, AnEditorOpensWideEnoughForTheValuesItHolds) {
    const QString name = QString::fromUtf8("Общество с ограниченной ответственностью «Север»");
    // The text is set before showing, so the opening width must take it into account.
    form.Edit1.setText(name.toStdString());
    whileShown(form, [&](qt::FormView& view) {
        auto* edit = qobject_cast<QLineEdit*>(view.widgetFor(form.Edit1));
        ASSERT_NE(edit, nullptr);
        // horizontalAdvance is the drawn width of the whole name in the edit's font.
        EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(name)) << "the name is not cut";
        EXPECT_TRUE(edit->alignment() & Qt::AlignLeft);
        auto* price = qobject_cast<QLineEdit*>(view.widgetFor(form.Edit2));
        EXPECT_TRUE(price->alignment() & Qt::AlignRight) << "a number box shows its number to the right";
        // Edit3, a digits-only box, is right-aligned too.
        EXPECT_TRUE(qobject_cast<QLineEdit*>(view.widgetFor(form.Edit3))->alignment() & Qt::AlignRight);
    });
}

TEST_F(QtFormView, WidthInCharactersBecomesAMinimumWidth) {
    auto& view = driver.view(form);
    QWidget* w = view.widgetFor(form.Edit1);
    form.Edit1.setWidth(30);
    // The minimum is 30 characters at the font's average width; for example, 7 px per character
    // gives at least 210 px.
    EXPECT_GE(w->minimumWidth(), w->fontMetrics().averageCharWidth() * 30);
    // A width of 0 removes the minimum again.
    form.Edit1.setWidth(0);
    EXPECT_EQ(w->minimumWidth(), 0);
}

TEST_F(QtFormView, FocusGivenByTheToolkitMovesTheWidgetFocus) {
    whileShown(form, [&](qt::FormView& view) {
        // Setting focus on a control from code moves the Qt focus while the dialog is shown.
        form.Edit2.setFocus();
        EXPECT_EQ(view.focusWidget(), view.widgetFor(form.Edit2));
        form.ComboBox1.setFocus();
        EXPECT_EQ(view.focusWidget(), view.widgetFor(form.ComboBox1));
    });
}

// A new-record editor: a box filled by a chooser, a lookup and the name box a person types into.

TEST_F(QtFormView, ANewRecordEditorStartsOnItsFirstBoxToFillAndTabPassesReadOnlyBoxes) {
    NewRecordEditor editor(list);
    whileShown(editor, [&](qt::FormView& view) {
        // The events are processed so the dialog finishes showing and its first focus is in place.
        QApplication::processEvents();
        QWidget* lookup = view.widgetFor(editor.LCB_id_dep);
        QWidget* name = view.widgetFor(editor.Edit2);
        auto* number = qobject_cast<QLineEdit*>(view.widgetFor(editor.Edit1));
        ASSERT_EQ(view.focusWidget(), lookup) << "the read-only box is passed";
        QTest::keyClick(lookup, Qt::Key_Tab);
        QApplication::processEvents();
        ASSERT_EQ(view.focusWidget(), name);
        // The toolkit's focused() follows the Qt focus.
        EXPECT_EQ(editor.focused(), &editor.Edit2);
        typeInto(view.focusWidget(), "Ромашка");
        EXPECT_EQ(editor.Edit2.text(), "Ромашка");
        // Two Backtabs from the name box go back past the lookup; the read-only box must not take
        // the focus on the way.
        QTest::keyClick(name, Qt::Key_Backtab);
        QTest::keyClick(lookup, Qt::Key_Backtab);
        EXPECT_NE(view.focusWidget(), number) << "Tab never stops in a read-only box";
        EXPECT_TRUE(number->isReadOnly());
        EXPECT_EQ(number->palette().color(QPalette::Base), number->palette().color(QPalette::Window))
            << "a read-only box looks it";
        // The editable box keeps a Base colour that differs from the window colour.
        EXPECT_NE(name->palette().color(QPalette::Base), name->palette().color(QPalette::Window));
    });
}

TEST_F(QtFormView, AButtonWithoutAnActionIsShownDisabled) {
    NewRecordEditor editor(list);
    // Only Button2 gets a handler; Button1 has none.
    editor.Button2.onClick = [&] { editor.close(); };
    whileShown(editor, [&](qt::FormView& view) {
        EXPECT_FALSE(view.widgetFor(editor.Button1)->isEnabled()) << "\"Записать\" does nothing here";
        EXPECT_TRUE(view.widgetFor(editor.Button2)->isEnabled());
    });
}

// ---- buttons ----

TEST_F(QtFormView, ButtonClickRunsItsHandlerAndADisabledOneDoesNothing) {
    whileShown(form, [&](qt::FormView& view) {
        auto* b = qobject_cast<QPushButton*>(view.widgetFor(form.Button1));
        // Going by the checks, clicks1 counts the runs of Button1's onClick in SampleForm.
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(form.clicks1, 1);
        form.Button1.setEnabled(false);
        // Neither a mouse click nor a direct click() on the disabled button runs the handler.
        QTest::mouseClick(b, Qt::LeftButton);
        b->click();
        EXPECT_EQ(form.clicks1, 1);
        form.Button1.setEnabled(true);
        form.GroupBox1.setEnabled(false);  // not the button's group: it stays usable
        b->click();
        EXPECT_EQ(form.clicks1, 2);
    });
}

// A box that refuses to be left ("1,2,3" in a number box): a click on a button says so once,
// the focus goes back to the box, and the window's cancel button still closes the window.
TEST_F(QtFormView, ABoxThatRefusesToBeLeftSaysSoOnceAndTheCancelButtonCloses) {
    int exits = 0, boxes = 0;
    // onExit throws ConversionError, so every attempt to leave Edit2 is refused.
    form.Edit2.onExit = [&] {
        ++exits;
        throw ConversionError("'1,2,3' не является числом");
    };
    form.Button2.onClick = [&] {
        ++form.clicks2;
        form.close();
    };
    QTimer answering;  // answers every message box as soon as it is up
    QObject::connect(&answering, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            box->accept();
        }
    });
    // The timer accepts any message box that is up every 5 ms, so the test never blocks on one;
    // boxes counts them.
    answering.start(5);
    bool closed = false;
    whileShown(form, [&](qt::FormView& view) {
        QApplication::processEvents();
        // Edit2 holds the focus, so the next click is an attempt to leave it.
        form.Edit2.setFocus();
        QWidget* box = view.widgetFor(form.Edit2);
        ASSERT_EQ(view.focusWidget(), box);
        // The click on Button1 runs onExit, which throws; the error is shown once, and Button1's
        // own handler must not run.
        QTest::mouseClick(qobject_cast<QPushButton*>(view.widgetFor(form.Button1)), Qt::LeftButton);
        QApplication::processEvents();  // what the click left to do afterwards
        EXPECT_EQ(boxes, 1);
        EXPECT_EQ(exits, 1);
        EXPECT_EQ(form.clicks1, 0);
        EXPECT_EQ(form.focused(), &form.Edit2);
        EXPECT_EQ(view.focusWidget(), box);
        // The cancel button closes the window without running onExit again, so exits and boxes
        // stay at 1.
        QTest::mouseClick(qobject_cast<QPushButton*>(view.widgetFor(form.Button2)), Qt::LeftButton);
        QApplication::processEvents();  // what the click left to do afterwards
        closed = !form.isShowing();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(form.clicks2, 1);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(exits, 1);
}

TEST_F(QtFormView, ButtonClickOutsideAModalRunReachesNothing) {
    auto& view = driver.view(form);
    auto* b = qobject_cast<QPushButton*>(view.widgetFor(form.Button1));
    b->click();  // the toolkit refuses: the form is not shown
    EXPECT_EQ(form.clicks1, 0);
}

// ---- edit boxes ----

struct Typing {
    // Each case names the edit box, the keys typed, and the text expected in both the widget and
    // the control.
    const char* edit;
    const char* typed;
    const char* shown;
};

TEST_F(QtFormView, TypedCharactersPassTheKeyFilter) {
    // In "-3" the minus is dropped as well, so Edit2 takes no sign.
    const Typing cases[] = {
        {"Edit2", "1.5", "1,5"},      // decimal with "." turned into ","
        {"Edit2", "12,75", "12,75"},
        {"Edit2", "1a2b", "12"},      // letters dropped
        {"Edit2", "-3", "3"},
        {"Edit3", "7,x8.", "78"},     // digits only
        {"Edit1", "Болт 1.5", "Болт 1.5"},  // any
    };
    whileShown(form, [&](qt::FormView& view) {
        for (const auto& c : cases) {
            auto& edit = static_cast<ui::Edit&>(*form.findControl(c.edit));
            // The box is emptied first so each case starts from blank text.
            edit.setText("");
            auto* w = qobject_cast<QLineEdit*>(view.widgetFor(edit));
            typeInto(w, QString::fromUtf8(c.typed));
            EXPECT_EQ(w->text(), QString::fromUtf8(c.shown)) << c.edit << " typed " << c.typed;
            EXPECT_EQ(edit.text(), c.shown) << c.edit << " typed " << c.typed;
        }
    });
}

TEST_F(QtFormView, PastedTextPassesTheKeyFilterToo) {
    whileShown(form, [&](qt::FormView& view) {
        auto* w = qobject_cast<QLineEdit*>(view.widgetFor(form.Edit2));
        // The clipboard text mixes a point and a letter; the filter must make it "1,23", as typing
        // would.
        QApplication::clipboard()->setText("1.2a3");
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(form.Edit2.text(), "1,23");
        EXPECT_EQ(w->text(), "1,23");
        EXPECT_EQ(w->contextMenuPolicy(), Qt::NoContextMenu) << "no unfiltered paste from the menu";
    });
}

TEST_F(QtFormView, EditsInQtReachTheToolkitAndToolkitTextReachesTheBox) {
    whileShown(form, [&](qt::FormView& view) {
        auto* w = qobject_cast<QLineEdit*>(view.widgetFor(form.Edit2));
        // The three keys give three onChange runs, and "." arrives as ",".
        QTest::keyClicks(w, "2.5");
        int changes = form.edit2Changes;
        EXPECT_EQ(changes, 3) << "one change a character";
        // Backspace removes the "5", leaving "2,".
        QTest::keyClick(w, Qt::Key_Backspace);
        EXPECT_EQ(form.Edit2.text(), "2,");
        // Home then Delete removes the leading "2", leaving ","; that makes two more changes.
        QTest::keyClick(w, Qt::Key_Home);
        QTest::keyClick(w, Qt::Key_Delete);
        EXPECT_EQ(form.Edit2.text(), ",");
        EXPECT_EQ(form.edit2Changes, changes + 2);

        form.Edit2.setText("17,5");  // window code: no onChange, no echo back
        EXPECT_EQ(w->text(), "17,5");
        EXPECT_EQ(form.edit2Changes, changes + 2);
        EXPECT_EQ(w->cursorPosition(), 0) << "the cursor stays where the person left it";
    });
}

TEST_F(QtFormView, PasswordAndReadOnlyFollowTheToolkit) {
    auto& view = driver.view(form);
    auto* w = qobject_cast<QLineEdit*>(view.widgetFor(form.Edit1));
    // Password mode must switch echoMode both ways; read-only is checked only when turned on.
    form.Edit1.setPassword(true);
    EXPECT_EQ(w->echoMode(), QLineEdit::Password);
    form.Edit1.setPassword(false);
    EXPECT_EQ(w->echoMode(), QLineEdit::Normal);
    form.Edit1.setReadOnly(true);
    EXPECT_TRUE(w->isReadOnly());
}

TEST_F(QtFormView, UpAndDownInAnEditReachItsKeyDownHandler) {
    whileShown(form, [&](qt::FormView& view) {
        auto* w = view.widgetFor(form.Edit1);
        QTest::keyClick(w, Qt::Key_Up);
        QTest::keyClick(w, Qt::Key_Down);
        QTest::keyClick(w, Qt::Key_Down);
        // Each Up and Down reaches SampleForm's onKeyDown and is recorded in form.keys in order.
        EXPECT_EQ(form.keys, (std::vector<ui::Key>{ui::Key::Up, ui::Key::Down, ui::Key::Down}));
    });
}

TEST_F(QtFormView, AConsumedKeyDownDoesNotStopTyping) {
    // This handler records the key, then sets it to None to consume it.
    form.Edit1.onKeyDown = [this](ui::Key& k) {
        form.keys.push_back(k);
        k = ui::Key::None;
    };
    whileShown(form, [&](qt::FormView& view) {
        auto* w = qobject_cast<QLineEdit*>(view.widgetFor(form.Edit1));
        // The consumed Down must not block what follows; form.keys staying at one entry shows that
        // the typed letters did not reach onKeyDown.
        QTest::keyClick(w, Qt::Key_Down);
        QTest::keyClicks(w, "ab");
        EXPECT_EQ(form.Edit1.text(), "ab");
        EXPECT_EQ(form.keys.size(), 1u);
    });
}

// ---- Enter, Escape and the close box ----

TEST_F(QtFormView, EnterAndEscapeReachTheToolkitOnceWhereverTheFocusIs) {
    whileShown(form, [&](qt::FormView& view) {
        // clicks3 counts Button3, SampleForm's default button, as the checks below show.
        QTest::keyClick(view.widgetFor(form.Edit1), Qt::Key_Return);
        EXPECT_EQ(form.clicks3, 1) << "Enter in an edit box: the default button";
        // Return on Button1 clicks the default button, not Button1 itself.
        QTest::keyClick(view.widgetFor(form.Button1), Qt::Key_Return);
        EXPECT_EQ(form.clicks3, 2) << "Enter on another button: still the default button, once";
        EXPECT_EQ(form.clicks1, 0);
        // The keypad's Enter key acts like Return.
        QTest::keyClick(view.widgetFor(form.Button3), Qt::Key_Enter);
        EXPECT_EQ(form.clicks3, 3) << "Enter on the default button itself fires once";
        // clicks2 counts Button2, the cancel button.
        QTest::keyClick(view.widgetFor(form.CheckBox1), Qt::Key_Escape);
        EXPECT_EQ(form.clicks2, 1) << "Escape: the cancel button";
        QTest::keyClick(view.widgetFor(form.DBGridEh1), Qt::Key_Escape);
        EXPECT_EQ(form.clicks2, 2);
        // With no focused widget, Escape reaches the dialog itself.
        if (QWidget* f = view.focusWidget()) f->clearFocus();
        QTest::keyClick(&view, Qt::Key_Escape);
        EXPECT_EQ(form.clicks2, 3) << "no control has the key: the cancel button";
        EXPECT_TRUE(form.isShowing()) << "Escape alone does not close the dialog";
        EXPECT_TRUE(view.isVisible());
    });
}

TEST_F(QtFormView, EnterWithoutADefaultButtonGoesToTheControlsKeyDown) {
    // Without a default button, Enter falls through to the focused control's onKeyDown as
    // Key::Enter.
    form.defaultButton = nullptr;
    whileShown(form, [&](qt::FormView& view) {
        QTest::keyClick(view.widgetFor(form.Edit1), Qt::Key_Return);
        EXPECT_EQ(form.keys, std::vector<ui::Key>{ui::Key::Enter});
        EXPECT_EQ(form.clicks3, 0);
    });
}

TEST_F(QtFormView, CloseBoxClosesThroughTheForm) {
    bool stillShownAfterClose = true;
    whileShown(form, [&](qt::FormView& view) {
        // Closing the Qt window goes through the form's close, which runs FormClose and ends the
        // showing.
        view.close();
        stillShownAfterClose = form.isShowing();
        EXPECT_FALSE(view.isVisible());
    });
    EXPECT_FALSE(stillShownAfterClose);
    EXPECT_EQ(form.closes, 1) << "FormClose ran once";
}

TEST_F(QtFormView, ClosingByTheFormsOwnCodeHidesTheDialog) {
    // The form closes itself from a button handler, and the dialog must hide at once.
    form.Button1.onClick = [this] { form.close(); };
    whileShown(form, [&](qt::FormView& view) {
        qobject_cast<QPushButton*>(view.widgetFor(form.Button1))->click();
        EXPECT_FALSE(view.isVisible());
        EXPECT_FALSE(form.isShowing());
    });
}

// ---- menu ----

TEST_F(QtFormView, MenuBarMirrorsTheMenuAndChoosingAnItemRunsIt) {
    whileShown(form, [&](qt::FormView& view) {
        // menuBarWidget is the Qt menu bar built from the form's menu.
        QMenuBar* bar = view.menuBarWidget();
        ASSERT_NE(bar, nullptr);
        auto top = bar->actions();
        // There are two top entries: a submenu and an item with its own action.
        ASSERT_EQ(top.size(), 2);
        EXPECT_EQ(top[0]->text(), QString::fromUtf8("Файл"));
        EXPECT_EQ(top[1]->text(), QString::fromUtf8("Выход"));
        ASSERT_NE(top[0]->menu(), nullptr);
        auto items = top[0]->menu()->actions();
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items[0]->text(), QString::fromUtf8("Открыть"));
        EXPECT_TRUE(items[1]->isSeparator());
        EXPECT_EQ(items[2]->text(), QString::fromUtf8("Закрыть"));

        // trigger runs the action the way a person's choice would.
        items[0]->trigger();
        EXPECT_EQ(form.menuOpen, 1);
        top[1]->trigger();
        EXPECT_EQ(form.menuExit, 1);

        // Disabling the item from toolkit code must reach the Qt action and stop trigger from
        // running it.
        form.N2->setEnabled(false);
        EXPECT_FALSE(items[0]->isEnabled());
        items[0]->trigger();
        EXPECT_EQ(form.menuOpen, 1) << "a disabled item does nothing";
        // Hiding from toolkit code hides the top entry too; both changes are undone before the
        // check ends.
        form.N1->setVisible(false);
        EXPECT_FALSE(top[0]->isVisible());
        form.N1->setVisible(true);
        form.N2->setEnabled(true);
        EXPECT_TRUE(items[0]->isEnabled());
    });
}

} // namespace
} // namespace velt::test
