#pragma once
#include "data/connection.h"
#include "data/values.h"

namespace velt {

// The monthly time sheet, accounts_dep.h_tabel: one row per worker, shift number (1 … 4,
// 4 = "Переработка"), month and year, with the hours of each day in d1 … d31. It is derived
// from the shift records and keeps one invariant: the cell of a day holds the sum of `time` of
// that worker's records of that shift number and date. Every change to shift records brings the
// day it touched back to that sum through one of the two operations below, in the transaction
// of the change.
//
// Two saves for one worker's day queue on the row lock: each sums the day after the other's
// records are committed, so the cell never misses one of them.

// After a record of worker `workerId`, shift `shift`, date `date` was inserted or changed: the
// day's cell becomes the day's sum; the row is created (one upsert on its key worker, shift,
// month, year) when the worker has none for that month.
void UpdateTimeSheetDay(Connection& connection, int workerId, int shift, const DateTime& date);

// After such a record was deleted: the day's cell of the existing row becomes the hours that
// remain. No row is created; the other days stay as they are.
void RepairTimeSheetDay(Connection& connection, int workerId, int shift, const DateTime& date);

} // namespace velt
