/*
 * Reads the database's column types once into a process-wide map keyed "schema.table.column",
 * turning each row into a ColumnInfo. find loads the map through the caller's connection on its
 * first call, then only looks names up. forget empties the map and clears the flag, so the next
 * find reads the schema again.
 */
#include "data/column_catalog.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <unordered_map>

namespace velt {

namespace {

std::unordered_map<std::string, ColumnInfo>& catalog() {
    static std::unordered_map<std::string, ColumnInfo> c;
    return c;
}
bool loaded = false;

// Types not listed stay Kind::Other. libpq gives an empty string for a null value, which reads as
// 0 (unlimited). Example: numeric(10,2) gives intDigits 8 and fracDigits 2.
ColumnInfo infoOf(const std::string& type, const char* chars, const char* precision, const char* scale) {
    ColumnInfo info;
    if (type == "character varying" || type == "character" || type == "text") {
        info.kind = ColumnInfo::Kind::Text;
        info.maxChars = chars && *chars ? std::atoi(chars) : 0;
    } else if (type == "integer" || type == "smallint" || type == "bigint") {
        info.kind = ColumnInfo::Kind::Integer;
        info.maxInteger = type == "smallint" ? 32767LL : type == "integer" ? 2147483647LL : 9223372036854775807LL;
    } else if (type == "numeric") {
        info.kind = ColumnInfo::Kind::Decimal;
        int p = precision && *precision ? std::atoi(precision) : 0;
        int s = scale && *scale ? std::atoi(scale) : 0;
        info.intDigits = p > 0 ? p - s : 0;
        info.fracDigits = s;
    }
    return info;
}

} // namespace

std::optional<ColumnInfo> ColumnCatalog::find(Connection& connection, std::string_view qualifiedColumn) {
    if (!loaded) {
        ResultPtr r = connection.run(
            "select table_schema||'.'||table_name||'.'||column_name, data_type, character_maximum_length, "
            "numeric_precision, numeric_scale from information_schema.columns "
            "where table_schema not in ('pg_catalog','information_schema')");
        PGresult* res = r.get();
        auto& c = catalog();
        for (int i = 0; i < PQntuples(res); ++i)
            c[PQgetvalue(res, i, 0)] = infoOf(PQgetvalue(res, i, 1), PQgetvalue(res, i, 2), PQgetvalue(res, i, 3),
                                              PQgetvalue(res, i, 4));
        // Set only after every row is stored: if run throws, the next find tries again.
        loaded = true;
    }
    auto it = catalog().find(std::string(qualifiedColumn));
    // An unknown or differently spelled name gives nullopt, not Kind::Other.
    if (it == catalog().end()) return std::nullopt;
    return it->second;
}

void ColumnCatalog::forget() {
    catalog().clear();
    loaded = false;
}

} // namespace velt
