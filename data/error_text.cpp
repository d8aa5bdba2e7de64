#include "data/error_text.h"

#include <regex>

namespace velt {

namespace {

std::string firstLine(const std::string& text) {
    std::string s = text;
    if (s.rfind("ERROR:  ", 0) == 0) s = s.substr(8);
    auto nl = s.find('\n');
    if (nl != std::string::npos) s = s.substr(0, nl);
    return s;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Messages raised by the database's own routines are written in Russian already.
bool isCyrillic(const std::string& s) {
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        unsigned char a = s[i], b = s[i + 1];
        if ((a == 0xD0 || a == 0xD1) && b >= 0x80 && b <= 0xBF) return true;
    }
    return false;
}

} // namespace

bool isRetryable(const DbError& error) { return error.sqlState() == "40001" || error.sqlState() == "40P01"; }

std::string describeError(const DbError& error) {
    const std::string& state = error.sqlState();
    std::string server = firstLine(error.what());
    if (state.empty() || startsWith(state, "VE") || state == "P0001" || state == "P0002") return server;
    if (isCyrillic(server) && !startsWith(state, "08")) return server;

    if (state == "22001") {
        std::smatch m;
        static const std::regex length(R"(\((\d+)\))");
        if (std::regex_search(server, m, length))
            return "Текст слишком длинный: в это поле помещается не более " + m[1].str() + " символов.";
        return "Текст слишком длинный для этого поля.";
    }
    if (state == "22003") return "Число слишком велико для этого поля.";
    if (state == "22P02" || state == "22007" || state == "22008")
        return "Значение не подходит для поля (число или дата записаны неверно).";
    if (state == "22012") return "Деление на ноль.";
    if (state == "23505") return "Такая запись уже есть.";
    if (state == "23503") return "Запись связана с другими данными, действие невозможно.";
    if (state == "23502") return "Не заполнено обязательное поле.";
    if (startsWith(state, "23")) return "Данные не прошли проверку базы данных (" + server + ").";
    if (state == "40001" || state == "40P01")
        return "Эти данные одновременно изменяет другой пользователь. Повторите действие.";
    if (state == "42501") return "Недостаточно прав для этого действия.\n(" + server + ")";
    if (state == "57014") return "Запрос отменён.";
    if (startsWith(state, "08") || state == "57P01" || state == "57P02" || state == "57P03" ||
        error.isConnectionBroken())
        return "Связь с сервером базы данных потеряна.";
    if (state == "25P02") return "Действие отменено из-за предыдущей ошибки.";
    return server;
}

} // namespace velt
