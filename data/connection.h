#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "data/signal.h"

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace velt {

using ParamValues = std::vector<std::optional<std::string>>;

// Where the client connects, chosen from the command line: no or one argument names a
// data source (a libpq service), two or more name a server and a database.
struct ConnectionTarget {
    enum class Form { DataSource, Server };
    Form form = Form::DataSource;
    std::string dataSource = "velt_erp_dev";
    std::string server;
    std::string database;
    // The plant's CA certificate (installation file's ssl_root_cert): the server must prove
    // its name with a certificate that CA signed. Empty: the server form allows plain text.
    std::string sslRootCert;

    static ConnectionTarget fromArguments(const std::vector<std::string>& args);
    // The connection string as the installation documents it; libpq gets libpqParams().
    std::string connectionString(const std::string& login, const std::string& password) const;
    std::vector<std::pair<std::string, std::string>> libpqParams(const std::string& login,
                                                                 const std::string& password) const;
    std::string mainWindowCaption() const;  // "VELT.ERP (Data Source: …)"
    std::string failureMessage() const;     // "Подключение к БД отсутсвует (…)"
};

// The result rows of one statement, shared by the datasets that show them.
using ResultPtr = std::shared_ptr<PGresult>;

// One statement as sent, for the statement hook.
struct Statement {
    std::string text;
    ParamValues params;
};
using StatementHook = std::function<void(const Statement&)>;

// What another session committed: the table (schema.table) and, when the server named them,
// the ids of the rows it touched (none: any row may have changed).
struct ChangeNotice {
    std::string table;
    std::vector<long long> ids;
    // The connection's round trips when it arrived: a read in a later round trip began after
    // the change was committed, and shows it.
    long long arrivedAt = 0;
};
// The channel the server's change triggers notify.
inline constexpr const char* kChangeChannel = "velt_change";
// Reads a notification's payload: "schema.table" or "schema.table:1,2,3".
ChangeNotice parseChangeNotice(const std::string& payload);

// The single database connection of the client.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Raises DbError with the server's reason when the server refuses.
    void connect(const std::vector<std::pair<std::string, std::string>>& params);
    void connect(const ConnectionTarget& target, const std::string& login, const std::string& password);
    // Every transaction of the sessions connected from now on is read-only.
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    void disconnect();
    bool isConnected() const;
    // A connection was made and not closed since (it may have broken meanwhile).
    bool isOpen() const;
    // Connects again with the parameters of the last connect(), after the server dropped the
    // connection. Datasets that were open read their rows again. False, with the reason, when
    // the server cannot be reached.
    bool reconnect(std::string& error);
    // Whether a connection was made once and has been lost since. A server that went away
    // is often seen only when a statement fails: the failure marks the connection lost.
    bool isBroken() const;
    // Whether the server holds a transaction of this session open (locks may be held): what
    // the server says, not the dispatch point's bookkeeping.
    bool holdsTransaction() const;

    // How long a statement waits for a row another session has locked before it fails
    // (SQLSTATE 55P03); 5 s unless set. Takes effect at once and for every later connect.
    void setLockTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds lockTimeout() const { return lockTimeout_; }
    const std::string& user() const { return user_; }

    // Runs a text that may hold several statements; the first result with rows is kept.
    ResultPtr run(const std::string& text);
    // Runs one statement with $n parameters.
    ResultPtr run(const std::string& text, const ParamValues& params);

    // Runs several statements in one pipeline, one round trip for all of them (and for the
    // BEGIN of a transaction not yet sent); each passes the hook. The results come in the
    // statements' order; the first failure raises DbError for its statement.
    std::vector<ResultPtr> runBatch(const std::vector<Statement>& statements);

    // Rows changed by the last run() (summed over the statements of a statement list).
    long long affectedRows() const { return affected_; }

    // Transactions of the dispatch point. Transaction control does not pass the hook.
    // BEGIN is not sent on its own: it travels with the transaction's first statement, and a
    // transaction that sent nothing ends without a word to the server.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }

    // Exchanges with the server since the connection was made (each waits for the server's
    // answer once): what a far workstation pays for.
    long long roundTrips() const { return roundTrips_; }

    // Every statement passes here before it is sent.
    void setStatementHook(StatementHook hook) { hook_ = std::move(hook); }

    // Datasets close themselves when the connection goes.
    int addDisconnectListener(std::function<void()> listener);
    void removeDisconnectListener(int token);
    // Datasets read their rows again after a reconnect.
    int addReconnectListener(std::function<void()> listener);
    void removeReconnectListener(int token);

    // Changes other sessions commit. The connection listens from every connect and reconnect;
    // the server's notifications wait in libpq until pollNotifications() hands them on, so a
    // listener never runs in the middle of a statement. Our own session's changes are not told.
    int socket() const;
    // Takes what the server has sent meanwhile without waiting (never while a statement is
    // under way) and tells the change listeners. False when the connection is gone.
    bool pollNotifications();
    // Notifications that came with the answers of statements, not yet handed on.
    bool hasQueuedNotices() const { return !queued_.empty(); }
    int addChangeListener(std::function<void(const ChangeNotice&)> listener);
    void removeChangeListener(int token);
    // Whether the session listens (a standby refuses LISTEN: nothing is followed there).
    bool isListening() const { return listening_; }

    PGconn* handle() const { return conn_; }

private:
    static PGconn* open(const std::vector<std::pair<std::string, std::string>>& params,
                        std::chrono::milliseconds lockTimeout, bool readOnly, std::string& error);
    void checkConnected() const;
    void control(const char* text);
    [[noreturn]] void fail(PGresult* result, const std::string& text);
    ResultPtr finish(const std::string& text);
    std::vector<ResultPtr> runPipeline(const std::vector<Statement>& statements, bool withBegin);
    void listen();
    // Moves the notifications libpq has read into queued_.
    void collectNotices();
    // One exchange more; one that may open a transaction on the server (`opening`, or no
    // BEGIN sent yet) marks where the session's own next changes begin.
    void startTrip(bool opening = false);

    PGconn* conn_ = nullptr;
    bool inTransaction_ = false;
    // begun by the dispatch point, BEGIN not yet sent
    bool beginPending_ = false;
    long long roundTrips_ = 0;
    // The round trips before the exchange that began the session's latest write: a list read
    // by then does not show it, one read later does.
    long long ownChangesFrom_ = 0;
    // A failure showed the server gone while libpq still thinks the connection is fine.
    bool lost_ = false;
    std::chrono::milliseconds lockTimeout_{5000};
    bool readOnly_ = false;
    std::string user_;
    std::vector<std::pair<std::string, std::string>> params_;
    long long affected_ = 0;
    StatementHook hook_;
    Signal<> listeners_;
    Signal<> reconnectListeners_;
    bool listening_ = false;
    std::vector<ChangeNotice> queued_;
    Signal<const ChangeNotice&> changeListeners_;
};

// A transaction that rolls back unless committed. Inside one that is already open it
// leaves the outer transaction to its owner.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& connection_;
    bool owns_;
    bool done_ = false;
};

} // namespace velt
