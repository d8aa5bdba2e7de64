#pragma once
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/admin_query.h"

namespace velt::test {

// A PostgreSQL server of one test's own (tools/velt-db, without the schema), for what would
// disturb every other test on the shared cluster: stopping the server under a client.
class PrivateCluster {
public:
    PrivateCluster() {
        char tmpl[] = "/tmp/velt-own-XXXXXX";
        if (!mkdtemp(tmpl)) throw std::runtime_error("private cluster: no temporary folder");
        root_ = tmpl;
        chmod(root_.c_str(), 0755);  // the server may run as another user (postgres, under root)
        start();
        conninfo_ = output(tool() + " conninfo postgres");
        while (!conninfo_.empty() && (conninfo_.back() == '\n' || conninfo_.back() == ' ')) conninfo_.pop_back();
    }
    ~PrivateCluster() {
        std::system((tool() + " stop >/dev/null 2>&1").c_str());
        std::system(("rm -rf '" + root_ + "'").c_str());
    }
    PrivateCluster(const PrivateCluster&) = delete;
    PrivateCluster& operator=(const PrivateCluster&) = delete;

    void start() { run(tool() + " start >/dev/null"); }
    // Runs a velt-db command on this cluster ("tls --name localhost").
    void velt(const std::string& arguments) { run(tool() + " " + arguments + " >/dev/null"); }
    const std::string& root() const { return root_; }
    std::string logFile() const { return root_ + "/pgdata/log/postgresql.log"; }
    // The TCP port on 127.0.0.1.
    std::string port() const {
        for (auto& [key, value] : params())
            if (key == "port") return value;
        return {};
    }
    // At once, as a crash would: the server's sessions end without a word to their clients.
    void stopImmediately() { run(tool() + " stop --immediate >/dev/null"); }

    // libpq parameters of the administrator on database postgres.
    std::vector<std::pair<std::string, std::string>> params() const {
        std::vector<std::pair<std::string, std::string>> out;
        size_t at = 0;
        while (at < conninfo_.size()) {
            size_t end = conninfo_.find(' ', at);
            std::string item = conninfo_.substr(at, end == std::string::npos ? std::string::npos : end - at);
            size_t eq = item.find('=');
            if (eq != std::string::npos) out.emplace_back(item.substr(0, eq), item.substr(eq + 1));
            if (end == std::string::npos) break;
            at = end + 1;
        }
        return out;
    }

    // Runs statements as administrator; throws with the server's message.
    void exec(const std::string& sql) const { last_ = firstValueAsAdmin(conninfo_, sql, "private cluster"); }
    // First column of the first row of `sql`.
    std::string value(const std::string& sql) const {
        exec(sql);
        return last_;
    }

private:
    std::string tool() const {
        return std::string(VELT_SOURCE_DIR) + "/tools/velt-db --pgdata '" + root_ + "/pgdata'";
    }
    static void run(const std::string& command) {
        if (std::system(command.c_str()) != 0) throw std::runtime_error("private cluster: failed: " + command);
    }
    static std::string output(const std::string& command) {
        std::string out;
        FILE* p = popen(command.c_str(), "r");
        if (!p) throw std::runtime_error("private cluster: cannot run " + command);
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
        if (pclose(p) != 0) throw std::runtime_error("private cluster: failed: " + command);
        return out;
    }

    std::string root_;
    std::string conninfo_;
    mutable std::string last_;
};

} // namespace velt::test
