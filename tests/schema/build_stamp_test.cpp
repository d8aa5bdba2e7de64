// Raising the build stamp of the version row. The administration's client calls
// public.raise_build_stamp on login (nobody else may); it only ever moves the stamp forward,
// never past the server's present moment in the server's own time zone, whatever time zone
// the session chose, and leaves the decimal separator alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <string>

#include "data/connection.h"
#include "data/db_error.h"
#include "tests/schema/two_sessions.h"
#include "tests/support/test_db.h"

namespace velt {
namespace {

// The administration's login, the only one that raises the stamp.
const char* const kAdmin = "velt_admin_test";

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
    admin.connect(db->params(kAdmin, "velt-test"));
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

// A caller's temporary table named ver must not take the place of the version row. Nobody
// makes temporary tables in the plant's database; a database that still lets them is tried.
TEST_F(BuildStampCallers, TemporaryTableNamedVerIsNotTheVersionRow) {
    db->exec("update ver set d = 20240101, t = 0");
    db->exec("grant temporary on database " + db->name() + " to velt_admin");
    Connection admin;
    admin.connect(db->params(kAdmin, "velt-test"));
    admin.run("create temp table ver (id integer, d integer, t integer, delim text);"
              "insert into ver values (1, 20000101, 0, '.'); set search_path = pg_temp, public");
    ResultPtr r = admin.run("select public.raise_build_stamp(20240102, 0)::text");
    EXPECT_EQ(std::string(PQgetvalue(r.get(), 0, 0)), "true");
    EXPECT_EQ(db->value("select d from public.ver"), "20240102");
    r = admin.run("select d from pg_temp.ver");
    EXPECT_EQ(std::string(PQgetvalue(r.get(), 0, 0)), "20000101");
}

// However the session sets its time zone, the present moment is the server's: a zone a
// week ahead does not let a stamp from the future in, and a zone a week behind does not
// keep out a stamp of a minute ago.
struct ZoneCase {
    const char* name;
    const char* how;    // "set": SET TIME ZONE in the session; "pgtz": PGTZ of the client
    const char* zone;
    const char* moment; // of the stamp, relative to the server's present
    bool raised;
};

void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.how << " " << c.zone << ", " << c.moment; }

class BuildStampZones : public test::DbTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(BuildStampZones, SessionTimeZoneDoesNotMoveTheServersPresent) {
    const auto& c = GetParam();
    db->exec("update ver set d = 20000101, t = 0");
    // the stamp worked out in the server's own zone: the administrator's session keeps it
    const std::string moment = std::string("localtimestamp + interval '") + c.moment + "'";
    auto args = db->rows("select " STAMP_D("x") ", " STAMP_T("x") " from (select " + moment + " as x) s");
    const std::string d = args[0][0], t = args[0][1];

    Connection admin;
    if (std::string(c.how) == "pgtz") {
        // libpq sends it as the session's time zone when connecting
        setenv("PGTZ", c.zone, 1);
        admin.connect(db->params(kAdmin, "velt-test"));
        unsetenv("PGTZ");
    } else {
        admin.connect(db->params(kAdmin, "velt-test"));
        admin.run(std::string("SET TIME ZONE '") + c.zone + "'");
    }
    ASSERT_EQ(std::string(PQgetvalue(admin.run("show timezone").get(), 0, 0)), c.zone);

    std::string state, message;
    try {
        admin.run("select public.raise_build_stamp(" + d + ", " + t + ")");
    } catch (const DbError& e) {
        state = e.sqlState();
        message = e.what();
    }
    if (c.raised) {
        EXPECT_EQ(state, "") << message;
        EXPECT_EQ(db->value("select d || ' ' || t from ver"), d + " " + t);
    } else {
        EXPECT_EQ(state, "22023") << d << " " << t << " went through";
        EXPECT_EQ(db->value("select d || ' ' || t from ver"), "20000101 0");
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, BuildStampZones, ::testing::Values(
    ZoneCase{"WeekAheadBySetKeepsOutTwoDaysAhead", "set", "XXX-167", "2 days", false},
    ZoneCase{"WeekAheadByPgtzKeepsOutTwoDaysAhead", "pgtz", "XXX-167", "2 days", false},
    ZoneCase{"WeekAheadBySetKeepsOutAnHourAhead", "set", "XXX-167", "1 hour", false},
    ZoneCase{"WeekBehindBySetLetsInAMinuteAgo", "set", "XXX+167", "-1 minute", true},
    ZoneCase{"WeekBehindByPgtzLetsInAMinuteAgo", "pgtz", "XXX+167", "-1 minute", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Two clients starting at once: the older build, waiting for the newer one's raise, then
// finds the newer stamp and leaves it.
TEST_F(BuildStampCallers, OlderBuildWaitingForANewerOneLeavesTheNewerStamp) {
    db->exec("update ver set d = 20240101, t = 0");
    Connection newer, older;
    newer.connect(db->params(kAdmin, "velt-test"));
    older.connect(db->params(kAdmin, "velt-test"));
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
