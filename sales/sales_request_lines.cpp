/*
 * Shows the lines of one production request and lets the user add or delete them. The header group
 * reads dm().app_doc, and the grid reads app_spec. Button1Click clears the shared Form44 and shows
 * it. Button2Click deletes the current line only while its state is 0 and no mnf_app.app_doc
 * refers to it. It asks first, warns when a purchase document exists, and checks again on the
 * locked row once the answer is given.
 */
#include "sales/sales_request_lines.h"

#include <cstdlib>

#include "app/forms.h"
#include "data/row_access.h"
#include "data/sql_compose.h"
#include "sales/sales_request_line_editor.h"
#include "ui/application.h"

namespace velt {

namespace {

// state is mapped to a caption for the grid: codes 0 to 5 run from "Оформление" to "Отгружено",
// and any other code gives an empty text. b_state is 1 only for state 3.
const char* const kLinesText =
    "SELECT as1.id, id_ii, ii.marka ii_s_caption, ii.id_msm, m.s_identification as msm_s_caption, \n"
    "cnt, id_app_doc, as1.state, ii2.marka as ral_s_code, as1.price, as1.cost_price,\n"
    "case \n"
    "when as1.state=3 then 1 \n"
    "else 0 end as b_state,\n"
    "case \n"
    "when as1.state=0 then 'Оформление' \n"
    "when as1.state=1 then 'Склад' \n"
    "when as1.state=2 then 'Пр-во' \n"
    "when as1.state=3 then 'Готово' \n"
    "when as1.state=4 then 'Отгрузка' \n"
    "when as1.state=5 then 'Отгружено' \n"
    "else '' end as s_state\n"
    "FROM mnf_app.app_spec as1 \n"
    "left join cmn_inventory_items.inventory_items ii2 on as1.id_ral = ii2.id \n"
    "left join cmn_inventory_items.inventory_items ii on as1.id_ii = ii.id\n"
    "left join cmn_msm.msm m on m.id = ii.id_msm\n"
    "where as1.id_app_doc =:id_app_doc";

void refuseLineInWork() {
    ui::Refuse("Невозможно удалить принятую в работу строку спецификации!");
}

bool confirmDelete(bool purchase) {
    return ui::MessageBox(purchase ? "По данной строке спецификации ведется закупка МТР! Удалить строку?"
                                   : "Удалить строку?",
                          "Удаление", ui::Icon::Question, ui::Buttons::YesNo) == ui::Answer::Yes;
}

// The earlier position is set back only when rows remain.
void reopenAt(Query& query, int rec) {
    query.close();
    query.open();
    if (!query.isEmpty()) query.setRecNo(rec);
}

} // namespace

TForm42::TForm42()
    : Form("TForm42", "Ведение данных (42)"),
      app_spec(dm().ADO_DB, "app_spec", kLinesText),
      in_work(dm().ADO_DB, "in_work", "select * from mnf_app.app_doc ad where ad.id_app_spec = :id_app_spec"),
      in_purchase(dm().ADO_DB, "in_purchase",
                  "select * from stk_purchase.purchase_doc pd where pd.id_app_spec =:id_app_spec") {
    Query& docs = dm().app_doc;
    DBText1.setSource(&docs, "id");
    DBText2.setSource(&docs, "d_mnf");
    DBText3.setSource(&docs, "d_out");
    DBText4.setSource(&docs, "s_jp_caption");
    DBText5.setSource(&docs, "s_person_caption");
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &DBText1, &Label2, &DBText2, &Label3, &DBText3,
                                                              &Label4, &DBText4, &Label5, &DBText5})
        c->setParentGroup(&GroupBox1);
    GroupBox1.body = ui::fields(
        {{&Label1, &DBText1}, {&Label2, &DBText2}, {&Label3, &DBText3}, {&Label4, &DBText4}, {&Label5, &DBText5}});
    DBGridEh1.setDataset(&app_spec);
    DBGridEh1.setColumns({
        {"Изделие", "ii_s_caption"},
        {"Количество", "cnt"},
        {"Ед. изм.", "msm_s_caption"},
        {"Цвет", "ral_s_code"},
        {"Цена", "price"},
        {"Себес.", "cost_price"},
        {"Состояние", "s_state"},
    });
    // A line still being drawn up asks for attention.
    DBGridEh1.rowColor = [](const ui::RowView& row) -> std::optional<ui::Color> {
        if (row.number("state") == 0) return ui::kAttentionColor;
        return std::nullopt;
    };
    layout = ui::column({GroupBox1, DBGridEh1, ui::row({Button1, Button2, ui::stretch(), Button3})});
    cancelButton = &Button3;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { close(); };
}

void TForm42::FormClose() { app_spec.close(); }

void TForm42::Button1Click() {
    TForm44& editor = *forms().Form44;
    // Form44 is one shared instance, so everything a previous line left in it is cleared first:
    // the three boxes, the unit, the chosen ids, and the paint key, which is set to 0 for no
    // paint.
    for (ui::Edit* e : {&editor.Edit1, &editor.Edit2, &editor.Edit3}) e->setText({});
    editor.Label_msm.setCaption({});
    editor.ItemId = 0;
    editor.ItemRal = 0;
    editor.ItemGdsId = 0;
    // ral and msm are open only while the editor is shown; both are closed once showModal returns.
    editor.ral.open();
    editor.DBLookupComboBox1.setKeyValue(0LL);  // no paint
    editor.GroupBox1.setCaption("Заявка в производство № " + std::to_string(RequestId));
    dm().msm.open();
    editor.showModal();
    editor.ral.close();
    dm().msm.close();
}

// The query is closed again after the test, so each call binds the parameter afresh and nothing
// stays open between checks.
bool TForm42::exists(Query& query, long long lineId) {
    query.close();
    query.setParam("id_app_spec", lineId);
    query.open();
    bool found = !query.isEmpty();
    query.close();
    return found;
}

void TForm42::Button2Click() {
    if (!app_spec.isActive() || app_spec.isEmpty()) return;
    int rec = app_spec.recNo();
    long long id = app_spec.field("id").asInteger();
    // A line past state 0, or one that a mnf_app.app_doc row points at through id_app_spec, is
    // refused before anything is asked.
    if (app_spec.field("state").asInteger() != 0 || exists(in_work, id)) {
        refuseLineInWork();
        return;
    }
    bool purchase = exists(in_purchase, id);
    if (!confirmDelete(purchase)) return;
    // The answer took its time: production may have taken the line into work or raised a
    // request for it meanwhile. The check is made again on the locked line, and the line
    // stays locked until it is deleted.
    Connection& connection = dm().ADO_DB;
    // Example: with no purchase at first, the plain question is asked. If a purchase appears
    // meanwhile, the loop asks again with the purchase warning. On yes it runs once more, now with
    // purchase true, and breaks to the delete.
    for (;;) {
        auto line = queryRow(connection, "select state from mnf_app.app_spec where id=$1 for update",
                             {std::to_string(id)});
        if (!line) {
            // Somebody else deleted it already.
            reopenAt(app_spec, rec);
            return;
        }
        long long state = line->integer("state");
        if (state != 0 || exists(in_work, id)) {
            refuseLineInWork();
            reopenAt(app_spec, rec);
            return;
        }
        // A purchase raised since the question was asked is told before the line goes.
        if (!purchase && exists(in_purchase, id)) {
            purchase = true;
            // A no here leaves without deleting or reloading.
            if (!confirmDelete(true)) return;
            continue;
        }
        break;
    }
    dm().cmd_all.setText("delete from  mnf_app.app_spec where id=" + SqlInt(id));
    dm().cmd_all.execute();
    // The grid is reloaded and set back to the position the deleted line had.
    reopenAt(app_spec, rec);
}

} // namespace velt
