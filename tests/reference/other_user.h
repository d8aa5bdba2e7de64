#pragma once
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_db.h"

namespace velt::test {

// Another workstation on the same database: a connection of its own under the ordinary test
// login, whose transactions and row locks are apart from the client's. It can hold a
// transaction open and commit it from a thread of its own as soon as the client waits for
// one of its locks, so a test can let the client's action wait without hanging.
class OtherUser {
public:
    explicit OtherUser(const TestDatabase& db)
        : connection_(connect(db.params("velt_test", "velt-test"))), watcher_(connect(db.adminParams())) {}
    ~OtherUser() {
        stopHolding();
        if (committer_.joinable()) committer_.join();
        PQfinish(connection_);
        PQfinish(watcher_);
    }
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    // Runs statements (several may be separated by ";"); throws with the server's message.
    void exec(const std::string& sql) { run(connection_, sql); }

    // Commits the open transaction from another thread once a session of this database waits
    // for a lock (this user's, in the tests), or after a few seconds at the latest.
    void commitWhenWaitedFor() {
        committer_ = std::thread([this] {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (std::chrono::steady_clock::now() < deadline) {
                if (someoneWaits()) {
                    waited_ = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            commit();
        });
    }
    // Runs `sql` (row locks, say) in a transaction of its own and keeps it open from a thread
    // of its own until release(), or `atMost` at the latest: a client that would wait for ever
    // gets the rows late, and fails the test instead of hanging it.
    void hold(const std::string& sql, std::chrono::milliseconds atMost = std::chrono::seconds(10)) {
        run(connection_, "begin");
        run(connection_, sql);
        releasing_ = false;
        holder_ = std::thread([this, atMost] {
            std::unique_lock<std::mutex> lock(mutex_);
            released_.wait_for(lock, atMost, [this] { return releasing_; });
            commit();
        });
    }
    // Commits what hold() keeps.
    void release() {
        stopHolding();
        if (failed_) throw std::runtime_error("the other user's commit failed");
    }

    // After the client's action: the commit is done; whether the client had to wait for it.
    bool finishCommit() {
        if (committer_.joinable()) committer_.join();
        if (failed_) throw std::runtime_error("the other user's commit failed");
        return waited_;
    }

private:
    static PGconn* connect(const std::vector<std::pair<std::string, std::string>>& params) {
        std::vector<const char*> keys, values;
        for (auto& [k, v] : params) {
            keys.push_back(k.c_str());
            values.push_back(v.c_str());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        PGconn* c = PQconnectdbParams(keys.data(), values.data(), 0);
        if (PQstatus(c) != CONNECTION_OK) {
            std::string message = PQerrorMessage(c);
            PQfinish(c);
            throw std::runtime_error("other user: " + message);
        }
        return c;
    }
    static std::vector<std::vector<std::string>> run(PGconn* c, const std::string& sql) {
        PGresult* r = PQexec(c, sql.c_str());
        auto status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            std::string message = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error("other user: " + message + " in: " + sql);
        }
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < PQntuples(r); ++i) {
            rows.emplace_back();
            for (int j = 0; j < PQnfields(r); ++j) rows.back().emplace_back(PQgetvalue(r, i, j));
        }
        PQclear(r);
        return rows;
    }
    // From the thread that ends the open transaction; a failure is reported in the test's thread.
    void commit() {
        try {
            run(connection_, "commit");
        } catch (const std::exception&) {
            failed_ = true;
        }
    }
    void stopHolding() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            releasing_ = true;
        }
        released_.notify_all();
        if (holder_.joinable()) holder_.join();
    }
    bool someoneWaits() {
        auto rows = run(watcher_, "select count(*) from pg_stat_activity where datname = current_database()"
                                  " and wait_event_type = 'Lock'");
        return !rows.empty() && rows[0][0] != "0";
    }

    PGconn* connection_;
    PGconn* watcher_;
    std::thread committer_;
    std::thread holder_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool releasing_ = false;
    std::atomic<bool> waited_{false};
    std::atomic<bool> failed_{false};
};

} // namespace velt::test
