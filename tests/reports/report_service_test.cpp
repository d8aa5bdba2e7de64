#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <fstream>

#include "data/db_error.h"
#include "tests/reports/reports_fixture.h"

namespace velt {
namespace {

// report_service in the installation file: the report windows read through a read-only
// session of their own on that service (a standby in a plant; here a second service naming
// the test's database), and nothing is written there. Without it they read through the main
// connection.
class ReportService : public test::ReportsData {};

TEST_F(ReportService, ReportsReadWhereTheInstallationSaysAndNeverWriteThere) {
    std::ofstream(std::getenv("PGSERVICEFILE"), std::ios::app)
        << "\n[" << service() << "_reports]\nhost=" << test::TestCluster::instance().socketDir()
        << "\nport=" << test::TestCluster::instance().port() << "\ndbname=" << db->name() << "\n";
    struct Case {
        const char* name;
        std::string reportService;
    };
    for (const Case& c : {Case{"Named", service() + "_reports"}, Case{"NotNamed", ""}}) {
        SCOPED_TRACE(c.name);
        InstallationConfig installation;
        installation.reportService = c.reportService;
        makeForms({service()}, installation);
        logIn();
        TDataModule6& dm = *forms->DataModule6;
        std::vector<std::string> onReports;
        dm.REPORT_DB.setStatementHook([&](const Statement& s) { onReports.push_back(s.text); });
        inForm(summary(), [] {});
        bool separate = !c.reportService.empty();
        EXPECT_EQ(&summary().svod.connection(), separate ? &dm.REPORT_DB : &dm.ADO_DB);
        EXPECT_EQ(&sheet().h_tabel.connection(), separate ? &dm.REPORT_DB : &dm.ADO_DB);
        auto readsTheSummary = [](const std::vector<std::string>& texts) {
            for (auto& t : texts)
                if (t.find("from accounts_dep.smena s join") != std::string::npos) return true;
            return false;
        };
        EXPECT_EQ(readsTheSummary(onReports), separate);
        EXPECT_EQ(readsTheSummary(statementTexts()), !separate);
        EXPECT_EQ(dm.REPORT_DB.isConnected(), separate);
        if (separate) {
            EXPECT_NE(PQbackendPID(dm.REPORT_DB.handle()), PQbackendPID(dm.ADO_DB.handle()));
            auto r = dm.REPORT_DB.run("show transaction_read_only");
            EXPECT_EQ(std::string(PQgetvalue(r.get(), 0, 0)), "on");
            EXPECT_THROW(dm.REPORT_DB.run("delete from accounts_dep.h_tabel"), DbError);
            auto main = dm.ADO_DB.run("show transaction_read_only");
            EXPECT_EQ(std::string(PQgetvalue(main.get(), 0, 0)), "off");
            // The report server drops the session: the report that finds it gone says so, and
            // the next one reads there again.
            // (waiting at most 5 s for the session to end)
            db->exec("select pg_terminate_backend(" + std::to_string(PQbackendPID(dm.REPORT_DB.handle())) + ", 5000)");
            inForm(summary(), [] {});
            ASSERT_EQ(driver.messages.size(), 1u);
            EXPECT_EQ(driver.messages[0].text,
                      "Связь с сервером базы данных была прервана и восстановлена.\n"
                      "Последнее действие не сохранено: повторите его.");
            onReports.clear();
            inForm(summary(), [] {});
            EXPECT_EQ(driver.messages.size(), 1u);
            EXPECT_TRUE(dm.REPORT_DB.isConnected());
            EXPECT_TRUE(readsTheSummary(onReports));
        }
        clearStatements();
    }
}

} // namespace
} // namespace velt
