/*
 * The editor of a receipt order's header: a supplier from jur_person, a warehouse from the
 * departments of type 2, the date and the accompanying document number. Tag 1 inserts a new order;
 * any other Tag updates the order OrderId. The lookups are opened and closed through openLookups
 * and closeLookups by whoever shows the window. On success the shared `stock_in` is reread and the
 * window closes.
 */
#include "orders/receipt_order_editor.h"

#include "app/forms.h"
#include "data/row_access.h"
#include "data/sql_compose.h"
#include "ui/application.h"
#include "ui/box_limits.h"

namespace velt {

TForm39::TForm39()
    : Form("TForm39", "Ведение приходных ордеров (39)"),
      jur_person(dm().ADO_DB, "jur_person", "select jp.* from cmn_contractor.jur_person jp"),
      department(dm().ADO_DB, "department",
                 "SELECT s_caption, s_type, id FROM cmn_department.department d where d.type =2") {
    Edit1.setReadOnly(true);
    Edit2.setKeyFilter(ui::KeyFilter::Digits);
    Edit2.setColumn("stk_stocks.stock_in.id_accomp_doc");
    DBLookupComboBox1.setList(&jur_person, "id", "s_full_caption");
    DBLookupComboBox2.setList(&department, "id", "s_caption");
    GroupBox1.body = ui::fields({{&Label1, &Edit1},
                                 {&Label2, &DBLookupComboBox1},
                                 {&Label3, &DateTimePicker1},
                                 {&Label4, &Edit2},
                                 {&Label5, &DBLookupComboBox2}});
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &Edit1, &Label2, &DBLookupComboBox1, &Label3,
                                                              &DateTimePicker1, &Label4, &Edit2, &Label5,
                                                              &DBLookupComboBox2})
        c->setParentGroup(&GroupBox1);
    layout = ui::column({GroupBox1, ui::row({ui::stretch(), Button1, Button2})});
    defaultButton = &Button1;
    cancelButton = &Button2;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { close(); };
}

void TForm39::openLookups() {
    jur_person.open();
    department.open();
}

void TForm39::closeLookups() {
    jur_person.close();
    department.close();
}

void TForm39::Button1Click() {
    if (!ui::boxesFit(*this)) return;
    // A missing key and a negative key both count as not chosen; both lookups must be set before
    // anything is written.
    bool noSupplier = !DBLookupComboBox1.hasKey() || DBLookupComboBox1.keyAsInteger() < 0;
    bool noWarehouse = !DBLookupComboBox2.hasKey() || DBLookupComboBox2.keyAsInteger() < 0;
    if (noSupplier || noWarehouse) {
        ui::Refuse("Все поля должны быть заполнены!");
        return;
    }
    std::string document = trimmed(Edit2.text());
    // An empty document number is stored as "0". Edit2 accepts only digits, but the value still
    // goes through SqlText.
    if (document.empty()) document = "0";
    std::string date = SqlDate(DateTimePicker1.date());
    std::string supplier = SqlInt(DBLookupComboBox1.keyAsInteger());
    std::string warehouse = SqlInt(DBLookupComboBox2.keyAsInteger());
    TDataModule6& d = dm();
    if (Tag == 1) {
        d.cmd_all.setText("INSERT INTO stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department)VALUES(" +
                          date + ", " + SqlText(document) + ", " + supplier + ", " + warehouse + ")");
        d.cmd_all.execute();
    } else {
        d.cmd_all.setText("UPDATE stk_stocks.stock_in SET id_jur_pers=" + supplier + ", id_accomp_doc=" +
                          SqlText(document) + ", date_in=" + date + ", id_department=" + warehouse +
                          " where id=" + SqlInt(OrderId));
        // An order deleted meanwhile is said so, not passed as saved.
        if (d.cmd_all.execute() == 0) throw StaleRowError(kRowDeletedMessage);
    }
    // The order list is reread after an insert or an update alike, so the row shows up. Its sort
    // and position are not restored here.
    d.stock_in.close();
    d.stock_in.open();
    close();
}

} // namespace velt
