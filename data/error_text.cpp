/*
 * Turns a DbError, or the text of a failed libpq connect, into Russian text for a person.
 * describeError runs its tests in a fixed order: messages the database's routines raise pass
 * through inPlantWords, 08001 goes to describeConnectFailure, then single SQLSTATEs are matched,
 * and whole SQLSTATE classes come last. The lookup tables map server names of tables, schemas and
 * routines to the plant's words; placeOf, schemaPlace and deniedObject read them. Every regex is a
 * function-local static, so it is compiled on first use and reused after that.
 */
#include "data/error_text.h"

#include <cctype>
#include <regex>
#include <string_view>
#include <utility>

namespace velt {

namespace {

// Drops one leading "ERROR:  " and then one "FATAL:  " (each 8 characters, with two blanks), then
// keeps the text up to the first newline. For example, "ERROR:  relation \"ver\" does not
// exist\nLINE 1: …" becomes "relation \"ver\" does not exist".
std::string firstLine(const std::string& text) {
    std::string s = text;
    if (s.rfind("ERROR:  ", 0) == 0) s = s.substr(8);
    if (s.rfind("FATAL:  ", 0) == 0) s = s.substr(8);
    auto nl = s.find('\n');
    if (nl != std::string::npos) s = s.substr(0, nl);
    return s;
}

// rfind from position 0 only looks for the prefix at the very start.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Messages raised by the database's own routines are written in Russian already.
bool isCyrillic(const std::string& s) {
    // Looks for a lead byte 0xD0 or 0xD1 followed by a continuation byte 0x80–0xBF. That is how
    // UTF-8 writes U+0400–U+047F, the basic Cyrillic letters. One such letter is enough, and a
    // text shorter than two bytes is never Cyrillic.
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        unsigned char a = s[i], b = s[i + 1];
        if ((a == 0xD0 || a == 0xD1) && b >= 0x80 && b <= 0xBF) return true;
    }
    return false;
}

// What the people at the plant call the data of each table, view and schema.
constexpr std::pair<std::string_view, std::string_view> kPlaces[] = {
    {"accounts_dep.h_tabel", "табель"},
    {"accounts_dep.person_temp", "бригады"},
    {"accounts_dep.smena", "журнал смен"},
    {"adm_role.roles", "роли"},
    {"adm_user.users", "пользователи программы"},
    {"cmn_contractor.jur_person", "контрагенты"},
    {"cmn_contractor.person", "персонал"},
    {"cmn_department.department", "подразделения"},
    {"cmn_department.v_department", "подразделения"},
    {"cmn_inventory_items.ii_type", "типы ТМЦ"},
    {"cmn_inventory_items.inventory_items", "ТМЦ"},
    {"cmn_inventory_items.nomenclature", "номенклатурные группы"},
    {"cmn_msm.msm", "единицы измерения"},
    {"hrms_staffpos.staffpos", "должности"},
    {"mnf_app.app_doc", "заявки"},
    {"mnf_app.app_spec", "строки заявок"},
    {"mnf_app.v_app_spec", "строки заявок"},
    {"mnf_app.v_app_spec55", "заявки в производство"},
    {"mnf_operation.operation", "операции техпроцессов"},
    {"mnf_operation.operation_state", "состояния операций"},
    {"mnf_operation.operation_type", "виды операций"},
    {"mnf_proc_tech.proc_tech", "техпроцессы"},
    {"mnf_proc_tech.tp_operation", "операции строк заявок"},
    {"mnf_proc_tech.v_product_material", "материалы продукции"},
    {"public.ver", "версия базы данных"},
    {"stk_purchase.purchase_doc", "заявки на закупку"},
    {"stk_purchase.purchase_spec", "строки заявок на закупку"},
    {"stk_stocks.spec_in", "строки приходных ордеров"},
    {"stk_stocks.spec_out", "выдача и отгрузка"},
    {"stk_stocks.stock", "складские остатки"},
    {"stk_stocks.stock_in", "приходные ордера"},
    {"stk_stocks.ledger_start", "начало журнала движений"},
    {"stk_stocks.stock_move", "движения ТМЦ"},
    {"stk_stocks.stock_out", "заявки на отгрузку"},
    {"stk_stocks.v_free_stock", "свободные остатки"},
};

// Schema names alone. Only schemaPlace reads them, for a refused schema.
constexpr std::pair<std::string_view, std::string_view> kSchemas[] = {
    {"accounts_dep", "учёт смен"},
    {"adm_role", "роли"},
    {"adm_user", "пользователи программы"},
    {"cmn_contractor", "контрагенты и персонал"},
    {"cmn_department", "подразделения"},
    {"cmn_inventory_items", "ТМЦ"},
    {"cmn_msm", "единицы измерения"},
    {"hrms_staffpos", "должности"},
    {"mnf_app", "заявки"},
    {"mnf_operation", "операции"},
    {"mnf_proc_tech", "техпроцессы"},
    {"stk_purchase", "закупки"},
    {"stk_stocks", "склад"},
    {"public", "общие данные"},
};

// Routine names as they appear in a refusal to execute, matched exactly with case counting. The
// words are in the accusative because they follow "Нет права выполнять".
constexpr std::pair<std::string_view, std::string_view> kRoutines[] = {
    {"truncate_tables", "очистку базы данных"},
    {"divide_between_person", "распределение выработки бригады"},
    {"keep_reference", "проверку ссылок"},
    {"raise_build_stamp", "смену версии программы"},
    {"login_add", "добавление пользователей программы"},
    {"login_set_password", "смену пароля пользователя программы"},
    {"login_lock", "блокировку пользователя программы"},
    {"login_unlock", "разблокировку пользователя программы"},
    {"login_set_group", "смену прав пользователя программы"},
    {"login_list", "просмотр пользователей программы"},
};

// A table, view or sequence as the server names it, bare or with its schema, in Russian;
// "" when it is not one of the schema's.
std::string placeOf(std::string name) {
    // A sequence's "_id_seq" suffix is stripped, so "smena_id_seq" is looked up as "smena" and
    // gets «журнал смен». The size check leaves a bare "_id_seq" unchanged.
    if (name.size() > 7 && name.compare(name.size() - 7, 7, "_id_seq") == 0) name.erase(name.size() - 7);
    // A name with a dot must equal a whole "schema.table" entry. A bare name is compared with the
    // part after each entry's dot, and the first entry in table order wins.
    bool qualified = name.find('.') != std::string::npos;
    for (auto& [table, place] : kPlaces) {
        std::string_view bare = table.substr(table.find('.') + 1);
        if (qualified ? table == name : bare == name) return std::string(place);
    }
    // An empty result tells callers to fall back to the server's own name or to leave the name
    // out.
    return {};
}

std::string schemaPlace(const std::string& name) {
    for (auto& [schema, place] : kSchemas)
        if (schema == name) return std::string(place);
    return {};
}

// The first quoted name in a server text: relation "ver" → ver.
std::string quotedName(const std::string& server) {
    // Captures the text between the first pair of double quotes. Without quotes the result is
    // empty, and placeOf of an empty name is also empty.
    static const std::regex quoted("\"([^\"]+)\"");
    std::smatch m;
    return std::regex_search(server, m, quoted) ? m[1].str() : std::string();
}

std::string guillemets(const std::string& name) { return "«" + name + "»"; }

// "permission denied for table proc_tech" and its kin.
std::string deniedObject(const std::string& server) {
    // The name may stand with or without quotes. Dots belong to the name, so "schema.table" is
    // captured whole and reaches placeOf as a qualified name.
    static const std::regex denied(
        R"re(permission denied for (table|view|sequence|schema|function|procedure|database|relation) "?([\w.]+)"?)re");
    std::smatch m;
    // A row-level security refusal does not match the pattern. It names its table only in quotes,
    // so quotedName supplies the name.
    if (!std::regex_search(server, m, denied)) {
        if (contains(server, "row-level security")) {
            std::string place = placeOf(quotedName(server));
            return place.empty() ? "Нет права изменять эту запись." : "Нет права изменять эту запись: " + guillemets(place) + ".";
        }
        // Any other text gives an empty detail, and describeError then adds no second line.
        return {};
    }
    std::string kind = m[1].str(), name = m[2].str();
    if (kind == "schema") {
        std::string place = schemaPlace(name);
        // An unknown schema is shown under its own name in guillemets.
        return "Нет доступа к разделу " + guillemets(place.empty() ? name : place) + ".";
    }
    // Functions and procedures are looked up in kRoutines. An unlisted routine is named as the
    // server gives it.
    if (kind == "function" || kind == "procedure") {
        for (auto& [routine, what] : kRoutines)
            if (routine == name) return "Нет права выполнять " + guillemets(std::string(what)) + ".";
        return "Нет права выполнять функцию сервера " + guillemets(name) + ".";
    }
    if (kind == "database") return "Нет права подключаться к базе данных " + guillemets(name) + ".";
    // Tables, views, relations and sequences all go through placeOf. For a sequence, this maps
    // "x_id_seq" to x's place.
    std::string place = placeOf(name);
    // An unknown sequence is left unnamed, while an unknown table or view falls back to the raw
    // name below.
    if (kind == "sequence")
        return "Нет права нумеровать новые записи" + (place.empty() ? std::string() : " " + guillemets(place)) + ".";
    return "Нет доступа к данным " + guillemets(place.empty() ? name : place) + ".";
}

// What the database lacks that this program needs (undefined table, column, function, schema).
std::string missingObject(const std::string& state, const std::string& server) {
    // The quoted name is tried first. If there is none, the word after column, function or
    // relation is taken unquoted.
    std::string name = quotedName(server);
    if (name.empty()) {
        static const std::regex bare(R"((?:column|function|relation) ([\w.]+))");
        std::smatch m;
        if (std::regex_search(server, m, bare)) name = m[1].str();
    }
    // Cuts an argument list so only the routine name shows: "login_add(text)" becomes "login_add".
    auto paren = name.find('(');
    if (paren != std::string::npos) name.erase(paren);
    // The SQLSTATE picks the noun in the genitive. 42P01, and any other state, reads "таблицы".
    const char* what = state == "42703" ? "поля" : state == "42883" ? "функции" : state == "3F000" ? "раздела" : "таблицы";
    return "База данных не подготовлена для работы этой программы" +
           (name.empty() ? std::string() : " (нет " + std::string(what) + " " + guillemets(name) + ")") +
           ". Обратитесь к администратору.";
}

// Gives, for example, " (код 22023)", appended to a generic text so the exact SQLSTATE stays
// visible.
std::string code(const std::string& state) { return " (код " + state + ")"; }

// The cast to unsigned char matters because std::isalnum is undefined for negative values, which
// bytes of UTF-8 text become as plain char.
bool isNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The database's own routines name a table by its schema and a row by its id
// ("cmn_department.department, id 5"): the person reads the plant's words for both.
std::string inPlantWords(std::string text) {
    // Replaces each qualified name from kPlaces only where it stands as a whole name.
    // "stk_stocks.stock" inside "stk_stocks.stock_in" is skipped because the next character is
    // '_'. Bare names are never replaced.
    for (auto& [table, place] : kPlaces) {
        for (size_t at = text.find(table); at != std::string::npos; at = text.find(table, at)) {
            size_t end = at + table.size();
            if ((at > 0 && isNameCharacter(text[at - 1])) || (end < text.size() && isNameCharacter(text[end]))) {
                // The search resumes past the rejected match, so the same occurrence is not found
                // again.
                at = end;
                continue;
            }
            std::string words = guillemets(std::string(place));
            text.replace(at, table.size(), words);
            // The search resumes after the inserted words, so the replacement is never searched
            // again.
            at += words.size();
        }
    }
    // "id 5" becomes "№ 5". The \b keeps "pid 5" from matching.
    static const std::regex id(R"(\bid (\d+))");
    return std::regex_replace(text, id, "№ $1");
}

} // namespace

// 40001 is a serialization failure and 40P01 a detected deadlock. Both abort the whole
// transaction, which can then be run from the start.
bool isRetryable(const DbError& error) { return error.sqlState() == "40001" || error.sqlState() == "40P01"; }

// Matches English fragments of libpq's and the server's text in order, and the first match wins.
// The order matters: the specific cases stand before the general "FATAL:" and "failed:" tests,
// which would catch them too.
std::string describeConnectFailure(const std::string& libpqMessage) {
    const std::string& m = libpqMessage;
    // A role that does not exist gets the same text as a wrong password.
    if (contains(m, "password authentication failed") || (contains(m, "role \"") && contains(m, "does not exist")) ||
        contains(m, "no password supplied") || contains(m, "authentication failed"))
        return "Неверный логин или пароль.";
    if (contains(m, "too many clients") || contains(m, "too many connections") || contains(m, "remaining connection slots"))
        return "Сервер базы данных перегружен: слишком много подключений. Повторите попытку позже.";
    if (contains(m, "the database system is") || contains(m, "not yet accepting connections"))
        return "Сервер базы данных запускается или останавливается. Повторите попытку позже.";
    // quotedName reads from 'database "' onwards, so the quoted name found is the database's and
    // not an earlier quoted word.
    if (contains(m, "database \"") && contains(m, "does not exist"))
        return "База данных " + guillemets(quotedName(m.substr(m.find("database \"")))) + " не найдена.";
    // deniedObject turns this into "Нет права подключаться к базе данных «…»."
    if (contains(m, "permission denied for database"))
        return deniedObject(m);
    if (contains(m, "definition of service"))
        return "Источник данных " + guillemets(quotedName(m)) + " не описан на этом компьютере.";
    if (contains(m, "could not translate host name"))
        return "Сервер базы данных " + guillemets(quotedName(m)) + " не найден.";
    // libpq checks the server's certificate before it sends the login and the password.
    if (contains(m, "does not match host name") || contains(m, "certificate verify failed") ||
        contains(m, "server does not support SSL") || contains(m, "root certificate file") ||
        contains(m, "SSL error"))
        return "Сервер базы данных не подтвердил свою подлинность (его сертификат не выдан центром "
               "сертификации предприятия для этого адреса). Подключение прервано, пароль не отправлен.";
    // This is tested before the general pg_hba case below, which would otherwise catch it.
    if (contains(m, "no pg_hba.conf entry") && contains(m, "no encryption"))
        return "Сервер базы данных принимает только зашифрованные подключения.";
    if (contains(m, "no pg_hba.conf entry") || contains(m, "pg_hba.conf rejects"))
        return "Сервер базы данных не принимает подключения с этого компьютера.";
    if (contains(m, "timeout expired")) return "Сервер базы данных не ответил вовремя.";
    // Any other refusal the server sent as FATAL lands here.
    if (contains(m, "FATAL:")) return "Сервер базы данных отказал в подключении.";
    if (contains(m, "Connection refused") || contains(m, "No such file or directory") || contains(m, "failed:"))
        return "Сервер базы данных не отвечает.";
    // A Russian message is shown as it is, since it needs no translation.
    if (isCyrillic(m)) return m;
    return "Подключиться к серверу базы данных не удалось.";
}

std::string describeError(const DbError& error) {
    const std::string& state = error.sqlState();
    // Only the first line of the server text is used from here on, without its ERROR/FATAL prefix.
    std::string server = firstLine(error.what());
    // The VE class, P0001 (raise_exception) and P0002 (no_data_found) carry texts written by the
    // database's routines. They are shown with the names put in the plant's words.
    if (startsWith(state, "VE") || state == "P0001" || state == "P0002") return inPlantWords(server);
    // Russian texts also pass through, which covers the client's own errors without a SQLSTATE,
    // such as those thrown by Parameters. Class 08 is left out so that connection losses get the
    // fixed texts below.
    if (isCyrillic(server) && !startsWith(state, "08")) return inPlantWords(server);
    // The full what() is passed, not only its first line, so any line of libpq's reason can match.
    if (state == "08001") return describeConnectFailure(error.what());
    // A client error without a SQLSTATE and with a live connection gets only a generic text. An
    // empty state with a broken connection goes on to the connection-loss text below.
    if (state.empty() && !error.isConnectionBroken()) return "Ошибка обращения к базе данных.";

    if (state == "55P03") return "Запись занята другим пользователем. Повторите действие позже.";
    // 57014 covers both a statement_timeout and a cancel. The server text tells the two apart.
    if (state == "57014") {
        if (contains(server, "statement timeout"))
            return "Запрос выполнялся слишком долго и был остановлен. Сузьте период или условия отбора "
                   "либо повторите позже.";
        return "Запрос отменён.";
    }
    if (state == "25006")
        return "База данных сейчас открыта только для чтения: изменения не записываются. Обратитесь к "
               "администратору.";
    // 2200H means a sequence reached its limit. Its quoted name is a sequence, which placeOf maps
    // to its table by stripping "_id_seq".
    if (state == "2200H") {
        std::string place = placeOf(quotedName(server));
        return "Исчерпан запас номеров для новых записей" + (place.empty() ? std::string() : " " + guillemets(place)) +
               ". Обратитесь к администратору базы данных.";
    }
    if (state == "42P01" || state == "42703" || state == "42883" || state == "3F000")
        return missingObject(state, server);
    if (state == "42501") {
        std::string detail = deniedObject(server);
        // The object detail, when there is one, goes on a second line.
        return "Недостаточно прав для этого действия." + (detail.empty() ? std::string() : "\n" + detail);
    }
    if (state == "25P03")
        return "Сеанс слишком долго оставался с незавершённой транзакцией и был закрыт сервером.";
    if (state == "53300")
        return "Сервер базы данных перегружен: слишком много подключений. Повторите попытку позже.";
    // These three get their own texts before the general connection-loss test below, which would
    // also match them through endsSession.
    if (state == "57P01") return "Сервер базы данных остановлен администратором. Связь с ним потеряна.";
    if (state == "57P02") return "Сервер базы данных аварийно перезапущен. Связь с ним потеряна.";
    if (state == "57P03") return "Сервер базы данных запускается или останавливается. Повторите попытку позже.";
    // Any class 08 code, any session-ending code not handled above (such as 57P05), or a broken
    // connection with any state.
    if (startsWith(state, "08") || endsSession(state) || error.isConnectionBroken())
        return "Связь с сервером базы данных потеряна.";

    // For example, "value too long for type character varying(50)" gives 50. Without a number in
    // parentheses, the length is left out.
    if (state == "22001") {
        std::smatch m;
        static const std::regex length(R"(\((\d+)\))");
        if (std::regex_search(server, m, length))
            return "Текст слишком длинный: в это поле помещается не более " + m[1].str() + " символов.";
        return "Текст слишком длинный для этого поля.";
    }
    if (state == "22003") return "Число слишком велико для этого поля.";
    // 22P02 is an invalid text representation; 22007 and 22008 are a bad datetime format and a
    // datetime out of range.
    if (state == "22P02" || state == "22007" || state == "22008")
        return "Значение не подходит для поля (число или дата записаны неверно).";
    if (state == "22012") return "Деление на ноль.";
    // The rest of class 22 gets a generic text with its code appended.
    if (startsWith(state, "22")) return "Значение не подходит для поля" + code(state) + ".";
    if (state == "23505") return "Такая запись уже есть.";
    if (state == "23503") return "Запись связана с другими данными, действие невозможно.";
    if (state == "23502") return "Не заполнено обязательное поле.";
    // Other integrity violations, such as a check or exclusion constraint, name their constraint
    // when the server quotes it.
    if (startsWith(state, "23")) {
        static const std::regex constraint(R"(constraint "([^"]+)\")");
        std::smatch m;
        std::string rule = std::regex_search(server, m, constraint) ? " (правило " + guillemets(m[1].str()) + ")" : "";
        return "Данные не прошли проверку базы данных" + rule + ".";
    }
    // isRetryable treats the same two codes as worth a rerun.
    if (state == "40001" || state == "40P01")
        return "Эти данные одновременно изменяет другой пользователь. Повторите действие.";
    if (state == "25P02") return "Действие отменено из-за предыдущей ошибки.";
    if (state == "21000") return "Запрос вернул несколько строк там, где ожидалась одна" + code(state) + ".";
    // The class fallbacks come after every single-code test, so a specific code never gets a
    // generic class text.
    if (startsWith(state, "42"))
        return "Ошибка в запросе программы к базе данных" + code(state) + ". Сообщите разработчику.";
    if (startsWith(state, "53"))
        return "На сервере базы данных не хватает ресурсов" + code(state) + ". Обратитесь к администратору.";
    if (startsWith(state, "54")) return "Запрос слишком сложен для сервера базы данных" + code(state) + ".";
    if (startsWith(state, "0A")) return "Сервер базы данных не поддерживает это действие" + code(state) + ".";
    if (startsWith(state, "XX") || startsWith(state, "58"))
        return "Внутренняя ошибка сервера базы данных" + code(state) + ". Обратитесь к администратору.";
    // Any other SQLSTATE, non-empty here, is shown only with its code.
    return "Ошибка базы данных" + code(state) + ".";
}

} // namespace velt
