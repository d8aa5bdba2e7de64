// The standby's figures, both servers on this machine: failover_s, the seconds from the
// primary's death (pg_ctl stop -m immediate) to the client's first saved action on the
// promoted standby, reached through a data source naming both servers; and
// sync_commit_save, a new shift record's save while commits wait for the synchronous standby,
// against the same save with the primary alone deciding.
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "bench/bench.h"
#include "bench/plants.h"
#include "data/connection.h"
#include "data/db_error.h"
#include "tests/support/test_db.h"
#include "tests/support/standby_pair.h"

namespace velt::bench {

namespace {

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One save as the dispatch point makes it: BEGIN with the statement, then COMMIT.
void save(Connection& c, int n) {
    c.begin();
    c.run("insert into rec(n, note) values ($1, 'запись смены')", {std::to_string(n)});
    c.commit();
}

void failover() {
    test::StandbyPair pair(true);
    pair.value("primary", "create table rec(n int primary key, note text)");
    Connection c;
    c.connect(pair.bothServers());
    save(c, 1);
    auto died = std::chrono::steady_clock::now();
    pair.killPrimary();
    auto promoted = std::chrono::steady_clock::now();
    pair.promote();
    double promoting = secondsSince(promoted);
    // What the dispatch point does: the failed action finds the connection lost, the next
    // reconnects and saves. Bounded: a client that has not come back in a minute fails.
    for (int n = 2;; ++n) {
        if (secondsSince(died) > 60) throw std::runtime_error("failover: no save within a minute");
        try {
            if (c.isBroken()) {
                std::string error;
                if (!c.reconnect(error)) continue;
            }
            save(c, n);
            break;
        } catch (const DbError&) {
            c.rollback();
        }
    }
    double total = secondsSince(died);
    if (std::string(PQport(c.handle())) != pair.standbyPort()) throw std::runtime_error("failover: saved elsewhere");
    std::printf("failover_s seconds=%.2f after_promotion_s=%.2f promote_s=%.2f\n", total,
                total - std::chrono::duration<double>(promoted - died).count(), promoting);
    std::fflush(stdout);
}

void syncCommit() {
    test::TestDatabase plant;
    fillShiftPlant(plant);
    test::StandbyPair pair(true);
    pair.copyDatabase(test::TestCluster::instance().root() + "/pgdata", plant.name(), "velt_test", "velt-test");
    auto params = pair.bothServers(plant.name(), "velt_test", "velt-test");
    Connection synchronous;
    synchronous.connect(params);
    // The same server, with the commits of this session alone not waiting for the standby.
    Connection alone;
    alone.connect(params);
    alone.run("set synchronous_commit = local");
    int n = 0;
    auto [withStandby, without] =
        inTurn(61, [&] { saveShiftPlantRecord(synchronous, n++); }, [&] { saveShiftPlantRecord(alone, n++); });
    report("sync_commit_save", withStandby, without);
}

} // namespace

void standbyBenchmarks() {
    syncCommit();
    failover();
}

} // namespace velt::bench
