#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/forms.h"
#include "app/main_window.h"
#include "reports/time_sheet_hours.h"
#include "shopfloor/shift_journal.h"
#include "supply/purchase_actions.h"
#include "tests/support/app_fixture.h"
#include "tests/support/scenario_count.h"
#include "ui/application.h"

namespace velt {
namespace {

// What a far workstation waits for: the round trips of windows and actions, with fixed
// limits (the counts are exact, so they are tests; the time over a slow link is a benchmark).
class RoundTrips : public test::AppTest {
protected:
    long long trips() const { return forms->DataModule6->ADO_DB.roundTrips(); }
};

std::string scenario(const char* name) { return std::string(VELT_SOURCE_DIR) + "/tests/scenarios/" + name; }

// Every window of the main menu, opened and closed in turn: reads go without BEGIN and
// COMMIT, and what a window shows at once is read at once, so the walk makes no more round
// trips than it sends statements that read data.
TEST_F(RoundTrips, TheMainMenuWalk) {
    auto walk = test::countScenario(scenario("menu_walk.scn"), service());
    ASSERT_EQ(walk.failure, "") << walk.output;
    EXPECT_GT(walk.reads, 20);
    EXPECT_EQ(walk.reads, walk.statements);  // nothing but reads
    EXPECT_LE(walk.roundTrips, walk.reads) << walk.roundTrips << " round trips for " << walk.reads << " reads";
}

// The whole way of an order: every write transaction pays its COMMIT, nothing else is added;
// at most 1.3 round trips a statement.
TEST_F(RoundTrips, TheOrderPath) {
    auto path = test::countScenario(scenario("order_path.scn"), service());
    ASSERT_EQ(path.failure, "") << path.output;
    EXPECT_GT(path.statements, 300);
    EXPECT_LE(path.roundTrips * 10, path.statements * 13)
        << path.roundTrips << " round trips for " << path.statements << " statements";
}

// A window that shows several lists reads them in one round trip, with the same statements
// in the same order as one after another.
struct WindowCase {
    const char* name;
    std::function<ui::Form&(Forms&)> form;
    int statements;  // that read data
    long long roundTrips;
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class WindowRoundTrips : public RoundTrips, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowRoundTrips, OpeningReadsTogether) {
    connectAsUser();
    ui::Form& form = GetParam().form(*forms);
    // the boxes' limits are read once per window, on its first showing
    inForm(form, [] {});
    clearStatements();
    long long before = trips();
    inForm(form, [] {});
    EXPECT_EQ(int(statements.size()), GetParam().statements);
    EXPECT_EQ(trips() - before, GetParam().roundTrips);
    EXPECT_FALSE(forms->DataModule6->ADO_DB.holdsTransaction());
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowRoundTrips,
    ::testing::Values(WindowCase{"TheShiftJournalsFourShifts", [](Forms& f) -> ui::Form& { return *f.Form45; }, 4, 1},
                      WindowCase{"TheTimeSheetsYearsAndDepartments",
                                 [](Forms& f) -> ui::Form& { return *f.Form72; }, 3, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoundTrips, TheFourShiftListsAreTheStatementsReadOneByOne) {
    connectAsUser();
    TForm45& journal = *forms->Form45;
    inForm(journal, [] {});
    auto together = statements;
    clearStatements();
    TDataModule6& d = *forms->DataModule6;
    for (int shift = 1; shift <= 4; ++shift) d.smena(shift).close();
    for (int shift = 1; shift <= 4; ++shift) d.smena(shift).open();
    ASSERT_EQ(statements.size(), 4u);
    ASSERT_GE(together.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(together[together.size() - 4 + i].text, statements[i].text);
        EXPECT_EQ(together[together.size() - 4 + i].params, statements[i].params);
    }
}

// An action keeps its lock and its re-check: BEGIN goes with the locking read, the write
// follows, COMMIT ends it.
struct ActionCase {
    const char* name;
    const char* prepare;  // as administrator
    std::function<void(Connection&)> action;
    long long roundTrips;
};
void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

class ActionRoundTrips : public RoundTrips, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(ActionRoundTrips, LockWriteCommit) {
    connectAsUser();
    if (*GetParam().prepare) db->exec(GetParam().prepare);
    long long before = trips();
    GetParam().action(forms->DataModule6->ADO_DB);
    EXPECT_EQ(trips() - before, GetParam().roundTrips);
    EXPECT_FALSE(forms->DataModule6->ADO_DB.holdsTransaction());
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ActionRoundTrips,
    ::testing::Values(
        // lock (with BEGIN), COMMIT
        ActionCase{"AGoneLineIsLockedAndLeft", "",
                   [](Connection& c) { EXPECT_EQ(SwitchPurchaseLine(c, 999), PurchaseLineOutcome::Gone); }, 2},
        // lock (with BEGIN), update, COMMIT
        ActionCase{"ALineSwitchedToPurchasing",
                   "insert into stk_purchase.purchase_doc(id, id_person, d_in) values (1, 0, date '2026-01-01');"
                   "insert into stk_purchase.purchase_spec(id, id_purchase_doc, id_gds, cnt, cnt_need, gds_price)"
                   " values (7, 1, 0, 1, 1, 5)",
                   [](Connection& c) { EXPECT_EQ(SwitchPurchaseLine(c, 7), PurchaseLineOutcome::Done); }, 3}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velt
