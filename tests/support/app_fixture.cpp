/*
 * Runs the whole client against a fresh database for each test, reached through a libpq service
 * file of the test's own, with the UI dispatch point routed to the test driver. Every statement
 * the client sends is recorded through a hook on its connection. SetUp must run before makeForms,
 * since the default service name comes from it. TearDown undoes SetUp in reverse, windows first
 * and database last, and writes and withParams turn the recorded statements into text that tests
 * compare.
 */
#include "tests/support/app_fixture.h"

#include <cstdlib>
#include <fstream>

#include "app/login.h"
#include "ui/application.h"

namespace velt::test {

void AppTest::SetUp() {
    auto& cluster = TestCluster::instance();
    db = std::make_unique<TestDatabase>();
    // A service file of this test's own, so parallel tests never write the same file.
    service_ = "velt_" + db->name();
    serviceFile_ = cluster.root() + "/svc-" + db->name() + ".conf";
    {
        std::ofstream out(serviceFile_);
        out << "[" << service_ << "]\nhost=" << cluster.socketDir() << "\nport=" << cluster.port()
            << "\ndbname=" << db->name() << "\n";
    }
    // The last argument 1 overwrites any earlier value, so libpq resolves this test's service name
    // from this file for the whole process.
    setenv("PGSERVICEFILE", serviceFile_.c_str(), 1);
    ui::Application::instance().reset();
    ui::Application::instance().setDriver(&driver);
}

void AppTest::TearDown() {
    // Windows are destroyed first, while the application and the database they use still exist.
    forms.reset();
    ui::Application::instance().reset();
    ui::Application::instance().setDriver(nullptr);
    std::remove(serviceFile_.c_str());
    db.reset();
}

void AppTest::makeForms(std::vector<std::string> arguments, InstallationConfig installation) {
    forms.reset();
    // An empty list falls back to this test's service, the same as starting the client with only
    // the service name.
    if (arguments.empty()) arguments = {service_};
    forms = std::make_unique<Forms>(std::move(arguments), std::move(installation));
    forms->DataModule6->ADO_DB.setStatementHook([this](const Statement& s) { statements.push_back(s); });
}

void AppTest::connectAsUser(const std::string& login) {
    if (!forms) makeForms();
    forms->DataModule6->ConnectAsUser(forms->target(), login, "velt-test");
    forms->Form23->SetPermissions(login);
    forms->DataModule6->DbDecimalSeparator.assign(1, '.');  // assign: gcc 12 warns falsely on = "."
    // Only statements sent after login stay collected.
    statements.clear();
}

void AppTest::inForm(ui::Form& form, const std::function<void()>& body) {
    whenShown(form.name(), body);
    form.showModal();
}

void AppTest::whenShown(const std::string& formName, const std::function<void()>& body) {
    driver.onShow(formName, [body](ui::Form& f) {
        body();
        // The body may already have closed the form or ended the application, so closing happens
        // only if the form is still showing and the application is running.
        if (f.isShowing() && !ui::Application::instance().isTerminated()) f.close();
    });
}

void AppTest::expectOnlyError(const std::string& text) const {
    ASSERT_EQ(driver.messages.size(), 1u) << "expected only the error: " << text;
    EXPECT_EQ(driver.messages[0].text, text);
    EXPECT_EQ(driver.messages[0].caption, "Ошибка");
    EXPECT_EQ(driver.messages[0].icon, ui::Icon::Stop);
}

std::vector<std::string> AppTest::writes() const {
    std::vector<std::string> out;
    for (auto& s : statements) {
        // substr copes with texts shorter than six characters, and lowercasing lets "SELECT" count
        // as a read too.
        std::string head = s.text.substr(0, 6);
        for (auto& c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (head != "select") out.push_back(s.text);
        // The stock routines write through a select: shown with their values in place.
        else if (s.text.rfind("select stk_stocks.", 0) == 0) out.push_back(withParams(s));
    }
    return out;
}

std::string AppTest::withParams(const Statement& s) {
    std::string text = s.text;
    // Marks are replaced from the highest number down, so "$1" never matches the start of "$10".
    // The search resumes past each inserted value, and a null parameter becomes an unquoted null.
    for (size_t i = s.params.size(); i > 0; --i) {
        std::string mark = "$" + std::to_string(i);
        const auto& p = s.params[i - 1];
        std::string value = p ? "'" + *p + "'" : "null";
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

std::vector<std::string> AppTest::statementTexts() const {
    std::vector<std::string> out;
    for (auto& s : statements) out.push_back(s.text);
    return out;
}

} // namespace velt::test
