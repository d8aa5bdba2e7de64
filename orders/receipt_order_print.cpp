/*
 * Builds the printable receipt order from three reads of the same order: the header row, the
 * numbered lines that addNumberedRows appends to the printout, and a totals row. When the header
 * row is not found, the function returns nothing before the line and total queries run. Every cell
 * goes through printedValue with a kind per column, so text, quantities and money look the same in
 * the lines and in the total.
 */
#include "orders/receipt_order_print.h"

#include "data/row_access.h"
#include "ui/printing.h"

namespace velt {

using ui::Printed;

std::optional<ui::Printout> ReceiptOrderPrintout(Connection& connection, long long stockInId) {
    // Left joins keep the order row when its contractor or warehouse row is missing; those columns
    // then come back null.
    auto order = queryRow(connection,
                          "select si.id, to_char(si.date_in, 'DD.MM.YYYY') as date_in, jp.s_full_caption, d.s_caption, "
                          "si.id_accomp_doc from stk_stocks.stock_in si "
                          "left join cmn_contractor.jur_person jp on jp.id = si.id_jur_pers "
                          "left join cmn_department.department d on d.id = si.id_department where si.id = $1",
                          {std::to_string(stockInId)});
    if (!order) return std::nullopt;
    // The lambda reads a header column by name and prints it as text.
    auto text = [&](std::string_view column) { return printedValue(order->value(column), Printed::Text); };
    ui::Printout out;
    out.title = "Приходный ордер № " + text("id") + " от " + text("date_in");
    out.heading = {"Контрагент: " + text("s_full_caption"), "Склад: " + text("s_caption")};
    std::string accompanying = text("id_accomp_doc");
    // The accompanying document is listed only for a non-empty value other than "0", so an order
    // with id_accomp_doc 0 prints only the contractor and the warehouse.
    if (!accompanying.empty() && accompanying != "0") out.heading.push_back("Сопроводит. док-т: " + accompanying);
    out.columns = {{"№ п/п", ui::Align::Right},
                   {"ТМЦ", ui::Align::Left},
                   {"Ед. изм.", ui::Align::Left},
                   {"Кол-во", ui::Align::Right},
                   {"Цена", ui::Align::Right},
                   {"Сумма", ui::Align::Right}};
    // Sums are exact decimals, rounded to kopecks on the server.
    addNumberedRows(out, connection,
                    "select ii.marka, m.s_identification, si.cnt_gds, round(si.price, 2), "
                    "round(si.price * si.cnt_gds, 2) from stk_stocks.spec_in si "
                    "left join cmn_inventory_items.inventory_items ii on ii.id = si.id_gds "
                    "left join cmn_msm.msm m on m.id = si.id_msm where si.id_stock_in = :id order by ii.marka, si.id",
                    stockInId, {Printed::Text, Printed::Text, Printed::Quantity, Printed::Money, Printed::Money});
    // Quantities add up only in one unit.
    auto total = queryRow(connection,
                          "select case when count(distinct id_msm) = 1 then sum(cnt_gds) end as quantity, "
                          "round(coalesce(sum(price * cnt_gds), 0), 2) as amount from stk_stocks.spec_in where id_stock_in = $1",
                          {std::to_string(stockInId)});
    // The total row has one cell per column, with blanks under number, item and price. The
    // quantity is null when the lines use two or more units or when there are no lines. The amount
    // reads 0 for an order without lines.
    out.total = {"", "Итого", "", printedValue(total->value("quantity"), Printed::Quantity), "",
                 printedValue(total->value("amount"), Printed::Money)};
    out.footer = {"Сдал ______________________            Принял ______________________"};
    return out;
}

} // namespace velt
