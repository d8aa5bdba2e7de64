/*
 * The register window over its own `app_spec` query of the request-line view. The filter
 * "cnt_done>0", switched by "Все", hides the lines with nothing left to make. A double click hands
 * the current line to TakeIntoWork with the register's options and carries out each step it
 * reports. "Очистить работы" clears the line's works through ClearLineWorks. Each action saves the
 * record number first and reopens at it, so the grid keeps its place.
 */
#include "orders/production_requests.h"

#include "app/forms.h"
#include "orders/line_works.h"
#include "orders/request_actions.h"
#include "supply/purchase_requests.h"
#include "ui/application.h"
#include "ui/directory_list.h"

namespace velt {

TForm55::TForm55()
    : Form("TForm55", "Заявки в производство (55)"),
      app_spec(dm().ADO_DB, "app_spec", "select * from mnf_app.v_app_spec55") {
    // The filter is only set here; CheckBox1Click switches it on while "Все" is unchecked.
    app_spec.setFilter("cnt_done>0");
    DBGridEh1.setDataset(&app_spec);
    DBGridEh1.setColumns({{"Изделие", "ii_s_caption"},
                          {"Заявка", "id_app_doc"},
                          {"Основание", "ad_id_app_doc"},
                          {"Готово", "done"},
                          {"Сделать", "cnt_done"},
                          {"Ед. изм.", "msm_s_caption"},
                          {"Резерв", "yesno"},
                          {"Краска", "ral_s_caption"},
                          {"Потреб. краски", "ral_need"},
                          {"Склад краска", "stk_ral"},
                          {"ТМЦ", "gds_s_caption"},
                          {"Потреб. ТМЦ", "gds_need"},
                          {"Склад ТМЦ", "stk_gds"},
                          {"Принято", "yesno_stk"}});
    Button1.setVisible(false);
    Button1.onClick = [this] { Button1Click(); };
    layout = ui::column({&DBGridEh1, ui::row({&CheckBox1, &Button1, ui::stretch(), &Button4})});
    cancelButton = &Button4;
    DBGridEh1.onDblClick = [this] { DBGridEh1DblClick(); };
    CheckBox1.onClick = [this] { CheckBox1Click(); };
    Button4.onClick = [this] { close(); };
}

// Each activation applies the checkbox as it stands, so the window always opens filtered to match
// it.
void TForm55::FormActivate() { CheckBox1Click(); }

void TForm55::CheckBox1Click() { app_spec.setFiltered(!CheckBox1.isChecked()); }

void TForm55::DBGridEh1DblClick() {
    if (!app_spec.isActive() || app_spec.isEmpty()) return;
    int rec = app_spec.recNo();
    TakeIntoWorkResult result = TakeIntoWork(dm().ADO_DB, TakeIntoWorkOptions::productionRequests(),
                                             app_spec.field("id").asInteger(), dm().DbDecimalSeparator);
    // Steps are handled in the order the action reports them. A step may reread the lines at the
    // saved record, or reread the purchase-request list of TForm60. Its message, if any, is shown
    // as a refusal when isError is set and as information otherwise.
    for (const TakeIntoWorkStep& step : result.steps) {
        if (step.reopen == RequestList::Lines) ui::reopenAt(app_spec, rec);
        if (step.reopen == RequestList::PurchaseRequests) {
            Query& purchases = forms().Form60->purchase_doc;
            purchases.close();
            purchases.open();
        }
        if (step.message.empty()) continue;
        if (step.isError) ui::Refuse(step.message);
        else ui::MessageBox(step.message, "Сообщение", ui::Icon::Information);
    }
}

void TForm55::Button1Click() {
    if (!app_spec.isActive() || app_spec.isEmpty()) return;
    int rec = app_spec.recNo();
    // Only a cleared line is reread; Unchanged leaves the grid as it was and says nothing.
    if (ClearLineWorks(dm().ADO_DB, app_spec.field("id").asInteger()) == LineWorks::Cleared)
        ui::reopenAt(app_spec, rec);
}

} // namespace velt
