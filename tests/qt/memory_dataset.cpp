/*
 * Builds a libpq result in memory from column descriptions and a cell function, so a Dataset can
 * open rows without a server. Both constructors bind to one shared unconnected Connection. setRows
 * replaces the row count and the cell function. fetch copies every cell into a fresh PGresult.
 */
#include "tests/qt/memory_dataset.h"

#include <libpq-fe.h>

#include <stdexcept>

namespace velt::test {

// A function-local static: it is created on first use and shared by every MemoryDataset.
Connection& MemoryDataset::offline() {
    static Connection connection;
    return connection;
}

MemoryDataset::MemoryDataset(std::string name, std::vector<MemoryColumn> columns, Rows rows)
    : Dataset(offline(), std::move(name)), columns_(std::move(columns)) {
    setRows(std::move(rows));
}

MemoryDataset::MemoryDataset(std::string name, std::vector<MemoryColumn> columns, int rowCount,
                             std::function<Cell(int, int)> cell)
    : Dataset(offline(), std::move(name)), columns_(std::move(columns)), rowCount_(rowCount), cell_(std::move(cell)) {}

void MemoryDataset::setRows(Rows rows) {
    rowCount_ = int(rows.size());
    // The lambda owns the moved rows. fetch calls it for each row below rowCount_ and each column
    // below the column count, so every row needs one cell per column.
    cell_ = [rows = std::move(rows)](int r, int c) { return rows[r][c]; };
}

ResultPtr MemoryDataset::fetch() {
    PGresult* res = PQmakeEmptyPGresult(nullptr, PGRES_TUPLES_OK);
    // The deleter is attached before anything can throw, so the result is freed if setting
    // attributes or values fails.
    ResultPtr out(res, PQclear);
    std::vector<PGresAttDesc> attrs(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i) {
        attrs[i] = {};
        attrs[i].name = columns_[i].name.data();
        attrs[i].typid = columns_[i].type;
        // Every column is declared variable-length. typmod carries the column's numeric precision
        // and scale.
        attrs[i].typlen = -1;
        attrs[i].atttypmod = columns_[i].typmod;
    }
    if (!PQsetResultAttrs(res, int(attrs.size()), attrs.data())) throw std::runtime_error("PQsetResultAttrs failed");
    for (int r = 0; r < rowCount_; ++r)
        for (int c = 0; c < int(columns_.size()); ++c) {
            Cell v = cell_(r, c);
            // A nullopt cell passes a null pointer with length -1, which PQsetvalue stores as SQL
            // NULL.
            if (!PQsetvalue(res, r, c, v ? v->data() : nullptr, v ? int(v->size()) : -1))
                throw std::runtime_error("PQsetvalue failed");
        }
    return out;
}

} // namespace velt::test
