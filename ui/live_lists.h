#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/connection.h"

namespace velt {
class Dataset;
}

namespace velt::ui {

class Form;

// Keeps the lists of the shown windows current with what other workstations commit. The
// server notifies the tables it changed (Connection's change listeners); a list whose
// dataset reads one of them is read again in place (Dataset::refresh) once its window is
// the one the person works in and nothing is under way there: no handler, no question, no
// window over it, no record in edit state. A list reads again at most once a second, not at
// all while its window is hidden (once when it is shown again, unless it was opened anew
// meanwhile), and one of more than kLargeList rows only while the person pauses. An editor
// whose row changed shows its notice line instead.
//
// Nothing here waits or runs by itself: the driver's event loop calls service() when the
// connection's socket has something to read and at nextDue().
class LiveLists {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{1000};
    static constexpr std::chrono::milliseconds kFreshFor{2000};
    static constexpr std::chrono::milliseconds kIdleAfter{3000};
    // How often a list waiting for its window looks again.
    static constexpr std::chrono::milliseconds kRecheck{250};
    static constexpr int kLargeList = 100000;

    explicit LiveLists(Connection& connection);
    ~LiveLists();
    LiveLists(const LiveLists&) = delete;
    LiveLists& operator=(const LiveLists&) = delete;

    // The time it goes by (tests drive it themselves).
    void setClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }
    // Lists of more rows than this re-read only while the person pauses (kLargeList unless set).
    void setLargeList(int rows) { largeList_ = rows; }
    Clock::time_point now() const { return now_(); }

    // Takes the notifications the server has sent and does what is due.
    void service();
    // When service() has something to do without a new notification; nothing when it has not.
    std::optional<Clock::time_point> nextDue() const;
    // The person did something (the dispatch point tells): a large list waits for a pause.
    void noteInput() { lastInput_ = now(); }

    // Lists read again since the start.
    long long rereads() const { return rereads_; }
    // Lists that wait for their turn.
    size_t waiting() const { return pending_.size(); }

private:
    struct Pending {
        long long readsAtNotice;  // a read since makes the re-read needless
    };
    void noticed(const ChangeNotice& notice);
    // The datasets of the grids of every window, with the windows that show them.
    std::map<Dataset*, std::vector<Form*>> lists() const;
    bool isFree(const Form& form) const;
    bool readsTable(Dataset& ds, const std::string& table);
    const std::set<std::string>& basesOf(const std::string& relation);
    void checkEditors();
    bool dueFor(Dataset& ds, Clock::time_point at) const;

    Connection& connection_;
    int changeToken_ = 0;
    std::function<Clock::time_point()> now_;
    std::vector<ChangeNotice> unmatched_;  // taken, not yet matched to the lists
    std::unordered_map<Dataset*, Pending> pending_;
    std::unordered_map<Dataset*, Clock::time_point> lastRead_;
    std::unordered_map<Dataset*, Clock::time_point> freshSince_;
    std::set<Form*> editorsToCheck_;
    // relation → the tables it reads (a table: itself; a view: the tables under it)
    std::optional<std::map<std::string, std::set<std::string>>> viewBases_;
    std::map<std::string, std::set<std::string>> resolved_;
    Clock::time_point lastInput_{};
    long long rereads_ = 0;
    int largeList_ = kLargeList;
};

} // namespace velt::ui
