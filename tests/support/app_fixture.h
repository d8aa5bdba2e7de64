#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/forms.h"
#include "tests/support/test_db.h"
#include "ui/form.h"
#include "ui/test_driver.h"

namespace velt::test {

// The whole client on a fresh database, reached through a libpq service of its own: every
// window, the data module (connected only once a test logs in), and the test driver in place
// of a person. Statements the client sends are collected.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the windows for these command-line arguments (default: this test's service),
    // with the installation settings given (default: none). Nothing connects yet, as at
    // the client's start.
    void makeForms(std::vector<std::string> arguments = {}, InstallationConfig installation = {});
    const std::string& service() const { return service_; }

    // Connects as a test login as the login window would, without showing it: the login's
    // rights set, the decimal separator "."; for tests of single windows. The statements
    // collected start after it.
    void connectAsUser(const std::string& login = "velt_test");
    // Shows the form modally; `body` acts in it and the form is closed afterwards if still open.
    void inForm(ui::Form& form, const std::function<void()>& body);
    // Queues what happens when `formName` is shown (closed afterwards if still open).
    void whenShown(const std::string& formName, const std::function<void()>& body);

    std::vector<std::string> statementTexts() const;
    // Exactly one message was shown, an error ("Ошибка", stop icon) with this text.
    void expectOnlyError(const std::string& text) const;
    // The statements other than reads, in the order sent; the stock routines (which write
    // through a select) among them with their parameters in place: "select
    // stk_stocks.consume('app_spec:70', '101', ...)".
    std::vector<std::string> writes() const;
    static std::string withParams(const Statement& statement);
    void clearStatements() { statements.clear(); }

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<Forms> forms;
    ui::TestDriver driver;
    std::vector<Statement> statements;

private:
    std::string service_;
    std::string serviceFile_;
};

} // namespace velt::test
