/*
 * The lines window of one receipt order. FormActivate takes StockInId from the current row of the
 * shared `stock_in` and opens `spec_in` for it, while the group box shows that same row's fields.
 * Lines are added through TForm40, taken from purchase lines through TForm65, deleted by
 * DeleteReceiptLine and accepted by AcceptReceiptLine on a double click. After a delete or an
 * accept, the window rereads its lines first and only then shows the outcome the action reported.
 * "Выход" rereads the order list before closing.
 */
#include "orders/receipt_lines.h"

#include "app/forms.h"
#include "data/row_access.h"
#include "orders/receipt_line_editor.h"
#include "orders/receipt_order_print.h"
#include "orders/stock_actions.h"
#include "supply/purchase_line_chooser.h"
#include "ui/application.h"
#include "ui/directory_list.h"

namespace velt {

namespace {

constexpr const char* kLineAccepted = "Невозможно удалить принятую строку спецификации!";

} // namespace

// Only a row whose derived `plus` is 'no', a line not yet accepted, gets the attention color; the
// others keep the grid's own.
std::optional<ui::Color> pendingLineColor(const ui::RowView& row) {
    if (row.text("plus") == "no") return ui::kAttentionColor;
    return std::nullopt;
}

TForm38::TForm38() : Form("TForm38", "Ведение спецификаций (38)"), spec_in(dm().ADO_DB, "spec_in") {
    spec_in.sqlAdd("select ii.marka, si.*, (si.price*si.cnt_gds) as summa, m.s_identification as msm_caption, ");
    spec_in.sqlAdd("case when si.accept then 'ok' else 'no' end as plus ");
    spec_in.sqlAdd("from stk_stocks.spec_in si, cmn_inventory_items.inventory_items ii, cmn_msm.msm m");
    // :id_stock_in is set in FormActivate; each line also carries its sum, price times quantity,
    // and the lines come sorted by marka.
    spec_in.sqlAdd("where si.id_gds = ii.id and si.id_msm = m.id and si.id_stock_in = :id_stock_in");
    spec_in.sqlAdd("order by ii.marka");
    Query& orders = dm().stock_in;
    DBText1.setSource(&orders, "id");
    DBText2.setSource(&orders, "date_in");
    DBText3.setSource(&orders, "id_accomp_doc");
    DBText4.setSource(&orders, "jp_caption");
    DBText5.setSource(&orders, "dep_caption");
    GroupBox1.body = ui::fields({{&Label1, &DBText1},
                                 {&Label2, &DBText2},
                                 {&Label3, &DBText3},
                                 {&Label4, &DBText4},
                                 {&Label5, &DBText5}});
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &DBText1, &Label2, &DBText2, &Label3, &DBText3,
                                                              &Label4, &DBText4, &Label5, &DBText5})
        c->setParentGroup(&GroupBox1);
    DBGridEh1.setDataset(&spec_in);
    DBGridEh1.setColumns({{.title = "ТМЦ", .field = "marka", .width = 30},
                          {"Кол-во", "cnt_gds"},
                          {"Ед. изм.", "msm_caption"},
                          {"Цена", "price"},
                          {"Сумма", "summa"},
                          {"", "plus", ui::Align::Center, true}});
    DBGridEh1.rowColor = pendingLineColor;
    layout = ui::column({GroupBox1, DBGridEh1, ui::row({Button1, Button2, Button3, Button5, ui::stretch(), Button4})});
    defaultButton = &Button3;
    cancelButton = &Button4;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { Button3Click(); };
    Button4.onClick = [this] { Button4Click(); };
    Button5.onClick = [this] { Button5Click(); };
    DBGridEh1.onDblClick = [this] { DBGridEh1DblClick(); };
}

void TForm38::FormActivate() {
    Query& orders = dm().stock_in;
    // With the order list closed or empty, StockInId is 0: no lines are found, and printout
    // refuses as well.
    StockInId = orders.isActive() && !orders.isEmpty() ? orders.field("id").asInteger() : 0;
    spec_in.close();
    spec_in.setParam("id_stock_in", StockInId);
    spec_in.open();
}

void TForm38::FormClose() { spec_in.close(); }

void TForm38::DBGridEh1DblClick() {
    if (!spec_in.isActive() || spec_in.isEmpty()) return;
    // An accepted line stays as it is, without a word.
    if (spec_in.field("accept").asInteger() != 0) return;
    long long line = spec_in.field("id").asInteger();
    // The stock list, when open, and the lines are reread whatever the outcome, since an accepted
    // line changes what stock holds. Only a line found deleted is reported.
    AcceptedReceipt done = AcceptReceiptLine(dm().ADO_DB, line, dm().DbDecimalSeparator);
    Query& stock = dm().stock;
    if (stock.isActive()) ui::reopenKeepingRow(stock);
    ui::reopenKeepingRow(spec_in);
    if (done.outcome == Acceptance::Gone) ui::Refuse(kRowDeletedMessage);
}

void TForm38::Button1Click() {
    TForm40& editor = *forms().Form40;
    // The editor is reset for a new line, with no item, no unit and empty boxes. The units table
    // stays open only while the editor is shown.
    editor.StockInId = StockInId;
    editor.GroupBox1.setCaption("Приходный ордер № " + std::to_string(StockInId));
    editor.Edit1.setText({});
    editor.Edit2.setText({});
    editor.Edit3.setText({});
    editor.Label_msm.setCaption({});
    editor.ItemId = 0;
    editor.ItemMsmId = 0;
    Table& units = dm().msm;
    units.open();
    editor.showModal();
    units.close();
}

void TForm38::Button2Click() {
    if (!spec_in.isActive() || spec_in.isEmpty()) return;
    if (spec_in.field("accept").asInteger() != 0) {
        ui::Refuse(kLineAccepted);
        return;
    }
    long long line = spec_in.field("id").asInteger();
    int rec = spec_in.recNo();
    if (ui::MessageBox("Удалить строку?", "Удаление", ui::Icon::Question, ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    // The line may have gone into stock while the question was open.
    Deletion done = DeleteReceiptLine(dm().ADO_DB, line);
    // The lines are reread from the first row, then moved back to the old position when any line
    // is left, so the cursor stays near where the deleted line was.
    ui::reopenAt(spec_in, 0);
    if (!spec_in.isEmpty()) spec_in.setRecNo(rec);
    // The refusal comes only after the reread, so the list already shows the line as it now
    // stands.
    if (done == Deletion::Refused) ui::Refuse(kLineAccepted);
}

void TForm38::Button3Click() {
    TForm65& chooser = *forms().Form65;
    chooser.purchase_spec.close();
    chooser.purchase_spec.open();
    chooser.showModal();
    chooser.purchase_spec.close();
}

void TForm38::Button5Click() { ui::Application::instance().printPreview(*this); }

bool TForm38::printout(ui::Printout& out) const {
    // There is no printout without an order, or when ReceiptOrderPrintout yields none. `out` is
    // written only on success.
    if (StockInId == 0) return false;
    auto printed = ReceiptOrderPrintout(dm().ADO_DB, StockInId);
    if (!printed) return false;
    out = std::move(*printed);
    return true;
}

void TForm38::Button4Click() {
    // The order list shows how many lines of each order are still to accept.
    Query& orders = dm().stock_in;
    if (orders.isActive()) {
        // The order list is reread with its sort and position kept: the sort is saved before close
        // and set again after open. The record number is restored only when it was positive and
        // rows remain.
        std::string sort = orders.sort();
        int rec = orders.recNo();
        orders.close();
        orders.open();
        orders.setSort(sort);
        if (rec > 0 && !orders.isEmpty()) orders.setRecNo(rec);
    }
    close();
}

} // namespace velt
