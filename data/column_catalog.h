#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "data/connection.h"

namespace velt {

// What a column of the database can hold, for the boxes that are written into it.
struct ColumnInfo {
    enum class Kind { Text, Integer, Decimal, Other };
    Kind kind = Kind::Other;
    int maxChars = 0;       // text: 0 when unlimited
    int intDigits = 0;      // decimal: digits before the separator (0: unlimited)
    int fracDigits = 0;     // decimal: digits after it
    long long maxInteger = 0;  // integer: the largest value
};

// The columns of the database, read once per run on first use (the schema does not change
// while the client runs). Names are "schema.table.column".
class ColumnCatalog {
public:
    static std::optional<ColumnInfo> find(Connection& connection, std::string_view qualifiedColumn);
    static void forget();  // tests: another database
};

} // namespace velt
