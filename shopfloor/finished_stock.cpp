/*
 * Shows the stock rows of the warehouses of type 0 and 1, with product, warehouse, count, reserve,
 * free balance and cost parts, and leads on to their receipt orders, shipping and a product card.
 * Both the receipt orders window and the shipping window are shown modally, with their own query
 * opened just before and closed once they return, so each showing reads fresh rows.
 */
#include "shopfloor/finished_stock.h"

#include "app/forms.h"
#include "orders/item_card.h"
#include "sales/shipping_requests.h"
#include "shopfloor/finished_receipts.h"

namespace velt {

TForm50::TForm50() : Form("TForm50", "Склад ГП (50)"), stock(dm().ADO_DB, "stock") {
    // The balance is computed in the query: a count of 10 with a reserve of 3 shows 7 free.
    stock.sqlAdd("select s.*, (s.count - s.reserve) as balance, ii.marka as ii_caption, d.s_caption d_caption ");
    stock.sqlAdd("from stk_stocks.stock s, cmn_inventory_items.inventory_items ii, ");
    stock.sqlAdd("cmn_department.department d ");
    stock.sqlAdd("where s.id_ii = ii.id and s.id_stock =d.id and (d.\"type\" =0 or d.\"type\" =1)");
    DBGridEh1.setDataset(&stock);
    DBGridEh1.setColumns({{.title = "Продукция", .field = "ii_caption", .width = 30},
                          {.title = "Склад", .field = "d_caption", .width = 18},
                          {"Кол-во", "count"},
                          {"Резерв", "reserve"},
                          {"Остаток", "balance"},
                          {"Себестоимость", "price"},
                          {"МТР", "gds_price"},
                          {"Работа", "job_price"}});
    Edit1.setWidth(16);
    layout = ui::column({DBGridEh1, ui::row({Button1, Button2, Button3, Button5, Edit1, ui::stretch(), Button4})});
    defaultButton = &Button1;
    cancelButton = &Button4;
    Button1.onClick = [this] { Button1Click(); };
    Button3.onClick = [this] { Button3Click(); };
    Button4.onClick = [this] { close(); };
    Button5.onClick = [this] { Button5Click(); };
}

void TForm50::Button1Click() {
    TForm51& orders = *forms().Form51;
    // Tag 0 and visible add and delete buttons set the orders window's mode before it is shown.
    orders.Tag = 0;
    orders.stock_in.open();
    orders.Button1.setVisible(true);
    orders.Button3.setVisible(true);
    orders.showModal();
    orders.stock_in.close();
}

// The shipping requests as the warehouse sees them (mode 50): picking and shipping.
void TForm50::Button3Click() {
    TForm67& shipping = *forms().Form67;
    shipping.Tag = 50;
    shipping.stock_out.open();
    shipping.showModal();
    shipping.stock_out.close();
}

void TForm50::Button5Click() {
    // The card needs a current row and is opened for that row's product id_ii and paint id_ral.
    if (!stock.isActive() || stock.isEmpty()) return;
    forms().Form74->openFor(stock.field("id_ii").asInteger(), stock.field("id_ral").asInteger());
}

} // namespace velt
