#include "orders/material_issue.h"

#include "app/forms.h"
#include "orders/issue_actions.h"
#include "orders/issue_warehouse.h"
#include "ui/application.h"
#include "ui/directory_list.h"

namespace velt {

TForm47::TForm47() : Form("TForm47", "Потребность ТМЦ (47)") {
    DBGridEh1.setDataset(&dm().spec_out);
    DBGridEh1.setColumns({{"Марка", "marka"},
                          {"Склад отгрузки", "s_caption", ui::Align::Left, false, true},
                          {"Количество", "cnt_gds", ui::Align::Right},
                          {"Ед. изм.", "msm_caption", ui::Align::Center},
                          {"Дата", "d_datetime"},
                          {"Заявка", "id_app_doc", ui::Align::Right},
                          {"Стр. спец.", "id_app_spec", ui::Align::Right},
                          {"Отпущено", "yesno", ui::Align::Center}});
    layout = ui::column({&DBGridEh1, ui::row({&Button1, ui::stretch(), &Button2})});
    // Shown by the stock window's "Расход", which is what this window is opened for.
    Button1.setVisible(false);
    defaultButton = &Button1;
    cancelButton = &Button2;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { close(); };
    DBGridEh1.onDblClick = [this] { Button1Click(); };
    DBGridEh1.onCellButton = [this](int column) {
        if (column == 1) DBGridEh1CellButtonClick();
    };
}

void TForm47::DBGridEh1CellButtonClick() {
    Query& so = dm().spec_out;
    if (!so.isActive() || so.isEmpty() || so.field("accept").asInteger() != 0) return;
    TForm57& chooser = *forms().Form57;
    chooser.IssueRowId = so.field("id").asInteger();
    chooser.stk_id.close();
    chooser.stk_id.setParam("id_ii", so.field("ii_id").asInteger());
    chooser.stk_id.open();
    // The row's warehouse so far, when it has one.
    long long warehouse = so.field("id_stock").asInteger();
    chooser.DBLookupComboBox1.setKeyValue(warehouse != 0 ? std::to_string(warehouse) : std::string());
    chooser.showModal();
    chooser.stk_id.close();
}

void TForm47::Button1Click() {
    Query& so = dm().spec_out;
    if (!so.isActive() || so.isEmpty()) return;
    // From the material row or from the paint row alike: the action costs the line by both.
    if (so.field("accept").asInteger() != 0) return;
    int rec = so.recNo();
    // Everything the issue depends on is read again, under lock, by the action.
    IssueOutcome outcome = IssueLine(dm().ADO_DB, so.field("id").asInteger(), dm().DbDecimalSeparator);
    if (const char* refusal = refusalText(outcome)) {
        ui::Refuse(refusal);
        return;
    }
    // Issued now, or found issued by another storekeeper since the list was read: either
    // way the list shows the rows as they are.
    ui::reopenAt(so, rec);
}

void TForm47::FormClose() {
    Query& so = dm().spec_out;
    so.setFiltered(false);
    so.close();
}

} // namespace velt
