/*
 * Builds and shows a monthly time sheet of hours read from accounts_dep.h_tabel.
 * timeSheetQueryText composes one query whose 31 day columns come from dayColumns, and TForm72
 * runs it for the month, year and department picked on the form. FormActivate fills the year list
 * from the sheet's range, picks the current month and shows it. Every change of month, year or
 * department goes through Button1Click, which rebuilds the grid columns for that month's length
 * and then reopens the query with its four parameters.
 */
#include "reports/time_sheet_hours.h"

#include <algorithm>
#include <functional>

#include "app/forms.h"
#include "reports/report_choices.h"
#include "ui/application.h"
#include "ui/printing.h"

namespace velt {

namespace {

// Weekend days on screen; on paper they are printed grey.
constexpr ui::Color kWeekendColor = 0x00E6E6E6;

// ", <each(1)> as d1, …, <each(31)> as d31"
std::string dayColumns(const std::function<std::string(const std::string& day)>& each) {
    std::string out;
    // If each returns its argument unchanged, the result is ", d1 as d1, …, d31 as d31"; if it
    // wraps it in sum(), the result is ", sum(d1) as d1, …". All three parts of the union
    // therefore get the same 31 names in the same order.
    for (int d = 1; d <= 31; ++d) {
        std::string day = "d" + std::to_string(d);
        out += ", " + each(day) + " as " + day;
    }
    return out;
}

} // namespace

std::string timeSheetQueryText() {
    // Days past the end of a shorter month stay 0 in the table; the total still leaves them out,
    // so that it is always the sum of the cells shown. A day without hours shows blank, so the
    // worked days stand out as on a paper time sheet.
    std::string total = "t.d1";
    // Days 1 to 28 exist in every month and are always added; from day 29 on, each day is tested
    // against :days. For example, :days 30 counts d29 and d30, while d31 adds 0.
    for (int d = 2; d <= 31; ++d)
        total += d <= 28 ? " + t.d" + std::to_string(d)
                         : " + case when :days >= " + std::to_string(d) + " then t.d" + std::to_string(d) +
                               " else 0 end";
    // Data rows carry total 0 and the totals row carries 1, so ordering by total first puts
    // "Итого" last. An aggregate without group by always yields one row; having count(*) > 0 drops
    // it for an empty sheet. The sums skip the blanks that nullif made.
    return
        "with sheet as (select p.s_caption as fio, t.w_id, t.smena, "
        "case t.smena when 4 then 'Переработка' else 'Смена №' || t.smena end as s_smena" +
        dayColumns([](const std::string& d) { return "nullif(t." + d + ", 0)"; }) + ", " + total + " as itogo "
        "from accounts_dep.h_tabel t join cmn_contractor.person p on p.id = t.w_id "
        "where t.year = :year and t.month = :month and (:id_department < 0 or p.id_department = :id_department)) "
        "select fio, w_id, smena, s_smena" + dayColumns([](const std::string& d) { return d; }) +
        ", itogo, 0 as total from sheet "
        "union all "
        "select 'Итого', null, null, ''" + dayColumns([](const std::string& d) { return "sum(" + d + ")"; }) +
        ", sum(itogo), 1 from sheet having count(*) > 0 "
        "order by total, fio, w_id, smena";
}

TForm72::TForm72()
    : Form("TForm72", "Табель по времени (72)"),
      h_tabel(dm().reportDb(), "h_tabel", timeSheetQueryText()),
      cb_department(dm().reportDb(), "cb_department", departmentChoicesText()),
      years(dm().reportDb(), "years", "select min(year) as first, max(year) as last from accounts_dep.h_tabel") {
    for (int m = 1; m <= 12; ++m) ComboBox1.addItem(monthName(m));
    ComboBox1.setWidth(12);
    ComboBox2.setWidth(7);
    LCB_department.setList(&cb_department, "id", "s_caption");
    LCB_department.setKeyValue(kAllChoice);
    LCB_department.setWidth(28);
    DBGridEh1.setDataset(&h_tabel);
    DBGridEh1.titlesCentered = true;
    // The worker and his shift stay in view while the days scroll; "Итого" stays at the bottom.
    DBGridEh1.frozenColumns = 2;
    DBGridEh1.totalsRowAtBottom = true;
    layout = ui::column({ui::row({Label1, ComboBox1, Label2, ComboBox2, Label3, LCB_department, Button1,
                                  ui::stretch()}),
                         DBGridEh1, ui::row({Button2, ui::stretch(), Button3})});
    defaultButton = &Button1;
    cancelButton = &Button3;
    centered = true;

    // Each box change reruns Button1Click, so the grid always matches what the boxes show.
    ComboBox1.onChange = [this] { Button1Click(); };
    ComboBox2.onChange = [this] { Button1Click(); };
    LCB_department.onChange = [this] { Button1Click(); };
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { close(); };
}

int TForm72::year() const {
    std::string text = ComboBox2.text();
    // Before FormActivate fills the list, the text is empty, and the current year is used rather
    // than passing an empty text to stoi.
    return text.empty() ? DateTime::today().year : std::stoi(text);
}

// Each showing starts at this month; the department stays as chosen last time.
void TForm72::FormActivate() {
    DateTime today = DateTime::today();
    years.close();
    cb_department.close();
    // The years the sheet covers and the departments are read at once.
    openTogether({&years, &cb_department});
    // The range is widened to include the current year, so first <= today.year <= last and the
    // index set below always lands inside the list. When the sheet is empty, min and max are null
    // and the list holds only the current year.
    int first = years.field("first").isNull() ? today.year : std::min(years.field("first").asInt(), today.year);
    int last = years.field("last").isNull() ? today.year : std::max(years.field("last").asInt(), today.year);
    years.close();
    std::vector<std::string> items;
    for (int y = first; y <= last; ++y) items.push_back(std::to_string(y));
    ComboBox2.setItems(items);
    ComboBox2.setItemIndex(today.year - first);
    ComboBox1.setItemIndex(today.month - 1);
    // cb_department was just reread; if the box's key is no longer among its rows, the box falls
    // back to all departments.
    if (LCB_department.listedKeyOrZero() == "0") LCB_department.setKeyValue(kAllChoice);
    Button1Click();
}

void TForm72::FormClose() {
    h_tabel.close();
    cb_department.close();
}

void TForm72::buildColumns() {
    int y = year(), m = month();
    std::vector<ui::GridColumn> cols{{.title = "Фамилия И.О.", .field = "fio", .width = 26},
                                     {.title = "Смена", .field = "s_smena", .width = 11}};
    // Only the month's own days get a column, so a 30-day month leaves d31 in the dataset but
    // unseen. Columns are rebuilt on each showing because weekends fall on different days each
    // month.
    for (int d = 1, n = daysInMonth(y, m); d <= n; ++d) {
        ui::GridColumn c{.title = std::to_string(d), .field = "d" + std::to_string(d), .align = ui::Align::Center,
                         .width = 3};
        if (isWeekend(DateTime::fromYmd(y, m, d))) c.background = kWeekendColor;
        cols.push_back(c);
    }
    cols.push_back({.title = "Итого", .field = "itogo", .align = ui::Align::Right, .width = 5});
    DBGridEh1.setColumns(std::move(cols));
}

void TForm72::Button1Click() {
    // With no month picked, month() would be 0, so nothing is shown.
    if (ComboBox1.itemIndex() < 0) return;
    buildColumns();
    long long department = LCB_department.hasKey() ? LCB_department.keyAsInteger() : kAllChoice;
    h_tabel.close();
    h_tabel.setParam("year", (long long)year());
    h_tabel.setParam("month", (long long)month());
    // :days must describe the same month as :year and :month, or itogo would count days that the
    // grid does not show.
    h_tabel.setParam("days", (long long)daysInMonth(year(), month()));
    h_tabel.setParam("id_department", department);
    h_tabel.open();
}

void TForm72::Button2Click() { ui::Application::instance().printPreview(*this); }

bool TForm72::printout(ui::Printout& out) const {
    // Nothing is laid out while no sheet is open.
    if (!h_tabel.isActive()) return false;
    out.title = "Табель по времени за " + monthNameInText(month()) + " " + std::to_string(year()) + " г.";
    std::string department = LCB_department.text();
    out.heading = {"Подразделение: " + (department.empty() ? std::string("Все") : department)};
    ui::addGridRows(out, DBGridEh1, "total");
    // Landscape orientation with fit to width keeps up to 34 columns (name, shift, 31 days, total)
    // on one page width.
    out.orientation = ui::Printout::Orientation::Landscape;
    out.fitToWidth = true;
    return true;
}

} // namespace velt
