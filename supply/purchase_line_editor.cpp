/*
 * Lets a person add one line to the purchase request open in the lines window: an item picked from
 * a filtered item list, a quantity and a unit price. The item chooser borrows the shared item
 * query and list window, then puts both back. AddPurchaseLine does the writing, and its outcome
 * decides whether the dialog refuses, stays, or rereads the lines and the request list and closes.
 * The lines window clears the boxes and sets `Tag` to 1 before showing it.
 */
#include "supply/purchase_line_editor.h"

#include "app/forms.h"
#include "data/db_error.h"
#include "data/row_access.h"
#include "reference/item_list.h"
#include "supply/purchase_actions.h"
#include "supply/purchase_lines.h"
#include "supply/purchase_requests.h"
#include "ui/application.h"
#include "ui/box_limits.h"
#include "ui/directory_list.h"

namespace velt {

namespace {

// The items a purchase may buy: materials (kind 0) and paints (kind 3).
const char* const kBoughtItemsText =
    "select ii.*, (CASE ii.ral WHEN true THEN 'Да' END) as s_ral, it.s_caption as s_type, n.s_caption as s_nom, "
    "s_identification, (select count(pt.id) from  mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) as "
    "tp_cnt,pt2.id_gds, ii2.marka as s_caption_gds from cmn_inventory_items.inventory_items ii left join "
    "cmn_inventory_items.ii_type it on ii.id_type = it.id left join cmn_inventory_items.nomenclature n on ii.id_nom = "
    "n.id left join  cmn_msm.msm m on m.id = ii.id_msm left join mnf_proc_tech.proc_tech pt2 on "
    "ii.id=pt2.id_inventory_items left join cmn_inventory_items.inventory_items ii2 on ii2.id=pt2.id_gds where "
    "(ii.id_type = 3 or ii.id_type = 0) and ii.id<>0 order by ii.marka";


} // namespace

TForm63::TForm63() : Form("TForm63", "Закупка (63)") {
    Edit2.setReadOnly(true);
    Edit3.setKeyFilter(ui::KeyFilter::DecimalComma);
    Edit1.setKeyFilter(ui::KeyFilter::DecimalComma);
    // The quantity and price boxes are tied to the columns they fill, so each box carries that
    // column's limits.
    Edit3.setColumn("stk_purchase.purchase_spec.cnt");
    Edit1.setColumn("stk_purchase.purchase_spec.gds_price");
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &Edit2, &Button5, &Label3, &Edit3, &Label2,
                                                              &Label4, &Edit1})
        c->setParentGroup(&GroupBox1);
    GroupBox1.body = {ui::LayoutNode::Kind::Fields,
                      {Label1, ui::row({Edit2, Button5}), Label3, ui::row({Edit3, Label2}), Label4, Edit1}};
    layout = ui::column({GroupBox1, ui::row({ui::stretch(), Button1, Button2})});
    defaultButton = &Button1;
    cancelButton = &Button2;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { close(); };
    Button5.onClick = [this] { Button5Click(); };
}

void TForm63::Button5Click() {
    // The shared item query gets the text for bought items only. Every change to the list window
    // and the query is undone once the modal list returns, because both are shared through forms()
    // and dm().
    TForm3& list = *forms().Form3;
    Query& items = dm().inventory_items;
    list.Button1.setVisible(false);
    list.Button3.setVisible(false);
    list.Button2.setCaption("Выбрать");
    list.defaultButton = &list.Button2;
    std::string oldSql = items.sql();
    items.close();
    items.setSql(kBoughtItemsText);
    items.open();
    list.Tag = 63;
    list.showModal();
    list.Button1.setVisible(true);
    list.Button3.setVisible(true);
    list.defaultButton = nullptr;
    list.Button2.setCaption("Изменить");
    // Any filter set while choosing is dropped, and the query is left closed with its former text
    // for whoever opens it next.
    items.setFiltered(false);
    items.close();
    items.setSql(oldSql);
}

void TForm63::Button1Click() {
    if (!ui::boxesFit(*this)) return;
    // Input made only of blanks counts as empty, so "  " in the quantity box is refused like an
    // empty box.
    std::string quantity = trimmed(Edit3.text()), priceText = trimmed(Edit1.text());
    if (trimmed(Edit2.text()).empty() || quantity.empty() || priceText.empty()) {
        ui::Refuse("Все поля должны быть заполнены!");
        return;
    }
    TDataModule6& d = dm();
    // Typed numbers are read before anything is sent.
    std::string cnt = d.NormalizeDecimal(quantity), price = d.NormalizeDecimal(priceText);
    // A price that does not parse, such as "abc", ends the click with ConversionError; the
    // quantity is not parsed here.
    auto priceValue = parseNumber(priceText);
    if (!priceValue) throw ConversionError("'" + priceText + "' не является числом");
    TForm62& lines = *forms().Form62;
    // Only a new line is written; the duplicate is told either way.
    double written = Tag == 1 ? *priceValue : 0;
    // `written` is the parsed price when Tag is 1 and 0 otherwise, so 12.5 typed with Tag 0 goes
    // in as 0. The typed text also goes in as `price`.
    PurchaseLineOutcome done = AddPurchaseLine(d.ADO_DB, lines.PurchaseDocId, PurchaseItemId, cnt, written, price);
    if (done == PurchaseLineOutcome::Duplicate) {
        ui::Refuse("Такая позиция есть в спецификации!");
        return;
    }
    if (done == PurchaseLineOutcome::Gone) {
        ui::Refuse(kRowDeletedMessage);
        return;
    }
    // Without a price nothing was written and the dialog stays.
    if (done == PurchaseLineOutcome::ZeroPrice) return;
    // After a write the lines grid is reread, keeping its row. The request list is reread too when
    // it is open, because its "Сумма" sums price times quantity over the lines.
    ui::reopenKeepingRow(lines.purchase_spec);
    Query& docs = forms().Form60->purchase_doc;
    if (docs.isActive()) ui::reopenKeepingRow(docs);
    close();
}

} // namespace velt
