/*
 * Checks the wording a person is shown for database failures: describeError maps a DbError's
 * SQLSTATE and server text, and describeConnectFailure maps libpq's connection messages, to
 * Russian sentences. Table-driven cases feed made-up errors straight into these functions, while
 * the ServerErrors fixture provokes real errors through the client's connection and command path.
 * latinWords backs the cases by checking that no English word survives outside quoted names and
 * codes.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>

#include "data/error_text.h"
#include "data/query.h"
#include "tests/reference/other_user.h"
#include "tests/support/test_db.h"

namespace velt {
namespace {

// The Latin words of a text a person reads, leaving out names («…») and codes ("код 42601").
std::string latinWords(const std::string& text) {
    std::string s = text, found;
    // The guillemets take more than one byte in UTF-8, so the cut is measured with the byte size
    // of the closing mark; an unclosed « removes the rest of the text.
    for (size_t open; (open = s.find("«")) != std::string::npos;) {
        size_t close = s.find("»", open);
        s.erase(open, close == std::string::npos ? std::string::npos : close + std::string("»").size() - open);
    }
    // Each code is cut from 'код ' up to, not including, the closing parenthesis; with no
    // parenthesis the count is huge and erase takes the rest of the text.
    for (size_t at; (at = s.find("код ")) != std::string::npos;) s.erase(at, s.find(')', at) - at);
    std::string word;
    // The appended space ends the last word. In the default C locale isalpha accepts only ASCII
    // letters, so the bytes of Cyrillic text split words rather than form them; the unsigned char
    // cast keeps those bytes from reaching isalpha as negative values. Example: 'Недостаточно
    // прав.\n(permission denied)' yields 'permission denied'.
    for (char c : s + " ") {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += c;
        } else if (!word.empty()) {
            found += (found.empty() ? "" : " ") + word;
            word.clear();
        }
    }
    return found;
}

TEST(LatinWords, NamesAndCodesAreLeftOut) {
    EXPECT_EQ(latinWords("Нет таблицы «ver» (код 42P01)."), "");
    EXPECT_EQ(latinWords("Недостаточно прав.\n(permission denied)"), "permission denied");
}

// One message case: the SQLSTATE, the text the server reported, and the exact sentence expected.
struct ErrorCase {
    const char* state;
    const char* server;
    const char* shown;
};

// Lets gtest name a failing case by its state and server text instead of dumping the struct's
// bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.state << " " << c.server; }

class ErrorTexts : public ::testing::TestWithParam<ErrorCase> {};

// Runs for both suites below, checking the exact text and that it holds no English word. Across
// the cases, object names appear only inside «»: known tables, views, schemas, sequences and
// functions become Russian labels, function argument lists are dropped, and an unknown sequence
// name is left out while an unknown function name is kept.
TEST_P(ErrorTexts, ThePersonReadsRussian) {
    const ErrorCase& c = GetParam();
    std::string shown = describeError(DbError(c.server, c.state));
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(latinWords(shown), "");
}

// Where the server text carries a detail, the sentence reuses it: the 254 of the varchar limit,
// the constraint name for 23514, and for a schema-qualified relation with an id a Russian label
// and № before the number. F0000 gets the most general sentence, still quoting its code. The name
// function prefixes the index because states repeat, as 23503 does, and gtest needs distinct
// names.
INSTANTIATE_TEST_SUITE_P(Common, ErrorTexts, ::testing::Values(
    ErrorCase{"22001", "ERROR:  value too long for type character varying(254)",
              "Текст слишком длинный: в это поле помещается не более 254 символов."},
    ErrorCase{"22003", "integer out of range", "Число слишком велико для этого поля."},
    ErrorCase{"22023", "invalid parameter value", "Значение не подходит для поля (код 22023)."},
    ErrorCase{"23505", "duplicate key value violates unique constraint \"x\"", "Такая запись уже есть."},
    ErrorCase{"23503", "update or delete on table violates foreign key constraint",
              "Запись связана с другими данными, действие невозможно."},
    ErrorCase{"23503", "Связанная запись удалена другим пользователем (cmn_department.department, id 5)",
              "Связанная запись удалена другим пользователем («подразделения», № 5)"},
    ErrorCase{"P0001", "Нет строки mnf_app.v_app_spec55, id 7", "Нет строки «заявки в производство», № 7"},
    ErrorCase{"23514", "new row for relation \"smena\" violates check constraint \"smena_time_check\"",
              "Данные не прошли проверку базы данных (правило «smena_time_check»)."},
    ErrorCase{"40001", "could not serialize access", "Эти данные одновременно изменяет другой пользователь. Повторите действие."},
    ErrorCase{"40P01", "deadlock detected", "Эти данные одновременно изменяет другой пользователь. Повторите действие."},
    ErrorCase{"42601", "syntax error at or near \"x\"\nLINE 1: x",
              "Ошибка в запросе программы к базе данных (код 42601). Сообщите разработчику."},
    ErrorCase{"XX000", "could not open file", "Внутренняя ошибка сервера базы данных (код XX000). Обратитесь к администратору."},
    ErrorCase{"0A000", "cannot lock rows in view", "Сервер базы данных не поддерживает это действие (код 0A000)."},
    ErrorCase{"F0000", "configuration file error", "Ошибка базы данных (код F0000)."}),
    [](const auto& info) { return std::to_string(info.index) + "_" + info.param.state; });

// What a person meets when another workstation, the server or its administrator gets in the way.
INSTANTIATE_TEST_SUITE_P(Server, ErrorTexts, ::testing::Values(
    ErrorCase{"55P03", "canceling statement due to lock timeout",
              "Запись занята другим пользователем. Повторите действие позже."},
    ErrorCase{"55P03", "could not obtain lock on row in relation \"app_spec\"",
              "Запись занята другим пользователем. Повторите действие позже."},
    ErrorCase{"57014", "canceling statement due to statement timeout",
              "Запрос выполнялся слишком долго и был остановлен. Сузьте период или условия отбора либо повторите "
              "позже."},
    ErrorCase{"57014", "canceling statement due to user request", "Запрос отменён."},
    ErrorCase{"25006", "cannot execute SELECT FOR UPDATE in a read-only transaction",
              "База данных сейчас открыта только для чтения: изменения не записываются. Обратитесь к администратору."},
    ErrorCase{"2200H", "nextval: reached maximum value of sequence \"app_doc_id_seq\" (2147483647)",
              "Исчерпан запас номеров для новых записей «заявки». Обратитесь к администратору базы данных."},
    ErrorCase{"2200H", "nextval: reached maximum value of sequence \"other_seq\" (10)",
              "Исчерпан запас номеров для новых записей. Обратитесь к администратору базы данных."},
    ErrorCase{"42P01", "relation \"ver\" does not exist\nLINE 1: select * from ver",
              "База данных не подготовлена для работы этой программы (нет таблицы «ver»). Обратитесь к "
              "администратору."},
    ErrorCase{"42703", "column as1.id_gds does not exist",
              "База данных не подготовлена для работы этой программы (нет поля «as1.id_gds»). Обратитесь к "
              "администратору."},
    ErrorCase{"42883", "function mnf_app.f_close(integer) does not exist",
              "База данных не подготовлена для работы этой программы (нет функции «mnf_app.f_close»). Обратитесь к "
              "администратору."},
    ErrorCase{"42501", "permission denied for table proc_tech",
              "Недостаточно прав для этого действия.\nНет доступа к данным «техпроцессы»."},
    ErrorCase{"42501", "permission denied for table department",
              "Недостаточно прав для этого действия.\nНет доступа к данным «подразделения»."},
    ErrorCase{"42501", "permission denied for table app_doc",
              "Недостаточно прав для этого действия.\nНет доступа к данным «заявки»."},
    ErrorCase{"42501", "permission denied for view v_app_spec55",
              "Недостаточно прав для этого действия.\nНет доступа к данным «заявки в производство»."},
    ErrorCase{"42501", "permission denied for schema mnf_proc_tech",
              "Недостаточно прав для этого действия.\nНет доступа к разделу «техпроцессы»."},
    ErrorCase{"42501", "permission denied for sequence app_doc_id_seq",
              "Недостаточно прав для этого действия.\nНет права нумеровать новые записи «заявки»."},
    ErrorCase{"42501", "permission denied for function truncate_tables",
              "Недостаточно прав для этого действия.\nНет права выполнять «очистку базы данных»."},
    ErrorCase{"42501", "permission denied for function login_lock",
              "Недостаточно прав для этого действия.\nНет права выполнять «блокировку пользователя программы»."},
    ErrorCase{"42501", "permission denied for function other_routine",
              "Недостаточно прав для этого действия.\nНет права выполнять функцию сервера «other_routine»."},
    ErrorCase{"42501", "new row violates row-level security policy for table \"smena\"",
              "Недостаточно прав для этого действия.\nНет права изменять эту запись: «журнал смен»."},
    ErrorCase{"42501", "must be owner of table stock", "Недостаточно прав для этого действия."},
    ErrorCase{"25P03", "terminating connection due to idle-in-transaction timeout",
              "Сеанс слишком долго оставался с незавершённой транзакцией и был закрыт сервером."},
    ErrorCase{"53300", "sorry, too many clients already",
              "Сервер базы данных перегружен: слишком много подключений. Повторите попытку позже."},
    ErrorCase{"57P01", "terminating connection due to administrator command",
              "Сервер базы данных остановлен администратором. Связь с ним потеряна."},
    ErrorCase{"57P02", "terminating connection because of crash of another server process",
              "Сервер базы данных аварийно перезапущен. Связь с ним потеряна."},
    ErrorCase{"57P03", "the database system is starting up",
              "Сервер базы данных запускается или останавливается. Повторите попытку позже."},
    ErrorCase{"08006", "could not receive data from server: Connection reset by peer",
              "Связь с сервером базы данных потеряна."},
    ErrorCase{"08003", "Связь с сервером базы данных потеряна", "Связь с сервером базы данных потеряна."}),
    [](const auto& info) { return std::to_string(info.index) + "_" + info.param.state; });

// With no SQLSTATE the choice rests on the message alone: a lost-server report gets the
// lost-connection sentence, an unrecognised English message a general one, and a message already
// in Russian passes through unchanged.
TEST(ErrorTexts, WhatLibpqSaysOfALostServerIsRussianToo) {
    // libpq's own reports carry no SQLSTATE.
    DbError lost("server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally",
                 "", "BEGIN", true);
    EXPECT_EQ(describeError(lost), "Связь с сервером базы данных потеряна.");
    EXPECT_EQ(describeError(DbError("another command is already in progress")), "Ошибка обращения к базе данных.");
    // The client's own messages stay as they are.
    EXPECT_EQ(describeError(DbError("Фильтр: ожидалось имя поля")), "Фильтр: ожидалось имя поля");
}

// A libpq connection message and the sentence expected for it.
struct ConnectCase {
    const char* libpq;
    const char* shown;
};

// Shared expected text for every certificate or SSL refusal below: host-name mismatch, failed
// verification, missing root certificate and a server without SSL.
const char* const kNotVerified =
    "Сервер базы данных не подтвердил свою подлинность (его сертификат не выдан центром сертификации "
    "предприятия для этого адреса). Подключение прервано, пароль не отправлен.";

// The two pg_hba cases differ only in their closing words: 'no encryption' is read as the server
// wanting encryption, 'SSL encryption' as this computer being refused. Names libpq quotes, such as
// the database, service or host, are carried into the Russian text inside «».
TEST(ConnectFailures, AreToldInRussian) {
    const ConnectCase cases[] = {
        {"connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: FATAL:  password authentication failed for "
         "user \"velt_test\"",
         "Неверный логин или пароль."},
        {"connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: FATAL:  role \"nobody\" does not exist",
         "Неверный логин или пароль."},
        {"connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: No such file or directory\n\tIs the server "
         "running locally and accepting connections on that socket?",
         "Сервер базы данных не отвечает."},
        {"connection to server at \"127.0.0.1\", port 1 failed: Connection refused", "Сервер базы данных не отвечает."},
        {"connection to server at \"db\" failed: FATAL:  sorry, too many clients already",
         "Сервер базы данных перегружен: слишком много подключений. Повторите попытку позже."},
        {"connection to server at \"db\" failed: FATAL:  the database system is shutting down",
         "Сервер базы данных запускается или останавливается. Повторите попытку позже."},
        {"connection to server at \"db\" failed: FATAL:  database \"erp\" does not exist", "База данных «erp» не найдена."},
        {"connection to server on socket \"/s\" failed: FATAL:  permission denied for database \"t_1\"\nDETAIL:  User "
         "does not have CONNECT privilege.",
         "Нет права подключаться к базе данных «t_1»."},
        {"definition of service \"plant\" not found", "Источник данных «plant» не описан на этом компьютере."},
        {"could not translate host name \"db.plant\" to address: Name or service not known",
         "Сервер базы данных «db.plant» не найден."},
        {"connection to server at \"db\" failed: timeout expired", "Сервер базы данных не ответил вовремя."},
        {"connection to server at \"db\" failed: FATAL:  no such thing", "Сервер базы данных отказал в подключении."},
        // The server's certificate is checked before the login goes out.
        {"connection to server at \"127.0.0.1\", port 54321 failed: server certificate for \"other.plant\" (and 1 "
         "other name) does not match host name \"127.0.0.1\"",
         kNotVerified},
        {"connection to server at \"db\" (10.0.0.5), port 5432 failed: SSL error: certificate verify failed", kNotVerified},
        {"connection to server at \"db\" failed: root certificate file \"/etc/velt-erp/ca.crt\" does not exist\n"
         "Either provide the file or change sslmode to disable server certificate verification.",
         kNotVerified},
        {"connection to server at \"db\", port 5432 failed: server does not support SSL, but SSL was required",
         kNotVerified},
        {"connection to server at \"127.0.0.1\", port 54321 failed: FATAL:  no pg_hba.conf entry for host "
         "\"127.0.0.1\", user \"clerk\", database \"postgres\", no encryption",
         "Сервер базы данных принимает только зашифрованные подключения."},
        {"connection to server at \"db\" failed: FATAL:  no pg_hba.conf entry for host \"10.1.1.1\", user \"u\", "
         "database \"erp\", SSL encryption",
         "Сервер базы данных не принимает подключения с этого компьютера."},
        {"something else entirely", "Подключиться к серверу базы данных не удалось."},
        {"Нет подключения к базе данных", "Нет подключения к базе данных"},
    };
    for (const ConnectCase& c : cases) {
        // Tags any failure with the libpq message under test.
        SCOPED_TRACE(c.libpq);
        EXPECT_EQ(describeConnectFailure(c.libpq), c.shown);
        // The same message wrapped as a DbError with state 08001 must give the same sentence as
        // the direct call.
        EXPECT_EQ(describeError(DbError(c.libpq, "08001", {}, true)), c.shown);
        EXPECT_EQ(latinWords(c.shown), "");
    }
}

// The same errors as the real server raises them for the client's connection.
class ServerErrors : public test::DbTest {
protected:
    // What the person is shown for the error of `sql`, sent as the client sends statements.
    std::string shownFor(const std::string& sql) {
        // Runs sql inside a Transaction through the shared cmd_all command, so the set local and
        // set transaction statements in the texts below act on the statement that follows them;
        // returns '(no error)' when nothing throws, so an unexpected success fails the comparison
        // visibly.
        try {
            Transaction t(dm->ADO_DB);
            dm->cmd_all.setText(sql);
            dm->cmd_all.execute();
        } catch (const DbError& e) {
            return describeError(e);
        }
        return "(no error)";
    }
};

TEST_F(ServerErrors, AreShownInRussian) {
    // The sequence allows only 0 and 1 and starts at 1, so the first nextval returns 1 and the
    // second exceeds maxvalue (2200H); the revoke removes access to proc_tech so that select is
    // refused.
    db->exec("create sequence one_number minvalue 0 maxvalue 1 start 1; grant usage on sequence one_number to public;"
             "revoke all on mnf_proc_tech.proc_tech from velt_user, public");
    EXPECT_EQ(shownFor("select nextval('one_number'); select nextval('one_number')"),
              "Исчерпан запас номеров для новых записей. Обратитесь к администратору базы данных.");
    EXPECT_EQ(shownFor("select * from ver2"),
              "База данных не подготовлена для работы этой программы (нет таблицы «ver2»). Обратитесь к администратору.");
    EXPECT_EQ(shownFor("select * from mnf_proc_tech.proc_tech"),
              "Недостаточно прав для этого действия.\nНет доступа к данным «техпроцессы».");
    // The read-only transaction makes FOR UPDATE fail with 25006; in the next case a 50 ms
    // statement_timeout cuts off the five-second pg_sleep with 57014.
    EXPECT_EQ(shownFor("set transaction read only; select * from cmn_msm.msm for update"),
              "База данных сейчас открыта только для чтения: изменения не записываются. Обратитесь к администратору.");
    EXPECT_EQ(shownFor("set local statement_timeout = 50; select pg_sleep(5)"),
              "Запрос выполнялся слишком долго и был остановлен. Сузьте период или условия отбора либо повторите "
              "позже.");
}

// A second session locks row 300 with FOR UPDATE; with a 300 ms lock timeout the update waits and
// then fails with 55P03 instead of hanging. The error does not mark the connection as broken, the
// connection is still up after the other session lets go, and the row keeps its old caption
// because the update never took effect.
TEST_F(ServerErrors, ARowAnotherUserHoldsFailsAfterTheLockTimeout) {
    db->exec("insert into cmn_msm.msm(id, s_caption) values (300, 'шт')");
    dm->ADO_DB.setLockTimeout(std::chrono::milliseconds(300));
    test::OtherUser other(*db);
    other.hold("select * from cmn_msm.msm where id = 300 for update");
    try {
        Transaction t(dm->ADO_DB);
        dm->cmd_all.setText("update cmn_msm.msm set s_caption = 'кг' where id = 300");
        dm->cmd_all.execute();
        // Reached only if the update went through despite the held lock.
        FAIL() << "the update did not wait for the other user's lock";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "55P03");
        EXPECT_FALSE(e.isConnectionBroken());
        EXPECT_EQ(describeError(e), "Запись занята другим пользователем. Повторите действие позже.");
    }
    // Released only after the failed update, so the update really met the lock.
    other.release();
    EXPECT_TRUE(dm->ADO_DB.isConnected());
    EXPECT_EQ(db->value("select s_caption from cmn_msm.msm where id = 300"), "шт");
}

} // namespace
} // namespace velt
