/*
 * Checks the Qt side of the toolkit beyond single controls. It covers message-box buttons, icons
 * and default answers; the named styles and the Onyx Blue palette; the busy cursor; the Qt timers
 * that follow toolkit timers; nested modal loops and terminate; views of destroyed forms; and the
 * screenshot and drawn pictures. Pure mapping checks are plain TESTs, while those that need the
 * running toolkit use QtDriverTest and its driver. Work that must happen inside a modal call is
 * queued beforehand as a zero-delay QTimer::singleShot. Each singleShot is parented to a local
 * QObject, so the callback is dropped if that scope ends first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>

#include "qt/messages.h"
#include "qt/pictures.h"
#include "qt/screenshot.h"
#include "qt/styles.h"
#include "tests/qt/qt_fixture.h"

namespace velt::test {
namespace {

// ---- message boxes ----

struct ButtonsCase {
    // Each row gives a button set, the texts and answers of its buttons in order, and the answer
    // that Escape gives.
    ui::Buttons buttons;
    std::vector<const char*> texts;
    std::vector<ui::Answer> answers;
    ui::Answer onEscape;
};

TEST(QtMessages, ButtonsCarryTheRussianTextsInOrder) {
    using ui::Answer;
    const ButtonsCase cases[] = {
        {ui::Buttons::Ok, {"OK"}, {Answer::Ok}, Answer::Ok},
        {ui::Buttons::OkCancel, {"OK", "Отмена"}, {Answer::Ok, Answer::Cancel}, Answer::Cancel},
        {ui::Buttons::YesNo, {"Да", "Нет"}, {Answer::Yes, Answer::No}, Answer::No},
        {ui::Buttons::YesNoCancel, {"Да", "Нет", "Отмена"}, {Answer::Yes, Answer::No, Answer::Cancel}, Answer::Cancel},
    };
    for (const auto& c : cases) {
        auto buttons = qt::messageButtons(c.buttons);
        // The sizes are asserted equal first, so the index loop cannot run past texts or answers.
        ASSERT_EQ(buttons.size(), c.texts.size());
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i].text, QString::fromUtf8(c.texts[i]));
            EXPECT_EQ(buttons[i].answer, c.answers[i]);
        }
        // Escape answers like the least committing button: Ok for a lone OK, otherwise Cancel or
        // No as the table lists.
        EXPECT_EQ(qt::escapeAnswer(c.buttons), c.onEscape);
    }
}

TEST(QtMessages, IconsMapToTheMessageBoxIcons) {
    const std::pair<ui::Icon, QMessageBox::Icon> cases[] = {
        {ui::Icon::Stop, QMessageBox::Critical},
        {ui::Icon::Question, QMessageBox::Question},
        {ui::Icon::Information, QMessageBox::Information},
        {ui::Icon::Warning, QMessageBox::Warning},
        {ui::Icon::None, QMessageBox::NoIcon},
    };
    // iconName labels a failing case with the toolkit icon's name.
    for (auto [icon, expected] : cases) EXPECT_EQ(qt::messageIcon(icon), expected) << ui::iconName(icon);
}

class QtDriverTest : public QtFixture {};

TEST_F(QtDriverTest, MessageReturnsTheAnswerOfTheButtonPressed) {
    QString title, text;
    QStringList shown;
    // scope parents the singleShot, so the callback cannot outlive this test.
    QObject scope;
    // With zero delay the callback runs from the event loop that MessageBox starts, while the box
    // is the active modal widget.
    QTimer::singleShot(0, &scope, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        // All texts are collected before any click, because clicking "Нет" ends the box.
        for (QAbstractButton* b : box->buttons()) shown << b->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QString::fromUtf8("Нет")) b->click();
    });
    ui::Answer a = ui::MessageBox("Удалить запись?", "Удаление", ui::Icon::Question, ui::Buttons::YesNo);
    EXPECT_EQ(a, ui::Answer::No);
    EXPECT_EQ(title, QString::fromUtf8("Удаление"));
    EXPECT_EQ(text, QString::fromUtf8("Удалить запись?"));
    // The texts are sorted so the check depends only on which buttons were shown, not on their
    // order in the box.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QString::fromUtf8("Да"), QString::fromUtf8("Нет")}));
}

// One Enter pressed by habit must not delete or clear anything: such questions default to "Нет";
// other questions keep "Да" first.
TEST_F(QtDriverTest, EnterOnAQuestionThatDestroysAnswersNo) {
    // onEnter is the answer that the box's default button gives.
    struct Case {
        const char* text;
        const char* caption;
        ui::Answer onEnter;
    };
    // The first three texts speak of deleting or clearing; the last only asks whether to go on.
    const Case cases[] = {{"Удалить строку?", "Удаление", ui::Answer::No},
                          {"Очистить базу?", "Ошибка", ui::Answer::No},
                          {"Будут удалены все работы по данной номенклатуре!!!", "Удаление", ui::Answer::No},
                          {"Цена НИЖЕ себестоимости! Продолжить?", "Сообщение", ui::Answer::Yes}};
    for (const Case& c : cases) {
        // A fresh scope each round drops the callback if MessageBox returned without it firing.
        QObject scope;
        QTimer::singleShot(0, &scope, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // Clicking the default button is what Enter would do in the box.
            box->defaultButton()->click();
        });
        EXPECT_EQ(ui::MessageBox(c.text, c.caption, ui::Icon::Question, ui::Buttons::YesNo), c.onEnter) << c.text;
    }
}

// ---- styles ----

TEST_F(QtDriverTest, OffersExactlyItsThreeStylesAndAppliesEach) {
    EXPECT_EQ(ui::Application::instance().styleNames(), (std::vector<std::string>{"Fusion", "Onyx Blue", "Windows"}));
    // Onyx Blue uses Fusion underneath with its own palette, so its Qt style name is also fusion.
    const std::pair<const char*, const char*> cases[] = {{"Windows", "windows"}, {"Fusion", "fusion"}, {"Onyx Blue", "fusion"}};
    for (auto [name, qtStyle] : cases) {
        EXPECT_TRUE(ui::Application::instance().applyStyle(name)) << name;
        EXPECT_EQ(QApplication::style()->name().toLower(), qtStyle) << name;
        EXPECT_EQ(ui::Application::instance().activeStyle(), name);
    }
    // Onyx Blue was applied last in the loop, so its palette must be the application's now.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), qt::onyxBluePalette().color(QPalette::Window));
    ui::Application::instance().applyStyle("Fusion");
    EXPECT_NE(QApplication::palette().color(QPalette::Window), qt::onyxBluePalette().color(QPalette::Window))
        << "leaving Onyx Blue drops its palette";
    // A style name that is not offered is refused with false.
    EXPECT_FALSE(qt::applyNamedStyle("Motif"));
}

TEST(QtStyles, OnyxBlueIsDarkBlueWithLightTextAndACyanHighlight) {
    QPalette p = qt::onyxBluePalette();
    QColor window = p.color(QPalette::Window), base = p.color(QPalette::Base), text = p.color(QPalette::Text);
    QColor highlight = p.color(QPalette::Highlight);
    // Lightness runs from 0 to 255: the window is dark, below 60, and bluer than it is red.
    EXPECT_LT(window.lightness(), 60);
    EXPECT_GT(window.blue(), window.red());
    EXPECT_GT(base.lightness(), window.lightness()) << "boxes lighter than the window";
    EXPECT_GT(text.lightness(), 220);
    EXPECT_GT(p.color(QPalette::WindowText).lightness(), 220);
    // Cyan: green and blue above 150, red below 100.
    EXPECT_GT(highlight.green(), 150);
    EXPECT_GT(highlight.blue(), 150);
    EXPECT_LT(highlight.red(), 100);
    EXPECT_LT(p.color(QPalette::HighlightedText).lightness(), 60) << "dark text on the cyan highlight";
    // Disabled text must be dimmer than active text.
    EXPECT_LT(p.color(QPalette::Disabled, QPalette::Text).lightness(), text.lightness());
}

// ---- busy cursor and timers ----

TEST_F(QtDriverTest, BusyCursorIsOneStateNotACount) {
    ui::Application::instance().setBusy(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Two setBusy(true) calls followed by one setBusy(false) clear the cursor, so being busy is a
    // flag and never stacks Qt override cursors.
    ui::Application::instance().setBusy(true);
    ui::Application::instance().setBusy(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // A false while not busy must not remove an override that is not there.
    ui::Application::instance().setBusy(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(QtDriverTest, EachToolkitTimerHasAQtTimerThatFollowsIt) {
    ui::Form form("TForm97", "Таймеры");
    // The checks below read the arguments as interval in ms and enabled: Timer1 ticks every 30 s,
    // and Timer2 is off with 5.5 s.
    auto& ticking = form.add<ui::Timer>("Timer1", 30000, true);
    auto& idle = form.add<ui::Timer>("Timer2", 5500, false);
    // syncTimers creates the Qt timers; after that, changes to enabled and interval reach them
    // with no further sync call.
    driver.syncTimers();
    const QTimer* t1 = driver.timerFor(ticking);
    const QTimer* t2 = driver.timerFor(idle);
    ASSERT_NE(t1, nullptr);
    ASSERT_NE(t2, nullptr);
    EXPECT_TRUE(t1->isActive());
    EXPECT_EQ(t1->interval(), 30000);
    EXPECT_FALSE(t2->isActive());
    idle.setTimerEnabled(true);
    EXPECT_TRUE(t2->isActive());
    EXPECT_EQ(t2->interval(), 5500);
    ticking.setInterval(1000);
    EXPECT_EQ(t1->interval(), 1000);
    ticking.setTimerEnabled(false);
    EXPECT_FALSE(t1->isActive());
}

TEST_F(QtDriverTest, ATimerTickRunsTheTimersHandler) {
    ui::Form form("TForm97", "Таймеры");
    // Interval 0 lets the Qt timer fire on the first pass of the event loop.
    auto& timer = form.add<ui::Timer>("Timer1", 0, true);
    int ticks = 0;
    // The handler disables its own timer so a zero interval cannot tick again; ticks must be
    // exactly 1.
    timer.onTimer = [&] {
        ++ticks;
        timer.setTimerEnabled(false);
    };
    driver.syncTimers();
    // The loop runs up to 100 passes of the event loop and stops at the first tick.
    for (int i = 0; i < 100 && ticks == 0; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 1);
}

TEST_F(QtDriverTest, TimersOfDestroyedFormsAreDropped) {
    // A unique_ptr holds the form so it can be destroyed in the middle of the test.
    auto form = std::make_unique<ui::Form>("TForm97", "Таймеры");
    auto& timer = form->add<ui::Timer>("Timer1", 1000, true);
    driver.syncTimers();
    ASSERT_NE(driver.timerFor(timer), nullptr);
    // After the reset, only the address is used, as the key that timerFor looks up.
    const ui::Timer* gone = &timer;
    form.reset();
    // A second sync after the form is gone drops its Qt timer.
    driver.syncTimers();
    EXPECT_EQ(driver.timerFor(*gone), nullptr);
}

// ---- modal loops ----

// The login window's way: hide itself, show the main window modally, come back.
TEST_F(QtDriverTest, AFormThatHidesItselfStaysInItsModalLoop) {
    ui::Form login("TForm23", "Авторизация");
    ui::Form main("TForm1", "VELT.ERP");
    auto& enter = login.add<ui::Button>("Button1", "Вход");
    login.layout = ui::column({&enter});
    // The flags are filled inside the handlers and checked after the modal run has ended.
    bool loginHiddenWhileMainShown = false, mainShown = false, loginBackAfterMain = false, loginStillShowing = false;
    enter.onClick = [&] {
        // The login hides rather than closes, so its modal loop must go on.
        login.setHidden(true);
        QObject scope;
        // Queued before main.showModal, this callback runs inside main's loop: it records what is
        // visible, then closes main so that showModal returns.
        QTimer::singleShot(0, &scope, [&] {
            loginHiddenWhileMainShown = !driver.view(login).isVisible();
            mainShown = driver.view(main).isVisible();
            main.close();
        });
        main.showModal();
        // Back in the button handler with main closed, the login shows again inside its own loop,
        // which is still running.
        login.setHidden(false);
        loginBackAfterMain = driver.view(login).isVisible();
        loginStillShowing = login.isShowing();
        // Closing the login ends its modal run and with it whileShown.
        login.close();
    };
    whileShown(login, [&](qt::FormView& view) {
        qobject_cast<QPushButton*>(view.widgetFor(enter))->click();
    });
    EXPECT_TRUE(loginHiddenWhileMainShown);
    EXPECT_TRUE(mainShown);
    EXPECT_TRUE(loginBackAfterMain);
    EXPECT_TRUE(loginStillShowing) << "hiding did not end the login's loop";
    EXPECT_FALSE(login.isShowing());
    EXPECT_FALSE(driver.view(login).isVisible());
}

TEST_F(QtDriverTest, TerminateEndsEveryModalLoop) {
    ui::Form outer("TForm23", "Авторизация");
    ui::Form inner("TForm1", "VELT.ERP");
    bool innerReturned = false;
    QObject scope;
    // The outer callback runs inside outer's loop, queues terminate, then opens inner; terminate
    // then fires inside inner's loop, and both nested loops must end.
    QTimer::singleShot(0, &scope, [&] {
        QTimer::singleShot(0, &scope, [&] { ui::Application::instance().terminate(); });
        inner.showModal();
        // This line is reached only if terminate ended inner's loop.
        innerReturned = true;
    });
    outer.showModal();
    EXPECT_TRUE(innerReturned);
    EXPECT_TRUE(driver.isTerminated());
    EXPECT_FALSE(outer.isShowing());
    EXPECT_FALSE(inner.isShowing());
    EXPECT_FALSE(driver.view(outer).isVisible());
    EXPECT_EQ(ui::MessageBox("x", "y", ui::Icon::Question, ui::Buttons::YesNo), ui::Answer::No)
        << "no box after the end";
    // QCoreApplication::exit() stops every later loop too; an exec() clears that for the next tests.
    QTimer::singleShot(0, &scope, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
}

// ---- forms that go away ----

TEST_F(QtDriverTest, ADestroyedFormsViewGoesWithIt) {
    MemoryDataset rows{"rows", sampleColumns(), sampleRows()};
    MemoryDataset list{"list", listColumns(), listRows()};
    rows.open();
    list.open();
    // The form lives in a unique_ptr so it can be destroyed while the datasets live on.
    auto first = std::make_unique<SampleForm>(rows, list);
    const ui::Form* gone = first.get();
    // Calling view gives the form a view before it is destroyed.
    driver.view(*first);
    first.reset();
    // existingView finds nothing for the destroyed form's address.
    EXPECT_EQ(driver.existingView(*gone), nullptr);
    rows.setRecNo(2);  // the dataset outlives the form; nothing of the old view hears it
    // A new form, maybe at the same address, gets a view of its own controls.
    SampleForm second(rows, list);
    // The text is set before the new form has a view, so its view must read the text from the
    // control, not from anything of the old view.
    second.Edit1.setText("новый");
    auto* edit = qobject_cast<QLineEdit*>(driver.view(second).widgetFor(second.Edit1));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QString::fromUtf8("новый"));
    // The widget maps back to the new form's control.
    EXPECT_EQ(driver.view(second).controlAt(edit), &second.Edit1);
}

// ---- screenshots and pictures ----

TEST_F(QtDriverTest, GrabFormWritesAPictureOfTheDialog) {
    MemoryDataset rows{"rows", sampleColumns(), sampleRows()};
    MemoryDataset list{"list", listColumns(), listRows()};
    rows.open();
    list.open();
    {
        // The inner block destroys the form before the datasets it reads.
        SampleForm form(rows, list);
        // The temporary directory and the picture are removed when dir leaves the block.
        QTemporaryDir dir;
        QString path = dir.filePath("TForm99.png");
        ASSERT_TRUE(qt::grabForm(form, path));
        QFileInfo file(path);
        ASSERT_TRUE(file.exists());
        // More than 1000 bytes rules out an empty or tiny PNG.
        EXPECT_GT(file.size(), 1000);
        QImage shot(path);
        ASSERT_FALSE(shot.isNull());
        // The image is in device pixels, the view size times devicePixelRatio; for example,
        // 400×300 at ratio 2 gives 800×600.
        EXPECT_EQ(shot.size(), driver.view(form).size() * driver.view(form).devicePixelRatio());
        EXPECT_FALSE(driver.view(form).isVisible()) << "hidden again after the grab";
        std::set<QRgb> colours;
        // Every 7th pixel in both directions is sampled; more than 20 distinct colours means that
        // widgets were drawn.
        for (int y = 0; y < shot.height(); y += 7)
            for (int x = 0; x < shot.width(); x += 7) colours.insert(shot.pixel(x, y));
        EXPECT_GT(colours.size(), 20u) << "a rendered dialog, not a blank";
        // A copy goes to VELT_SCREENSHOT_DIR only when that variable is set, and its result is not
        // checked.
        if (const char* out = std::getenv("VELT_SCREENSHOT_DIR")) qt::grabForm(form, QDir(out).filePath("TForm99.png"));
        // The view is released while the form still exists, before the block ends.
        driver.releaseView(form);
    }
}

TEST(QtPictures, IconAndPicturesAreDrawnAtTheAskedSizes) {
    QIcon icon = qt::appIcon();
    ASSERT_FALSE(icon.isNull());
    // Each requested size comes back exactly.
    for (int s : {16, 32, 48}) EXPECT_EQ(icon.pixmap(s, s).size(), QSize(s, s));
    QImage emblem = icon.pixmap(32, 32).toImage();
    // At 32×32, pixel (0,0) is a corner and (16,2) is near the top middle.
    EXPECT_EQ(qAlpha(emblem.pixel(0, 0)), 0) << "the corners are see-through";
    EXPECT_GT(qAlpha(emblem.pixel(16, 2)), 0) << "a tooth at the top";

    QPixmap plant = qt::picture("Image1", QSize(640, 400));
    EXPECT_EQ(plant.size(), QSize(640, 400));
    QImage img = plant.toImage();
    std::set<QRgb> colours;
    // Every 10th pixel of 640×400 gives 64×40 = 2560 samples; more than 50 colours means a drawn
    // picture.
    for (int y = 0; y < img.height(); y += 10)
        for (int x = 0; x < img.width(); x += 10) colours.insert(img.pixel(x, y));
    EXPECT_GT(colours.size(), 50u);

    // Image7 has no picture of its own, yet it must still come back at the requested size.
    QPixmap other = qt::picture("Image7", QSize(120, 80));
    EXPECT_EQ(other.size(), QSize(120, 80));
    EXPECT_NE(other.toImage(), qt::picture("Image1", QSize(120, 80)).toImage()) << "an unknown name gets a placeholder";
}

} // namespace
} // namespace velt::test
