#pragma once
#include <string>

#include "data/query.h"
#include "ui/form.h"

namespace velt {

// The texts of the summary's two queries. Both take :d1 and :d2 (the period, both days
// included), :id_department and :w_id (-1 for all); the second also :row_w_id, the worker
// chosen in the first grid (0 for all). Each ends with a row "Итого" (none when empty).
std::string summaryByWorkerText();
std::string summaryByItemText();

// "Сводные отчеты (73)": the shift work of a period summed per worker (pieces, defects,
// hours, piece-rate pay), and per product and operation for the worker chosen in the first
// grid. The sums are those of the shift records the journal lists: a brigade's record has
// been divided into records of its own, so every record counts once as it stands, and the
// pay of each is the journal's own to two places. The hours are the records' hours too,
// which the time sheet sums by day.
class TForm73 : public ui::Form {
public:
    TForm73();

    Query svod;        // per worker
    Query svod_items;  // per product, operation and piece rate
    Query cb_department;
    Query cb_person;

    ui::Label& Label1 = add<ui::Label>("Label1", "С");
    ui::DatePicker& DateTimePicker1 = add<ui::DatePicker>("DateTimePicker1");
    ui::Label& Label2 = add<ui::Label>("Label2", "По");
    ui::DatePicker& DateTimePicker2 = add<ui::DatePicker>("DateTimePicker2");
    ui::Label& Label3 = add<ui::Label>("Label3", "Подразделение");
    ui::LookupBox& LCB_department = add<ui::LookupBox>("LCB_department");
    ui::Label& Label4 = add<ui::Label>("Label4", "Работник");
    ui::LookupBox& LCB_person = add<ui::LookupBox>("LCB_person");
    ui::Button& Button1 = add<ui::Button>("Button1", "Показать");
    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    ui::Grid& DBGridEh2 = add<ui::Grid>("DBGridEh2");
    ui::Button& Button2 = add<ui::Button>("Button2", "Печать");
    ui::Button& Button3 = add<ui::Button>("Button3", "Выход");

    void FormActivate() override;
    void FormClose() override;
    // "Показать": both grids for the period, department and worker chosen.
    void Button1Click();
    void Button2Click();
    // Another department: its workers in the worker box ("Все" when the chosen one is not among them).
    void LCB_departmentChange();
    bool printout(ui::Printout& out) const override;

private:
    long long chosen(const ui::LookupBox& box) const;
    void setFilter(Query& q) const;
    // The second grid for the first grid's current row.
    void showItems();
};

} // namespace velt
