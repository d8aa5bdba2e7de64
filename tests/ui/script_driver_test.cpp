/*
 * Tests ScriptDriver, which reads scenario commands and applies them to whichever modal window is
 * active. Outer opens Inner modally, so commands addressed to TInner run inside Inner's showModal
 * until a close command ends it, and control then returns to the Open handler. An answer command
 * queues the reply to the next question. Message boxes, printed controls, print previews and PDFs
 * are echoed to the output stream. Any failure throws UiError with the message prefixed by the
 * scenario name, the line and the command. The fixture wires every handler in SetUp and swaps the
 * PDF writer for a recorder.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "ui/application.h"
#include "ui/form.h"
#include "ui/printing.h"
#include "ui/script_driver.h"

namespace velt {
namespace {

// Two windows: the outer one opens the inner one modally and prints a sheet; the inner asks
// before deleting and prints nothing.
class Outer : public ui::Form {
public:
    Outer() : Form("TOuter", "Список") {}
    ui::Button& Open = add<ui::Button>("Button1", "Открыть");
    ui::Button& Off = add<ui::Button>("Button2", "Нельзя");
    ui::Button& Print = add<ui::Button>("Button5", "Печать");
    ui::Label& Status = add<ui::Label>("Label1", "");
    ui::Timer& Timer1 = add<ui::Timer>("Timer1", 1000, true);
    // Returning true makes TOuter printable. Inner has no override, which is why a pdf of TInner
    // fails with "prints nothing".
    bool printout(ui::Printout& out) const override {
        out.title = "Ведомость № 1";
        out.rows = {{"1", "Лист 2 мм"}};
        return true;
    }
};

class Inner : public ui::Form {
public:
    Inner() : Form("TInner", "Редактор") {}
    ui::Edit& Edit1 = add<ui::Edit>("Edit1");
    ui::Button& Delete = add<ui::Button>("Button3", "Удалить");
    ui::Button& Done = add<ui::Button>("Button4", "Выход");
    ui::CheckBox& Check = add<ui::CheckBox>("CheckBox1", "Склад");
    ui::ComboBox& Kind = add<ui::ComboBox>("type_combo");
    ui::DatePicker& Date = add<ui::DatePicker>("DateT");
};

class Script : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::instance().reset();
        // The disabled button is what the "disabled" failure case clicks.
        outer.Off.setEnabled(false);
        outer.Open.onClick = [this] {
            inner.showModal();
            // Runs only after Inner's modal loop ends, so printing Label1 after "close TInner"
            // shows the text typed into Inner.
            outer.Status.setCaption("закрыт: " + inner.Edit1.text());
        };
        // Each tick command fires the handler once, so one tick leaves ticks at 1.
        outer.Timer1.onTimer = [this] { ++ticks; };
        inner.Kind.setItems({"Склад ГП", "Склад заготовок", "Склад сырья"});
        inner.Delete.onClick = [this] {
            if (ui::MessageBox("Удалить строку?", "Удаление", ui::Icon::Question, ui::Buttons::YesNo) == ui::Answer::Yes)
                ui::MessageBox("Удалено", "Сообщение", ui::Icon::Information);
        };
        inner.Done.onClick = [this] { inner.close(); };
        outer.Print.onClick = [this] { ui::Application::instance().printPreview(outer); };
        ui::setPdfWriter([this](const ui::Printout& p, const std::string& path) {
            // Paths under /nonexistent/ throw, which gives the pdf_unwritable case its failure.
            // Every other path is recorded with the printout's title.
            if (path.rfind("/nonexistent/", 0) == 0) throw std::runtime_error("cannot write the file " + path);
            written.emplace_back(path, p.title);
        });
    }
    void TearDown() override {
        ui::setPdfWriter({});
        ui::Application::instance().reset();
        // Each run's driver is a local, so the Application must not keep a pointer to it after the
        // test.
        ui::Application::instance().setDriver(nullptr);
    }
    // Runs a scenario with TOuter as the program's window; returns the failure, if any.
    std::string run(const std::string& text) {
        std::istringstream in(text);
        ui::ScriptDriver driver(in, out, "test.scn");
        driver.setBaseForms({"TOuter"});
        // TOuter is set as the base form, and outer.showModal consumes the commands. finish is
        // called after the windows close and can still fail, for example on an open modal or an
        // unused answer. The driver is unset on both paths before the local is destroyed.
        ui::Application::instance().setDriver(&driver);
        try {
            outer.showModal();
            driver.finish();
        } catch (const ui::UiError& e) {
            ui::Application::instance().setDriver(nullptr);
            return e.what();
        }
        ui::Application::instance().setDriver(nullptr);
        return {};
    }
    Outer outer;
    Inner inner;
    std::ostringstream out;
    int ticks = 0;
    std::vector<std::pair<std::string, std::string>> written;  // path, title
};

TEST_F(Script, NestedModalFormTakesTheFollowingCommandsUntilItCloses) {
    // "answer Да" lets the first Delete go on to the second message box, while "answer Нет" stops
    // the second Delete at its question, hence three MESSAGE lines. A checkbox prints its caption
    // with [x] when checked.
    std::string failure = run(
        "# a comment\n"
        "click TOuter.Button1\n"
        "type TInner.Edit1 \"Цех №1\"\n"
        "check TInner.CheckBox1 on\n"
        "choose TInner.type_combo \"Склад сырья\"\n"
        "date TInner.DateT 15.01.2026\n"
        "answer Да\n"
        "click TInner.\"Удалить\"\n"
        "answer Нет\n"
        "click TInner.Button3\n"
        "print TInner.Edit1\n"
        "print TInner.CheckBox1\n"
        "close TInner\n"
        "print TOuter.Label1\n"
        "tick TOuter.Timer1\n");
    EXPECT_EQ(failure, "");
    EXPECT_EQ(out.str(),
              "MESSAGE Удаление question: Удалить строку?\n"
              "MESSAGE Сообщение information: Удалено\n"
              "MESSAGE Удаление question: Удалить строку?\n"
              "Цех №1\tenabled=1\tvisible=1\n"
              "Склад [x]\tenabled=1\tvisible=1\n"
              "закрыт: Цех №1\tenabled=1\tvisible=1\n");
    EXPECT_EQ(inner.Kind.text(), "Склад сырья");
    EXPECT_EQ(inner.Date.date(), DateTime::fromYmd(2026, 1, 15));
    EXPECT_EQ(ticks, 1);
}

TEST_F(Script, PrintShowsThePreviewAndPdfWritesWhatTheWindowPrints) {
    // The click goes through printPreview and writes a PRINT line with the title. The pdf command
    // calls the writer with the given path and echoes a PDF line.
    std::string failure = run(
        "click TOuter.\"Печать\"\n"
        "pdf TOuter ведомость.pdf\n");
    EXPECT_EQ(failure, "");
    EXPECT_EQ(out.str(),
              "PRINT Ведомость № 1\n"
              "PDF ведомость.pdf: Ведомость № 1\n");
    EXPECT_EQ(written, (std::vector<std::pair<std::string, std::string>>{{"ведомость.pdf", "Ведомость № 1"}}));
}

TEST_F(Script, PdfFailsInAProgramWithoutAWriter) {
    // With the writer cleared, any pdf command fails.
    ui::setPdfWriter({});
    std::string failure = run("pdf TOuter x.pdf\n");
    EXPECT_NE(failure.find("test.scn:1: pdf TOuter x.pdf: this program writes no PDF"), std::string::npos) << failure;
}

struct FailureCase {
    const char* name;
    const char* script;
    const char* expected;  // a part of the failure line
};

class ScriptFailures : public Script, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ScriptFailures, StopWithALineNamingTheCommand) {
    const auto& c = GetParam();
    std::string failure = run(c.script);
    EXPECT_NE(failure.find(c.expected), std::string::npos) << failure;
    // Each failure, whatever its cause, must start with the scenario name and line.
    EXPECT_EQ(failure.rfind("test.scn:", 0), 0u) << failure;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptFailures, ::testing::Values(
    FailureCase{"disabled", "click TOuter.Button2\n", "test.scn:1: click TOuter.Button2: TOuter.Button2 is disabled"},
    FailureCase{"hidden_after_change", "click TOuter.Button1\nclick TOuter.Button1\n", "TOuter is not the active window"},
    FailureCase{"unknown_form", "click TNowhere.Button1\n", "unknown form TNowhere"},
    FailureCase{"unknown_control", "click TOuter.Button9\n", "unknown control TOuter.Button9"},
    FailureCase{"unknown_command", "wave TOuter\n", "unknown command wave"},
    FailureCase{"unanswered", "click TOuter.Button1\nclick TInner.Button3\n", "a question without an answer"},
    FailureCase{"modal_left_open", "click TOuter.Button1\n", "the scenario ends with TInner open"},
    FailureCase{"no_such_item", "click TOuter.Button1\nchoose TInner.type_combo \"Склад\"\n", "has no item"},
    FailureCase{"wrong_kind", "click TOuter.Label1\n", "is not a button"},
    FailureCase{"unused_answer", "answer Да\n", "no question was asked"},
    FailureCase{"pdf_of_a_window_printing_nothing", "click TOuter.Button1\npdf TInner x.pdf\n", "TInner prints nothing"},
    FailureCase{"pdf_of_a_window_not_shown", "pdf TInner x.pdf\n", "TInner is not shown"},
    FailureCase{"pdf_unwritable", "pdf TOuter /nonexistent/x.pdf\n", "cannot write the file /nonexistent/x.pdf"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptWords, QuotesHoldBlanksAndCaptionsKeepTheirQuotes) {
    // A quoted argument keeps its blanks and loses its quotes. A quoted caption after a dot stays
    // in the same word with its quotes, a backslash keeps an inner quote, and "" gives an empty
    // word.
    EXPECT_EQ(ui::splitCommand("type TForm31.Edit1 \"Цех №1\""),
              (std::vector<std::string>{"type", "TForm31.Edit1", "Цех №1"}));
    EXPECT_EQ(ui::splitCommand("click TForm36.\"Приход\""), (std::vector<std::string>{"click", "TForm36.\"Приход\""}));
    EXPECT_EQ(ui::splitCommand("type X.E \"say \\\"hi\\\"\""), (std::vector<std::string>{"type", "X.E", "say \"hi\""}));
    EXPECT_EQ(ui::splitCommand("type X.E \"\""), (std::vector<std::string>{"type", "X.E", ""}));
}

} // namespace
} // namespace velt
