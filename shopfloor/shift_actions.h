#pragma once
#include <string>
#include <string_view>

#include "data/connection.h"
#include "data/row_access.h"
#include "data/values.h"

namespace velt {

// The bookkeeping of shift records (accounts_dep.smena): saving a new record, changing one and
// deleting one, each with everything that goes with it: the request line's and its operation
// row's counters, the line's state, the material and paint written off, the time sheet. Each
// runs in the caller's transaction and makes its checks on rows it has locked, after the
// person's last answer; the windows read their boxes, call these and show what comes back.
//
// The counters of a request line in production (mnf_app.app_spec, state 2):
//   - every operation row (mnf_proc_tech.tp_operation) counts in `done` the pieces recorded at
//     its operation; the row is pending while done < cnt;
//   - the line's `done` counts the pieces of its current operation: the first pending row in
//     the order of the process (orderby). A save adds its pieces to both; once the line's
//     counter reaches cnt it starts over at the next pending row's done (0 as a rule), and a
//     line none of whose rows is pending is finished (state 3).
// A delete takes its pieces back from its operation row and derives the line's counter and
// state from the rows again by the same rule, so a finished line whose operation is pending
// again returns to production.

// What an action tells the person; empty when it was done. Nothing was written when it is not
// empty (caption "Ошибка", stop icon).
struct ShiftRefusal {
    std::string message;
    explicit operator bool() const { return !message.empty(); }
};

inline constexpr const char* kTooManyPiecesMessage = "Количество изделий не может быть больше требуемого!";
inline constexpr const char* kTooManyDefectsMessage = "Брак не может быть больше количества!";
// The editor refuses hours a day cannot hold before anything is sent.
inline constexpr const char* kHoursOutOfDayMessage = "Время должно быть от 0 до 24 часов!";
// Pieces are counted whole: an operation row's counter holds pieces, not parts of them.
inline constexpr const char* kFractionalPiecesMessage = "Количество изделий должно быть целым числом!";
// Nothing of the line waits at an operation: there is nothing to record.
inline constexpr const char* kNoPendingOperationMessage = "У строки нет операции, ожидающей выполнения!";
// Once the line's products are in the finished-goods warehouse its records stay as received.
inline constexpr const char* kLineReceivedMessage =
    "Продукция строки уже принята на склад ГП: её работы изменить нельзя!";
inline constexpr const char* kCannotSaveMessage = "Невозможно сохранить данные в БД!";

// A new record as the editor holds it.
struct NewShiftRecord {
    int workerId = 0;
    int itemId = 0;                  // the product
    long long requestId = 0;         // id_doc
    long long requestLineId = 0;     // id_doc_item
    long long processId = 0;         // tp_id of the line's pending operation row
    long long operationId = 0;       // its operation_id
    int shift = 1;                   // 1 … 4
    DateTime date;
    std::string quantity;            // as an SQL number (the box through NormalizeDecimal)
    int defects = 0;
    int hours = 0;
    double price = 0;                // the operation's piece rate
    int colorCode = 0;
};

struct SavedShiftRecord {
    ShiftRefusal refusal;
    long long recordId = 0;   // the id the insert returned
    long long materialId = 0; // the material of the product's process (id_gds_use)
};

// Inserts the record and does its bookkeeping. Refused, with nothing written, when the pieces
// are not whole, exceed what the line and its operation row still need now (or nothing waits
// at the operation), the defects exceed the pieces, or the line is already received into the
// finished-goods warehouse. The material written off at the first operation and the paint at
// painting come out of the line's reservation (stk_stocks.consume), as movements of the record.
SavedShiftRecord saveNewShiftRecord(Connection& connection, const NewShiftRecord& record);

// A change of an existing record: its worker, hours and defects.
struct ShiftRecordChange {
    RowImage shown;   // the record as the journal showed it (accounts_dep.smena)
    int workerId = 0;
    int hours = 0;
    int defects = 0;
};

// Changes the record while it still holds what the journal showed (StaleRowError otherwise),
// and brings the day of the time sheet in line for the new worker and the previous one.
// Refused when the record's line is received into the finished-goods warehouse.
ShiftRefusal changeShiftRecord(Connection& connection, const ShiftRecordChange& change);

// Deletes a record that is not yet received ("ok" stays undeletable: StaleRowError when it
// became so meanwhile; a record of a received line is refused) and takes back what its save
// did: the pieces from its operation row, the line's counter and state derived again, exactly
// the stock movements the record caused reversed (cause `undoCause`, "undo" by default: the
// material or paint back to the rows and the reservation it came from, whatever rates changed
// since), the worker's day of the time sheet.
ShiftRefusal deleteShiftRecord(Connection& connection, long long recordId);
ShiftRefusal deleteShiftRecord(Connection& connection, long long recordId, std::string_view undoCause);

// The brigade of a saved record (accounts_dep.person_temp).
enum class BrigadeAdd { Added, AlreadyListed, Failed };
// Lists a person in the record's brigade, unless he is its worker or listed already. Failed
// when the database refused the row; nothing of it stays then.
BrigadeAdd addBrigadeMember(Connection& connection, long long recordId, int personId);
// Has the database divide the record's output between its worker and the brigade
// (accounts_dep.divide_between_person) and divides what the record wrote off of stock between
// the records in proportion to their pieces. Refused (kLineReceivedMessage) for a received
// line; kCannotSaveMessage when the database refused, with nothing of it left.
ShiftRefusal divideBetweenBrigade(Connection& connection, long long recordId);

} // namespace velt
