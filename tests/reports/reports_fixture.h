#pragma once
#include <string>
#include <vector>

#include "reports/shift_summary.h"
#include "reports/time_sheet_hours.h"
#include "tests/shopfloor/shopfloor_fixture.h"

namespace velt::test {

// The shop floor's plant with a second shop: Сидорова works in "Цех №2", and two more workers
// whose names tell Russian order from the order of the letters' codes ("Ё" comes before "А"
// in Unicode, between "Е" and "Ж" in Russian).
class ReportsData : public ShopfloorData {
protected:
    void SetUp() override {
        ShopfloorData::SetUp();
        db->exec("insert into cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) values"
                 " (12, 'Цех №2', '', 0, -1, '');"
                 "update cmn_contractor.person set id_department = 12 where id = 42;"
                 "insert into cmn_contractor.person(id, s_caption, s_second_name, s_first_name, s_third_name,"
                 " id_staffpos, id_department, id_role) values"
                 " (44, 'Ёлкин Павел Андреевич', 'Ёлкин', 'Павел', 'Андреевич', 20, 10, 30),"
                 " (45, 'Белов Денис Олегович', 'Белов', 'Денис', 'Олегович', 20, 10, 30)");
        logIn();
    }

    TForm72& sheet() { return *forms->Form72; }
    TForm73& summary() { return *forms->Form73; }

    // A time-sheet row as another client's saves leave it: `days` are "day=hours" pairs.
    void sheetRow(int worker, int shift, int month, int year, const std::vector<std::pair<int, int>>& days) {
        std::string cols, vals;
        for (auto& [d, h] : days) {
            cols += ", d" + std::to_string(d);
            vals += ", " + std::to_string(h);
        }
        db->exec("insert into accounts_dep.h_tabel(w_id, smena, month, year" + cols + ") values(" +
                 std::to_string(worker) + ", " + std::to_string(shift) + ", " + std::to_string(month) + ", " +
                 std::to_string(year) + vals + ")");
    }

    // The grid's rows, each its visible cells joined by "|".
    static Rows shown(const ui::Grid& grid) {
        Rows out;
        for (int r = 0; r < grid.rowCount(); ++r) {
            std::string line;
            for (size_t c = 0; c < grid.columns.size(); ++c)
                line += (c ? "|" : "") + grid.cellText(r, int(c));
            out.push_back(line);
        }
        return out;
    }
    static Rows titles(const ui::Grid& grid) {
        Rows out;
        for (auto& c : grid.columns) out.push_back(c.title);
        return out;
    }
};

} // namespace velt::test
