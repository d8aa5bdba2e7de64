/*
 * Checks that each kind of form control stays in step with the Qt widget built for it, in both
 * directions: check boxes, radio buttons, drop-down lists, date pickers, lookup boxes, data texts
 * and pictures. The QtControls fixture builds a SampleForm over two in-memory datasets and opens
 * both datasets in SetUp, so lookups and data texts already show rows. Most checks run inside
 * whileShown. They drive the widget with QTest clicks and keys, an emitted signal or a wheel
 * event, then compare three things: the toolkit control's state, the widget's state and a counter
 * bumped by the control's handler. The remaining checks look at the widget of a form that is not
 * shown.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QWheelEvent>

#include "qt/language.h"
#include "tests/qt/qt_fixture.h"

namespace velt::test {
namespace {

class QtControls : public QtFixture {
protected:
    // Both datasets are opened after the base fixture's setup, so the lookup and the data text
    // have rows on their first look, as the lookup and DBText checks below expect.
    void SetUp() override {
        QtFixture::SetUp();
        rows.open();
        list.open();
    }
    // Turns the wheel over a widget by `notches` (positive: away from the user).
    static void wheel(QWidget* w, int notches) {
        // The event lands at the widget's centre; 120 is the angle delta of one standard wheel
        // notch, so notches = -1 gives a vertical delta of -120, a turn towards the user.
        QPointF at(w->width() / 2.0, w->height() / 2.0);
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        // sendEvent delivers the event synchronously, so the control's state can be checked right
        // after the call without running the event loop.
        QApplication::sendEvent(w, &e);
    }
    // rows and list are declared before form, so they are constructed before the SampleForm that
    // takes them by reference and are destroyed after it.
    MemoryDataset rows{"rows", sampleColumns(), sampleRows()};
    MemoryDataset list{"list", listColumns(), listRows()};
    SampleForm form{rows, list};
};

// ---- check boxes and radio buttons ----

TEST_F(QtControls, CheckBoxStateIsTheToolkitsBothWays) {
    int clicks = 0;
    form.CheckBox1.onClick = [&] { ++clicks; };
    whileShown(form, [&](qt::FormView& view) {
        auto* w = qobject_cast<QCheckBox*>(view.widgetFor(form.CheckBox1));
        QTest::mouseClick(w, Qt::LeftButton);
        EXPECT_TRUE(form.CheckBox1.isChecked());
        EXPECT_TRUE(w->isChecked());
        EXPECT_EQ(clicks, 1);
        // Space toggles a focused check box in Qt; the toolkit state must follow the widget back
        // to unchecked, and this counts as the second click.
        QTest::keyClick(w, Qt::Key_Space);
        EXPECT_FALSE(form.CheckBox1.isChecked());
        EXPECT_FALSE(w->isChecked());
        form.CheckBox1.setChecked(true);
        EXPECT_TRUE(w->isChecked());
        EXPECT_EQ(clicks, 2) << "window code ticking it runs no handler";
    });
}

TEST_F(QtControls, CheckBoxTheToolkitRefusesStaysAsItWas) {
    auto* w = widget<QCheckBox>(form, form.CheckBox1);
    w->click();  // the form is not shown: nobody could have clicked it
    // Neither side changes: the toolkit refuses the click, and the widget keeps the toolkit's
    // unchecked state instead of the tick Qt's click would set.
    EXPECT_FALSE(form.CheckBox1.isChecked());
    EXPECT_FALSE(w->isChecked());
}

TEST_F(QtControls, RadioButtonsOfAGroupExcludeEachOther) {
    whileShown(form, [&](qt::FormView& view) {
        auto* r1 = qobject_cast<QRadioButton*>(view.widgetFor(form.RadioButton1));
        auto* r2 = qobject_cast<QRadioButton*>(view.widgetFor(form.RadioButton2));
        auto* r3 = qobject_cast<QRadioButton*>(view.widgetFor(form.RadioButton3));
        // RadioButton1 is the group's chosen button when the form opens.
        EXPECT_TRUE(r1->isChecked());
        QTest::mouseClick(r2, Qt::LeftButton);
        EXPECT_TRUE(form.RadioButton2.isChecked());
        EXPECT_FALSE(form.RadioButton1.isChecked());
        EXPECT_TRUE(r2->isChecked());
        EXPECT_FALSE(r1->isChecked());
        QTest::mouseClick(r2, Qt::LeftButton);
        EXPECT_TRUE(r2->isChecked()) << "clicking the chosen one keeps it chosen";
        EXPECT_TRUE(form.RadioButton2.isChecked());
        // Checking from code must clear both other widgets of the group, not only the one chosen
        // last.
        form.RadioButton3.setChecked(true);
        EXPECT_TRUE(r3->isChecked());
        EXPECT_FALSE(r2->isChecked());
        EXPECT_FALSE(r1->isChecked());
    });
}

// ---- drop-down lists and dates ----

TEST_F(QtControls, ComboBoxShowsItsItemsAndForwardsTheChoice) {
    int changes = 0;
    form.ComboBox1.onChange = [&] { ++changes; };
    whileShown(form, [&](qt::FormView& view) {
        auto* w = qobject_cast<QComboBox*>(view.widgetFor(form.ComboBox1));
        // ComboBox1 holds three items and starts with none chosen, index -1.
        ASSERT_EQ(w->count(), 3);
        EXPECT_EQ(w->itemText(1), QString::fromUtf8("Февраль"));
        EXPECT_EQ(w->currentIndex(), -1);
        emit w->activated(2);  // as the list popup does when a person picks
        EXPECT_EQ(form.ComboBox1.itemIndex(), 2);
        EXPECT_EQ(changes, 1);
        // Up moves the choice from index 2 to index 1; a key change counts like a pick, so changes
        // goes from 1 to 2.
        QTest::keyClick(w, Qt::Key_Up);
        EXPECT_EQ(form.ComboBox1.itemIndex(), 1);
        EXPECT_EQ(w->currentIndex(), 1);
        EXPECT_EQ(changes, 2);
        // A choice made from code moves the widget but runs no onChange; changes stays at 2
        // through this call and through setItems.
        form.ComboBox1.setItemIndex(0);
        EXPECT_EQ(w->currentIndex(), 0);
        // Replacing the items clears the choice to -1 instead of keeping index 0.
        form.ComboBox1.setItems({"Апрель"});
        EXPECT_EQ(w->count(), 1);
        EXPECT_EQ(w->currentIndex(), -1);
        EXPECT_EQ(changes, 2);
    });
}

TEST_F(QtControls, DatePickerShowsDayMonthYearAndForwardsAChange) {
    int changes = 0;
    form.DateT.onChange = [&] { ++changes; };
    whileShown(form, [&](qt::FormView& view) {
        auto* w = qobject_cast<QDateEdit*>(view.widgetFor(form.DateT));
        EXPECT_TRUE(w->calendarPopup());
        EXPECT_EQ(w->displayFormat(), "dd.MM.yyyy");
        // DateT starts at 5 January 2026 and is shown in the dd.MM.yyyy format.
        EXPECT_EQ(w->date(), QDate(2026, 1, 5));
        EXPECT_EQ(w->text(), "05.01.2026");
        // A date set from code reaches the widget without running onChange.
        form.DateT.setDate(DateTime::fromYmd(2025, 12, 15));
        EXPECT_EQ(w->date(), QDate(2025, 12, 15));
        EXPECT_EQ(changes, 0);
        // Up on the day section steps the day; the test needs only some other date, then checks
        // that the toolkit date reads the same as the widget's text.
        w->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(w, Qt::Key_Up);
        EXPECT_NE(w->date(), QDate(2025, 12, 15));
        EXPECT_EQ(form.DateT.date().toDateText(), w->date().toString("dd.MM.yyyy").toStdString());
        EXPECT_EQ(changes, 1);
    });
}

// Digits typed into a date box fill the day, the month and the year in turn, a typed point
// right after a filled section adding nothing; the date reaches the window once typing ends
// (Enter, or leaving the box), so "1" of "15" runs no handler.
TEST_F(QtControls, DatePickerTakesTypedDates) {
    struct Case {
        const char* typed;
        QDate expected;
        int changes;
    };
    // Each case has the keys typed, the date expected after Enter, and how many times onChange
    // must have run.
    const Case cases[] = {
        {"15122026", QDate(2026, 12, 15), 1},
        {"15.12.2026", QDate(2026, 12, 15), 1},
        {"01.03.2025", QDate(2025, 3, 1), 1},
        {"05012026", QDate(2026, 1, 5), 0},  // the date it already held
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        int changes = 0;
        // Each case first resets DateT to 05.01.2026, so the expected change counts are measured
        // against that date.
        form.DateT.setDate(DateTime::fromYmd(2026, 1, 5));
        form.DateT.onChange = [&] { ++changes; };
        whileShown(form, [&](qt::FormView& view) {
            auto* w = qobject_cast<QDateEdit*>(view.widgetFor(form.DateT));
            // Focus plus a selected day section make the first typed digit replace the day instead
            // of adding to it.
            w->setFocus(Qt::TabFocusReason);
            w->setCurrentSection(QDateTimeEdit::DaySection);
            w->setSelectedSection(QDateTimeEdit::DaySection);
            QTest::keyClicks(w, c.typed);
            EXPECT_EQ(changes, 0) << "nothing reaches the window while typing";
            EXPECT_EQ(w->text().toStdString(), c.expected.toString("dd.MM.yyyy").toStdString());
            // Only after Return is the count compared with c.changes: 1 for a new date, 0 for the
            // unchanged one.
            QTest::keyClick(w, Qt::Key_Return);
            EXPECT_EQ(w->date(), c.expected);
            EXPECT_EQ(form.DateT.date().toDateText(), c.expected.toString("dd.MM.yyyy").toStdString());
            EXPECT_EQ(changes, c.changes);
        });
    }
}

TEST_F(QtControls, DatePickerBackspaceEditsTheSection) {
    form.DateT.setDate(DateTime::fromYmd(2026, 1, 5));
    whileShown(form, [&](qt::FormView& view) {
        auto* w = qobject_cast<QDateEdit*>(view.widgetFor(form.DateT));
        w->setFocus(Qt::TabFocusReason);
        w->setCurrentSection(QDateTimeEdit::DaySection);
        // With the whole day section selected, Backspace empties it and "28" fills it, so the day
        // goes from 05 to 28 while month and year stay.
        w->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClick(w, Qt::Key_Backspace);
        QTest::keyClicks(w, "28");
        QTest::keyClick(w, Qt::Key_Return);
        EXPECT_EQ(form.DateT.date().toDateText(), "28.01.2026");
    });
}

// Qt's own texts and the calendar speak Russian: Monday first, Russian month names.
TEST_F(QtControls, CalendarAndQtDialogsAreRussian) {
    // This is asserted first: without the translations every translate() below would return its
    // English source and the calendar checks would mean nothing.
    ASSERT_TRUE(qt::qtSpeaksRussian()) << "Qt's Russian translations are missing";
    // translate() returns the source text when no translation is loaded, so inequality proves that
    // one is.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    EXPECT_NE(QCoreApplication::translate("QPrintPreviewDialog", "Print Preview"), "Print Preview");
    whileShown(form, [&](qt::FormView& view) {
        auto* w = qobject_cast<QDateEdit*>(view.widgetFor(form.DateT));
        EXPECT_EQ(w->locale().language(), QLocale::Russian);
        ASSERT_NE(w->calendarWidget(), nullptr);
        EXPECT_EQ(w->calendarWidget()->firstDayOfWeek(), Qt::Monday);
        // Only a prefix of the twelfth month's standalone name is checked, so any ending of the
        // word passes.
        EXPECT_TRUE(w->calendarWidget()->locale().standaloneMonthName(12).startsWith(QString::fromUtf8("декабр")));
    });
}

// ---- lookup boxes ----

TEST_F(QtControls, LookupBoxListsItsDatasetAndShowsTheKeysEntry) {
    // The form is not shown here; the lookup already lists the three rows of list.
    auto* w = widget<QComboBox>(form, form.LCB_id_dep);
    ASSERT_EQ(w->count(), 3);
    EXPECT_EQ(w->itemText(2), QString::fromUtf8("Склад сырья"));
    // The key starts at 20, and its entry in list reads "Цех №2".
    EXPECT_EQ(w->currentText(), QString::fromUtf8("Цех №2"));
    // Key 30 is the third row of list, index 2.
    form.LCB_id_dep.setKeyValue("30");
    EXPECT_EQ(w->currentIndex(), 2);
    form.LCB_id_dep.setKeyValue("99");
    EXPECT_EQ(w->currentIndex(), -1) << "a key without an entry shows nothing";
    // An empty key also shows no entry.
    form.LCB_id_dep.setKeyValue("");
    EXPECT_EQ(w->currentIndex(), -1);
}

TEST_F(QtControls, LookupBoxFollowsItsDatasetWhenItIsReopened) {
    auto* w = widget<QComboBox>(form, form.LCB_id_dep);
    // Closing the dataset empties the box rather than leaving old entries in it.
    list.close();
    EXPECT_EQ(w->count(), 0);
    // The new rows reuse key 20 with another caption, so the shown text must be looked up again
    // when the dataset reopens, not kept from before.
    list.setRows({{"20", "Цех сборки"}, {"40", "Покраска"}});
    list.open();
    ASSERT_EQ(w->count(), 2);
    EXPECT_EQ(w->itemText(1), QString::fromUtf8("Покраска"));
    EXPECT_EQ(w->currentText(), QString::fromUtf8("Цех сборки")) << "key 20 now reads so";
}

TEST_F(QtControls, LookupBoxWheelStepsTheKeyWithoutTheFocus) {
    int changes = 0;
    form.LCB_id_dep.onChange = [&] { ++changes; };
    whileShown(form, [&](qt::FormView& view) {
        auto* w = qobject_cast<QComboBox*>(view.widgetFor(form.LCB_id_dep));
        // The focus goes elsewhere so the test proves that the wheel works on an unfocused lookup.
        form.Edit1.setFocus();
        ASSERT_FALSE(w->hasFocus());
        // One notch towards the user steps one entry forward, from key 20 at index 1 to key 30 at
        // index 2.
        wheel(w, -1);
        EXPECT_EQ(form.LCB_id_dep.keyValue(), "30");
        EXPECT_EQ(w->currentIndex(), 2);
        // At the last entry a further step does not wrap around.
        wheel(w, -1);
        EXPECT_EQ(form.LCB_id_dep.keyValue(), "30") << "the last entry stays";
        // Two notches away from the user step back two entries at once, from key 30 to key 10.
        wheel(w, 2);
        EXPECT_EQ(form.LCB_id_dep.keyValue(), "10");
        EXPECT_EQ(w->currentIndex(), 0);
        EXPECT_EQ(changes, 3);
    });
}

TEST_F(QtControls, LookupBoxChoiceAndArrowsGoToTheToolkit) {
    whileShown(form, [&](qt::FormView& view) {
        auto* w = qobject_cast<QComboBox*>(view.widgetFor(form.LCB_id_dep));
        // activated is what Qt emits when a person picks from the popup; picking index 0 sets key
        // 10.
        emit w->activated(0);
        EXPECT_EQ(form.LCB_id_dep.keyValue(), "10");
        // Down from index 0 moves to index 1, key 20, in both the toolkit and the widget.
        QTest::keyClick(w, Qt::Key_Down);
        EXPECT_EQ(form.LCB_id_dep.keyValue(), "20");
        EXPECT_EQ(w->currentIndex(), 1);
    });
}

TEST_F(QtControls, LookupBoxDisabledIgnoresTheWheel) {
    whileShown(form, [&](qt::FormView& view) {
        // The lookup is disabled after showing, so the wheel reaches a shown but disabled widget;
        // the key stays at its starting 20.
        form.LCB_id_dep.setEnabled(false);
        wheel(view.widgetFor(form.LCB_id_dep), -1);
        EXPECT_EQ(form.LCB_id_dep.keyValue(), "20");
    });
}

// ---- texts and pictures ----

TEST_F(QtControls, DbTextShowsTheCurrentRecordsField) {
    // DBText1 shows a field of the current record of rows, "Заготовка" on the first record.
    auto* w = widget<QLabel>(form, form.DBText1);
    EXPECT_EQ(w->text(), QString::fromUtf8("Заготовка"));
    // Moving the record number updates the label without any call on the form.
    rows.setRecNo(3);
    EXPECT_EQ(w->text(), QString::fromUtf8("Болт М8"));
    // A closed dataset leaves the label empty.
    rows.close();
    EXPECT_EQ(w->text(), "");
}

TEST_F(QtControls, ImageShowsItsPictureAtItsSize) {
    auto* w = widget<QLabel>(form, form.Image1);
    ASSERT_FALSE(w->pixmap().isNull());
    // The pixmap is scaled to the label's size, not drawn at its own size.
    EXPECT_EQ(w->pixmap().size(), w->size());
    // The label's width is 24 characters, turned into pixels by charsToPixels for this label.
    EXPECT_EQ(w->width(), qt::charsToPixels(*w, 24)) << "the width the form gave it";
    // The height is 5/8 of the width; for example, 320 px wide gives 200 px high.
    EXPECT_EQ(w->height(), w->width() * 5 / 8);
}

} // namespace
} // namespace velt::test
