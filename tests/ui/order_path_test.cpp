#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/program.h"
#include "data/query.h"
#include "tests/support/app_fixture.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/printing.h"
#include "ui/script_driver.h"

namespace velt {
namespace {

// Nobody is ever asked anything while the client holds a transaction (and so perhaps a row
// lock another workstation waits for): the script driver checks it at every message box and
// every modal window, and fails the scenario otherwise.
class QuestionsOutsideTransactions : public test::AppTest {
protected:
    void TearDown() override {
        ui::setPdfWriter({});
        AppTest::TearDown();
    }
    // Runs a scenario through the whole client on this test's database; returns the failure.
    std::string runScenario(std::istream& in, const std::string& name) {
        ui::ScriptDriver script(in, out, name);
        script.setBaseForms({"TForm23", "TForm1"});
        ui::setPdfWriter([](const ui::Printout&, const std::string&) {});
        ui::Application::instance().setDriver(&script);
        std::string failure;
        try {
            runClient({service()});
            script.finish();
        } catch (const ui::UiError& e) {
            failure = e.what();
        }
        ui::Application::instance().setDriver(&driver);
        checked = script.checkedShowings();
        return failure;
    }
    std::ostringstream out;
    int checked = 0;
};

TEST_F(QuestionsOutsideTransactions, TheWholeOrderPath) {
    std::ifstream in(std::string(VELT_SOURCE_DIR) + "/tests/scenarios/order_path.scn");
    ASSERT_TRUE(in) << "no order_path.scn";
    EXPECT_EQ(runScenario(in, "order_path.scn"), "") << out.str();
    // Every window of the path and its messages were looked at.
    EXPECT_GT(checked, 100) << out.str();
    EXPECT_NE(out.str().find("MESSAGE "), std::string::npos);
}

// The check itself: a window whose handler asks a question past the dispatch point's
// commit, with its transaction still open on the server, fails the scenario at that question.
class Asking : public ui::Form {
public:
    Asking() : Form("TAsking", "Вопрос") {}
    ui::Button& Ask = add<ui::Button>("Button1", "Спросить");
};

TEST_F(QuestionsOutsideTransactions, AQuestionInsideATransactionFailsTheScenario) {
    makeForms();
    connectAsUser();
    Connection& c = forms->DataModule6->ADO_DB;
    ui::Application::instance().setConnection(&c);
    Asking f;
    f.Ask.onClick = [&] {
        Query q(c, "q", "select * from cmn_msm.msm for update");
        q.open();
        ui::Application::instance().driver().message("Продолжить?", "Вопрос", ui::Icon::Question, ui::Buttons::YesNo);
    };
    std::istringstream in("answer Да\nclick TAsking.Button1\nclose TAsking\n");
    ui::ScriptDriver script(in, out, "asking.scn");
    script.setBaseForms({"TAsking"});
    ui::Application::instance().setDriver(&script);
    std::string failure;
    try {
        f.showModal();
    } catch (const ui::UiError& e) {
        failure = e.what();
    }
    ui::Application::instance().setDriver(&driver);
    EXPECT_NE(failure.find("asking.scn:2: click TAsking.Button1: the message \"Продолжить?\" is shown while the "
                           "client's transaction is open on the server"),
              std::string::npos)
        << failure;
    EXPECT_FALSE(c.holdsTransaction());

    // The test driver refuses the same.
    std::string refused;
    driver.onShow("TAsking", [&](ui::Form&) {
        try {
            f.Ask.click();
        } catch (const ui::UiError& e) {
            refused = e.what();
        }
        f.close();
    });
    f.showModal();
    EXPECT_EQ(refused, "the message \"Продолжить?\" is shown while the client's transaction is open on the server");
}

} // namespace
} // namespace velt
