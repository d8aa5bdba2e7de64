/*
 * Tests that a CA named in a ConnectionTarget becomes sslmode=verify-full plus sslrootcert, both
 * in the libpq parameters and in the connection string, for host-and-database and service targets.
 * Against a private cluster with a CA of its own, it checks that Connection leaves a server the CA
 * does not vouch for before the login is sent, and that the server refuses a login without TLS.
 * The passing connection is then checked to run over TLS on both sides.
 */
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "data/connection.h"
#include "data/db_error.h"
#include "data/error_text.h"
#include "tests/support/private_cluster.h"

namespace velt {
namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

TEST(ConnectionTarget, ANamedCaMakesEveryFormCheckTheServersCertificate) {
    // Two arguments are read as host and database, and port 5432 appears though none was given.
    auto server = ConnectionTarget::fromArguments({"db.plant.local", "erp"});
    server.sslRootCert = "/etc/velt-erp/ca.crt";
    // The parameters are compared as an ordered vector: TLS settings come after the address and
    // before user and password.
    EXPECT_EQ(server.libpqParams("ivanov", "pw"),
              (Params{{"host", "db.plant.local"}, {"port", "5432"}, {"dbname", "erp"}, {"sslmode", "verify-full"},
                      {"sslrootcert", "/etc/velt-erp/ca.crt"}, {"user", "ivanov"}, {"password", "pw"}}));
    EXPECT_NE(server.connectionString("ivanov", "pw").find(";SSLmode=verify-full;SSLRootCert=/etc/velt-erp/ca.crt;"),
              std::string::npos);
    // One argument is taken as a service name, so host, port and dbname are left to the service
    // file.
    auto source = ConnectionTarget::fromArguments({"plant"});
    source.sslRootCert = "/etc/velt-erp/ca.crt";
    EXPECT_EQ(source.libpqParams("ivanov", "pw"),
              (Params{{"service", "plant"}, {"sslmode", "verify-full"}, {"sslrootcert", "/etc/velt-erp/ca.crt"},
                      {"user", "ivanov"}, {"password", "pw"}}));
}

// Reads a whole file; used on the server log so each attempt's new lines can be cut off by length.
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A cluster with a certificate of its own CA (velt-db tls), reached over 127.0.0.1 through
// a data source whose service asks for nothing better than sslmode=allow: the CA named in the
// installation decides. A server the client cannot verify is left before the login goes out,
// so the server never hears of the login; a login without TLS is refused by the server.
TEST(Tls, TheClientTalksOnlyToTheServerItsCaVouchesFor) {
    test::PrivateCluster server;
    server.velt("tls --name localhost --name 127.0.0.1");
    server.exec("create role clerk login password 'pw'");
    server.exec("grant connect on database postgres to clerk");
    server.exec("alter system set log_connections = on");
    server.exec("select pg_reload_conf()");
    // Waits up to 100 × 20 ms = 2 s for the reload, since the log checks depend on connection
    // lines.
    for (int i = 0; i < 100 && server.value("show log_connections") != "on"; ++i) usleep(20000);
    std::string ca = server.root() + "/tls-ca/ca.crt";
    // A CA of somebody else's, as a fake server would present.
    std::string otherCa = server.root() + "/other-ca.crt";
    ASSERT_EQ(std::system(("openssl req -x509 -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                           "-subj /CN=other -keyout '" + server.root() + "/other-ca.key' -out '" + otherCa +
                           "' 2>/dev/null").c_str()),
              0);
    std::string services = server.root() + "/pg_service.conf";
    {
        std::ofstream out(services);
        // plant asks for no more than sslmode=allow and plain disables TLS; the target's CA has to
        // override the service's allow.
        out << "[plant]\nhost=127.0.0.1\nport=" << server.port() << "\ndbname=postgres\nsslmode=allow\n"
            << "[plain]\nhost=127.0.0.1\nport=" << server.port() << "\ndbname=postgres\nsslmode=disable\n";
    }
    // The old PGSERVICEFILE is kept so it can be put back at the end.
    const char* before = std::getenv("PGSERVICEFILE");
    std::string kept = before ? before : "";
    setenv("PGSERVICEFILE", services.c_str(), 1);

    struct Case {
        const char* name;
        const char* service;
        std::string rootCert;
        bool otherName;  // the server's certificate names another server
        std::string shown;
    };
    const std::string notVerified =
        "Сервер базы данных не подтвердил свою подлинность (его сертификат не выдан центром сертификации "
        "предприятия для этого адреса). Подключение прервано, пароль не отправлен.";
    const Case refused[] = {
        {"AnotherCa", "plant", otherCa, false, notVerified},
        {"AnotherName", "plant", ca, true, notVerified},
        {"NoTlsOverTheNetwork", "plain", "", false,
         "Сервер базы данных принимает только зашифрованные подключения."},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        if (c.otherName) server.velt("tls --name other.plant");
        std::string logBefore = fileText(server.logFile());
        auto target = ConnectionTarget::fromArguments({c.service});
        target.sslRootCert = c.rootCert;
        Connection connection;
        try {
            connection.connect(target, "clerk", "pw");
            ADD_FAILURE() << "connected";
        } catch (const DbError& e) {
            // describeConnectFailure maps libpq's text to the user's message; the raw text is
            // printed on a mismatch.
            EXPECT_EQ(describeConnectFailure(e.what()), c.shown) << e.what();
        }
        EXPECT_FALSE(connection.isConnected());
        std::string seen = fileText(server.logFile()).substr(logBefore.size());
        // The no-TLS case is refused by the server itself, so the log check applies only to cases
        // with a CA.
        if (!c.rootCert.empty()) {
            // TLS failed before the startup message: the login never reached the server
            EXPECT_EQ(seen.find("clerk"), std::string::npos) << seen;
            // The server did get the connection, so a missing "clerk" means the login was never
            // sent.
            EXPECT_NE(seen.find("connection received"), std::string::npos) << seen;
        }
        if (c.otherName) server.velt("tls --name localhost --name 127.0.0.1");
    }

    auto target = ConnectionTarget::fromArguments({"plant"});
    target.sslRootCert = ca;
    Connection connection;
    connection.connect(target, "clerk", "pw");
    auto r = connection.run("select ssl from pg_stat_ssl where pid = pg_backend_pid()");
    EXPECT_EQ(std::string(PQgetvalue(r.get(), 0, 0)), "t");
    EXPECT_EQ(std::string(PQsslAttribute(connection.handle(), "protocol") ? "tls" : ""), "tls");

    if (before) setenv("PGSERVICEFILE", kept.c_str(), 1);
    else unsetenv("PGSERVICEFILE");
}

} // namespace
} // namespace velt
