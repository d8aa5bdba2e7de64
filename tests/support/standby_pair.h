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

// Two PostgreSQL servers of one test's own (tools/velt-db, without the schema): a primary and
// its streaming standby, in the folders primary/ and standby/ of a temporary folder, each on a
// port of its own. The administrator reaches both over their Unix sockets.
class StandbyPair {
public:
    explicit StandbyPair(bool synchronous) {
        char tmpl[] = "/tmp/velt-pair-XXXXXX";
        if (!mkdtemp(tmpl)) throw std::runtime_error("standby pair: no temporary folder");
        root_ = tmpl;
        chmod(root_.c_str(), 0755);  // the servers may run as another user (postgres, under root)
        run(tool("primary") + " start >/dev/null");
        run(tool("primary") + " standby '" + root_ + "/standby'" + (synchronous ? " --sync" : "") + " >/dev/null");
        primaryPort_ = conninfoValue("primary", "port");
        standbyPort_ = conninfoValue("standby", "port");
        admin_ = conninfoValue("primary", "user");
    }
    ~StandbyPair() {
        std::system((tool("primary") + " stop --immediate >/dev/null 2>&1").c_str());
        std::system((tool("standby") + " stop --immediate >/dev/null 2>&1").c_str());
        std::system(("rm -rf '" + root_ + "'").c_str());
    }
    StandbyPair(const StandbyPair&) = delete;
    StandbyPair& operator=(const StandbyPair&) = delete;

    const std::string& root() const { return root_; }
    std::string primaryDir() const { return root_ + "/primary"; }
    std::string standbyDir() const { return root_ + "/standby"; }
    const std::string& primaryPort() const { return primaryPort_; }
    const std::string& standbyPort() const { return standbyPort_; }

    // The data source naming both servers, as a plant's pg_service.conf would: libpq tries
    // them in order and keeps the one that takes writes.
    std::vector<std::pair<std::string, std::string>> bothServers() const {
        return {{"host", bothHosts()},
                {"port", bothPorts()},
                {"dbname", "postgres"},
                {"user", admin_},
                {"target_session_attrs", "read-write"}};
    }

    // Runs a velt-db command on the server in folder `which` ("primary" or "standby").
    void velt(const std::string& which, const std::string& arguments) const {
        run(tool(which) + " " + arguments + " >/dev/null");
    }
    // Copies database `name` of the cluster in folder `pgdata` onto the primary (velt-db
    // backup and restore, the logins with it) and gives `login` its password there.
    void copyDatabase(const std::string& pgdata, const std::string& name, const std::string& login,
                      const std::string& password) const {
        std::string dump = root_ + "/copy.dump";
        run("VELT_SERVER_CONF= " + std::string(VELT_SOURCE_DIR) + "/tools/velt-db --pgdata '" + pgdata + "' backup " +
            name + " '" + dump + "' >/dev/null");
        velt("primary", "restore '" + dump + "' " + name);
        value("primary", "alter role \"" + login + "\" password '" + password + "'");
    }
    // A login's parameters for database `name`, naming both servers.
    std::vector<std::pair<std::string, std::string>> bothServers(const std::string& name, const std::string& login,
                                                                 const std::string& password) const {
        return {{"host", bothHosts()},     {"port", bothPorts()},        {"dbname", name},
                {"user", login},           {"password", password},       {"target_session_attrs", "read-write"}};
    }
    std::string bothHosts() const { return primaryDir() + "," + standbyDir(); }
    std::string bothPorts() const { return primaryPort_ + "," + standbyPort_; }
    // At once, as a crash would.
    void killPrimary() { run(tool("primary") + " stop --immediate >/dev/null"); }
    void promote() { run(tool("standby") + " promote >/dev/null"); }

    // First column of the first row of `sql`, run as administrator on the server in folder
    // `which` ("primary" or "standby").
    std::string value(const std::string& which, const std::string& sql,
                      const std::string& database = "postgres") const {
        std::string conninfo = "host='" + root_ + "/" + which + "' port=" +
                               (which == "primary" ? primaryPort_ : standbyPort_) + " dbname=" + database +
                               " user=" + admin_;
        return firstValueAsAdmin(conninfo, sql, "standby pair");
    }

private:
    std::string tool(const std::string& which) const {
        return std::string(VELT_SOURCE_DIR) + "/tools/velt-db --pgdata '" + root_ + "/" + which + "'";
    }
    std::string conninfoValue(const std::string& which, const std::string& key) const {
        std::string out;
        FILE* p = popen((tool(which) + " conninfo postgres").c_str(), "r");
        if (!p) throw std::runtime_error("standby pair: cannot run velt-db");
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
        pclose(p);
        size_t at = out.find(" " + key + "=");
        if (at == std::string::npos) throw std::runtime_error("standby pair: no " + key + " in " + out);
        at += key.size() + 2;
        size_t end = out.find_first_of(" \n", at);
        return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
    static void run(const std::string& command) {
        if (std::system(command.c_str()) != 0) throw std::runtime_error("standby pair: failed: " + command);
    }

    std::string root_;
    std::string primaryPort_;
    std::string standbyPort_;
    std::string admin_;
};

} // namespace velt::test
