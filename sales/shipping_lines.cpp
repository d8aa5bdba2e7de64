/*
 * Shows the rows of one shipping request, with its header bound at each activation to the current
 * row of the shipping request list. Tag chooses the mode at each activation: 32 enables adding
 * through the line chooser and removing rows, 50 enables shipping and ticking rows. Each change is
 * made by a shipping action that decides on the locked rows. The form only pre-checks what the
 * grid shows, then reopens the grid at the same row number.
 */
#include "sales/shipping_lines.h"

#include "app/forms.h"
#include "sales/shipping_actions.h"
#include "sales/shipping_products.h"
#include "sales/shipping_request_print.h"
#include "sales/shipping_requests.h"
#include "ui/application.h"
#include "ui/directory_list.h"

namespace velt {

namespace {

// cnt_stk is the free stock (count less reserve) of the product in the line's paint. gds_needed
// sums the ticked rows of the product on all shipping requests, in any paint. stk_balance is the
// product's stock in the line's paint less that sum. s_dep comes from the incoming stock document
// of the row's request line.
const char* const kRowsText =
    "SELECT so.*, ii.marka, jp.s_full_caption as s_jp, m.s_identification as s_msm, ii.cost_price, ii2.marka as "
    "s_ral, d.s_caption as s_dep,as2.state,so.accept::t_integer as b_accept,\n"
    "(select sum(s.count-s.reserve) from stk_stocks.stock s where s.id_ii = ii.id and s.id_ral = as2.id_ral) as "
    "cnt_stk ,  (select sum(cnt_gds) as sum_gds from stk_stocks.spec_out so1 where "
    "so1.id_gds = ii.id and so1.accept=true) as gds_needed, \n"
    "(select sum(s.count) from stk_stocks.stock s where s.id_ii = ii.id and s.id_ral = as2.id_ral)-(select "
    "sum(cnt_gds) as sum_gds from stk_stocks.spec_out so1 where so1.id_gds = ii.id and "
    "so1.accept=true) as stk_balance, \n"
    "case \n"
    "when so.so_state=0 then 'Отгрузка' \n"
    "when so.so_state=1 then 'Отгружено' \n"
    "else '' end as s_state,\n"
    "as2.id_ral\n"
    "FROM stk_stocks.spec_out so, cmn_inventory_items.inventory_items ii,cmn_contractor.jur_person jp, "
    "cmn_msm.msm m, cmn_inventory_items.inventory_items ii2,\n"
    "mnf_app.app_spec as2, cmn_department.department d, stk_stocks.stock_in si, stk_stocks.spec_in si2 \n"
    "where so.id_stock_out =:id_stock_out and so.id_gds = ii.id and jp.id = so.id_stock and m.id = ii.id_msm and "
    "as2.id =so.id_app_spec and as2.id_ral =ii2.id \n"
    "and d.id=si.id_department and si2.id_app_spec =as2.id and si2.id_stock_in =si.id\n"
    "order by ii.marka";

// Index of the "!" column in the list below, counted from 0: marka is 0, s_state 8, b_accept 9.
constexpr int kPickColumn = 9;

} // namespace

TForm69::TForm69() : Form("TForm69", "Спецификация (69)"), app_spec(dm().ADO_DB, "app_spec", kRowsText) {
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &DBText1, &Label2, &DBText2, &Label3, &DBText3,
                                                              &Label4, &DBText4})
        c->setParentGroup(&GroupBox1);
    GroupBox1.body =
        ui::fields({{&Label1, &DBText1}, {&Label2, &DBText2}, {&Label3, &DBText3}, {&Label4, &DBText4}});
    DBGridEh1.setDataset(&app_spec);
    DBGridEh1.setColumns({
        {"Изделие", "marka"},
        {"Требуется", "cnt_gds"},
        {"На складе", "cnt_stk"},
        {"Склад", "s_dep"},
        {"Ед. изм.", "s_msm"},
        {"Цвет", "s_ral"},
        {"Цена", "price"},
        {"Себес.", "cost_price"},
        {"Состояние", "s_state"},
        {"!", "b_accept", ui::Align::Center, true, true},
    });
    layout = ui::column({GroupBox1, DBGridEh1, ui::row({Button1, Button2, Button3, Button5, ui::stretch(), Button4})});
    cancelButton = &Button4;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { Button3Click(); };
    Button4.onClick = [this] { close(); };
    Button5.onClick = [this] { Button5Click(); };
    // A double click toggles the tick from any cell; the cell button only from the "!" column.
    DBGridEh1.onDblClick = [this] { TogglePick(); };
    DBGridEh1.onCellButton = [this](int column) {
        if (column == kPickColumn) TogglePick();
    };
}

void TForm69::FormActivate() {
    Query& header = forms().Form67->stock_out;
    DBText1.setSource(&header, "id");
    DBText2.setSource(&header, "date_out");
    DBText3.setSource(&header, "jp_caption");
    DBText4.setSource(&header, "p_caption");
    // Sales fill the request; the warehouse ships it.
    bool sales = Tag == 32;
    Button1.setEnabled(sales);
    Button2.setEnabled(sales);
    // Any Tag other than 32 or 50 leaves all three buttons disabled.
    Button3.setEnabled(Tag == 50);
    // Only the warehouse ticks rows: elsewhere the tick shows no button to press.
    if (DBGridEh1.columns[kPickColumn].cellButton != (Tag == 50)) {
        // The columns are copied, changed and set back only when the flag differs, so an
        // activation in the same mode leaves the grid as it is.
        auto columns = DBGridEh1.columns;
        columns[kPickColumn].cellButton = Tag == 50;
        DBGridEh1.setColumns(std::move(columns));
    }
}

void TForm69::Button1Click() {
    TForm70& chooser = *forms().Form70;
    // The chooser is filtered to lines of this form's PersonId; its check box starts unchecked,
    // matching the filter being on.
    chooser.app_spec.setFilter("id_person=" + std::to_string(PersonId));
    chooser.app_spec.setFiltered(true);
    chooser.CheckBox1.setChecked(false);
    chooser.app_spec.close();
    chooser.app_spec.open();
    chooser.showModal();
    // Closed after the dialog, so the chooser's lines are read afresh next time.
    chooser.app_spec.close();
}

void TForm69::Button2Click() {
    if (!app_spec.isActive() || app_spec.isEmpty()) return;
    int rec = app_spec.recNo();
    long long id = app_spec.field("id").asInteger();
    // The shown state is checked first to spare the question for a row already shipped;
    // RemoveShippingRow checks again on the locked row.
    if (app_spec.field("so_state").asInteger() != 0) {
        ui::Refuse(kShippedRowMessage);
        return;
    }
    if (ui::MessageBox("Удалить строку?", "Удаление", ui::Icon::Question, ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    // The warehouse may have shipped the row while the question was open: the action decides
    // on the row as it is now.
    if (RemoveShippingRow(dm().ADO_DB, id, dm().DbDecimalSeparator) == RemoveOutcome::Shipped)
        ui::Refuse(kShippedRowMessage);
    // Reopened whatever the outcome, so the grid shows the row gone or shipped.
    ui::reopenAt(app_spec, rec);
}

void TForm69::Button3Click() {
    if (Tag != 50 || !app_spec.isActive() || app_spec.isEmpty()) return;
    int rec = app_spec.recNo();
    // A row shipped already is left as it is: nothing leaves the stock twice.
    ShipRow(dm().ADO_DB, app_spec.field("id").asInteger(), dm().DbDecimalSeparator);
    ui::reopenAt(app_spec, rec);
}

void TForm69::Button5Click() { ui::Application::instance().printPreview(*this); }

bool TForm69::printout(ui::Printout& out) const {
    // With no request id, or no printout built for it, the result is false and there is nothing to
    // print.
    if (ShippingRequestId == 0) return false;
    auto printed = ShippingRequestPrintout(dm().ADO_DB, ShippingRequestId);
    if (!printed) return false;
    out = std::move(*printed);
    return true;
}

void TForm69::TogglePick() {
    if (Tag != 50 || !app_spec.isActive() || app_spec.isEmpty()) return;
    // A shipped row is skipped here. TogglePicked refuses it as well, and its false result is not
    // needed since the grid is reopened either way.
    if (app_spec.field("so_state").asInteger() != 0) return;
    int rec = app_spec.recNo();
    TogglePicked(dm().ADO_DB, app_spec.field("id").asInteger());
    ui::reopenAt(app_spec, rec);
}

} // namespace velt
