#pragma once
#include <string_view>

#include "data/connection.h"

namespace velt {

// The bookkeeping of shipping requests: a request line's made products are put on a
// shipping request (held back in the finished-goods stock), picked, shipped out of stock,
// or taken off the request again. Each action runs inside the caller's transaction, locks
// the request line before its shipping rows (the same order everywhere, so two people
// queue instead of crossing) and decides on what it reads there, never on a screen's old
// values. A row or line that has gone since the screen read it raises StaleRowError.

inline constexpr const char* kAlreadyOnRequestMessage = "Такая позиция есть в спецификации!";
inline constexpr const char* kTooMuchMessage = "Количество не может быть меньше потребности";
inline constexpr const char* kShippedRowMessage = "Невозможно удалить принятую в работу строку спецификации!";
// The product in its paint does not lie free in the quantity asked for (held for other
// shipments, or gone): nothing is put on the request.
inline constexpr const char* kNotEnoughGoodsMessage = "Недостаточно свободной продукции на складе для отгрузки!";

enum class PutOutcome {
    Put,               // the row is written, the line in state 4, the stock holds q back
    AlreadyOnRequest,  // the product already stands on this shipping request
    TooMuch,           // q is more than the line has made and not yet put on shipping requests
    NotEnoughStock,    // the stock rows of the product and paint hold less than q free
};

// Puts `quantity` of a request line on a shipping request and holds it for the new row on
// definite stock rows of the product and paint (stk_stocks.reserve, reservation of the row,
// finished-goods warehouses first, the largest free quantity first). Refused, with nothing
// written, when those rows hold less than `quantity` free. Amounts are written with the
// database's decimal separator.
PutOutcome PutOnShippingRequest(Connection& connection, long long shippingRequestId, long long lineId,
                                double quantity, std::string_view decimalSeparator);

// Ticks or unticks a shipping row as picked; false (nothing written) when it is shipped.
bool TogglePicked(Connection& connection, long long rowId);

enum class ShipOutcome {
    Shipped,         // the row is shipped and its quantity has left the stock
    AlreadyShipped,  // nothing written: shipping it again would take it out of stock twice
};

// Ships a shipping row: exactly the row's hold leaves the stock (count and reserve of the rows
// holding it); its line ends (state 5) when everything made has been put on shipping requests
// and none of the line's other waiting rows is left unticked.
ShipOutcome ShipRow(Connection& connection, long long rowId, std::string_view decimalSeparator);

enum class RemoveOutcome {
    Removed,  // the row is gone and what putting it there did is undone
    Shipped,  // a shipped row stays (kShippedRowMessage)
};

// Takes a row that is not shipped off its shipping request: the line's `shipped` falls by
// the row's quantity, the row's hold is reversed on the rows it was made on, and the line goes back to state 3
// when no other shipping row of it is left, to state 4 when some are.
RemoveOutcome RemoveShippingRow(Connection& connection, long long rowId, std::string_view decimalSeparator);

} // namespace velt
