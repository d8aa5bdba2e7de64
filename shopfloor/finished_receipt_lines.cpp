/*
 * The receipt of finished goods into the order that Form51's stock_in list is positioned on. On
 * activation the form checks whether that order already holds lines. If it does, only the
 * read-only grid of its receipt lines shows. If not, the grid of candidate request lines shows,
 * with mark, mark-all and receive buttons. Marking and receiving go through MarkFinishedLine,
 * MarkFinishedLines and ReceiveFinishedGoods, which judge the rows as they are now. The form then
 * reopens the affected lists and reports what happened.
 */
#include "shopfloor/finished_receipt_lines.h"

#include <cstdlib>
#include <string>

#include "app/forms.h"
#include "data/row_access.h"
#include "shopfloor/finished_goods_actions.h"
#include "shopfloor/finished_receipts.h"
#include "shopfloor/finished_stock.h"
#include "ui/application.h"
#include "ui/directory_list.h"

namespace velt {

namespace {

constexpr const char* kNoLongerCandidate = "Позиция уже принята на склад или снова в производстве.";
constexpr const char* kOrderFilled = "Ордер уже заполнен другим пользователем.";
constexpr const char* kLinesSkipped =
    "Часть отмеченных позиций не принята: их приняли, сняли с отметки или вернули в производство "
    "другие пользователи.";

} // namespace

TForm53::TForm53()
    : Form("TForm53", "Приход готовой продукци (53)"),
      spec_in(dm().ADO_DB, "spec_in"),
      cnt_lines(dm().ADO_DB, "cnt_lines",
                "select count(si.id) as cnt from stk_stocks.spec_in si where si.id_stock_in = :id_stock_in"),
      app_spec_in(dm().ADO_DB, "app_spec_in") {
    // A receipt line's price holds the line's whole cost, so the unit price is price over
    // quantity: for example 1200 for 4 shows 300.
    spec_in.sqlAdd("select ii.marka, si.*, (si.price/si.cnt_gds)::t_money as one_price, m.s_identification as "
                   "msm_caption, as2.id_app_doc, ");
    spec_in.sqlAdd("case when si.accept then 'ok' else 'no' end as plus ");
    spec_in.sqlAdd("from stk_stocks.spec_in si, cmn_inventory_items.inventory_items ii, cmn_msm.msm m, "
                   "mnf_app.app_spec as2 ");
    // The request line is an inner join, so receipt lines without a request line are not listed.
    spec_in.sqlAdd("where si.id_gds = ii.id and si.id_msm = m.id and as2.id = si.id_app_spec and si.id_stock_in = "
                   ":id_stock_in order by ii.marka");
    spec_in.sqlAdd("");
    app_spec_in.sqlAdd("select as2.*, ii.marka, ii2.marka as ral_s_caption, ");
    // The labour figure shown is recomputed from the shift records as they are now. It is null
    // when a line has none.
    app_spec_in.sqlAdd("(select sum(s.cena*s.kol_vo)::t_money from accounts_dep.smena s where s.i_id=as2.id_ii and "
                       "s.id_doc_item=as2.id)::t_money as job_price_s, ");
    app_spec_in.sqlAdd("(as2.job_price + as2.gds_price)::t_money as one_price, case when as2.accept_stock=1 then '+' "
                       "else '-' end as plus");
    // These are the same candidate conditions as the actions' (state > 2, done > 0, accept_stock ≠
    // 2).
    app_spec_in.sqlAdd("from mnf_app.app_spec as2, cmn_inventory_items.inventory_items ii, "
                       "cmn_inventory_items.inventory_items ii2 where as2.state >2 and as2.done >0 and "
                       "ii.id=as2.id_ii and accept_stock<>2 and ii2.id = as2.id_ral ");
    app_spec_in.sqlAdd("order by ii.marka, id_app_doc");

    // The header fields follow that list's current row and are not a copy of it.
    Query& orders = forms().Form51->stock_in;
    DBText1.setSource(&orders, "date_in");
    DBText2.setSource(&orders, "jp_caption");
    DBText3.setSource(&orders, "dep_caption");
    GroupBox1.body = ui::fields({{&Label1, &DBText1}, {&Label2, &DBText2}, {&Label3, &DBText3}});
    for (ui::Control* c :
         std::initializer_list<ui::Control*>{&Label1, &DBText1, &Label2, &DBText2, &Label3, &DBText3})
        c->setParentGroup(&GroupBox1);
    // The order is shown, not edited.
    for (ui::DbText* c : {&DBText1, &DBText2, &DBText3}) c->setEnabled(false);
    DBGridEh1.setDataset(&app_spec_in);
    DBGridEh1.setColumns({{.title = "Продукция", .field = "marka", .width = 28},
                          {"Кол-во", "done"},
                          {.title = "Краска", .field = "ral_s_caption", .width = 16},
                          {"Работа (р.)", "job_price_s"},
                          {"Заявка", "id_app_doc"},
                          {"!", "plus", ui::Align::Center}});
    DBGridEh2.setDataset(&spec_in);
    DBGridEh2.setColumns({{.title = "Продукция", .field = "marka", .width = 28},
                          {"Кол-во", "cnt_gds"},
                          {"Ед. изм.", "msm_caption"},
                          {"Цена", "one_price"},
                          {"Сумма", "price"},
                          {"Заявка", "id_app_doc"}});
    layout = ui::column(
        {GroupBox1, DBGridEh1, DBGridEh2, ui::row({Button1, Button2, Button3, ui::stretch(), Button4})});
    cancelButton = &Button4;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { Button3Click(); };
    Button4.onClick = [this] { close(); };
    DBGridEh1.onDblClick = [this] { Button1Click(); };
}

void TForm53::FormActivate() {
    Query& orders = forms().Form51->stock_in;
    // With no order selected StockInId is 0. Then nothing counts as received, and a receipt into
    // order 0 finds no order and reports OrderGone.
    StockInId = orders.isActive() && !orders.isEmpty() ? orders.field("id").asInteger() : 0;
    spec_in.close();
    spec_in.setParam("id_stock_in", StockInId);
    // Received already when the order holds lines, even lines the list of lines does not show
    // (those of a raw-materials receipt into a blanks warehouse).
    cnt_lines.close();
    cnt_lines.setParam("id_stock_in", StockInId);
    openTogether({&spec_in, &cnt_lines});
    // Either a shown receipt line or a non-zero count means the order was filled, and an order is
    // filled once.
    bool received = !spec_in.isEmpty() || cnt_lines.field("cnt").asInteger() != 0;
    cnt_lines.close();
    DBGridEh2.setVisible(received);
    DBGridEh1.setVisible(!received);
    for (ui::Button* b : {&Button1, &Button2, &Button3}) b->setVisible(!received);
    app_spec_in.close();
    if (!received) app_spec_in.open();
}

void TForm53::FormClose() {
    spec_in.close();
    app_spec_in.close();
}

// Reads every loaded row, not just the current one, keeping those whose accept_stock text equals
// `acceptStock`: 0 for unmarked, 1 for marked. These are the values as loaded, and the actions
// check each line again.
std::vector<long long> TForm53::shownLines(long long acceptStock) const {
    std::vector<long long> ids;
    if (!app_spec_in.isActive()) return ids;
    int id = app_spec_in.fieldIndex("id"), mark = app_spec_in.fieldIndex("accept_stock");
    for (int row = 0; row < app_spec_in.recordCount(); ++row)
        if (std::atoll(std::string(app_spec_in.rawAt(row, mark)).c_str()) == acceptStock)
            ids.push_back(std::atoll(std::string(app_spec_in.rawAt(row, id)).c_str()));
    return ids;
}

void TForm53::Button1Click() {
    if (!app_spec_in.isActive() || app_spec_in.isEmpty()) return;
    long long line = app_spec_in.field("id").asInteger();
    // A line at 0 is marked; any other value is unmarked.
    bool mark = app_spec_in.field("accept_stock").asInteger() == 0;
    Marking done = MarkFinishedLine(dm().ADO_DB, line, mark, dm().DbDecimalSeparator);
    // The list is reopened before any message, so it already shows what the other user did.
    // AlreadySo therefore needs no message.
    ui::reopenKeepingRow(app_spec_in);
    if (done == Marking::NotCandidate) ui::Refuse(kNoLongerCandidate);
    if (done == Marking::Gone) ui::Refuse(kRowDeletedMessage);
}

void TForm53::Button2Click() {
    if (!app_spec_in.isActive()) return;
    // The candidates shown unmarked; whatever became of them meanwhile is decided on the lines.
    MarkFinishedLines(dm().ADO_DB, shownLines(0), dm().DbDecimalSeparator);
    ui::reopenKeepingRow(app_spec_in);
}

void TForm53::Button3Click() {
    // The candidates shown marked, in the order of the list.
    FinishedReceipt done = ReceiveFinishedGoods(dm().ADO_DB, StockInId, shownLines(1), dm().DbDecimalSeparator);
    // The stock lists are reopened because the receipt changed stock quantities and prices.
    for (Query* list : {&dm().stock, &forms().Form50->stock})
        if (list->isActive()) ui::reopenKeepingRow(*list);
    Query& orders = forms().Form51->stock_in;
    if (orders.isActive()) {
        orders.close();
        orders.open();
    }
    switch (done.outcome) {
    case FinishedReceipt::Outcome::OrderGone:
        ui::Refuse(kRowDeletedMessage);
        break;
    case FinishedReceipt::Outcome::OrderFilled:
        ui::Refuse(kOrderFilled);
        break;
    case FinishedReceipt::Outcome::Received:
        // Receiving only some of the lines is reported without naming which ones were skipped.
        if (!done.skipped.empty()) ui::Refuse(kLinesSkipped);
        break;
    }
    // The form closes in every outcome. On the next activation, an order that was filled shows its
    // receipt lines.
    close();
}

} // namespace velt
