/*
 * Shows and prints the ledger card of an item, optionally of one paint, over a chosen period. One
 * query over the stock movements returns three kinds of row. The first is an opening balance and
 * reserve per warehouse, the second each movement with its document and the balances it left, and
 * the third a total of incoming and outgoing quantities. openFor sets the item and paint;
 * activation sets the period and loads the card, and Button1 reloads it for the period shown.
 */
#include "orders/item_card.h"

#include <utility>

#include "app/forms.h"
#include "ui/application.h"
#include "ui/printing.h"

namespace velt {

namespace {

// The causes of the ledger as the card names them.
const std::pair<const char*, const char*> kCauses[] = {
    {"opening", "Остаток на начало учёта"},
    {"receipt", "Приход сырья"},
    {"take", "Резерв под заявку"},
    {"issue", "Перенос резерва на склад отгрузки"},
    {"shift", "Списание по смене"},
    {"undo", "Отмена"},
    {"clear", "Очистка работ"},
    {"fg_receipt", "Приход ГП"},
    {"hold", "Резерв под отгрузку"},
    {"ship", "Отгрузка"},
    {"correction", "Ручная корректировка"},
};

// Builds a SQL case expression that turns a cause code into its name, and a code not in kCauses
// shows as it is. For "m.cause" it yields "case m.cause when 'opening' then 'Остаток на начало
// учёта' … else m.cause end".
std::string causeName(const std::string& column) {
    std::string out = "case " + column;
    for (auto& [cause, name] : kCauses) out += std::string(" when '") + cause + "' then '" + name + "'";
    return out + " else " + column + " end";
}

// The movements of the item in the period; every other part of the card is read from these
// or from one index probe per warehouse row.
const char* kMoves =
    "with moves as materialized ("
    "select m.id, m.d_datetime, m.id_stock_row, m.id_stock, m.d_count, m.d_reserve, m.count_after, m.reserve_after,"
    " m.cause, m.id_doc, m.reverses, m.login"
    " from stk_stocks.stock_move m"
    " where m.id_ii = :id_ii::numeric and m.d_datetime >= :d1::date and m.d_datetime < :d2::date + 1"
    " and (:id_ral::numeric < 0 or coalesce(m.id_ral, 0) = :id_ral::numeric)), "
    // The item's first movement from the period's start on: whatever a row held at the start
    // is what its newest movement before this one left.
    "bound as (select m.id from stk_stocks.stock_move m"
    " where m.id_ii = :id_ii::numeric and m.d_datetime >= :d1::date order by m.d_datetime, m.id limit 1), "
    // Rows of the item now and rows that moved in the period (a row emptied and removed
    // since); a row removed before the period held nothing at its start.
    "stock_rows as (select s.id from stk_stocks.stock s where s.id_ii = :id_ii::numeric"
    " and (:id_ral::numeric < 0 or coalesce(s.id_ral, 0) = :id_ral::numeric)"
    " union select id_stock_row from moves), "
    "at_start as (select o.id_stock, sum(o.count_after) as balance, sum(o.reserve_after) as reserve"
    " from stock_rows r cross join lateral (select m.id_stock, m.count_after, m.reserve_after"
    " from stk_stocks.stock_move m where m.id_stock_row = r.id"
    " and m.id < coalesce((select id from bound), 9223372036854775807) and m.d_datetime < :d1::date"
    " order by m.id desc limit 1) o group by o.id_stock), "
    "openings as (select w.id_stock, coalesce(a.balance, 0) as balance, coalesce(a.reserve, 0) as reserve"
    " from (select id_stock from at_start union select id_stock from moves) w"
    " left join at_start a on a.id_stock = w.id_stock"
    " where coalesce(a.balance, 0) <> 0 or coalesce(a.reserve, 0) <> 0"
    " or exists (select 1 from moves m where m.id_stock = w.id_stock)) ";

} // namespace

// The kind column is 0 for openings, 1 for movements and 2 for the total, whose total column alone
// is 1. Ordering by kind, then time and id, puts openings first by warehouse, movements in the
// order they happened, and the total last. The total is an ungrouped aggregate that would always
// give a row; its having clause drops it when there is no movement and no opening.
std::string itemCardQueryText() {
    // Quantities as the stock rows hold them, so that every row of a column shows them alike.
    auto q = [](const std::string& value) { return value + "::numeric(28,6)"; };
    // A typed null, so every branch of the union gives the empty columns the same type.
    const std::string none = q("null");
    // A reversing movement names its own cause and that of the movement it reverses. An 'undo' of
    // a 'take' with id_doc 57 reads "Отмена: Резерв под заявку № 57"; without id_doc, coalesce
    // drops the number.
    const std::string document = "case when m.reverses is null then " + causeName("m.cause") + " else " +
                                 causeName("m.cause") + " || ': ' || " + causeName("r.cause") +
                                 " end || coalesce(' № ' || m.id_doc, '')";
    // Begins with select, as every read the client sends does (the tests tell reads by it).
    return "select * from (" + std::string(kMoves) +
           "select 0 as kind, 0 as total, 0::bigint as id, null::timestamp as d_datetime, "
           "'Остаток на начало' as document, d.s_caption as warehouse, " + none + " as d_in, " + none + " as d_out, " +
           none + " as reserved, " + none + " as released, " + q("o.balance") + " as count_after, " +
           q("o.reserve") + " as reserve_after, null::text as login "
           "from openings o left join cmn_department.department d on d.id = o.id_stock "
           "union all "
           "select 1, 0, m.id, m.d_datetime, " + document + ", d.s_caption, " +
           q("nullif(greatest(m.d_count, 0), 0)") + ", " + q("nullif(greatest(-m.d_count, 0), 0)") + ", " +
           q("nullif(greatest(m.d_reserve, 0), 0)") + ", " + q("nullif(greatest(-m.d_reserve, 0), 0)") + ", " +
           q("m.count_after") + ", " + q("m.reserve_after") + ", m.login "
           "from moves m left join cmn_department.department d on d.id = m.id_stock "
           "left join stk_stocks.stock_move r on r.id = m.reverses "
           "union all "
           "select 2, 1, null, null, 'Итого', null, " + q("coalesce(sum(greatest(d_count, 0)), 0)") + ", " +
           q("coalesce(sum(greatest(-d_count, 0)), 0)") + ", " + none + ", " + none + ", " + none + ", " + none +
           ", null from moves having count(*) > 0 or exists (select 1 from openings)"
           ") card order by kind, d_datetime, id, warehouse";
}

TForm74::TForm74()
    : Form("TForm74", "Карточка ТМЦ (74)"),
      moves(dm().ADO_DB, "moves", itemCardQueryText()),
      item(dm().ADO_DB, "item",
           "select ii.marka, p.marka as ral_marka from cmn_inventory_items.inventory_items ii "
           "left join cmn_inventory_items.inventory_items p on p.id = :id_ral::numeric and p.id > 0 "
           "where ii.id = :id_ii::numeric") {
    Label1.setBold(true);
    DBGridEh1.setDataset(&moves);
    DBGridEh1.setColumns({{.title = "Дата и время", .field = "d_datetime", .width = 19},
                          {.title = "Документ", .field = "document", .width = 36},
                          {.title = "Склад", .field = "warehouse", .width = 18},
                          {.title = "Приход", .field = "d_in"},
                          {.title = "Расход", .field = "d_out"},
                          {.title = "В резерв", .field = "reserved"},
                          {.title = "Из резерва", .field = "released"},
                          {.title = "Остаток", .field = "count_after"},
                          {.title = "Резерв", .field = "reserve_after"},
                          {.title = "Пользователь", .field = "login", .width = 12}});
    DBGridEh1.titlesBold = true;
    DBGridEh1.titlesCentered = true;
    layout = ui::column({Label1,
                         ui::row({Label2, DateTimePicker1, Label3, DateTimePicker2, Button1, ui::stretch()}),
                         DBGridEh1, ui::row({Button2, ui::stretch(), Button3})});
    defaultButton = &Button1;
    cancelButton = &Button3;
    centered = true;

    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { close(); };
}

// ItemId and PaintId are stored before showing, since activation and each refresh read them. In
// the card query a negative paint id takes every paint, 0 only rows without paint, and a positive
// id that paint alone.
void TForm74::openFor(long long itemId, long long paintId) {
    ItemId = itemId;
    PaintId = paintId;
    showModal();
}

// Each activation resets the period to the month so far, e.g. from 01.03 to 17.03 on the 17th. The
// 17th is included because the query reads up to the day after d2.
void TForm74::FormActivate() {
    item.close();
    item.setParam("id_ii", ItemId);
    item.setParam("id_ral", PaintId);
    item.open();
    // An unknown item id leaves the heading empty; a paint above zero adds its name after ",
    // краска".
    std::string name = item.isEmpty() ? std::string() : item.field("marka").asString();
    if (!item.isEmpty() && !item.field("ral_marka").isNull()) name += ", краска " + item.field("ral_marka").asString();
    item.close();
    Label1.setCaption(name);
    DateTime today = DateTime::today();
    DateTimePicker1.setDate(DateTime::fromYmd(today.year, today.month, 1));
    DateTimePicker2.setDate(today);
    Button1Click();
}

void TForm74::FormClose() { moves.close(); }

void TForm74::Button1Click() {
    // The query is closed first so the new parameters take effect on the next open.
    moves.close();
    moves.setParam("id_ii", ItemId);
    moves.setParam("id_ral", PaintId);
    moves.setParam("d1", DateTimePicker1.date());
    moves.setParam("d2", DateTimePicker2.date());
    moves.open();
}

void TForm74::Button2Click() { ui::Application::instance().printPreview(*this); }

bool TForm74::printout(ui::Printout& out) const {
    // There is nothing to print until the card is loaded. Grid rows are passed with the total
    // column, which marks the Итого row.
    if (!moves.isActive()) return false;
    out.title = "Карточка ТМЦ: " + Label1.caption();
    out.heading = {"Период: с " + DateTimePicker1.date().toDateText() + " по " + DateTimePicker2.date().toDateText()};
    ui::addGridRows(out, DBGridEh1, "total");
    out.orientation = ui::Printout::Orientation::Landscape;
    out.fitToWidth = true;
    return true;
}

} // namespace velt
