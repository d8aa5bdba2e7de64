#pragma once
#include <string>

#include "data/query.h"
#include "ui/form.h"

namespace velt {

// The text of the time sheet of one month: a row per worker and shift number with his hours
// of each day and their total, the workers in Russian order, then one row "Итого" of the day
// totals (none for an empty month). Parameters: :year, :month, :days (the month's length; the
// total counts only its days), :id_department (-1 for every department).
std::string timeSheetQueryText();

// "Табель по времени (72)": the time sheet as kept by the shift records, for a month and a
// department, a column a day with the weekends shaded, printed on one landscape page width.
class TForm72 : public ui::Form {
public:
    TForm72();

    Query h_tabel;        // the rows of the chosen month
    Query cb_department;  // "Все" and the departments
    Query years;          // the first and last year the sheet holds

    ui::Label& Label1 = add<ui::Label>("Label1", "Месяц");
    ui::ComboBox& ComboBox1 = add<ui::ComboBox>("ComboBox1");  // "Январь" … "Декабрь"
    ui::Label& Label2 = add<ui::Label>("Label2", "Год");
    ui::ComboBox& ComboBox2 = add<ui::ComboBox>("ComboBox2");  // the years the sheet holds, and this one
    ui::Label& Label3 = add<ui::Label>("Label3", "Подразделение");
    ui::LookupBox& LCB_department = add<ui::LookupBox>("LCB_department");
    ui::Button& Button1 = add<ui::Button>("Button1", "Показать");
    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    ui::Button& Button2 = add<ui::Button>("Button2", "Печать");
    ui::Button& Button3 = add<ui::Button>("Button3", "Выход");

    // The chosen month (1..12) and year.
    int month() const { return ComboBox1.itemIndex() + 1; }
    int year() const;

    void FormActivate() override;
    void FormClose() override;
    // "Показать": the day columns of the chosen month, and its rows.
    void Button1Click();
    void Button2Click();
    bool printout(ui::Printout& out) const override;

private:
    // The grid's columns for the chosen month: a name, the shift, its days, the total.
    void buildColumns();
};

} // namespace velt
