/*
 * The editor of a new receipt line. "..." turns the item list TForm3 into a chooser in mode 4,
 * over a replaced item query. "Записать" checks the boxes, inserts one row of stk_stocks.spec_in
 * into the order StockInId, and rereads the lines of TForm38. Edit1 is read-only, so an item can
 * only be chosen on the list, which writes ItemId and ItemMsmId back here.
 */
#include "orders/receipt_line_editor.h"

#include "app/forms.h"
#include "data/db_error.h"
#include "data/sql_compose.h"
#include "orders/receipt_lines.h"
#include "reference/item_list.h"
#include "ui/application.h"
#include "ui/box_limits.h"
#include "ui/directory_list.h"

namespace velt {

namespace {

// Every item but the blanks (type 1), with the columns the item list shows and hands over: its
// own type and cost, as the list shows them in every mode.
const char* const kReceiptItems =
    "SELECT it.s_caption as s_type, ii.marka, massa, width, ral, ral_cons, thick, ii.id, id_nom,  n.s_caption s_nom, "
    "ii.id_type, ii.id_msm, (select count(pt.id) from  mnf_proc_tech.proc_tech pt where pt.id_inventory_items = "
    "ii.id) as tp_cnt, (CASE ral WHEN true THEN '+' END) as s_ral, m.s_identification, n.s_caption, NULL as "
    "s_caption_gds, 0::t_id as id_gds, ii.cost_price, ii.massa_kg FROM cmn_inventory_items.inventory_items ii "
    "left join cmn_inventory_items.nomenclature n on  ii.id_nom = n.id left join cmn_msm.msm m on ii.id_msm = m.id "
    "left join cmn_inventory_items.ii_type it on it.id = ii.id_type where ii.id_type != 1 and ii.id<>0 order by "
    "ii.marka";


} // namespace

TForm40::TForm40() : Form("TForm40", "Ведение спецификации (40)") {
    Edit1.setReadOnly(true);
    Edit2.setKeyFilter(ui::KeyFilter::Decimal);
    Edit3.setKeyFilter(ui::KeyFilter::Decimal);
    Edit2.setColumn("stk_stocks.spec_in.cnt_gds");
    Edit3.setColumn("stk_stocks.spec_in.price");
    // Rows of label and box, so that each box goes by its label.
    GroupBox1.body = ui::column({ui::row({Label1, Edit1, Button1}), ui::row({Label2, Edit2, Label_msm}),
                                 ui::row({Label3, Edit3})});
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &Edit1, &Button1, &Label2, &Edit2, &Label_msm,
                                                              &Label3, &Edit3})
        c->setParentGroup(&GroupBox1);
    layout = ui::column({GroupBox1, ui::row({ui::stretch(), Button2, Button3})});
    defaultButton = &Button2;
    cancelButton = &Button3;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { close(); };
}

void TForm40::FormClose() { Label_msm.setCaption({}); }

void TForm40::Button1Click() {
    TForm3& list = *forms().Form3;
    Query& items = dm().inventory_items;
    // The list becomes a chooser only while it is shown: its other buttons hidden, Button2 renamed
    // and made default. After showModal returns, each of these is put back, the default button to
    // whatever it was before.
    list.Button1.setVisible(false);
    list.Button3.setVisible(false);
    list.Button2.setCaption("Выбрать");
    ui::Button* oldDefault = list.defaultButton;
    list.defaultButton = &list.Button2;
    // The shared item query runs this window's SQL only while the list is open and gets its own
    // SQL back afterwards. It is left closed, so whoever uses it next must open it.
    std::string oldSql = items.sql();
    items.close();
    items.setSql(kReceiptItems);
    items.open();
    // Tag 4 is the mode the list runs in for this editor.
    list.Tag = 4;
    list.showModal();
    list.Button1.setVisible(true);
    list.Button3.setVisible(true);
    list.Button2.setCaption("Изменить");
    list.defaultButton = oldDefault;
    items.close();
    items.setSql(oldSql);
}

void TForm40::Button2Click() {
    if (!ui::boxesFit(*this)) return;
    std::string quantity = trimmed(Edit2.text());
    std::string price = trimmed(Edit3.text());
    // Both the name and ItemId are checked. ItemId stays 0 until the list writes one, because
    // TForm38 resets it before each showing.
    if (trimmed(Edit1.text()).empty() || ItemId <= 0 || quantity.empty() || price.empty()) {
        ui::Refuse("Все поля должны быть заполнены!");
        return;
    }
    std::string q, p;
    // Each number is normalized on its own, so the refusal names the box at fault and moves focus
    // to it. The normalized text goes into the SQL just as NormalizeDecimal returns it.
    try {
        q = dm().NormalizeDecimal(quantity);
    } catch (const ConversionError&) {
        ui::Refuse("В поле «Количество» должно быть число.");
        Edit2.setFocus();
        return;
    }
    try {
        p = dm().NormalizeDecimal(price);
    } catch (const ConversionError&) {
        ui::Refuse("В поле «Цена» должно быть число.");
        Edit3.setFocus();
        return;
    }
    dm().cmd_all.setText("INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, id_msm, cnt_gds, price) VALUES(" +
                         SqlInt(ItemId) + ", " + SqlInt(StockInId) + ", " + SqlInt(ItemMsmId) + ", " + q + ", " + p +
                         ")");
    dm().cmd_all.execute();
    // The lines window rereads and keeps its current row, so the new line shows up there before
    // this editor closes.
    ui::reopenKeepingRow(forms().Form38->spec_in);
    close();
}

} // namespace velt
