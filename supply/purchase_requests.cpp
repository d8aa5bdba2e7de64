/*
 * Lists purchase requests and starts each action on them. It opens the editor for a new or the
 * current request, deletes a request with all its lines, opens the lines window for a request that
 * names a contractor, and opens the contractor chooser from the "Контрагент" cell. The editor and
 * lines windows are shared, so each path sets their Tag and inputs before showing them.
 */
#include "supply/purchase_requests.h"

#include <chrono>

#include "reference/contractor_list.h"
#include "supply/purchase_actions.h"
#include "supply/purchase_lines.h"
#include "supply/purchase_request_editor.h"
#include "ui/application.h"
#include "ui/directory_list.h"

namespace velt {

namespace {

// "Контрагент" is column 2 counted from 0; the cell button of the blank last column opens the
// lines instead.
constexpr int kContractorColumn = 2;

// Adds a day through std::chrono calendar types so month and year ends roll over: 31.12 gives
// 01.01 of the next year, and 28.02 of a non-leap year gives 01.03.
DateTime tomorrow() {
    using namespace std::chrono;
    DateTime t = DateTime::today();
    year_month_day next{sys_days{year{t.year} / month(unsigned(t.month)) / day(unsigned(t.day))} + days{1}};
    return DateTime::fromYmd(int(next.year()), int(unsigned(next.month())), int(unsigned(next.day())));
}

} // namespace

TForm60::TForm60() : Form("TForm60", "Завки на закупку (60)") {
    DBGridEh1.setDataset(&purchase_doc);
    DBGridEh1.titlesBold = true;
    DBGridEh1.titlesCentered = true;
    DBGridEh1.setColumns({
        {"№ заявки", "id"},
        {"Исполнитель", "s_person_caption"},
        {.title = "Контрагент", .field = "s_jp_caption", .cellButton = true, .width = 30},
        {"Дата поставки", "d_in"},
        {"Дата заведения", "d_date"},
        {"Сумма", "all_price"},
        {"Заявка", "id_app_doc"},
        {.title = "", .field = "", .cellButton = true, .width = 3},
    });
    layout = ui::column({DBGridEh1, ui::row({Button1, Button2, Button3, ui::stretch(), Button4})});
    defaultButton = &Button1;
    cancelButton = &Button4;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { Button3Click(); };
    Button4.onClick = [this] { close(); };
    DBGridEh1.onDblClick = [this] { DBGridEh1DblClick(); };
    DBGridEh1.onCellButton = [this](int column) { DBGridEh1CellButton(column); };
}

void TForm60::Button1Click() {
    TForm61& editor = *forms().Form61;
    editor.Tag = 1;
    editor.Request = {};  // a new request: no row to follow
    editor.DateTimePicker1.setDate(tomorrow());
    editor.showModal();
}

void TForm60::Button2Click() {
    if (!purchase_doc.isActive() || purchase_doc.isEmpty()) return;
    TForm61& editor = *forms().Form61;
    editor.Tag = 0;
    DateTime d = purchase_doc.field("d_in").asDateTime();
    // A request without a valid delivery date opens with tomorrow's date.
    editor.DateTimePicker1.setDate(d.isValid() ? d : tomorrow());
    editor.Edit2.setText(trimmed(purchase_doc.field("s_person_caption").asString()));
    editor.Edit1.setText(trimmed(purchase_doc.field("s_jp_caption").asString()));
    editor.ExecutorId = purchase_doc.field("id_person").asInt();
    editor.ContractorId = purchase_doc.field("id_jur_person").asInt();
    // The image holds the three columns the editor writes, keyed by id, as the list shows them
    // now.
    editor.Request = rowImageOf(purchase_doc, "stk_purchase.purchase_doc", "id", {"id_jur_person", "id_person", "d_in"});
    editor.showModal();
}

void TForm60::Button3Click() {
    if (!purchase_doc.isActive() || purchase_doc.isEmpty()) return;
    int rec = purchase_doc.recNo();
    long long id = purchase_doc.field("id").asInteger();
    if (ui::MessageBox("Удалить заявку (будут удалены все строки спецификации)?", "Удаление", ui::Icon::Question,
                       ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    // The list is reread and put back at its former row number.
    DeletePurchaseRequest(dm().ADO_DB, id);
    purchase_doc.close();
    purchase_doc.open();
    if (!purchase_doc.isEmpty()) purchase_doc.setRecNo(rec);
}

void TForm60::DBGridEh1DblClick() {
    if (!purchase_doc.isActive() || purchase_doc.isEmpty()) return;
    if (purchase_doc.field("id_jur_person").asInteger() == 0) {
        ui::Refuse("Необходимо указать контрагента!");
        return;
    }
    TForm62& lines = *forms().Form62;
    lines.Tag = 1;
    lines.PurchaseDocId = purchase_doc.field("id").asInt();
    // The query is closed before its parameter changes and closed again after the window, so the
    // next request opens with its own lines.
    lines.purchase_spec.close();
    lines.purchase_spec.setParam("id_purchase_doc", (long long)lines.PurchaseDocId);
    lines.purchase_spec.open();
    lines.showModal();
    lines.purchase_spec.close();
}

void TForm60::DBGridEh1CellButton(int column) {
    if (column != kContractorColumn) {
        DBGridEh1DblClick();
        return;
    }
    // Prepared as a chooser, so that its "Выбрать" is what a person sees it do.
    ui::showAsChooser(*forms().Form34, 60, dm().jur_person);
}

} // namespace velt
