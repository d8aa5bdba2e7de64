#include "data/connection.h"

#include <libpq-fe.h>


#include <cctype>
#include <cstdlib>

#include "data/db_error.h"
#include "data/values.h"

namespace velt {

ConnectionTarget ConnectionTarget::fromArguments(const std::vector<std::string>& args) {
    ConnectionTarget t;
    if (args.size() >= 2) {
        t.form = Form::Server;
        t.server = args[0];
        t.database = args[1];
    } else if (args.size() == 1) {
        t.dataSource = args[0];
    }
    return t;
}

std::string ConnectionTarget::connectionString(const std::string& login, const std::string& password) const {
    if (form == Form::DataSource)
        return "Provider=MSDASQL.1;Password=" + password + ";Persist Security Info=True;User ID=" + login +
               ";Data Source=" + dataSource;
    return "DRIVER={PostgreSQL UNICODE};DATABASE=" + database + ";SERVER=" + server + ";PORT=5432;UID=" + login +
           ";PWD=" + password + (sslRootCert.empty() ? ";SSLmode=allow;" : ";SSLmode=verify-full;SSLRootCert=" + sslRootCert + ";") +
           "ReadOnly=0;Protocol=7.4;FakeOidIndex=0;ShowOidColumn=0;RowVersioning=0;ShowSystemTables=0;Fetch=100;"
           "UnknownSizes=0;MaxVarcharSize=255;MaxLongVarcharSize=8190;" +
           "Debug=0;CommLog=0;UseDeclareFetch=0;TextAsLongVarchar=1;UnknownsAsLongVarchar=0;BoolsAsChar=1;Parse=0;"
           "ExtraSysTablePrefixes=;LFConversion=1;UpdatableCursors=1;" +
           "TrueIsMinus1=0;BI=0;ByteaAsLongVarBinary=1;UseServerSidePrepare=1;LowerCaseIdentifier=0;D6=-101;"
           "OptionalErrors=0;XaOpt=1";
}

std::vector<std::pair<std::string, std::string>> ConnectionTarget::libpqParams(const std::string& login,
                                                                              const std::string& password) const {
    std::vector<std::pair<std::string, std::string>> p;
    if (form == Form::DataSource) {
        p.emplace_back("service", dataSource);
    } else {
        p.emplace_back("host", server);
        p.emplace_back("port", "5432");
        p.emplace_back("dbname", database);
        // Without a CA to check the server against, a server without TLS is taken as well.
        if (sslRootCert.empty()) p.emplace_back("sslmode", "allow");
    }
    // Before any password goes out the server proves it is the plant's; a service's own
    // sslmode gives way.
    if (!sslRootCert.empty()) {
        p.emplace_back("sslmode", "verify-full");
        p.emplace_back("sslrootcert", sslRootCert);
    }
    if (!login.empty()) p.emplace_back("user", login);
    if (!password.empty()) p.emplace_back("password", password);
    return p;
}

std::string ConnectionTarget::mainWindowCaption() const {
    if (form == Form::DataSource) return "VELT.ERP (Data Source: " + dataSource + ")";
    return "VELT.ERP (сервер: " + server + ", БД: " + database + ")";
}

std::string ConnectionTarget::failureMessage() const {
    if (form == Form::DataSource) return "Подключение к БД отсутсвует (Data Source: " + dataSource + ")";
    return "Подключение к БД отсутсвует (сервер: " + server + ", БД: " + database + ")";
}

Connection::Connection() = default;

Connection::~Connection() {
    if (conn_) PQfinish(conn_);
}

namespace {

// A statement the server ends when it runs longer than this; and a session left inside a
// transaction this long is ended, so that nothing it locked stays locked.
constexpr int kStatementTimeoutMs = 120000;
constexpr int kIdleInTransactionTimeoutMs = 60000;

} // namespace

PGconn* Connection::open(const std::vector<std::pair<std::string, std::string>>& params,
                         std::chrono::milliseconds lockTimeout, bool readOnly, std::string& error) {
    // The windows write dates day first and read numbers with ".", whatever the server's defaults.
    // The client's queries are short and interactive: compiling them (JIT) costs far more than
    // running them, as soon as the planner overestimates a list of a few thousand rows.
    // A window never waits long for a row another workstation holds: the action fails with
    // a message and can be repeated.
    std::vector<std::pair<std::string, std::string>> all = params;
    all.emplace_back("client_encoding", "UTF8");
    all.emplace_back("options", "-c DateStyle=ISO,DMY -c standard_conforming_strings=on -c jit=off"
                                " -c lock_timeout=" + std::to_string(lockTimeout.count()) +
                                " -c statement_timeout=" + std::to_string(kStatementTimeoutMs) +
                                " -c idle_in_transaction_session_timeout=" +
                                std::to_string(kIdleInTransactionTimeoutMs) +
                                (readOnly ? " -c default_transaction_read_only=on" : ""));
    all.emplace_back("application_name", "velt-erp");
    all.emplace_back("connect_timeout", "10");
    std::vector<const char*> keys, values;
    for (auto& [k, v] : all) {
        keys.push_back(k.c_str());
        values.push_back(v.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!conn) {
        error = "out of memory";
        return nullptr;
    }
    if (PQstatus(conn) != CONNECTION_OK) {
        error = PQerrorMessage(conn);
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        PQfinish(conn);
        return nullptr;
    }
    return conn;
}

namespace {

// libpq ends a value at its first NUL: "pass\0word" would log in as "pass".
void checkParameters(const std::vector<std::pair<std::string, std::string>>& params) {
    for (auto& [key, value] : params)
        if (!isValidUtf8(value))
            throw ConversionError(key == "password" ? "Пароль содержит недопустимые символы"
                                  : key == "user"   ? "Логин содержит недопустимые символы"
                                                    : "Параметры подключения содержат недопустимые символы");
}

} // namespace

void Connection::connect(const std::vector<std::pair<std::string, std::string>>& params) {
    checkParameters(params);
    disconnect();
    params_ = params;
    std::string error;
    PGconn* conn = open(params, lockTimeout_, readOnly_, error);
    if (!conn) throw DbError(error, "08001", {}, true);
    conn_ = conn;
    lost_ = false;
    user_ = PQuser(conn);
    listen();
}

void Connection::connect(const ConnectionTarget& target, const std::string& login, const std::string& password) {
    connect(target.libpqParams(login, password));
}

void Connection::disconnect() {
    if (!conn_) return;
    listeners_.notify();
    PQfinish(conn_);
    conn_ = nullptr;
    inTransaction_ = false;
    beginPending_ = false;
    lost_ = false;
    listening_ = false;
    queued_.clear();
    user_.clear();
}

bool Connection::reconnect(std::string& error) {
    if (params_.empty()) {
        error = "Нет подключения к базе данных";
        return false;
    }
    PGconn* conn = open(params_, lockTimeout_, readOnly_, error);
    if (!conn) return false;
    if (conn_) PQfinish(conn_);
    conn_ = conn;
    user_ = PQuser(conn);
    inTransaction_ = false;
    beginPending_ = false;
    lost_ = false;
    // what was committed while the connection was away is read by the lists' re-read
    queued_.clear();
    listen();
    reconnectListeners_.notify();
    return true;
}

bool Connection::isBroken() const {
    return conn_ && (lost_ || PQstatus(conn_) != CONNECTION_OK);
}

bool Connection::isOpen() const {
    return conn_ != nullptr;
}

bool Connection::isConnected() const {
    return conn_ && !lost_ && PQstatus(conn_) == CONNECTION_OK;
}

bool Connection::holdsTransaction() const {
    if (!conn_) return false;
    switch (PQtransactionStatus(conn_)) {
    case PQTRANS_ACTIVE:
    case PQTRANS_INTRANS:
    case PQTRANS_INERROR: return true;
    default: return false;  // idle, or no server left to hold anything
    }
}

void Connection::setLockTimeout(std::chrono::milliseconds timeout) {
    lockTimeout_ = timeout;
    if (!isConnected()) return;
    std::string text = "SET lock_timeout = " + std::to_string(timeout.count());
    control(text.c_str());
}

void Connection::checkConnected() const {
    if (!conn_) throw DbError("Нет подключения к базе данных", "08003", {}, true);
    if (lost_) throw DbError("Связь с сервером базы данных потеряна", "08003", {}, true);
}

void Connection::fail(PGresult* result, const std::string& text) {
    std::string msg, state;
    if (result) {
        msg = PQresultErrorMessage(result);
        const char* s = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        if (s) state = s;
        PQclear(result);
    }
    if (msg.empty()) msg = PQerrorMessage(conn_);
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    // The server answers every statement it ran with a SQLSTATE; a failure without one comes
    // from libpq itself: the server is gone. After an immediate stop libpq reports "server
    // closed the connection unexpectedly" and still calls the connection fine until the next
    // statement; the server's own farewell (57P01 …) ends the session as well.
    bool broken = PQstatus(conn_) != CONNECTION_OK || state.empty() || endsSession(state);
    if (broken) lost_ = true;
    throw DbError(msg, state, text, broken);
}

ResultPtr Connection::finish(const std::string& text) {
    ResultPtr kept;
    PGresult* failed = nullptr;
    affected_ = 0;
    while (PGresult* r = PQgetResult(conn_)) {
        auto status = PQresultStatus(r);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            const char* n = PQcmdTuples(r);
            if (n && *n) affected_ += std::atoll(n);
        }
        if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR) {
            if (!failed) failed = r;
            else PQclear(r);
        } else if (!failed && !kept && status == PGRES_TUPLES_OK) {
            kept.reset(r, PQclear);
        } else {
            PQclear(r);
        }
    }
    collectNotices();
    if (failed) fail(failed, text);
    if (!kept) kept.reset(PQmakeEmptyPGresult(conn_, PGRES_COMMAND_OK), PQclear);
    return kept;
}

namespace {

// A statement that only reads and locks nothing: under read committed, where every statement
// takes its own snapshot, it sees outside a transaction what it would see inside one. It
// needs no BEGIN, and a transaction of nothing else needs no COMMIT. Anything that may write,
// lock, set or call a routine of the database's own is not one (the test is cautious: a
// doubtful text opens the transaction).
bool onlyReads(const std::string& text) {
    std::string t;
    t.reserve(text.size());
    for (char c : text) t += char(std::tolower(static_cast<unsigned char>(c)));
    size_t start = t.find_first_not_of(" \t\r\n(");
    if (start == std::string::npos) return false;
    // select …, or with … select (a data-modifying with names its insert, update or delete)
    size_t word = t.compare(start, 6, "select") == 0 ? 6 : t.compare(start, 4, "with") == 0 ? 4 : 0;
    if (word == 0) return false;
    if (start + word < t.size() && (std::isalnum(static_cast<unsigned char>(t[start + word])) || t[start + word] == '_'))
        return false;
    auto end = t.find_last_not_of(" \t\r\n;");
    if (t.find(';') < end) return false;  // a list of statements
    for (const char* word : {"update", "delete", "insert", "share", "truncate", "nextval", "setval", "set_config",
                             "lock", "into", "notify", "listen", "copy", "call", "execute", "prepare", "refresh"})
        if (t.find(word) != std::string::npos) return false;
    // schema.routine( : the database's routines (stock movements, logins …) may write
    for (size_t dot = t.find('.'); dot != std::string::npos; dot = t.find('.', dot + 1)) {
        size_t i = dot + 1;
        if (i >= t.size() || !(std::isalpha(static_cast<unsigned char>(t[i])) || t[i] == '_')) continue;
        while (i < t.size() && (std::isalnum(static_cast<unsigned char>(t[i])) || t[i] == '_')) ++i;
        while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
        if (i < t.size() && t[i] == '(') return false;
    }
    return true;
}

} // namespace

ResultPtr Connection::run(const std::string& text) {
    checkConnected();
    if (!isValidUtf8(text)) throw ConversionError("Текст запроса содержит недопустимые символы");
    if (hook_) hook_(Statement{text, {}});
    startTrip();
    if (beginPending_ && !onlyReads(text)) {
        // One message: the simple protocol runs a list of statements in order.
        beginPending_ = false;
        if (!PQsendQuery(conn_, ("BEGIN;\n" + text).c_str())) fail(nullptr, text);
        return finish(text);
    }
    if (!PQsendQuery(conn_, text.c_str())) fail(nullptr, text);
    return finish(text);
}

ResultPtr Connection::run(const std::string& text, const ParamValues& params) {
    if (params.empty()) return run(text);
    checkConnected();
    if (!isValidUtf8(text)) throw ConversionError("Текст запроса содержит недопустимые символы");
    for (auto& p : params)
        if (p && !isValidUtf8(*p)) throw ConversionError("Значение параметра содержит недопустимые символы");
    if (hook_) hook_(Statement{text, params});
    std::vector<const char*> values;
    values.reserve(params.size());
    for (auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    if (beginPending_ && !onlyReads(text)) {
        // The extended protocol takes one statement a message: BEGIN and the statement
        // travel in one pipeline, answered together.
        beginPending_ = false;
        return runPipeline({Statement{text, params}}, true).front();
    }
    startTrip();
    if (!PQsendQueryParams(conn_, text.c_str(), int(params.size()), nullptr, values.data(), nullptr, nullptr, 0))
        fail(nullptr, text);
    return finish(text);
}

namespace {

// A text the pipeline cannot take: the extended protocol runs one statement a message.
bool holdsSeveralStatements(const std::string& text) {
    auto end = text.find_last_not_of(" \t\r\n;");
    return end != std::string::npos && text.find(';') < end;
}

} // namespace

std::vector<ResultPtr> Connection::runBatch(const std::vector<Statement>& statements) {
    checkConnected();
    bool pipelined = statements.size() > 1;
    for (auto& st : statements) {
        if (!isValidUtf8(st.text)) throw ConversionError("Текст запроса содержит недопустимые символы");
        for (auto& p : st.params)
            if (p && !isValidUtf8(*p)) throw ConversionError("Значение параметра содержит недопустимые символы");
        if (holdsSeveralStatements(st.text)) pipelined = false;
    }
    if (!pipelined) {
        std::vector<ResultPtr> out;
        for (auto& st : statements) out.push_back(run(st.text, st.params));
        return out;
    }
    if (hook_)
        for (auto& st : statements) hook_(st);
    bool withBegin = false;
    if (beginPending_)
        for (auto& st : statements) withBegin = withBegin || !onlyReads(st.text);
    if (withBegin) beginPending_ = false;
    return runPipeline(statements, withBegin);
}

std::vector<ResultPtr> Connection::runPipeline(const std::vector<Statement>& statements, bool withBegin) {
    startTrip(withBegin);
    std::vector<std::vector<const char*>> values(statements.size());
    for (size_t i = 0; i < statements.size(); ++i)
        for (auto& p : statements[i].params) values[i].push_back(p ? p->c_str() : nullptr);
    const std::string& first = statements.front().text;
    bool sent = PQenterPipelineMode(conn_) &&
                (!withBegin || PQsendQueryParams(conn_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0));
    for (size_t i = 0; sent && i < statements.size(); ++i)
        sent = PQsendQueryParams(conn_, statements[i].text.c_str(), int(values[i].size()), nullptr,
                                 values[i].data(), nullptr, nullptr, 0);
    if (!sent || !PQpipelineSync(conn_)) {
        PQexitPipelineMode(conn_);
        fail(nullptr, first);
    }
    std::vector<ResultPtr> results(statements.size());
    PGresult* failed = nullptr;
    size_t failedAt = 0;
    affected_ = 0;
    // Each query's results end in a null (BEGIN's first); the sync's own result ends the pipeline.
    size_t query = 0, queries = statements.size() + (withBegin ? 1 : 0);
    bool synced = false;
    while (true) {
        PGresult* r = PQgetResult(conn_);
        if (!r) {
            // Every query answered and still no sync: the server went away mid-pipeline and
            // libpq may go on calling the connection fine; waiting longer would spin forever.
            if (PQstatus(conn_) != CONNECTION_OK || query >= queries) break;
            ++query;
            continue;
        }
        auto status = PQresultStatus(r);
        if (status == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            synced = true;
            break;
        }
        long at = long(query) - (withBegin ? 1 : 0);  // the statement this result answers; -1 is BEGIN
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            const char* n = PQcmdTuples(r);
            if (n && *n) affected_ += std::atoll(n);
        }
        if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR) {
            if (!failed) {
                failed = r;
                failedAt = at < 0 ? 0 : size_t(at);
            } else {
                PQclear(r);
            }
        } else if (!failed && at >= 0 && size_t(at) < results.size() && !results[at] &&
                   (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)) {
            results[at].reset(r, PQclear);
        } else {
            PQclear(r);  // BEGIN's answer, or a statement skipped after a failure
        }
    }
    PQexitPipelineMode(conn_);
    collectNotices();
    if (failed) fail(failed, statements[failedAt].text);
    if (!synced || PQstatus(conn_) != CONNECTION_OK) fail(nullptr, first);
    for (auto& r : results)
        if (!r) r.reset(PQmakeEmptyPGresult(conn_, PGRES_COMMAND_OK), PQclear);
    return results;
}

void Connection::control(const char* text) {
    checkConnected();
    startTrip();
    PGresult* r = PQexec(conn_, text);
    collectNotices();
    if (PQresultStatus(r) != PGRES_COMMAND_OK) fail(r, text);
    PQclear(r);
}

void Connection::begin() {
    if (inTransaction_) return;
    checkConnected();
    inTransaction_ = true;
    beginPending_ = true;
}

void Connection::commit() {
    if (!inTransaction_) return;
    inTransaction_ = false;
    if (beginPending_) {
        beginPending_ = false;
        return;
    }
    checkConnected();
    ++roundTrips_;
    PGresult* r = PQexec(conn_, "COMMIT");
    collectNotices();
    if (PQresultStatus(r) != PGRES_COMMAND_OK) fail(r, "COMMIT");
    // A transaction that met an error ends in ROLLBACK even when asked to commit.
    bool rolledBack = std::string(PQcmdStatus(r)) == "ROLLBACK";
    PQclear(r);
    if (rolledBack) throw DbError("Транзакция отменена из-за предыдущей ошибки", "25P02", "COMMIT");
}

void Connection::rollback() {
    if (!inTransaction_) return;
    inTransaction_ = false;
    if (beginPending_) {
        beginPending_ = false;
        return;
    }
    // Nothing to end when the server holds no transaction (the first statement never arrived).
    if (isConnected() && holdsTransaction()) {
        ++roundTrips_;
        PQclear(PQexec(conn_, "ROLLBACK"));
    }
}

ChangeNotice parseChangeNotice(const std::string& payload) {
    ChangeNotice notice;
    auto colon = payload.find(':');
    notice.table = payload.substr(0, colon);
    if (colon == std::string::npos) return notice;
    size_t at = colon + 1;
    while (at < payload.size()) {
        size_t comma = payload.find(',', at);
        if (comma == std::string::npos) comma = payload.size();
        auto n = parseNumber(std::string_view(payload).substr(at, comma - at));
        // a part that is no id makes the list worthless: any row may have changed
        if (!n) return ChangeNotice{notice.table, {}};
        notice.ids.push_back((long long)*n);
        at = comma + 1;
    }
    return notice;
}

void Connection::listen() {
    std::string text = std::string("LISTEN ") + kChangeChannel;
    ++roundTrips_;
    PGresult* r = PQexec(conn_, text.c_str());
    listening_ = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
}

int Connection::socket() const { return conn_ ? PQsocket(conn_) : -1; }

void Connection::startTrip(bool opening) {
    if (opening || !inTransaction_ || beginPending_) ownChangesFrom_ = roundTrips_;
    ++roundTrips_;
}

void Connection::collectNotices() {
    if (!conn_) return;
    int own = PQbackendPID(conn_);
    while (PGnotify* n = PQnotifies(conn_)) {
        if (std::string(n->relname) == kChangeChannel) {
            queued_.push_back(parseChangeNotice(n->extra));
            // The session's own change is shown by every list read since its transaction
            // began (the saving window's, as a rule); the other windows' lists read it again.
            queued_.back().arrivedAt = n->be_pid == own ? ownChangesFrom_ : roundTrips_;
        }
        PQfreemem(n);
    }
}

bool Connection::pollNotifications() {
    if (!conn_ || lost_) return false;
    // Nothing of a statement is under way here (the client waits for every answer), so what
    // arrives now can only be notifications.
    if (!PQisBusy(conn_)) {
        if (!PQconsumeInput(conn_)) return false;
        collectNotices();
    }
    auto notices = std::move(queued_);
    queued_.clear();
    for (auto& n : notices) changeListeners_.notify(n);
    return true;
}

int Connection::addChangeListener(std::function<void(const ChangeNotice&)> listener) {
    return changeListeners_.subscribe(std::move(listener));
}

void Connection::removeChangeListener(int token) { changeListeners_.unsubscribe(token); }

int Connection::addDisconnectListener(std::function<void()> listener) {
    return listeners_.subscribe(std::move(listener));
}

void Connection::removeDisconnectListener(int token) { listeners_.unsubscribe(token); }

int Connection::addReconnectListener(std::function<void()> listener) {
    return reconnectListeners_.subscribe(std::move(listener));
}

void Connection::removeReconnectListener(int token) { reconnectListeners_.unsubscribe(token); }

Transaction::Transaction(Connection& connection)
    : connection_(connection), owns_(!connection.inTransaction()) {
    if (owns_) connection_.begin();
}

Transaction::~Transaction() {
    if (owns_ && !done_) connection_.rollback();
}

void Transaction::commit() {
    done_ = true;
    if (owns_) connection_.commit();
}

} // namespace velt
