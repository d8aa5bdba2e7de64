#include <gtest/gtest.h>

#include "orders/production_requests.h"
#include "shopfloor/shift_actions.h"
#include "tests/shopfloor/shopfloor_fixture.h"

namespace velt {
namespace {

using test::Rows;

// "Очистить работы" of the production-request register, reached through "Заявки" of the
// shift journal: every record of a line goes, with all it did.
class ClearWorks : public test::ShopfloorData {
protected:
    void SetUp() override {
        ShopfloorData::SetUp();
        logIn();
    }
    long long save(int worker, int operation, const std::string& pieces, int hours) {
        NewShiftRecord r;
        r.workerId = worker;
        r.itemId = 102;
        r.requestId = 60;
        r.requestLineId = kLine;
        r.processId = 201;
        r.operationId = operation;
        r.date = day();
        r.quantity = pieces;
        r.hours = hours;
        SavedShiftRecord saved = saveNewShiftRecord(forms->DataModule6->ADO_DB, r);
        EXPECT_FALSE(saved.refusal) << saved.refusal.message;
        return saved.recordId;
    }
    // The journal's "Заявки", the line of the register made current and `body` run there.
    void inRegister(const std::function<void()>& body) {
        inJournal([&] {
            whenShown("TForm55", [&] {
                TForm55& r = *forms->Form55;
                r.CheckBox1.setCheckedByUser(true);
                ASSERT_TRUE(r.app_spec.locate("id", (long long)kLine));
                body();
                r.Button4.click();
            });
            journal().Button7.click();
            EXPECT_FALSE(forms->Form55->Button1.isVisible());  // only while the journal has it open
            EXPECT_FALSE(forms->Form55->app_spec.isActive());
        });
    }
    std::string lineMarks() {
        return db->value("select state || ' ' || done::numeric(15,2) || ' ' || accept_stock || ' ' ||"
                         " job_price::numeric(15,2) from mnf_app.app_spec where id=70");
    }
};

TEST_F(ClearWorks, EveryRecordOfTheLineGoesWithWhatItWroteOff) {
    Rows stockBefore = stock();
    // The cut writes off sheet, the painting paint; two workers on one day.
    save(40, 401, "10", 8);
    save(41, 402, "10", 6);
    save(42, 403, "3", 4);
    long long otherDay = insertRecord(43, 401, "0", 5, 1, "2026-03-04");
    db->exec("update accounts_dep.smena set id_doc_item=0 where id=" + std::to_string(otherDay));
    db->exec("update mnf_app.app_spec set accept_stock=1, job_price=99 where id=70");
    ASSERT_NE(stock(), stockBefore);
    ASSERT_EQ(records().size(), 4u);

    std::string shownDone;
    inRegister([&] {
        TForm55& r = *forms->Form55;
        EXPECT_TRUE(r.Button1.isVisible());
        EXPECT_TRUE(r.Button1.isEnabled());
        r.Button1.click();
        shownDone = r.app_spec.field("done").asString();  // the register shows the result
    });
    EXPECT_EQ(shownDone, "0");
    EXPECT_EQ(records(), (Rows{"43 0.00/0 5h 1"}));  // another line's record stays
    EXPECT_EQ(counters(), "0.00 2 | 401:0 402:0 403:0");
    EXPECT_EQ(lineMarks(), "2 0.00 0 0.00");
    EXPECT_EQ(stock(), stockBefore);
    for (const std::string& row : timeSheet())
        EXPECT_EQ(row.substr(row.rfind('|') + 1), "") << row;  // no hours left on the cleared day
    EXPECT_TRUE(errors().empty());
}

// A finished line marked for a finished-goods receipt whose last record is deleted goes back
// to production unmarked: its labour cost counted that record.
TEST_F(ClearWorks, ADeletedRecordUnmarksItsLineForTheReceipt) {
    save(40, 401, "10", 8);
    save(41, 402, "10", 6);
    long long last = save(42, 403, "10", 4);
    db->exec("update mnf_app.app_spec set accept_stock=1, job_price=575 where id=70");
    ASSERT_EQ(lineMarks(), "3 10.00 1 575.00");
    deleteShiftRecord(forms->DataModule6->ADO_DB, last);
    EXPECT_EQ(lineMarks(), "2 0.00 0 0.00");
    EXPECT_EQ(counters(), "0.00 2 | 401:10 402:10 403:0");
}

struct UntouchedCase {
    const char* name;
    const char* line;  // the line's state as set before clearing
};

class ClearWorksNothing : public ClearWorks, public ::testing::WithParamInterface<UntouchedCase> {};

// A line not in production, or one whose products are already received, keeps its records.
TEST_P(ClearWorksNothing, LeavesTheLineAsItIs) {
    save(40, 401, "4", 8);
    db->exec(std::string("update mnf_app.app_spec set ") + GetParam().line + " where id=70");
    std::string marks = lineMarks();
    Rows stockBefore = stock(), sheet = timeSheet();
    inRegister([&] { forms->Form55->Button1.click(); });
    EXPECT_EQ(records().size(), 1u);
    EXPECT_EQ(lineMarks(), marks);
    EXPECT_EQ(stock(), stockBefore);
    EXPECT_EQ(timeSheet(), sheet);
}

INSTANTIATE_TEST_SUITE_P(Lines, ClearWorksNothing, ::testing::Values(
    UntouchedCase{"InStock", "state=1"},
    UntouchedCase{"Shipped", "state=5"},
    UntouchedCase{"Received", "state=3, accept_stock=2"}),
    [](const auto& info) { return std::string(info.param.name); });

// The logins kept from changing the journal may look at the register but not clear.
TEST_F(ClearWorks, IsOffForTheLoginsThatMayNotChangeTheJournal) {
    save(40, 401, "4", 8);
    logIn("vestra");
    inRegister([&] {
        EXPECT_TRUE(forms->Form55->Button1.isVisible());
        EXPECT_FALSE(forms->Form55->Button1.isEnabled());
    });
    EXPECT_EQ(records().size(), 1u);
}

} // namespace
} // namespace velt
