#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <set>
#include <string>

#include "data/connection.h"
#include "tests/support/standby_pair.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/test_driver.h"

namespace velt {
namespace {

// A window of the test's own that saves one numbered record a click.
class Rec : public ui::Form {
public:
    Rec() : Form("TRec", "Запись") { cancelButton = &Exit; }
    ui::Button& Save = add<ui::Button>("Button1", "Записать");
    ui::Button& Exit = add<ui::Button>("Button2", "Выход");
};

// The data source names both servers; the primary dies at once (pg_ctl stop -m immediate)
// while the window is open and the standby is promoted. The next action finds the new
// primary, says it was not saved, the window stays, and the action repeated is saved there.
// With synchronous replication every record the client called saved is on the new primary.
TEST(Failover, TheClientGoesOnOnThePromotedStandbyAndLosesNoSavedRecord) {
    test::StandbyPair pair(true);
    pair.value("primary", "create table rec(n int primary key)");
    Connection connection;
    connection.connect(pair.bothServers());
    ui::TestDriver driver;
    auto& app = ui::Application::instance();
    app.reset();
    app.setDriver(&driver);
    app.setConnection(&connection);
    Rec f;
    int next = 1;
    std::set<std::string> saved;
    // A click that shows no message saved its record.
    auto save = [&] {
        size_t shown = driver.messages.size();
        int n = next;
        f.Save.click();
        if (driver.messages.size() == shown) {
            saved.insert(std::to_string(n));
            ++next;
        }
    };
    f.Save.onClick = [&] { connection.run("insert into rec values (" + std::to_string(next) + ")"); };
    f.Exit.onClick = [&] { f.close(); };
    bool stillShown = false;
    driver.onShow("TRec", [&](ui::Form&) {
        for (int i = 0; i < 5; ++i) save();
        pair.killPrimary();
        pair.promote();
        save();  // interrupted: not saved
        stillShown = f.isShowing();
        save();
        save();
        f.Exit.click();
    });
    f.showModal();
    app.reset();
    app.setDriver(nullptr);

    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text,
              "Связь с сервером базы данных была прервана и восстановлена.\n"
              "Последнее действие не сохранено: повторите его.");
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(saved.size(), 7u);
    EXPECT_EQ(std::string(PQport(connection.handle())), pair.standbyPort());
    EXPECT_EQ(pair.value("standby", "select pg_is_in_recovery()"), "f");
    std::string reported;
    for (auto& n : saved) reported += (reported.empty() ? "" : ",") + n;
    EXPECT_EQ(reported, "1,2,3,4,5,6,7");
    EXPECT_EQ(pair.value("standby", "select string_agg(n::text, ',' order by n) from rec"), reported);
}

} // namespace
} // namespace velt
