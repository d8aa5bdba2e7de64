/*
 * Builds the printed purchase request from three reads: the request's header row, its numbered
 * lines and one total row. printedValue turns each value into text according to its kind (text,
 * quantity or money). The six columns of the lines and of the total line up.
 */
#include "supply/purchase_request_print.h"

#include "data/row_access.h"
#include "ui/printing.h"

namespace velt {

using ui::Printed;

std::optional<ui::Printout> PurchaseRequestPrintout(Connection& connection, long long purchaseDocId) {
    auto request = queryRow(connection,
                            "select pd.id, to_char(pd.d_date, 'DD.MM.YYYY') as d_date, jp.s_full_caption, p.s_caption, "
                            "to_char(pd.d_in, 'DD.MM.YYYY') as d_in from stk_purchase.purchase_doc pd "
                            "left join cmn_contractor.jur_person jp on jp.id = pd.id_jur_person "
                            "left join cmn_contractor.person p on p.id = pd.id_person where pd.id = $1",
                            {std::to_string(purchaseDocId)});
    // A request deleted meanwhile yields nothing rather than an empty form.
    if (!request) return std::nullopt;
    auto text = [&](std::string_view column) { return printedValue(request->value(column), Printed::Text); };
    ui::Printout out;
    out.title = "Заявка на закупку № " + text("id") + " от " + text("d_date");
    out.heading = {"Контрагент: " + text("s_full_caption"), "Исполнитель: " + text("s_caption"), "Дата поставки: " + text("d_in")};
    out.columns = {{"№ п/п", ui::Align::Right},
                   {"МТР", ui::Align::Left},
                   {"Ед. изм.", ui::Align::Left},
                   {"Кол-во", ui::Align::Right},
                   {"Цена", ui::Align::Right},
                   {"Сумма", ui::Align::Right}};
    // A line raised by production has no price yet: it prints at 0 and adds nothing.
    addNumberedRows(out, connection,
                    "select ii.marka, m.s_identification, ps.cnt, round(coalesce(ps.gds_price, 0), 2), "
                    "round(coalesce(ps.gds_price, 0) * ps.cnt, 2) from stk_purchase.purchase_spec ps "
                    "left join cmn_inventory_items.inventory_items ii on ii.id = ps.id_gds "
                    "left join cmn_msm.msm m on m.id = ii.id_msm "
                    "where ps.id_purchase_doc = :id order by ii.marka, ps.id",
                    purchaseDocId, {Printed::Text, Printed::Text, Printed::Quantity, Printed::Money, Printed::Money});
    // The quantity total is given only when every line shares one unit: lines with cnt 2, 5 and 1
    // in one unit give 8, while lines in two units give NULL. The amount is 0 for a request with
    // no lines.
    auto total = queryRow(connection,
                          "select case when count(distinct ii.id_msm) = 1 then sum(ps.cnt) end as quantity, "
                          "round(coalesce(sum(coalesce(ps.gds_price, 0) * ps.cnt), 0), 2) as amount "
                          "from stk_purchase.purchase_spec ps "
                          "left join cmn_inventory_items.inventory_items ii on ii.id = ps.id_gds "
                          "where ps.id_purchase_doc = $1",
                          {std::to_string(purchaseDocId)});
    // The total row keeps the six columns, with "Итого" under "МТР", the quantity under "Кол-во"
    // and the amount under "Сумма".
    out.total = {"", "Итого", "", printedValue(total->value("quantity"), Printed::Quantity), "",
                 printedValue(total->value("amount"), Printed::Money)};
    out.footer = {"Исполнитель ______________________ " + text("s_caption"),
                  "Утвердил ______________________"};
    return out;
}

} // namespace velt
