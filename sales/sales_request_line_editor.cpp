/*
 * Adds one line to the production request whose id Form42 holds in RequestId. Button1Click lets
 * the user pick a product in the item list form, then reads its cost price. Button2Click checks
 * the typed quantity, price and paint, and refuses a product already on the request. It warns when
 * the price is below cost, then inserts one mnf_app.app_spec row and reopens Form42's lines.
 * onRequest locks the request row and counts the product on it; it runs again after any question,
 * so the check is current when the row is written.
 */
#include "sales/sales_request_line_editor.h"

#include "app/forms.h"
#include "data/db_error.h"
#include "data/row_access.h"
#include "data/sql_compose.h"
#include "reference/item_list.h"
#include "sales/sales_request_lines.h"
#include "ui/application.h"
#include "ui/box_limits.h"

namespace velt {

namespace {

// The products a request may ask for: every item but the bought ones, with its process.
const char* const kProductsText =
    "select ii.*, (CASE ii.ral WHEN true THEN 'Да' END) as s_ral, it.s_caption as s_type, n.s_caption as s_nom, "
    "s_identification, (select count(pt.id) from  mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) as "
    "tp_cnt,pt2.id_gds, ii2.marka as s_caption_gds from cmn_inventory_items.inventory_items ii left join "
    "cmn_inventory_items.ii_type it on ii.id_type = it.id left join cmn_inventory_items.nomenclature n on ii.id_nom = "
    "n.id left join  cmn_msm.msm m on m.id = ii.id_msm left join mnf_proc_tech.proc_tech pt2 on "
    "ii.id=pt2.id_inventory_items left join cmn_inventory_items.inventory_items ii2 on ii2.id=pt2.id_gds where "
    "ii.id_type <> 0 and ii.id <> 0 order by ii.marka";


} // namespace

TForm44::TForm44()
    : Form("TForm44", "Ведение данных (44)"),
      ral(dm().ADO_DB, "ral",
          "select ii.id, ii.marka as s_code from cmn_inventory_items.inventory_items ii where ii.id_type =3 and id<>0  "
          "order by s_code\n"),
      cost_price(dm().ADO_DB, "cost_price",
                 "select (ii.cost_price*1.2)::t_money as cost_price from cmn_inventory_items.inventory_items ii\n"
                 "where ii.id=:id_ii"),
      cnt_ii(dm().ADO_DB, "cnt_ii",
             "SELECT count(*) as cnt FROM mnf_app.app_spec as1, cmn_inventory_items.inventory_items ii  where id_ii "
             "=:id_ii and as1.id_app_doc = :id_app_doc") {
    Edit1.setReadOnly(true);
    DBText1.setSource(&cost_price, "cost_price");
    DBText1.decimals = 2;
    Edit2.setKeyFilter(ui::KeyFilter::DecimalComma);
    Edit3.setKeyFilter(ui::KeyFilter::DecimalComma);
    Edit2.setColumn("mnf_app.app_spec.cnt");
    Edit3.setColumn("mnf_app.app_spec.price");
    DBLookupComboBox1.setList(&ral, "id", "s_code");
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &Edit1, &Button1, &Label2, &DBText1, &Label3,
                                                              &Edit2, &Label_msm, &Label4, &DBLookupComboBox1,
                                                              &Label5, &Edit3})
        c->setParentGroup(&GroupBox1);
    GroupBox1.body = {ui::LayoutNode::Kind::Fields,
                      {Label1, ui::row({Edit1, Button1}), Label2, DBText1, Label3, ui::row({Edit2, Label_msm}), Label4,
                       DBLookupComboBox1, Label5, Edit3}};
    layout = ui::column({GroupBox1, ui::row({ui::stretch(), Button2, Button3})});
    defaultButton = &Button2;
    cancelButton = &Button3;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { close(); };
}

void TForm44::FormClose() { cost_price.close(); }

void TForm44::Button1Click() {
    TForm3& list = *forms().Form3;
    Query& items = dm().inventory_items;
    // Form3 and dm().inventory_items serve other uses too, so they are changed only for this
    // choice and restored afterwards. The list hides Button1 and Button3, Button2 reads "Выбрать",
    // and the query gets this form's product text and filter.
    list.Button1.setVisible(false);
    list.Button3.setVisible(false);
    list.Button2.setCaption("Выбрать");
    list.defaultButton = &list.Button2;
    std::string oldSql = items.sql(), oldFilter = items.filter();
    bool oldFiltered = items.isFiltered();
    items.setSql(kProductsText);
    // Only what has a technological process can be made to order.
    items.setFilter("tp_cnt>0");
    items.setFiltered(true);
    items.open();
    list.Tag = 5;
    list.showModal();
    list.Button1.setVisible(true);
    list.Button3.setVisible(true);
    list.Button2.setCaption("Изменить");
    // The query is closed before its old filter and text come back, so it is never left open on
    // the product text, and the next opener reads the restored text.
    items.close();
    items.setFilter(oldFilter);
    items.setFiltered(oldFiltered);
    items.setSql(oldSql);
    // The cost is reread for whatever ItemId holds once the list closes: the new product if one
    // was chosen, otherwise the earlier one.
    cost_price.close();
    cost_price.setParam("id_ii", (long long)ItemId);
    cost_price.open();
}

bool TForm44::onRequest(long long requestId) {
    // The lock is taken first so that the count below is made while the request row is held.
    lockExistingRow(dm().ADO_DB, "mnf_app.app_doc", requestId);
    cnt_ii.close();
    cnt_ii.setParam("id_ii", (long long)ItemId);
    cnt_ii.setParam("id_app_doc", requestId);
    cnt_ii.open();
    // Any positive count means the product is on this request already.
    long long n = cnt_ii.field("cnt").asInteger();
    cnt_ii.close();
    return n > 0;
}

void TForm44::Button2Click() {
    if (!ui::boxesFit(*this)) return;
    std::string quantity = trimmed(Edit2.text()), priceText = trimmed(Edit3.text());
    if (trimmed(Edit1.text()).empty() || quantity.empty() || priceText.empty()) {
        ui::Refuse("Все поля должны быть заполнены!");
        return;
    }
    TDataModule6& d = dm();
    // Typed numbers are read before anything is asked or sent.
    std::string cnt = d.NormalizeDecimal(quantity), price = d.NormalizeDecimal(priceText);
    long long requestId = forms().Form42->RequestId;
    if (onRequest(requestId)) {
        ui::Refuse("Такая позиция есть в спецификации!");
        return;
    }
    // A non-zero ItemRal marks a painted product, and a paint must then be chosen. listedKeyOrZero
    // giving "0" means no paint is chosen. An unpainted product is written with paint 0.
    bool painted = ItemRal != 0;
    std::string paint = painted ? DBLookupComboBox1.listedKeyOrZero() : "0";
    if (painted && paint == "0") {
        ui::Refuse("Необходимо указать RAL!");
        return;
    }
    auto priceValue = parseNumber(priceText);
    if (!priceValue) throw ConversionError("'" + priceText + "' не является числом");
    // A price of zero or less leaves the form open without a message.
    if (!(*priceValue > 0)) return;
    bool costShown = cost_price.isActive() && !cost_price.isEmpty();
    double cost = costShown ? cost_price.field("cost_price").asFloat() : 0;
    // With no cost read, cost is 0 and a positive price never triggers the warning. For example,
    // with cost 120.00 a price of 100 asks, while a price of 130 does not.
    if (*priceValue < cost) {
        if (ui::MessageBox("Цена НИЖЕ себестоимости! Принять цену?", "Внимание", ui::Icon::Warning,
                           ui::Buttons::YesNo) != ui::Answer::Yes)
            return;
        // The answer took its time: the same product may have been put on the request meanwhile.
        if (onRequest(requestId)) {
            ui::Refuse("Такая позиция есть в спецификации!");
            return;
        }
    }
    // The cost is written as the query returned it, after the same normalization as the typed
    // numbers.
    std::string costText = d.NormalizeDecimal(costShown ? cost_price.field("cost_price").asString() : std::string());
    d.cmd_all.setText("INSERT INTO mnf_app.app_spec(id_ii, cnt, id_app_doc, id_ral, id_gds, price, cost_price, "
                      "master_id)VALUES(" +
                      SqlInt(ItemId) + ", " + cnt + ", " + SqlInt(requestId) + ", " + paint + "," + SqlInt(ItemGdsId) +
                      ", " + price + ", " + costText + ",0)");
    d.cmd_all.execute();
    // Form42's grid is reopened so that the new line shows.
    Query& lines = forms().Form42->app_spec;
    lines.close();
    lines.open();
    close();
}

} // namespace velt
