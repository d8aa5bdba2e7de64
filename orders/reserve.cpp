/*
 * The reserve window shows the shared request-line query `dm().app_spec` in a grid, with two data
 * texts above it. Pressing "Резерв" or double-clicking a row runs `TakeIntoWork` in reserve-window
 * mode for the current line. Afterwards each returned step may reopen this window's lines or the
 * current-production window's (`Form46`) query at the record it was on. A step may also show a
 * message, either as a refusal or as information.
 */
#include "orders/reserve.h"

#include "app/forms.h"
#include "orders/current_production.h"
#include "orders/request_actions.h"
#include "ui/application.h"
#include "ui/directory_list.h"

namespace velt {

TForm48::TForm48() : Form("TForm48", "Резерв ТМЦ (48)") {
    Query& lines = dm().app_spec;
    DBEdit1.setSource(&lines, "ii_s_caption");
    DBEdit2.setSource(&lines, "gds_s_caption");
    DBGridEh1.setDataset(&lines);
    DBGridEh1.setColumns({{"Заявка", "id_app_doc"},
                          {"Готово", "done"},
                          {"Сделать", "cnt_done"},
                          {"Ед. изм.", "msm_s_caption"},
                          {"Резерв", "yesno"},
                          {.title = "Краска", .field = "ral_s_caption", .width = 14},
                          {"Потреб. краски", "ral_need"},
                          {"Склад краска", "stk_ral"},
                          {"Потреб. ТМЦ", "gds_need"},
                          {"Склад ТМЦ", "stk_gds"},
                          {"Основание", "ad_id_app_doc"}});
    // The two data texts sit in a label/field block above the grid; "Резерв" and "Выход" are
    // pushed to the right by the stretch in the bottom row.
    layout = ui::column({ui::fields({{&Label1, &DBEdit1}, {&Label2, &DBEdit2}}), &DBGridEh1,
                         ui::row({ui::stretch(), &Button1, &Button4})});
    defaultButton = &Button1;
    cancelButton = &Button4;
    Button1.onClick = [this] { Button1Click(); };
    DBGridEh1.onDblClick = [this] { DBGridEh1DblClick(); };
    Button4.onClick = [this] { close(); };
}

// A double click does exactly what the reserve button does, for the row under the grid's cursor.
void TForm48::DBGridEh1DblClick() { Button1Click(); }

void TForm48::Button1Click() {
    Query& lines = dm().app_spec;
    Query& production = forms().Form46->app_spec;
    bool hasLine = lines.isActive() && !lines.isEmpty();
    // With no line shown the action stops at the zero material need (id 0).
    long long lineId = hasLine ? lines.field("id").asInteger() : 0;
    // Both record positions are taken before `TakeIntoWork`, so that a step asking for a reopen
    // returns the query to the same row; a closed or empty query gives 0.
    int rec = hasLine ? lines.recNo() : 0;
    int productionRec = production.isActive() ? production.recNo() : 0;
    TakeIntoWorkResult result =
        TakeIntoWork(dm().ADO_DB, TakeIntoWorkOptions::reserveWindow(), lineId, dm().DbDecimalSeparator);
    // Steps are handled in order, so a reopen and a message in one step happen in that order,
    // before the next step.
    for (const TakeIntoWorkStep& step : result.steps) {
        if (step.reopen == RequestList::Lines && lines.isActive()) ui::reopenAt(lines, rec);
        if (step.reopen == RequestList::CurrentProduction && production.isActive())
            ui::reopenAt(production, productionRec);
        // A step with no message only reopens.
        if (step.message.empty()) continue;
        if (step.isError) ui::Refuse(step.message);
        else ui::MessageBox(step.message, "Сообщение", ui::Icon::Information);
    }
}

} // namespace velt
