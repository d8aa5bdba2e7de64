/*
 * Lists receipt orders in a grid over the shared dm().stock_in query, and edits them through the
 * shared editor Form39 and the lines window Form38. Adding and changing both fill the editor's
 * fields and set its Tag (1 to add, 2 to change) and OrderId. They then open its lookups, show it
 * modally and close the lookups again. Deleting first counts the order's accepted specification
 * lines, then asks, and leaves the final decision to DeleteReceiptOrder.
 */
#include "orders/receipt_orders.h"

#include <iterator>

#include "app/forms.h"
#include "orders/receipt_lines.h"
#include "orders/receipt_order_editor.h"
#include "orders/stock_actions.h"
#include "ui/application.h"
#include "ui/directory_list.h"

namespace velt {

namespace {

constexpr const char* kHasAcceptedLines = "У ордера есть принятые строки спецификации!\nУдаление невозможно.";

} // namespace

std::optional<ui::Color> pendingOrderColor(const ui::RowView& row) {
    // Any accepted count above zero marks the row; other rows get no color.
    if (row.number("cnt_accept") > 0) return ui::kAttentionColor;
    return std::nullopt;
}

TForm37::TForm37() : Form("TForm37", "Приходные ордера (37)"), cnt_order_in(dm().ADO_DB, "cnt_order_in") {
    cnt_order_in.sqlAdd("select count(si.id) as cnt");
    cnt_order_in.sqlAdd("from stk_stocks.spec_in si");
    cnt_order_in.sqlAdd("where si.id_stock_in = :id_stock_in and si.accept=true");
    cnt_order_in.sqlAdd("");
    DBGridEh1.setDataset(&dm().stock_in);
    // A sixth column with no field; kSorts has five entries, so a title click on it leaves the
    // sort unchanged.
    ui::GridColumn lines{"", "", ui::Align::Center, false, true};
    lines.width = 3;
    DBGridEh1.setColumns({{"Дата", "date_in"},
                          {"№ ордера", "id"},
                          {"№ сопр. док-та", "id_accomp_doc"},
                          {.title = "Контрагент", .field = "jp_caption", .width = 26},
                          {.title = "Склад", .field = "dep_caption", .width = 18},
                          lines});
    DBGridEh1.rowColor = pendingOrderColor;
    layout = ui::column({DBGridEh1, ui::row({Button1, Button2, Button3, ui::stretch(), Button4})});
    cancelButton = &Button4;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { Button3Click(); };
    Button4.onClick = [this] { close(); };
    DBGridEh1.onDblClick = [this] { OpenLines(); };
    DBGridEh1.onCellButton = [this](int) { OpenLines(); };
    DBGridEh1.onTitleClick = [this](int column) { DBGridEh1TitleClick(column); };
}

void TForm37::OpenLines() {
    Query& orders = dm().stock_in;
    if (!orders.isActive() || orders.isEmpty()) return;
    forms().Form38->showModal();
}

void TForm37::DBGridEh1TitleClick(int column) {
    // Each column: the sort when the current one is descending, and the other one.
    static const std::pair<const char*, const char*> kSorts[] = {
        {"date_in, id ASC", "date_in DESC, id ASC"},
        {"id ASC", "id DESC"},
        {"id_accomp_doc  ASC, date_in DESC", "id_accomp_doc, date_in DESC"},
        {"jp_caption ASC, date_in DESC", "jp_caption, date_in DESC"},
        {"dep_caption ASC, date_in DESC", "dep_caption, date_in DESC"},
    };
    // The choice looks for DESC anywhere in the current sort, not only in the clicked column. From
    // "date_in DESC, id ASC", clicking the number column gives "id ASC", and clicking it again
    // gives "id DESC".
    if (column < 0 || column >= int(std::size(kSorts))) return;
    Query& orders = dm().stock_in;
    bool descending = orders.sort().find("DESC") != std::string::npos;
    orders.setSort(descending ? kSorts[column].first : kSorts[column].second);
}

void TForm37::Button1Click() {
    TForm39& editor = *forms().Form39;
    // Tag 1 tells the editor to add. Both lookups are set to key -1 and the date to today.
    editor.Tag = 1;
    editor.OrderId = 0;
    editor.Edit1.setText({});
    editor.Edit2.setText({});
    editor.DateTimePicker1.setDate(DateTime::today());
    editor.DBLookupComboBox1.setKeyValue(-1);
    editor.DBLookupComboBox2.setKeyValue(-1);
    // The lookups are open only while the editor is shown, here and in Button2Click.
    editor.openLookups();
    editor.showModal();
    editor.closeLookups();
}

void TForm37::Button2Click() {
    Query& orders = dm().stock_in;
    if (!orders.isActive() || orders.isEmpty()) return;
    // The position is remembered so the list returns to the same record after the editor. It is
    // restored only if the list is still open and has rows.
    int rec = orders.recNo();
    TForm39& editor = *forms().Form39;
    editor.Tag = 2;
    editor.OrderId = orders.field("id").asInteger();
    editor.Edit1.setText(orders.field("id").asString());
    editor.Edit2.setText(trimmed(orders.field("id_accomp_doc").asString()));
    editor.DateTimePicker1.setDate(orders.field("date_in").asDateTime());
    editor.DBLookupComboBox1.setKeyValue(orders.field("id_jur_pers").asInteger());
    editor.DBLookupComboBox2.setKeyValue(orders.field("id_department").asInteger());
    editor.openLookups();
    editor.showModal();
    editor.closeLookups();
    if (orders.isActive() && !orders.isEmpty()) orders.setRecNo(rec);
}

void TForm37::Button3Click() {
    Query& orders = dm().stock_in;
    if (!orders.isActive() || orders.isEmpty()) return;
    // The count query is closed after reading, so the next delete can set its parameter again.
    long long id = orders.field("id").asInteger();
    cnt_order_in.close();
    cnt_order_in.setParam("id_stock_in", id);
    cnt_order_in.open();
    long long accepted = cnt_order_in.field("cnt").asInteger();
    cnt_order_in.close();
    // Any accepted line stops the delete before the question is asked.
    if (accepted != 0) {
        ui::Refuse(kHasAcceptedLines);
        return;
    }
    int rec = orders.recNo();
    if (ui::MessageBox("Удалить ордер (будут удалены все строки спецификации)?", "Удаление", ui::Icon::Question,
                       ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    // A line may have gone into stock while the question was open.
    Deletion done = DeleteReceiptOrder(dm().ADO_DB, id);
    // The list is re-read whether or not the delete happened, then put back at the remembered
    // record when it still has rows.
    ui::reopenAt(orders, 0);
    if (!orders.isEmpty()) orders.setRecNo(rec);
    // Refused means DeleteReceiptOrder found an accepted line after all; the message comes after
    // the list is re-read.
    if (done == Deletion::Refused) ui::Refuse(kHasAcceptedLines);
}

} // namespace velt
