/*
 * Wraps the server's stk_stocks routines as C++ calls: each builds a parameterised select, sends
 * ids as decimal text and quantities as the caller's own text, and reads back the routine's single
 * result where there is one. Nothing here begins or commits a transaction, so the calls join
 * whatever transaction the caller has open.
 */
#include "data/stock_ledger.h"

#include "data/row_access.h"

namespace velt::stock_ledger {

namespace {

std::string id(long long value) { return std::to_string(value); }

// An absent id becomes a null parameter; the ::bigint casts in the statements give the server a
// type for such a null.
std::optional<std::string> optionalId(std::optional<long long> value) {
    if (!value) return std::nullopt;
    return id(*value);
}

} // namespace

std::string lineReservation(long long requestLineId) { return "app_spec:" + id(requestLineId); }
std::string holdReservation(long long shippingRowId) { return "spec_out:" + id(shippingRowId); }

void setCause(Connection& connection, std::string_view cause, std::optional<long long> doc,
              std::optional<long long> line, std::optional<std::string> reservation) {
    connection.run("select stk_stocks.set_move_cause($1, $2::bigint, $3::bigint, $4)",
                   {std::string(cause), optionalId(doc), optionalId(line), std::move(reservation)});
}

std::string reserve(Connection& connection, const std::string& reservation, long long item, long long paint,
                    const std::string& quantity, std::string_view order, std::string_view cause, long long doc,
                    long long line) {
    auto left = queryValue(connection,
                           "select stk_stocks.reserve($1, $2::numeric, $3::numeric, $4::numeric, $5, $6, $7::bigint, "
                           "$8::bigint)",
                           {reservation, id(item), id(paint), quantity, std::string(order), std::string(cause),
                            id(doc), id(line)},
                           "резерв ТМЦ");
    // A null result reads as "0", meaning nothing was left unreserved.
    return left.value_or("0");
}

void consume(Connection& connection, const std::string& reservation, long long item, long long paint,
             const std::string& quantity, std::string_view cause, long long doc, long long line) {
    connection.run("select stk_stocks.consume($1, $2::numeric, $3::numeric, $4::numeric, $5, $6::bigint, $7::bigint)",
                   {reservation, id(item), id(paint), quantity, std::string(cause), id(doc), id(line)});
}

bool moveReservation(Connection& connection, const std::string& reservation, long long item, long long paint,
                     long long warehouse, std::string_view cause, long long doc, long long line) {
    auto moved = queryValue(connection,
                            "select stk_stocks.move_reservation($1, $2::numeric, $3::numeric, $4::numeric, $5, "
                            "$6::bigint, $7::bigint)",
                            {reservation, id(item), id(paint), id(warehouse), std::string(cause), id(doc), id(line)},
                            "перенос резерва");
    // Anything but "t" or "true", null included, reads as not moved.
    return rowFlag(moved);
}

int reverse(Connection& connection, std::string_view cause, long long doc, std::string_view undoCause) {
    auto count = queryValue(connection, "select stk_stocks.reverse($1, $2::bigint, $3)",
                            {std::string(cause), id(doc), std::string(undoCause)}, "отмена движений");
    // A null count reads as 0; the long long is then narrowed to int.
    return int(rowInteger(count));
}

std::string reservationLeft(Connection& connection, const std::string& reservation, long long item, long long paint) {
    auto left = queryValue(connection, "select coalesce(stk_stocks.reservation_left($1, $2::numeric, $3::numeric), 0)",
                           {reservation, id(item), id(paint)}, "остаток резерва");
    // coalesce makes the server send 0 for a missing reservation; value_or covers a null all the
    // same.
    return left.value_or("0");
}

// Scans left to right: a '-' before any nonzero digit means not positive, the first nonzero digit
// means positive. "0.25" stops at '2' with true, while "0.000000" and "-0.5" give false.
bool isPositive(const std::string& serverNumber) {
    for (char c : serverNumber) {
        if (c == '-') return false;
        if (c >= '1' && c <= '9') return true;
    }
    return false;
}

} // namespace velt::stock_ledger
