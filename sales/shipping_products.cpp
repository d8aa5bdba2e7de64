/*
 * Lists request lines that are ready to ship and puts a chosen one on the shipping request open in
 * the rows window. The rows window may filter the list to one person, and the check box lifts that
 * filter. Choosing a line first checks that its product is not yet on the request, then asks a
 * quantity in the entry dialog. The decision is left to PutOnShippingRequest: the form shows its
 * refusal, or reloads the rows window and closes.
 */
#include "sales/shipping_products.h"

#include "app/forms.h"
#include "data/values.h"
#include "sales/quantity_dialog.h"
#include "sales/shipping_actions.h"
#include "sales/shipping_lines.h"
#include "ui/application.h"
#include "ui/directory_list.h"

namespace velt {

namespace {

// Only lines in state 3 or 4 that have made more than they have shipped and have accept_stock 2
// are listed, the same conditions PutOnShippingRequest checks. done_shipped is what is left to
// ship, and s_count the free stock of the product in the line's paint.
const char* const kLinesText =
    "SELECT as1.id, ad.d_out, jp.id as id_stock, jp.s_full_caption, as1.id_ii, ii.marka ii_s_caption, ii.id_msm, "
    "m.s_identification as msm_s_caption, as1.id_ral,\n"
    "cnt, as1.id_app_doc, as1.state, as1.shipped, (as1.done-as1.shipped) as done_shipped,  ii2.marka as ral_s_code, "
    "as1.price, as1.cost_price, ad.id_person,(select sum(s.count-s.reserve) from stk_stocks.stock s where s.id_ii "
    "= as1.id_ii and s.id_ral = as1.id_ral) as s_count, \n"
    "case \n"
    "when as1.state=3 then 1 \n"
    "else 0 end as b_state,\n"
    "case \n"
    "when as1.state=0 then 'Оформление' \n"
    "when as1.state=1 then 'Склад' \n"
    "when as1.state=2 then 'Пр-во' \n"
    "when as1.state=3 then 'Готово' \n"
    "when as1.state=4 then 'Отгрузка' \n"
    "when as1.state=5 then 'Отгружено' \n"
    "else '' end as s_state\n"
    "FROM mnf_app.app_spec as1 \n"
    "left join cmn_inventory_items.inventory_items ii2 on as1.id_ral = ii2.id \n"
    "left join cmn_inventory_items.inventory_items ii on as1.id_ii = ii.id\n"
    "left join cmn_msm.msm m on m.id = ii.id_msm\n"
    "left join mnf_app.app_doc ad on as1.id_app_doc = ad.id\n"
    "left join cmn_contractor.jur_person jp on jp.id = ad.id_jur_person\n"
    "where as1.master_id >=0 and (state=3 or state=4) and as1.shipped<as1.done and as1.accept_stock =2";


} // namespace

TForm70::TForm70()
    : Form("TForm70", "Спецификация (70)"),
      app_spec(dm().ADO_DB, "app_spec", kLinesText),
      ii_in_spec(dm().ADO_DB, "ii_in_spec",
                 "select * from stk_stocks.spec_out so where so.id_gds = :id_ii and so.id_stock_out = :id_stock_out") {
    DBGridEh1.setDataset(&app_spec);
    DBGridEh1.setColumns({
        {"Заявка", "id"},
        {"Дата отгр.", "d_out"},
        {"Контрагент", "s_full_caption"},
        {"Изделие", "ii_s_caption"},
        {"Количество", "cnt"},
        {"Готово", "done_shipped"},
        {"Склад", "s_count"},
        {"Отгружено", "shipped"},
        {"Ед. изм.", "msm_s_caption"},
        {"Цвет", "ral_s_code"},
        {"Цена", "price"},
        {"Себес.", "cost_price"},
        {"Состояние", "s_state"},
    });
    layout = ui::column({DBGridEh1, ui::row({CheckBox1, ui::stretch(), Button1, Button2})});
    defaultButton = &Button1;
    cancelButton = &Button2;
    CheckBox1.onClick = [this] { CheckBox1Click(); };
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { close(); };
    DBGridEh1.onDblClick = [this] { Button1Click(); };
}

// Checked shows all lines, unchecked only the filtered ones.
void TForm70::CheckBox1Click() { app_spec.setFiltered(!CheckBox1.isChecked()); }

void TForm70::Button1Click() {
    if (!app_spec.isActive() || app_spec.isEmpty()) return;
    TForm69& rows = *forms().Form69;
    TForm71& entry = *forms().Form71;
    long long lineId = app_spec.field("id").asInteger();
    // What is left to ship is offered as the quantity: done 10 and shipped 4 show 6.
    entry.Edit1.setText(formatNumberText(app_spec.field("done_shipped").asString()));
    // The product, not the line, is looked up: a product stands on a shipping request at most
    // once, whichever line it came from.
    ii_in_spec.close();
    ii_in_spec.setParam("id_ii", app_spec.field("id_ii").asInteger());
    ii_in_spec.setParam("id_stock_out", rows.ShippingRequestId);
    ii_in_spec.open();
    bool onRequest = !ii_in_spec.isEmpty();
    ii_in_spec.close();
    if (onRequest) {
        ui::Refuse(kAlreadyOnRequestMessage);
        return;
    }
    // Zeroed first, so a dialog closed without a quantity leaves 0 and stops below.
    Quantity = 0;
    entry.GroupBox1.setCaption("Заявка на отгрузку № " + std::to_string(rows.ShippingRequestId));
    entry.showModal();
    if (!(Quantity > 0)) return;
    // The entry was open a while: the action checks again on the locked line and request.
    switch (PutOnShippingRequest(dm().ADO_DB, rows.ShippingRequestId, lineId, Quantity, dm().DbDecimalSeparator)) {
    case PutOutcome::AlreadyOnRequest:
        ui::Refuse(kAlreadyOnRequestMessage);
        // Each refusal reloads the list in place, so it shows the line's current figures.
        ui::reopenKeepingRow(app_spec);
        return;
    case PutOutcome::TooMuch:
        ui::Refuse(kTooMuchMessage);
        ui::reopenKeepingRow(app_spec);
        return;
    case PutOutcome::NotEnoughStock:
        ui::Refuse(kNotEnoughGoodsMessage);
        ui::reopenKeepingRow(app_spec);
        return;
    case PutOutcome::Put: break;
    }
    // The rows window is reloaded to show the new row before the chooser closes.
    rows.app_spec.close();
    rows.app_spec.open();
    close();
}

} // namespace velt
