/*
 * Lets the storekeeper pick the warehouse an issue row leaves from. The list offers each stock row
 * of the item, with its warehouse and reserve. ChooseIssueWarehouse then decides the choice under
 * lock. When the choice is taken, the issue list is reopened at the same record and the window
 * closes; when stock is short, it says so and stays open.
 */
#include "orders/issue_warehouse.h"

#include "app/forms.h"
#include "data/sql_numbers.h"
#include "orders/issue_actions.h"
#include "ui/application.h"
#include "ui/directory_list.h"

namespace velt {

TForm57::TForm57()
    : Form("TForm57", "Выбор склада отгрузки (57)"),
      stk_id(dm().ADO_DB, "stk_id",
             "SELECT d.id, d.s_caption, s.reserve as cnt, s.id_ii, ii.marka as ii_s_caption, m.s_identification as "
             "msm_s_caption,\n"
             "format('%s - %s - резерв %s %s'::text,d.s_caption, ii.marka, " + SqlShownNumber("s.reserve") +
                 ", m.s_identification) AS "
             "s_full_caption\n"
             "FROM cmn_department.department d, cmn_inventory_items.inventory_items ii, cmn_msm.msm m, "
             "stk_stocks.stock s where s.id_ii = ii.id and m.id = ii.id_msm and d.id = s.id_stock and ii.id=:id_ii") {
    DBLookupComboBox1.setList(&stk_id, "id", "s_full_caption");
    layout = ui::column({ui::fields({{&Label1, &DBLookupComboBox1}}), ui::row({ui::stretch(), &Button1, &Button2})});
    defaultButton = &Button1;
    cancelButton = &Button2;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { close(); };
}

void TForm57::Button1Click() {
    // No entry chosen: nothing to do yet.
    if (DBLookupComboBox1.listedKeyOrZero() == "0") return;
    Query& so = dm().spec_out;
    // The record number is taken before the write, so the list comes back to the row the
    // storekeeper was on.
    int rec = so.recNo();
    // The reserve is read again under lock: the list may show what another user has taken since.
    WarehouseChoice choice = ChooseIssueWarehouse(dm().ADO_DB, IssueRowId, DBLookupComboBox1.keyAsInteger());
    // Unchanged (a row issued meanwhile) falls through and closes like Chosen, without a message.
    if (choice == WarehouseChoice::NotEnoughStock) {
        ui::Refuse(kNotEnoughStockMessage);
        return;
    }
    if (so.isActive()) ui::reopenAt(so, rec);
    close();
}

} // namespace velt
