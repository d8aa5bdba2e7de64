#pragma once
#include <functional>

#include "tests/support/test_db.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/test_driver.h"

namespace velt::test {

// A database and the dispatch point with the test driver, for windows built in the test.
class DispatchTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ui::Application::instance().reset();
        ui::Application::instance().setDriver(&driver);
        ui::Application::instance().setConnection(&dm->ADO_DB);
    }
    void TearDown() override {
        ui::Application::instance().reset();
        ui::Application::instance().setDriver(nullptr);
        DbTest::TearDown();
    }
    // Shows the form, runs the person's actions in it and closes it if they did not.
    void shown(ui::Form& f, std::function<void()> body) {
        driver.onShow(f.name(), [body](ui::Form& form) {
            body();
            if (form.isShowing()) form.close();
        });
        f.showModal();
    }
    ui::TestDriver driver;
};

} // namespace velt::test
