/*
 * Lists purchase lines in purchasing (state 1) with their item, unit, quantity, request, price and
 * state text. The user can pick several and take them into the receipt order whose StockInId
 * Form38 holds. The chosen rows become line ids passed to TakePurchaseLines, and Form38's receipt
 * lines are then reopened to show what was added.
 */
#include "supply/purchase_line_chooser.h"

#include "app/forms.h"
#include "data/row_access.h"
#include "orders/receipt_lines.h"
#include "supply/purchase_actions.h"
#include "ui/application.h"
#include "ui/directory_list.h"

namespace velt {

namespace {

// The case also names the drafting and in-stock states, but the where clause keeps state 1 only,
// so every row shown reads as purchasing.
const char* const kPurchasingText =
    "SELECT ps.id, ps.id_gds as id_ii, ii.marka ii_s_caption, ii.id_msm, \n"
    "m.s_identification as msm_s_caption, cnt, id_purchase_doc, ps.state, ps.gds_price,\n"
    "case \n"
    "when ps.state=0 then 'Оформление' \n"
    "when ps.state=1 then 'Закупка' \n"
    "else 'На складе' end as s_state\n"
    "FROM stk_purchase.purchase_spec ps \n"
    "left join cmn_inventory_items.inventory_items ii on ps.id_gds = ii.id\n"
    "left join cmn_msm.msm m on m.id = ii.id_msm\n"
    "where state=1";

} // namespace

TForm65::TForm65() : Form("TForm65", "Заявки на закупку (65)"), purchase_spec(dm().ADO_DB, "purchase_spec", kPurchasingText) {
    DBGridEh1.setDataset(&purchase_spec);
    DBGridEh1.multiSelect = true;
    DBGridEh1.setColumns({
        {.title = "Наименование", .field = "ii_s_caption", .width = 30},
        {"Ед. изм.", "msm_s_caption"},
        {"Количество", "cnt"},
        {"Заявка", "id_purchase_doc"},
        {"Цена", "gds_price"},
        {"Состояние", "s_state"},
    });
    layout = ui::column({DBGridEh1, ui::row({ui::stretch(), Button2, Button4})});
    defaultButton = &Button2;
    cancelButton = &Button4;
    Button2.onClick = [this] { Button2Click(); };
    Button4.onClick = [this] { close(); };
    DBGridEh1.onDblClick = [this] { Button2Click(); };
}

void TForm65::Button2Click() {
    // A closed or empty list does nothing, and so does an empty selection just below.
    if (!purchase_spec.isActive() || purchase_spec.isEmpty()) return;
    std::vector<int> rows = DBGridEh1.selectedRows();
    if (rows.empty()) return;
    std::vector<long long> lines;
    for (int row : rows) {
        // The grid's selected row numbers are one less than the query's record numbers, hence the
        // +1: grid row 0 is record 1.
        purchase_spec.setRecNo(row + 1);
        lines.push_back(purchase_spec.field("id").asInteger());
    }
    TForm38& receipt = *forms().Form38;
    TDataModule6& d = dm();
    // Each line is taken as it is now: one another storekeeper took meanwhile is not taken twice.
    TakenPurchaseLines done = TakePurchaseLines(d.ADO_DB, receipt.StockInId, lines, d.DbDecimalSeparator);
    // The receipt lines are reopened before any message, so the list already shows what was taken
    // even when some lines were missed.
    ui::reopenKeepingRow(receipt.spec_in);
    close();
    // A gone order takes precedence over missed lines; when the order is gone, nothing was taken.
    if (done.orderGone)
        ui::Refuse(kRowDeletedMessage);
    else if (done.missed > 0)
        ui::MessageBox("Строка заявки уже не в закупке: её взяли в другой ордер, вернули в оформление или удалили.",
                       "Ошибка", ui::Icon::Stop);
}

} // namespace velt
