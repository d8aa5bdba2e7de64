/*
 * Lists the request lines that still have something to make (cnt_done above zero), one grid row
 * per product, colour and material. A double click opens the shared dm().app_spec lines for the
 * current row's product and shows the reserve window modally over them.
 */
#include "orders/current_production.h"

#include "app/forms.h"
#include "orders/reserve.h"

namespace velt {

TForm46::TForm46()
    : Form("TForm46", "Текущее производство (46)"),
      app_spec(dm().ADO_DB, "app_spec", "select * from mnf_app.v_app_spec vas where cnt_done >0") {
    DBGridEh1.setDataset(&app_spec);
    DBGridEh1.setColumns({{.title = "Продукция", .field = "ii_s_caption", .width = 24},
                          {.title = "Цвет", .field = "ral_s_caption", .width = 14},
                          {.title = "ТМЦ", .field = "gds_s_caption", .width = 24},
                          {"Всего", "sum_all"},
                          {"Готово", "done"},
                          {"Сделать", "cnt_done"},
                          {"Ед. изм.", "msm_s_caption"},
                          {"Потребность", "gds_need"},
                          {"Склад", "stk_gds"}});
    layout = ui::column({&DBGridEh1, ui::row({&Button1, ui::stretch(), &Button4})});
    cancelButton = &Button4;
    DBGridEh1.onDblClick = [this] { DBGridEh1DblClick(); };
    Button4.onClick = [this] { close(); };
}

void TForm46::DBGridEh1DblClick() {
    // Without an open, non-empty list there is no current row to read id_ii from.
    if (!app_spec.isActive() || app_spec.isEmpty()) return;
    long long product = app_spec.field("id_ii").asInteger();
    Query& lines = dm().app_spec;
    lines.setParam("ii_id1", product);
    lines.setParam("ii_id2", product);
    lines.open();
    // Filtering is on only while the window is shown. Afterwards it is switched off and the shared
    // query is closed again.
    lines.setFiltered(true);
    forms().Form48->showModal();
    lines.setFiltered(false);
    lines.close();
}

} // namespace velt
