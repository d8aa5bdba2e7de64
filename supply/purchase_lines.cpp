/*
 * Shows and edits the lines of one purchase request. The request list sets PurchaseDocId and the
 * query's parameter, then shows this window, whose header reads the list's current row. Adding
 * goes through the line editor, and deleting and switching between drafting and purchasing go
 * through the purchase actions, whose outcomes decide what the person is told. After a change the
 * grid is reread at its former row, and on close the request list is reread so its sums follow.
 */
#include "supply/purchase_lines.h"

#include "app/forms.h"
#include "data/row_access.h"
#include "data/values.h"
#include "supply/price_dialog.h"
#include "supply/purchase_actions.h"
#include "supply/purchase_line_editor.h"
#include "supply/purchase_request_print.h"
#include "supply/purchase_requests.h"
#include "ui/application.h"
#include "ui/directory_list.h"

namespace velt {

namespace {

// Returns one row per line of the request in :id_purchase_doc; state 0 reads "Оформление", 1 reads
// "Закупка", and any other value reads "На складе".
const char* const kLinesText =
    "SELECT ps.id, id_item as id_ii, ii.marka ii_s_caption, ii.id_msm, \n"
    "m.s_identification as msm_s_caption,  cnt, ps.cnt_need, id_purchase_doc, ps.state, ps.gds_price,\n"
    "case \n"
    "when ps.state=0 then 'Оформление' \n"
    "when ps.state=1 then 'Закупка' \n"
    "else 'На складе' end as s_state\n"
    "FROM stk_purchase.purchase_spec ps \n"
    "left join cmn_inventory_items.inventory_items ii on ps.id_gds = ii.id\n"
    "left join cmn_msm.msm m on m.id = ii.id_msm\n"
    "where ps.id_purchase_doc = :id_purchase_doc\n"
    "order by ii_s_caption";

// These are grid column indices as listed in the constructor, counted from 0: "МТР" 0,
// "Количество" 1, "Ед. изм." 2, "Цена" 3.
constexpr int kQuantityColumn = 1;
constexpr int kPriceColumn = 3;
// This is the state shown as "На складе"; such lines open no dialog and are never deleted.
constexpr int kInStock = 2;

} // namespace

// The header texts read the current row of the request list's query, so that window must exist
// before this one is built.
TForm62::TForm62() : Form("TForm62", "Заявка на закупку (62)"), purchase_spec(dm().ADO_DB, "purchase_spec", kLinesText) {
    Query& docs = forms().Form60->purchase_doc;
    DBText1.setSource(&docs, "id");
    DBText2.setSource(&docs, "s_jp_caption");
    DBText3.setSource(&docs, "s_person_caption");
    DBText4.setSource(&docs, "d_in");
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &DBText1, &Label2, &DBText2, &Label3, &DBText3,
                                                              &Label4, &DBText4})
        c->setParentGroup(&GroupBox1);
    GroupBox1.body = {ui::LayoutNode::Kind::Fields,
                      {Label1, DBText1, Label2, DBText2, Label3, DBText3, Label4, DBText4}};
    DBGridEh1.setDataset(&purchase_spec);
    DBGridEh1.setColumns({
        {.title = "МТР", .field = "ii_s_caption", .width = 30},
        {.title = "Количество", .field = "cnt", .cellButton = true},
        {"Ед. изм.", "msm_s_caption"},
        {.title = "Цена", .field = "gds_price", .cellButton = true},
        {"Состояние", "s_state"},
    });
    layout = ui::column({GroupBox1, Label5, DBGridEh1, ui::row({Button1, Button3, Button5, ui::stretch(), Button4})});
    defaultButton = &Button1;
    cancelButton = &Button4;
    Button1.onClick = [this] { Button1Click(); };
    Button3.onClick = [this] { Button3Click(); };
    Button4.onClick = [this] { close(); };
    Button5.onClick = [this] { Button5Click(); };
    DBGridEh1.onDblClick = [this] { DBGridEh1DblClick(); };
    DBGridEh1.onCellButton = [this](int column) { DBGridEh1CellButton(column); };
}

void TForm62::FormClose() {
    // The request's sum follows its lines.
    Query& docs = forms().Form60->purchase_doc;
    if (docs.isActive()) ui::reopenKeepingRow(docs);
}

void TForm62::Button1Click() {
    TForm63& editor = *forms().Form63;
    // The editor is shared, so its boxes, chosen item, unit sign and Tag are reset before each
    // show; Tag 1 is what lets it write.
    for (ui::Edit* e : {&editor.Edit2, &editor.Edit3, &editor.Edit1}) e->setText({});
    editor.PurchaseItemId = 0;
    editor.GroupBox1.setCaption("Заявка на закупку № " + std::to_string(PurchaseDocId));
    editor.Label2.setCaption({});
    editor.Tag = 1;
    // The units table stays open only while the editor is shown.
    Table& units = dm().msm;
    units.open();
    editor.showModal();
    units.close();
}

void TForm62::Button5Click() { ui::Application::instance().printPreview(*this); }

bool TForm62::printout(ui::Printout& out) const {
    // No printout is made when no request is chosen or when the request has been deleted
    // meanwhile.
    if (PurchaseDocId == 0) return false;
    auto printed = PurchaseRequestPrintout(dm().ADO_DB, PurchaseDocId);
    if (!printed) return false;
    out = std::move(*printed);
    return true;
}

void TForm62::Button3Click() {
    if (!purchase_spec.isActive() || purchase_spec.isEmpty()) return;
    int state = purchase_spec.field("state").asInt();
    // A line in stock is left without a word, a line in purchasing is refused, and only drafting
    // lines (state 0) get the question.
    if (state == kInStock) return;
    auto refuse = [] { ui::Refuse("Невозможно удалить принятую строку спецификации!"); };
    if (state != 0) {
        refuse();
        return;
    }
    int rec = purchase_spec.recNo();
    long long id = purchase_spec.field("id").asInteger();
    if (ui::MessageBox("Удалить строку?", "Удаление", ui::Icon::Question, ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    // The line may have gone into purchasing or a warehouse while the question was open.
    PurchaseLineOutcome done = DeletePurchaseLine(dm().ADO_DB, id);
    // The grid is reread even when the delete was refused, so it shows the line's current state;
    // the refusal comes after the reread.
    purchase_spec.close();
    purchase_spec.open();
    if (!purchase_spec.isEmpty()) purchase_spec.setRecNo(rec);
    if (done == PurchaseLineOutcome::Purchasing || done == PurchaseLineOutcome::InStock) refuse();
}

void TForm62::DBGridEh1DblClick() {
    if (!purchase_spec.isActive() || purchase_spec.isEmpty()) return;
    int rec = purchase_spec.recNo();
    // Decided on the line as it is now, not as the grid showed it.
    PurchaseLineOutcome done = SwitchPurchaseLine(dm().ADO_DB, purchase_spec.field("id").asInteger());
    // A zero price is refused without rereading the grid.
    if (done == PurchaseLineOutcome::ZeroPrice) {
        ui::Refuse("Цена не может быть 0!");
        return;
    }
    // When the line is in stock and the grid already shows it in stock, there is nothing new to
    // show, so no reread is done.
    if (done == PurchaseLineOutcome::InStock && purchase_spec.field("state").asInt() == kInStock) return;
    ui::reopenAt(purchase_spec, rec);
    // The refusal for a vanished line comes only after the grid has been reread at row `rec`.
    if (done == PurchaseLineOutcome::Gone) ui::Refuse(kRowDeletedMessage);
}

void TForm62::DBGridEh1CellButton(int column) {
    if (column != kQuantityColumn && column != kPriceColumn) return;
    if (!purchase_spec.isActive() || purchase_spec.isEmpty()) return;
    if (purchase_spec.field("state").asInt() == kInStock) return;
    TForm66& dialog = *forms().Form66;
    // Tag is 0 for the price cell and 1 for the quantity cell, matching the label and column the
    // dialog is given.
    bool price = column == kPriceColumn;
    dialog.Label7.setCaption(price ? "Цена:" : "Кол-во:");
    dialog.Tag = price ? 0 : 1;
    // The box writes the price or the quantity, each with its own limits.
    dialog.Edit1.setColumn(price ? "stk_purchase.purchase_spec.gds_price" : "stk_purchase.purchase_spec.cnt");
    dialog.GroupBox1.setCaption(purchase_spec.field("ii_s_caption").asString());
    // A price reads as money (kopecks shown, nothing rounded away); a quantity with its own digits.
    dialog.Edit1.setText(price ? formatScaledNumber(purchase_spec.field("gds_price").raw().value_or(""), 2)
                               : purchase_spec.field("cnt").asString());
    dialog.showModal();
}

} // namespace velt
