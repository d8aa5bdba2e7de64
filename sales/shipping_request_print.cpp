/*
 * Builds the printable shipping request from three reads: the header row, the numbered product
 * rows and a totals row. When the header row is missing, the function returns nothing and does not
 * read the rows. The contractor and person come through left joins, so a request keeps printing
 * when either of them is gone.
 */
#include "sales/shipping_request_print.h"

#include "data/row_access.h"
#include "ui/printing.h"

namespace velt {

using ui::Printed;

std::optional<ui::Printout> ShippingRequestPrintout(Connection& connection, long long stockOutId) {
    auto request = queryRow(connection,
                            "select so.id, to_char(so.date_out, 'DD.MM.YYYY') as date_out, jp.s_full_caption, p.s_caption "
                            "from stk_stocks.stock_out so "
                            "left join cmn_contractor.jur_person jp on jp.id = so.id_jur_pers "
                            "left join cmn_contractor.person p on p.id = so.id_person where so.id = $1",
                            {std::to_string(stockOutId)});
    // A request deleted since it was listed ends here with no printout.
    if (!request) return std::nullopt;
    auto text = [&](std::string_view column) { return printedValue(request->value(column), Printed::Text); };
    ui::Printout out;
    out.title = "Заявка на отгрузку № " + text("id") + " от " + text("date_out");
    out.heading = {"Контрагент: " + text("s_full_caption"), "Исполнитель: " + text("s_caption")};
    // There are seven columns. The row query's six values and six formats fill the six columns
    // after "№ п/п".
    out.columns = {{"№ п/п", ui::Align::Right},
                   {"Изделие", ui::Align::Left},
                   {"Цвет", ui::Align::Left},
                   {"Ед. изм.", ui::Align::Left},
                   {"Кол-во", ui::Align::Right},
                   {"Цена", ui::Align::Right},
                   {"Сумма", ui::Align::Right}};
    // One printed row per shipping row, whatever stock rows the product has; an unpainted
    // product (paint 0) shows no paint.
    addNumberedRows(out, connection,
                    "select ii.marka, ral.marka, m.s_identification, so.cnt_gds, round(so.price, 2), "
                    "round(so.price * so.cnt_gds, 2) from stk_stocks.spec_out so "
                    "left join cmn_inventory_items.inventory_items ii on ii.id = so.id_gds "
                    "left join cmn_msm.msm m on m.id = ii.id_msm "
                    "left join mnf_app.app_spec as2 on as2.id = so.id_app_spec "
                    "left join cmn_inventory_items.inventory_items ral on ral.id = as2.id_ral and as2.id_ral <> 0 "
                    "where so.id_stock_out = :id order by ii.marka, so.id",
                    stockOutId,
                    {Printed::Text, Printed::Text, Printed::Text, Printed::Quantity, Printed::Money, Printed::Money});
    // An aggregate without GROUP BY always yields exactly one row, so `total` has a row even for a
    // request with no rows. The quantity is summed only when every row's product has the same unit
    // (count distinct id_msm = 1): 3 pieces plus 2 metres gives null and no sum. The amount is
    // coalesced, so an empty request totals 0.
    auto total = queryRow(connection,
                          "select case when count(distinct ii.id_msm) = 1 then sum(so.cnt_gds) end as quantity, "
                          "round(coalesce(sum(so.price * so.cnt_gds), 0), 2) as amount from stk_stocks.spec_out so "
                          "left join cmn_inventory_items.inventory_items ii on ii.id = so.id_gds "
                          "where so.id_stock_out = $1",
                          {std::to_string(stockOutId)});
    // This row lines up with the seven columns: "Итого" goes under "Изделие", the quantity under
    // "Кол-во" and the amount under "Сумма". The price stays blank.
    out.total = {"", "Итого", "", "", printedValue(total->value("quantity"), Printed::Quantity), "",
                 printedValue(total->value("amount"), Printed::Money)};
    out.footer = {"Отпустил ______________________            Получил ______________________"};
    return out;
}

} // namespace velt
