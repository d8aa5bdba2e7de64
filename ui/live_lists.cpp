/*
 * Keeps open lists and editors in step with what other workstations change. service collects
 * change notices from the connection and matches each notice's table to the datasets that read it,
 * directly or through views, marking those datasets pending. It re-reads a pending dataset only
 * when a window showing it is free and its throttles allow, and it checks queued editors the same
 * way. pending_, lastRead_, freshSince_ and editorsToCheck_ are keyed by dataset and form
 * pointers, and stale entries are dropped. nextDue tells the caller when service next has work to
 * do.
 */
#include "ui/live_lists.h"

#include <algorithm>

#include "data/dataset.h"
#include "data/query.h"
#include "data/row_access.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/grid.h"

namespace velt::ui {

LiveLists::LiveLists(Connection& connection) : connection_(connection), now_([] { return Clock::now(); }) {}

LiveLists::~LiveLists() = default;

// A dataset bound to grids in several windows lists each of those windows; two grids in one window
// list that window twice.
std::map<Dataset*, std::vector<Form*>> LiveLists::lists() const {
    std::map<Dataset*, std::vector<Form*>> out;
    for (Form* f : Application::instance().forms())
        for (auto& c : f->controls())
            if (auto* g = dynamic_cast<Grid*>(c.get()); g && g->dataset()) out[g->dataset()].push_back(f);
    return out;
}

// A window is free only when it is shown, not hidden, active, no question is open and no
// transaction is running.
bool LiveLists::isFree(const Form& form) const {
    auto& app = Application::instance();
    return form.isShowing() && !form.isHidden() && app.activeForm() == &form && !app.isAsking() &&
           !connection_.inTransaction();
}

// Each relation's result is cached in resolved_, and the view-to-base map is read once, on the
// first call.
const std::set<std::string>& LiveLists::basesOf(const std::string& relation) {
    auto known = resolved_.find(relation);
    if (known != resolved_.end()) return known->second;
    if (!viewBases_) {
        viewBases_.emplace();
        // what every view reads, as its rewrite rule depends on it
        Query bases(connection_, "view_bases",
            "select vn.nspname || '.' || v.relname as view, bn.nspname || '.' || b.relname as base"
            " from pg_catalog.pg_rewrite w"
            " join pg_catalog.pg_class v on v.oid = w.ev_class"
            " join pg_catalog.pg_namespace vn on vn.oid = v.relnamespace"
            " join pg_catalog.pg_depend d on d.classid = 'pg_catalog.pg_rewrite'::pg_catalog.regclass"
            "  and d.objid = w.oid and d.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass"
            " join pg_catalog.pg_class b on b.oid = d.refobjid"
            " join pg_catalog.pg_namespace bn on bn.oid = b.relnamespace"
            " where v.relkind in ('v', 'm') and b.oid <> v.oid and b.relkind in ('r', 'p', 'v', 'm')");
        bases.open();
        for (bases.first(); !bases.eof(); bases.next())
            (*viewBases_)[bases.field("view").asString()].insert(bases.field("base").asString());
    }
    // The relation is always in its own set. The set guards against visiting a relation twice, so
    // cycles end. Example: view a reads view b and b reads table t, giving {a, b, t}.
    std::set<std::string> bases{relation};
    std::vector<std::string> todo{relation};
    while (!todo.empty()) {
        std::string at = todo.back();
        todo.pop_back();
        auto it = viewBases_->find(at);
        if (it == viewBases_->end()) continue;
        for (auto& b : it->second)
            if (bases.insert(b).second) todo.push_back(b);
    }
    return resolved_.emplace(relation, std::move(bases)).first->second;
}

bool LiveLists::readsTable(Dataset& ds, const std::string& table) {
    for (auto& relation : ds.tables())
        if (relation == table || basesOf(relation).count(table)) return true;
    return false;
}

// Only queues the notice; matching it to lists waits for service, where reading is allowed.
void LiveLists::noticed(const ChangeNotice& notice) { unmatched_.push_back(notice); }

// A dataset is re-read at most once per kInterval. One larger than largeList_ also waits until
// there has been no input for kIdleAfter.
bool LiveLists::dueFor(Dataset& ds, Clock::time_point at) const {
    auto last = lastRead_.find(&ds);
    if (last != lastRead_.end() && at - last->second < kInterval) return false;
    if (ds.resultRowCount() > largeList_ && at - lastInput_ < kIdleAfter) return false;
    return true;
}

void LiveLists::service() {
    if (!connection_.isConnected()) return;
    // Listened to only while taking them: nothing is left subscribed to a connection that may go first.
    int token = connection_.addChangeListener([this](const ChangeNotice& n) { noticed(n); });
    connection_.pollNotifications();
    connection_.removeChangeListener(token);
    // Reads only between the person's actions, never inside one.
    if (connection_.inTransaction() || Application::instance().isAsking()) return;
    // Entries for datasets no longer bound to any grid are dropped, so no stale pointer is used.
    auto all = lists();
    std::erase_if(pending_, [&](auto& p) { return !all.count(p.first); });
    std::erase_if(lastRead_, [&](auto& p) { return !all.count(p.first); });
    std::erase_if(freshSince_, [&](auto& p) { return !all.count(p.first); });
    // A moved-from vector has no guaranteed contents, hence the clear.
    auto notices = std::move(unmatched_);
    unmatched_.clear();
    try {
        for (auto& n : notices) {
            // A notice older than the dataset's last read is already reflected in it. The read
            // count is kept so a later reopen can be detected.
            for (auto& [ds, forms] : all)
                if (ds->isActive() && n.arrivedAt >= ds->readAtTrip() && readsTable(*ds, n.table))
                    pending_[ds] = Pending{ds->readCount()};
            for (Form* f : Application::instance().forms()) {
                const RowImage* row = f->editedRow();
                // New records (id 0) and rows of other tables are skipped. A notice with no ids
                // matches every row of its table.
                if (!row || row->id == 0 || !f->isShowing() || row->table != n.table) continue;
                if (n.ids.empty() || std::find(n.ids.begin(), n.ids.end(), row->id) != n.ids.end())
                    editorsToCheck_.insert(f);
            }
        }
        for (auto it = pending_.begin(); it != pending_.end();) {
            Dataset* ds = it->first;
            if (!ds->isActive() || ds->readCount() != it->second.readsAtNotice) {
                it = pending_.erase(it);  // opened anew since: it shows the change already
                continue;
            }
            auto& forms = all[ds];
            bool free = std::any_of(forms.begin(), forms.end(), [&](Form* f) { return isFree(*f); });
            // A dataset whose windows are busy, that is being edited or that is not yet due stays
            // pending for a later call.
            if (!free || ds->isEditing() || !dueFor(*ds, now())) {
                ++it;
                continue;
            }
            it = pending_.erase(it);
            ++rereads_;
            ds->refresh();
            lastRead_[ds] = now();
            if (ds->hasFreshRows()) freshSince_[ds] = now();
        }
        checkEditors();
    } catch (const std::exception&) {
        // A read that failed leaves the list as it was; a lost connection is seen and made
        // again at the person's next action, and the lists are read again then.
    }
    // Runs even after a failed read, so fresh highlights still fade kFreshFor after their re-read.
    for (auto it = freshSince_.begin(); it != freshSince_.end();) {
        if (now() - it->second < kFreshFor) {
            ++it;
            continue;
        }
        Dataset* ds = it->first;
        it = freshSince_.erase(it);
        ds->clearFresh();
    }
}

// Windows that have closed or no longer edit a row are dropped. Busy windows wait for a later
// call. A changed row only sets the notice line.
void LiveLists::checkEditors() {
    for (auto it = editorsToCheck_.begin(); it != editorsToCheck_.end();) {
        Form* f = *it;
        auto& forms = Application::instance().forms();
        if (std::find(forms.begin(), forms.end(), f) == forms.end() || !f->isShowing() || !f->editedRow()) {
            it = editorsToCheck_.erase(it);
            continue;
        }
        if (!isFree(*f)) {
            ++it;
            continue;
        }
        it = editorsToCheck_.erase(it);
        if (rowStateOf(connection_, *f->editedRow(), false) != RowState::Same) f->setNotice(kChangedElsewhereNotice);
    }
}

// Returns the earliest time at which service has work, or nothing. Example: a pending dataset last
// read kInterval/2 ago is due kInterval/2 from now. One already due but still waiting is looked at
// again after kRecheck.
std::optional<LiveLists::Clock::time_point> LiveLists::nextDue() const {
    std::optional<Clock::time_point> best;
    auto consider = [&](Clock::time_point at) {
        if (!best || at < *best) best = at;
    };
    Clock::time_point t = now();
    if (!unmatched_.empty() || connection_.hasQueuedNotices()) consider(t);
    for (auto& [ds, pending] : pending_) {
        Clock::time_point due = t;
        if (auto last = lastRead_.find(ds); last != lastRead_.end()) due = std::max(due, last->second + kInterval);
        if (ds->isActive() && ds->resultRowCount() > largeList_) due = std::max(due, lastInput_ + kIdleAfter);
        // due now and still waiting: its window is covered or busy, so look again soon
        consider(due > t ? due : t + kRecheck);
    }
    if (!editorsToCheck_.empty()) consider(t + kRecheck);
    for (auto& [ds, since] : freshSince_) consider(since + kFreshFor);
    return best;
}

} // namespace velt::ui
