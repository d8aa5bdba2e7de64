// Raising the build stamp of the version row. Nobody writes ver directly; a client started by
// the administration calls public.raise_build_stamp, which only ever moves the stamp forward,
// never past the server's present moment, and leaves the decimal separator alone.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "data/connection.h"
#include "data/db_error.h"
#include "tests/schema/two_sessions.h"
#include "tests/support/test_db.h"

namespace velt {
namespace {

// The login a client raises the stamp with: the administration's.
const char* const kStampLogin = "velt_admin_test";

enum class Outcome { Raised, Unchanged, Refused };

struct StampCase {
    const char* name;
    int storedD, storedT;
    // SQL expressions for the arguments, worked out before the call: some are relative to
    // the server's present moment
    const char* d;
    const char* t;
    Outcome outcome;
};

void PrintTo(const StampCase& c, std::ostream* os) { *os << c.d << ", " << c.t; }

// The stamp of a moment, as a client builds it: yyyymmdd and seconds since midnight.
#define STAMP_D(moment) "to_char(" moment ", 'YYYYMMDD')::integer"
#define STAMP_T(moment) "floor(extract(epoch from (" moment ")::time))::integer"

class BuildStamp : public test::DbTest, public ::testing::WithParamInterface<StampCase> {};

TEST_P(BuildStamp, OnlyGrowsUpToTheServersPresent) {
    const auto& c = GetParam();
    db->exec("update ver set d = " + std::to_string(c.storedD) + ", t = " + std::to_string(c.storedT) +
             ", delim = ','");
    auto args = db->rows(std::string("select coalesce((") + c.d + ")::text, 'null'), coalesce((" + c.t +
                         ")::text, 'null')");
    const std::string d = args[0][0], t = args[0][1];

    Connection admin;
    admin.connect(db->params(kStampLogin, "velt-test"));
    std::string result, state, message;
    try {
        ResultPtr r = admin.run("select public.raise_build_stamp(" + d + ", " + t + ")::text");
        result = PQgetvalue(r.get(), 0, 0);
    } catch (const DbError& e) {
        state = e.sqlState();
        message = e.what();
    }

    const std::string stored = db->value("select d || ' ' || t from ver");
    switch (c.outcome) {
    case Outcome::Raised:
        EXPECT_EQ(state, "") << message;
        EXPECT_EQ(result, "true");
        EXPECT_EQ(stored, d + " " + t);
        break;
    case Outcome::Unchanged:
        EXPECT_EQ(state, "") << message;
        EXPECT_EQ(result, "false");
        EXPECT_EQ(stored, std::to_string(c.storedD) + " " + std::to_string(c.storedT));
        break;
    case Outcome::Refused:
        EXPECT_EQ(state, "22023") << d << " " << t << " went through: " << result;
        EXPECT_NE(message.find("сборки"), std::string::npos) << "said in Russian: " << message;
        EXPECT_EQ(stored, std::to_string(c.storedD) + " " + std::to_string(c.storedT));
        break;
    }
    EXPECT_EQ(db->value("select delim from ver"), ",") << "the separator is the administrator's";
    EXPECT_EQ(db->value("select count(*) from ver"), "1");
}

INSTANTIATE_TEST_SUITE_P(Stamps, BuildStamp, ::testing::Values(
    StampCase{"NewerDayIsRaised", 20240101, 0, "20240102", "100", Outcome::Raised},
    StampCase{"LaterTimeOfTheSameDayIsRaised", 20240101, 100, "20240101", "101", Outcome::Raised},
    StampCase{"FirstStampOfANewDatabaseIsRaised", 0, 0, "20000101", "0", Outcome::Raised},
    StampCase{"LastSecondOfADayIsRaised", 20240101, 0, "20240101", "86399", Outcome::Raised},
    StampCase{"MinuteAgoIsRaised", 20240101, 0, STAMP_D("localtimestamp - interval '1 minute'"),
              STAMP_T("localtimestamp - interval '1 minute'"), Outcome::Raised},
    StampCase{"EqualStampChangesNothing", 20240101, 100, "20240101", "100", Outcome::Unchanged},
    StampCase{"OlderDayChangesNothing", 20240105, 0, "20240101", "86399", Outcome::Unchanged},
    StampCase{"EarlierTimeChangesNothing", 20240101, 500, "20240101", "499", Outcome::Unchanged},
    StampCase{"TwoMinutesAheadIsRefused", 20240101, 0, STAMP_D("localtimestamp + interval '2 minutes'"),
              STAMP_T("localtimestamp + interval '2 minutes'"), Outcome::Refused},
    StampCase{"TomorrowIsRefused", 20240101, 0, STAMP_D("localtimestamp + interval '1 day'"), "0",
              Outcome::Refused},
    StampCase{"LastDayOfTheCalendarIsRefused", 20240101, 0, "99991231", "0", Outcome::Refused},
    StampCase{"FebruaryThirtiethIsRefused", 20240101, 0, "20240230", "0", Outcome::Refused},
    StampCase{"ThirteenthMonthIsRefused", 20240101, 0, "20241301", "0", Outcome::Refused},
    StampCase{"ZeroDateIsRefused", 20240101, 0, "0", "0", Outcome::Refused},
    StampCase{"NegativeDateIsRefused", 20240101, 0, "-20240101", "0", Outcome::Refused},
    StampCase{"FiveDigitYearIsRefused", 20240101, 0, "100000101", "0", Outcome::Refused},
    StampCase{"NegativeTimeIsRefused", 20240101, 0, "20240102", "-1", Outcome::Refused},
    StampCase{"TimePastMidnightIsRefused", 20240101, 0, "20240102", "86400", Outcome::Refused},
    StampCase{"NullDateIsRefused", 20240101, 0, "null", "0", Outcome::Refused},
    StampCase{"NullTimeIsRefused", 20240101, 0, "20240102", "null", Outcome::Refused}),
    [](const auto& info) { return std::string(info.param.name); });

class BuildStampCallers : public test::DbTest {};

// A caller's temporary table named ver must not take the place of the version row.
TEST_F(BuildStampCallers, TemporaryTableNamedVerIsNotTheVersionRow) {
    db->exec("update ver set d = 20240101, t = 0");
    dm->ADO_DB.run("create temp table ver (id integer, d integer, t integer, delim text);"
                   "insert into ver values (1, 20000101, 0, '.'); set search_path = pg_temp, public");
    ResultPtr r = dm->ADO_DB.run("select public.raise_build_stamp(20240102, 0)::text");
    EXPECT_EQ(std::string(PQgetvalue(r.get(), 0, 0)), "true");
    EXPECT_EQ(db->value("select d from public.ver"), "20240102");
    r = dm->ADO_DB.run("select d from pg_temp.ver");
    EXPECT_EQ(std::string(PQgetvalue(r.get(), 0, 0)), "20000101");
}

// Two clients starting at once: the older build, waiting for the newer one's raise, then
// finds the newer stamp and leaves it.
TEST_F(BuildStampCallers, OlderBuildWaitingForANewerOneLeavesTheNewerStamp) {
    db->exec("update ver set d = 20240101, t = 0");
    Connection newer, older;
    newer.connect(db->params(kStampLogin, "velt-test"));
    older.connect(db->params(kStampLogin, "velt-test"));
    newer.begin();
    ResultPtr r = newer.run("select public.raise_build_stamp(20240105, 0)::text");
    EXPECT_EQ(std::string(PQgetvalue(r.get(), 0, 0)), "true");

    ASSERT_TRUE(test::send(older, "select public.raise_build_stamp(20240103, 0)::text"));
    EXPECT_TRUE(test::waitsForALock(*db, older)) << "the second raise must wait for the first";
    newer.commit();
    auto outcome = test::finish(older);
    EXPECT_EQ(outcome.state, "") << outcome.message;
    EXPECT_EQ(outcome.value, "false");
    EXPECT_EQ(db->value("select d || ' ' || t from ver"), "20240105 0");
}

} // namespace
} // namespace velt
