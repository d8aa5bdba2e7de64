/*
 * Creates one receipt order of finished goods. The window lists producing departments (type -1)
 * and receiving warehouses (type 0 or 1) in two lookup boxes. On "Записать" it inserts a single
 * stock_in row with the chosen date, department and warehouse, then closes. On each activation the
 * date resets to today and both lists are reloaded.
 */
#include "shopfloor/finished_receipt_order.h"

#include "app/forms.h"
#include "data/sql_compose.h"
#include "ui/application.h"

namespace velt {

TForm54::TForm54()
    : Form("TForm54", "Приход (54)"),
      dep_from(dm().ADO_DB, "dep_from", "SELECT s_caption, s_type, id FROM cmn_department.department d where d.type =-1"),
      dep_stock(dm().ADO_DB, "dep_stock",
                "SELECT s_caption, s_type, id FROM cmn_department.department d where d.type =0 or d.type=1") {
    lcb_dep_from.setList(&dep_from, "id", "s_caption");
    lcb_stock.setList(&dep_stock, "id", "s_caption");
    GroupBox1.body = ui::fields({{&Label1, &DateT}, {&Label2, &lcb_dep_from}, {&Label3, &lcb_stock}});
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &DateT, &Label2, &lcb_dep_from, &Label3,
                                                              &lcb_stock})
        c->setParentGroup(&GroupBox1);
    layout = ui::column({GroupBox1, ui::row({ui::stretch(), Button1, Button2})});
    defaultButton = &Button1;
    cancelButton = &Button2;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { close(); };
}

void TForm54::FormActivate() {
    DateT.setDate(DateTime::today());
    for (Query* list : {&dep_from, &dep_stock}) {
        list->close();
        list->open();
    }
}

void TForm54::Button1Click() {
    // Both lookups must show a choice; if either text is blank, the save is refused and the window
    // stays open for correction.
    if (trimmed(lcb_dep_from.text()).empty() || trimmed(lcb_stock.text()).empty()) {
        ui::Refuse("Все поля должны быть заполнены!");
        return;
    }
    TDataModule6& d = dm();
    // id_accomp_doc is written as 0, id_jur_pers takes the producing department and id_department
    // the warehouse, which is the pairing TForm51's list joins on (the warehouse must be of type 0
    // or 1).
    d.cmd_all.setText("INSERT INTO stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department)VALUES(" +
                      SqlDate(DateT.date()) + ", 0, " + SqlInt(lcb_dep_from.keyAsInteger()) + ", " +
                      SqlInt(lcb_stock.keyAsInteger()) + ")");
    d.cmd_all.execute();
    close();
}

} // namespace velt
