/*
 * The stock window over the shared `dm().stock`, with three ways out of it. "Приход" opens the
 * receipt orders of TForm37 over `stock_in`, newest first. "Расход" opens the issue window TForm47
 * over `spec_out`, with its issue button shown. "Карточка" opens the item card. Each modal
 * window's dataset is opened before showModal and closed once it returns.
 */
#include "orders/raw_stock.h"

#include "app/forms.h"
#include "orders/item_card.h"
#include "orders/material_issue.h"
#include "orders/receipt_orders.h"

namespace velt {

TForm36::TForm36() : Form("TForm36", "Склад ТМЦ (36)") {
    DBGridEh1.setDataset(&dm().stock);
    DBGridEh1.setColumns({{.title = "ТМЦ", .field = "ii_caption", .width = 32},
                          {"Кол-во", "count"},
                          {"Резерв", "reserve"},
                          {"Остаток", "balance"},
                          {.title = "Склад", .field = "d_caption", .width = 18},
                          {"Цена", "price"}});
    layout = ui::column({DBGridEh1, ui::row({Button1, Button2, Button4, ui::stretch(), Button3})});
    cancelButton = &Button3;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { close(); };
    Button4.onClick = [this] { Button4Click(); };
}

void TForm36::Button1Click() {
    Query& orders = dm().stock_in;
    orders.open();
    orders.setSort("date_in DESC");
    forms().Form37->showModal();
    orders.close();
}

void TForm36::Button2Click() {
    Query& issueRows = dm().spec_out;
    issueRows.open();
    forms().Form47->Button1.setVisible(true);
    forms().Form47->showModal();
    issueRows.close();
}

// Raw materials and blanks are kept without paint: the card takes every paint of the item.
void TForm36::Button4Click() {
    Query& rows = dm().stock;
    // No card is opened without a current row.
    if (!rows.isActive() || rows.isEmpty()) return;
    forms().Form74->openFor(rows.field("id_ii").asInteger(), TForm74::kAnyPaint);
}

} // namespace velt
