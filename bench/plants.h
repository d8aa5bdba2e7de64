#pragma once
// Plants that more than one group of figures builds on.
#include "shopfloor/shift_actions.h"

namespace velt {
class Connection;
}

namespace velt::test {
class TestDatabase;
}

namespace velt::bench {

// The raw-materials warehouse of the stock figures (stock_bench.cpp): ten raw-materials
// warehouses (1001 … 1010), `rows` / 10 materials (10001 …) each held in every warehouse, and
// `rows` receipt lines (ids 1 … rows) in orders of ten, none accepted yet.
void fillReceiptPlant(test::TestDatabase& db, int rows);

// The shop floor of the shift figures (shift_bench.cpp): workers, products with a three-step
// process, request lines 1 … 1000 in production with their operation rows, the material 1051
// and the paint 1052 in stock.
void fillShiftPlant(test::TestDatabase& db);
// The n-th new record the shift figures save: 2 pieces at the first step of line 1 (so
// material is written off), on the day after the journal's.
NewShiftRecord shiftPlantRecord(int n);
// Saves that record as the editor's "Запись" does, in a transaction of its own; throws when refused.
void saveShiftPlantRecord(Connection& c, int n);

} // namespace velt::bench
