/*
 * Lists the receipt orders of the finished-goods and blank warehouses, newest first, and lets the
 * user add, open or delete one. Adding shows TForm54 modally, opening its lookup lists before and
 * closing them after, then reloads this list so the new order appears. Opening shows TForm53 for
 * the current order. Deleting first counts the order's accepted spec_in lines and refuses while
 * any exist. The caller opens stock_in before showing this window.
 */
#include "shopfloor/finished_receipts.h"

#include "app/forms.h"
#include "orders/stock_actions.h"
#include "shopfloor/finished_receipt_lines.h"
#include "shopfloor/finished_receipt_order.h"
#include "ui/application.h"

namespace velt {

namespace {

constexpr const char* kHasAcceptedLines = "У ордера есть принятые строки спецификации!\nУдаление невозможно.";

} // namespace

TForm51::TForm51() : Form("TForm51", "Приход ГП (51)"), stock_in(dm().ADO_DB, "stock_in"),
                     cnt_order_in(dm().ADO_DB, "cnt_order_in") {
    stock_in.sqlAdd("select si.*, d.s_caption as dep_caption, d1.s_caption as jp_caption");
    stock_in.sqlAdd("from stk_stocks.stock_in si, cmn_department.department d, cmn_department.department d1  ");
    // Only orders whose id_department is a warehouse of type 0 or 1 are listed, and an order whose
    // department or producing department has no row drops out of the join.
    stock_in.sqlAdd("where si.id_department = d.id and si.id_jur_pers = d1.id and (d.\"type\" =0 or d.\"type\" =1)");
    stock_in.sqlAdd("order by si.id DESC");
    cnt_order_in.sqlAdd("select count(si.id) as cnt");
    cnt_order_in.sqlAdd("from stk_stocks.spec_in si");
    cnt_order_in.sqlAdd("where si.id_stock_in = :id_stock_in and si.accept=true");
    cnt_order_in.sqlAdd("");
    DBGridEh1.setDataset(&stock_in);
    ui::GridColumn warehouse{"Склад", "dep_caption", ui::Align::Left, false, true};
    warehouse.width = 20;
    DBGridEh1.setColumns({{"Дата", "date_in"},
                          {"№ ордера", "id"},
                          {.title = "Подразделение", .field = "jp_caption", .width = 22},
                          warehouse});
    layout = ui::column({DBGridEh1, ui::row({Button1, Button2, Button3, ui::stretch(), Button4})});
    defaultButton = &Button1;
    cancelButton = &Button4;
    Button1.onClick = [this] { Button1Click(); };
    Button3.onClick = [this] { Button3Click(); };
    Button4.onClick = [this] { close(); };
    DBGridEh1.onDblClick = [this] { OpenReceipt(); };
    DBGridEh1.onCellButton = [this](int) { OpenReceipt(); };
}

void TForm51::OpenReceipt() {
    // With the list closed or empty there is no current order to show.
    if (!stock_in.isActive() || stock_in.isEmpty()) return;
    TForm53& receipt = *forms().Form53;
    receipt.Tag = 1;
    receipt.showModal();
}

void TForm51::Button1Click() {
    TForm54& editor = *forms().Form54;
    editor.Tag = 1;
    editor.dep_from.open();
    editor.dep_stock.open();
    editor.showModal();
    editor.dep_from.close();
    editor.dep_stock.close();
    // Reloaded whether the editor saved or was cancelled, so a newly inserted order shows at the
    // top.
    stock_in.close();
    stock_in.open();
}

void TForm51::Button3Click() {
    if (!stock_in.isActive() || stock_in.isEmpty()) return;
    long long id = stock_in.field("id").asInteger();
    cnt_order_in.close();
    cnt_order_in.setParam("id_stock_in", id);
    cnt_order_in.open();
    long long accepted = cnt_order_in.field("cnt").asInteger();
    cnt_order_in.close();
    if (accepted != 0) {
        ui::Refuse(kHasAcceptedLines);
        return;
    }
    // The row number is kept so the cursor returns to the same position after reloading: deleting
    // row 5 leaves it on row 5, now the next older order.
    int rec = stock_in.recNo();
    if (ui::MessageBox("Удалить заявку?", "Удаление", ui::Icon::Question, ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    // The order may have been filled while the question was open.
    Deletion done = DeleteReceiptOrder(dm().ADO_DB, id);
    // The list is reloaded whether the deletion went through or not, so any refusal appears over
    // current data.
    stock_in.close();
    stock_in.open();
    if (!stock_in.isEmpty()) stock_in.setRecNo(rec);
    if (done == Deletion::Refused) ui::Refuse(kHasAcceptedLines);
}

} // namespace velt
