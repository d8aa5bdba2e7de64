// Figures of the lists that follow other workstations: how soon another connection's commit is
// on the screen of an open 10 k-row list (coalescing included), and how a storm of commits
// beside an open 100 k-row list is read: how many times, and whether the last read shows the
// last commit. The client turns its event loop as the scenario runner does: it waits on the
// connection's socket until the live lists are due.
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench.h"
#include "data/connection.h"
#include "data/query.h"
#include "tests/support/test_db.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/live_lists.h"
#include "ui/test_driver.h"

namespace velt::bench {

namespace {

using Clock = std::chrono::steady_clock;

class ListWindow : public ui::Form {
public:
    ListWindow() : Form("TLiveBench", "Работники") {}
    ui::Grid& DBGrid1 = add<ui::Grid>("DBGrid1");
};

// One turn of the event loop: waits for the socket or the lists' next due time (at most `cap`).
void turn(Connection& c, ui::LiveLists& live, std::chrono::milliseconds cap) {
    auto wait = cap;
    if (auto due = live.nextDue())
        wait = std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(*due - Clock::now()),
                          std::chrono::milliseconds(0), cap);
    pollfd fd{c.socket(), POLLIN, 0};
    ::poll(&fd, 1, int(wait.count()));
    live.service();
}

// The list's row `id` shows `caption`.
bool shows(const Query& list, int id, const std::string& caption) {
    int row = id - 1;  // ordered by id from 1
    return row < list.recordCount() && list.textAt(row, 1) == caption;
}

// Runs `body` with the list shown in a window of its own, the only window, nobody typing.
void inListWindow(Connection& c, Query& list, const std::function<void(ui::LiveLists&)>& body) {
    auto& app = ui::Application::instance();
    ui::TestDriver driver;
    app.reset();
    app.setDriver(&driver);
    app.setConnection(&c);
    {
        ListWindow window;
        list.open();
        window.DBGrid1.setDataset(&list);
        driver.onShow("TLiveBench", [&](ui::Form& f) {
            body(*app.liveLists());
            f.close();
        });
        window.showModal();
    }
    app.setConnection(nullptr);
    app.setDriver(nullptr);
    app.reset();
}

void fillPeople(test::TestDatabase& db, int rows) {
    db.exec("insert into cmn_contractor.person(id, s_caption) select g, 'Работник ' || g"
            " from generate_series(1, " + std::to_string(rows) + ") g");
}

void notifyToScreen() {
    test::TestDatabase db;
    fillPeople(db, 10000);
    Connection client, other;
    client.connect(db.params("velt_test", "velt-test"));
    other.connect(db.params("velt_test", "velt-test"));
    Query list(client, "people", "select id, s_caption from cmn_contractor.person order by id");
    std::vector<double> times;
    inListWindow(client, list, [&](ui::LiveLists& live) {
        // commits at every phase of the once-a-second rhythm: some wait for it, some do not
        for (int run = 0; run < 9; ++run) {
            auto pause = Clock::now() + std::chrono::milliseconds(150 * run);
            while (Clock::now() < pause) turn(client, live, std::chrono::milliseconds(20));
            int id = 1 + run * 997 % 10000;
            std::string caption = "Изменён " + std::to_string(run);
            other.run("update cmn_contractor.person set s_caption = $1 where id = $2", {caption, std::to_string(id)});
            auto committed = Clock::now();
            while (!shows(list, id, caption)) {
                turn(client, live, std::chrono::milliseconds(100));
                if (Clock::now() - committed > std::chrono::seconds(10))
                    throw std::runtime_error("notify_to_screen: the change never reached the list");
            }
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - committed).count());
        }
    });
    auto sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("notify_to_screen median_ms=%.1f min_ms=%.1f max_ms=%.1f runs=%zu rows=10000 target_ms=1200\n",
                sorted[sorted.size() / 2], sorted.front(), sorted.back(), sorted.size());
    std::fflush(stdout);
}

void notifyStorm() {
    constexpr int kRows = 100000, kCommits = 1000;
    test::TestDatabase db;
    fillPeople(db, kRows);
    Connection client;
    client.connect(db.params("velt_test", "velt-test"));
    Query list(client, "people", "select id, s_caption from cmn_contractor.person order by id");
    long long rereads = 0;
    double seconds = 0, lastReadMs = 0;
    bool finalShown = false;
    inListWindow(client, list, [&](ui::LiveLists& live) {
        std::atomic<bool> done{false};
        auto start = Clock::now();
        // another workstation: a commit every 10 ms for ten seconds
        std::thread writer([&] {
            Connection other;
            other.connect(db.params("velt_test", "velt-test"));
            for (int i = 1; i <= kCommits; ++i) {
                std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * i));
                other.run("update cmn_contractor.person set s_caption = $1 where id = $2",
                          {"Шторм " + std::to_string(i), std::to_string(1 + i * 37 % kRows)});
            }
            done = true;
        });
        long long before = live.rereads();
        std::string last = "Шторм " + std::to_string(kCommits);
        int lastId = 1 + kCommits * 37 % kRows;
        while (!done || live.waiting() > 0 || live.nextDue() || !shows(list, lastId, last)) {
            turn(client, live, std::chrono::milliseconds(100));
            if (Clock::now() - start > std::chrono::seconds(60)) break;
        }
        writer.join();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        rereads = live.rereads() - before;
        finalShown = shows(list, lastId, last);
        lastReadMs = millis([&] { list.refresh(); });
    });
    std::printf("notify_storm rereads=%lld commits=%d seconds=%.1f rows=%d final_state=%s reread_ms=%.0f limit=12\n",
                rereads, kCommits, seconds, kRows, finalShown ? "shown" : "missing", lastReadMs);
    std::fflush(stdout);
}

} // namespace

void liveListBenchmarks() {
    notifyToScreen();
    notifyStorm();
}

} // namespace velt::bench
