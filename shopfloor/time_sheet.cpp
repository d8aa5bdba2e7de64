#include "shopfloor/time_sheet.h"

#include <cstdlib>
#include <string>

#include "data/query.h"
#include "data/row_access.h"
#include "data/sql_compose.h"

namespace velt {

namespace {

// The row of one worker, shift number, month and year.
std::string rowKey(int workerId, int shift, const DateTime& date) {
    return " where w_id=" + SqlInt(workerId) + " and smena=" + SqlInt(shift) + " and month=" + SqlInt(date.month) +
           " and year=" + SqlInt(date.year);
}

// Locks the row for the rest of the transaction; its id, or 0 when the worker has none.
long long lockSheetRow(Connection& connection, int workerId, int shift, const DateTime& date) {
    auto row = queryRow(connection,
                        "select id from accounts_dep.h_tabel" + rowKey(workerId, shift, date) + " for update");
    return row ? row->integer("id") : 0;
}

// The hours of the worker's records of that shift number and date; 0 when there are none.
// Read after the row lock, so it counts every record committed by whoever held it before.
long long daySum(Connection& connection, int workerId, int shift, const DateTime& date) {
    auto row = queryRow(connection, "select sum(time) as tim from accounts_dep.smena where w_id=" + SqlInt(workerId) +
                                        " and smena=" + SqlInt(shift) + " and data=to_date('" + date.toDateText() +
                                        "', 'DD.MM.YYYY') group by w_id, smena, data");
    return row ? row->integer("tim") : 0;
}

void setDay(Connection& connection, long long rowId, const DateTime& date, long long hours) {
    Command H_Tabel_ins(connection, "H_Tabel_ins");
    H_Tabel_ins.setText("update accounts_dep.h_tabel set d" + std::to_string(date.day) + "=" + SqlInt(hours) +
                        " where id=" + SqlInt(rowId));
    H_Tabel_ins.execute();
}

void checkDate(const DateTime& date) {
    if (!date.isValid()) throw ConversionError("Дата записи смены не задана");
}

} // namespace

void UpdateTimeSheetDay(Connection& connection, int workerId, int shift, const DateTime& date) {
    checkDate(date);
    // The first save of a month creates the row; a second one at the same moment waits for the
    // first on the row's key and then finds it there.
    Command H_Tabel_ins(connection, "H_Tabel_ins");
    H_Tabel_ins.setText("insert into accounts_dep.h_tabel(smena, w_id, month, year) values(" + SqlInt(shift) + ", " +
                        SqlInt(workerId) + ", " + SqlInt(date.month) + ", " + SqlInt(date.year) +
                        ") on conflict (w_id, smena, month, year) do nothing");
    H_Tabel_ins.execute();
    long long rowId = lockSheetRow(connection, workerId, shift, date);
    if (rowId == 0) throw DbError("Строка табеля не найдена после записи", "P0002");
    setDay(connection, rowId, date, daySum(connection, workerId, shift, date));
}

void RepairTimeSheetDay(Connection& connection, int workerId, int shift, const DateTime& date) {
    checkDate(date);
    long long rowId = lockSheetRow(connection, workerId, shift, date);
    if (rowId == 0) return;
    setDay(connection, rowId, date, daySum(connection, workerId, shift, date));
}

} // namespace velt
