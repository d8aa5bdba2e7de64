/*
 * Shows shift records of a period summed per worker in the first grid. The second grid sums them
 * per item, operation and rate for the worker on the first grid's current row. Each grid ends with
 * an "Итого" row. Both queries share one CTE and its parameters, which setFilter takes from the
 * date pickers and two lookup boxes, where -1 means all. Opening svod notifies its subscriber,
 * which reads svod_items again; printout puts both grids into one printout.
 */
#include "reports/shift_summary.h"

#include "app/forms.h"
#include "reports/report_choices.h"
#include "ui/application.h"
#include "ui/printing.h"

namespace velt {

namespace {

// The shift records of the period, department and worker, with the journal's pay of each.
const char* kRecords =
    "with rec as (select s.w_id, p.s_caption as fio, s.i_id, s.o_id, s.cena, coalesce(s.kol_vo, 0) as kol_vo, "
    "coalesce(s.brak, 0) as brak, coalesce(s.time, 0) as time, "
    "round((s.kol_vo::numeric - s.brak::numeric) * s.cena::numeric, 2) as summa "
    "from accounts_dep.smena s join cmn_contractor.person p on p.id = s.w_id "
    "where s.data >= :d1 and s.data <= :d2 "
    "and (:id_department < 0 or p.id_department = :id_department) and (:w_id < 0 or s.w_id = :w_id)";

// The same sums serve the group rows and the total row. summa is coalesced because a record with a
// null quantity or rate has null pay, and a sum of only nulls is null.
const char* kSums = "sum(kol_vo) as kol_vo, sum(brak) as brak, sum(kol_vo - brak) as good, sum(time) as time, "
                    "coalesce(sum(summa), 0) as summa";

} // namespace

// kRecords leaves the rec CTE open, and ") " closes it here. The total row has w_id 0 and total 1,
// so ordering by total puts it last. "having count(*) > 0" drops it when rec is empty, so a period
// without shifts gives no rows at all.
std::string summaryByWorkerText() {
    return std::string(kRecords) + ") " +
           "select w_id, fio, " + kSums + ", 0 as total from rec group by w_id, fio "
           "union all "
           "select 0, 'Итого', " + kSums + ", 1 from rec having count(*) > 0 "
           "order by total, fio, w_id";
}

// rec is narrowed further by :row_w_id, where 0 means every worker, before it is closed. Left
// joins keep records whose item or operation is missing, with null marka or vid_oper. The total
// row has a null rate.
std::string summaryByItemText() {
    return std::string(kRecords) + " and (:row_w_id = 0 or s.w_id = :row_w_id)), " +
           "items as (select r.i_id, r.o_id, r.cena, ii.marka, ot.s_caption as vid_oper, " + kSums +
           " from rec r left join cmn_inventory_items.inventory_items ii on ii.id = r.i_id "
           "left join mnf_operation.operation o on o.id = r.o_id "
           "left join mnf_operation.operation_type ot on ot.id = o.id_type "
           "group by r.i_id, r.o_id, r.cena, ii.marka, ot.s_caption) "
           "select marka, vid_oper, cena, kol_vo, brak, good, time, summa, 0 as total from items "
           "union all "
           "select 'Итого', '', null, " + kSums + ", 1 from rec having count(*) > 0 "
           "order by total, marka, vid_oper, cena";
}

// All four queries run on reportDb.
TForm73::TForm73()
    : Form("TForm73", "Сводные отчеты (73)"),
      svod(dm().reportDb(), "svod", summaryByWorkerText()),
      svod_items(dm().reportDb(), "svod_items", summaryByItemText()),
      cb_department(dm().reportDb(), "cb_department", departmentChoicesText()),
      cb_person(dm().reportDb(), "cb_person", workerChoicesText()) {
    LCB_department.setList(&cb_department, "id", "s_caption");
    // Both boxes start at "Все".
    LCB_department.setKeyValue(kAllChoice);
    LCB_department.setWidth(24);
    LCB_person.setList(&cb_person, "id", "s_caption");
    LCB_person.setKeyValue(kAllChoice);
    LCB_person.setWidth(26);
    DBGridEh1.setDataset(&svod);
    DBGridEh1.setColumns({{.title = "Фамилия И.О.", .field = "fio", .width = 28},
                          {.title = "Кол-во", .field = "kol_vo", .align = ui::Align::Right},
                          {.title = "Брак", .field = "brak", .align = ui::Align::Right},
                          {.title = "Годных", .field = "good", .align = ui::Align::Right},
                          {.title = "Часы", .field = "time", .align = ui::Align::Right},
                          {.title = "Итого (р.)", .field = "summa", .align = ui::Align::Right, .decimals = 2}});
    DBGridEh2.setDataset(&svod_items);
    DBGridEh2.setColumns({{.title = "Марка изделия", .field = "marka", .width = 24},
                          {.title = "Операция", .field = "vid_oper", .width = 16},
                          {.title = "Расценка", .field = "cena", .align = ui::Align::Right},
                          {.title = "Кол-во", .field = "kol_vo", .align = ui::Align::Right},
                          {.title = "Брак", .field = "brak", .align = ui::Align::Right},
                          {.title = "Годных", .field = "good", .align = ui::Align::Right},
                          {.title = "Часы", .field = "time", .align = ui::Align::Right},
                          {.title = "Итого (р.)", .field = "summa", .align = ui::Align::Right, .decimals = 2}});
    for (ui::Grid* g : {&DBGridEh1, &DBGridEh2}) {
        g->titlesBold = true;
        g->titlesCentered = true;
    }
    layout = ui::column({ui::row({Label1, DateTimePicker1, Label2, DateTimePicker2, Label3, LCB_department, Label4,
                                  LCB_person, Button1, ui::stretch()}),
                         DBGridEh1, DBGridEh2, ui::row({Button2, ui::stretch(), Button3})});
    defaultButton = &Button1;
    cancelButton = &Button3;
    centered = true;

    // The second grid follows the row chosen in the first.
    svod.subscribe([this](Dataset::Change change) {
        // Only opening, refreshing or moving svod reloads the items, and only while svod is open.
        if ((change == Dataset::Change::Opened || change == Dataset::Change::Refreshed || change == Dataset::Change::Moved) && svod.isActive()) showItems();
    });
    LCB_department.onChange = [this] { LCB_departmentChange(); };
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { close(); };
}

// Each showing starts at the current month; department and worker stay as chosen.
void TForm73::FormActivate() {
    DateTime today = DateTime::today();
    DateTimePicker1.setDate(DateTime::fromYmd(today.year, today.month, 1));
    // From the first to the last day of the current month, for example 1 to 29 in a leap-year
    // February.
    DateTimePicker2.setDate(DateTime::fromYmd(today.year, today.month, daysInMonth(today.year, today.month)));
    cb_department.close();
    cb_department.open();
    // A chosen department no longer in the list (listedKeyOrZero gives "0") falls back to "Все".
    if (LCB_department.listedKeyOrZero() == "0") LCB_department.setKeyValue(kAllChoice);
    cb_person.close();
    cb_person.setParam("id_department", chosen(LCB_department));
    cb_person.open();
    if (LCB_person.listedKeyOrZero() == "0") LCB_person.setKeyValue(kAllChoice);
    // The report is read at once for the new period.
    Button1Click();
}

void TForm73::FormClose() {
    svod.close();
    svod_items.close();
    cb_department.close();
    cb_person.close();
}

long long TForm73::chosen(const ui::LookupBox& box) const {
    // A box with no key counts as "Все", -1.
    return box.hasKey() ? box.keyAsInteger() : kAllChoice;
}

// Sets the four parameters shared by both queries; row_w_id is set only in showItems.
void TForm73::setFilter(Query& q) const {
    q.setParam("d1", DateTimePicker1.date());
    q.setParam("d2", DateTimePicker2.date());
    q.setParam("id_department", chosen(LCB_department));
    q.setParam("w_id", chosen(LCB_person));
}

void TForm73::LCB_departmentChange() {
    cb_person.close();
    cb_person.setParam("id_department", chosen(LCB_department));
    cb_person.open();
    // A worker not listed for the new department falls back to "Все".
    if (LCB_person.listedKeyOrZero() == "0") LCB_person.setKeyValue(kAllChoice);
}

void TForm73::Button1Click() {
    // svod_items is closed before svod opens, so the second grid shows no old rows until showItems
    // reads it for svod's new current row.
    svod_items.close();
    setFilter(svod_items);
    svod.close();
    setFilter(svod);
    svod.open();  // the second grid follows
}

void TForm73::showItems() {
    // The row "Итого", like no row at all, stands for every worker.
    long long worker = svod.isEmpty() || svod.field("total").asInteger() == 1 ? 0 : svod.field("w_id").asInteger();
    svod_items.close();
    setFilter(svod_items);
    svod_items.setParam("row_w_id", worker);
    svod_items.open();
}

void TForm73::Button2Click() { ui::Application::instance().printPreview(*this); }

bool TForm73::printout(ui::Printout& out) const {
    // Nothing is printed until the report has been read.
    if (!svod.isActive()) return false;
    out.title = "Сводный отчет за период с " + DateTimePicker1.date().toDateText() + " по " +
                DateTimePicker2.date().toDateText();
    out.heading = {"Подразделение: " + LCB_department.text(), "Работник: " + LCB_person.text()};
    ui::addGridRows(out, DBGridEh1, "total");
    out.orientation = ui::Printout::Orientation::Portrait;
    // The products of the worker chosen in the first table, as the second grid shows them.
    if (svod_items.isActive()) {
        ui::Printout items;
        // The same rule as in showItems: the heading says "Все" when the first table is empty or
        // on its "Итого" row.
        const bool everyone = svod.isEmpty() || svod.field("total").asInteger() == 1;
        items.title = "Изделия за период с " + DateTimePicker1.date().toDateText() + " по " +
                      DateTimePicker2.date().toDateText();
        items.heading = {"Работник: " + (everyone ? std::string("Все") : trimmed(svod.field("fio").asString()))};
        ui::addGridRows(items, DBGridEh2, "total");
        // The second section is printed in the same orientation as the first.
        items.orientation = out.orientation;
        out.sections.push_back(std::move(items));
    }
    return true;
}

} // namespace velt
