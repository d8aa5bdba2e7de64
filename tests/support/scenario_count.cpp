/*
 * Runs a scenario script through the whole client while counting what its connection sends, and
 * gives the scenario a database reached through a service file of its own. The counting driver
 * stands in as the application's driver for the run, so it sees each modal form and hooks the
 * connection at that point.
 */
#include "tests/support/scenario_count.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/forms.h"
#include "app/program.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/printing.h"
#include "ui/script_driver.h"

namespace velt::test {

ServiceDatabase::ServiceDatabase(const std::string& host, const std::string& port) {
    auto& cluster = TestCluster::instance();
    db_ = std::make_unique<TestDatabase>();
    service_ = "velt_" + db_->name();
    file_ = cluster.root() + "/svc-" + db_->name() + ".conf";
    std::ofstream out(file_);
    out << "[" << service_ << "]\nhost=" << (host.empty() ? cluster.socketDir() : host)
        << "\nport=" << (port.empty() ? cluster.port() : port) << "\ndbname=" << db_->name() << "\n";
    out.close();
    // Every later libpq service lookup in the process now reads this file, which names only this
    // one service.
    setenv("PGSERVICEFILE", file_.c_str(), 1);
}

ServiceDatabase::~ServiceDatabase() {
    std::remove(file_.c_str());
    db_.reset();
}

namespace {

// Leading blanks and parentheses are skipped and six letters are compared without case: "(SELECT
// 1" gives "select", and "WITH x" starts with "with".
bool readsData(const std::string& text) {
    size_t at = text.find_first_not_of(" \t\r\n(");
    std::string head = text.substr(at == std::string::npos ? text.size() : at, 6);
    for (auto& c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
    return head == "select" || head.rfind("with", 0) == 0;
}

// The script driver, counting on the client's connection whatever passes between showings.
class CountingDriver : public ui::ScriptDriver {
public:
    using ScriptDriver::ScriptDriver;
    void runModal(ui::Form& form) override {
        watch();
        ScriptDriver::runModal(form);
        watch();
    }
    ScenarioCount count;

private:
    void watch() {
        Connection& c = forms().DataModule6->ADO_DB;
        // The hook is set once per connection object; a new connection restarts the round-trip
        // baseline, while statements keep adding up.
        if (&c != watched_) {
            watched_ = &c;
            first_ = c.roundTrips();
            c.setStatementHook([this](const Statement& s) {
                ++count.statements;
                if (readsData(s.text)) ++count.reads;
            });
        }
        count.roundTrips = c.roundTrips() - first_;
    }
    Connection* watched_ = nullptr;
    long long first_ = 0;
};

} // namespace

ScenarioCount countScenario(const std::string& scenarioPath, const std::string& service) {
    std::ifstream in(scenarioPath);
    if (!in) return {0, 0, 0, "no scenario " + scenarioPath, ""};
    std::ostringstream out;
    ui::Driver* before = nullptr;
    // driver() throws when none is in place; before then stays null, and null is put back
    // afterwards.
    try {
        before = &ui::Application::instance().driver();
    } catch (const std::exception&) {
        // none in place (the benchmarks)
    }
    CountingDriver script(in, out, scenarioPath);
    script.setBaseForms({"TForm23", "TForm1"});
    ui::setPdfWriter([](const ui::Printout&, const std::string&) {});
    ui::Application::instance().setDriver(&script);
    try {
        runClient({service});
        script.finish();
    } catch (const std::exception& e) {
        // The counts gathered up to the throw are kept, with its message as the failure.
        script.count.failure = e.what();
    }
    ui::setPdfWriter({});
    ui::Application::instance().setDriver(before);
    script.count.output = out.str();
    return script.count;
}

} // namespace velt::test
