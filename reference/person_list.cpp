/*
 * Shows the shared workers dataset as a list of people and, by Tag, edits it or serves as a
 * chooser. With Tag 0, Button1 adds and Button2 changes a person through the person editor, and
 * the list is reread afterwards. With Tag 11, 43, 61 or 68, Button2 hands the current person to
 * the window of that number and closes. Deleting asks first, then locks and checks every table in
 * kPersonUses in one transaction, refusing while any still names the person. The search box
 * filters the shared dataset and is cleared on close.
 */
#include "reference/person_list.h"

#include "app/forms.h"
#include "data/sql_compose.h"
#include "data/row_access.h"
#include "reference/person_editor.h"
#include "reference/row_uses.h"
#include "sales/sales_request_editor.h"
#include "sales/shipping_request_editor.h"
#include "shopfloor/shift_record.h"
#include "supply/purchase_request_editor.h"
#include "ui/application.h"
#include "ui/directory_list.h"
#include "ui/list_search.h"

namespace velt {

namespace {

// Everything that names a person. Nothing in the schema refuses the delete, yet each of
// them would be left pointing at nobody.
const std::vector<RowUse> kPersonUses = {
    {"mnf_app.app_doc", "id_person", "заявки"},
    {"accounts_dep.smena", "w_id", "журнал смен"},
    {"accounts_dep.person_temp", "id_person", "журнал смен"},
    {"accounts_dep.h_tabel", "w_id", "табель"},
    {"adm_user.users", "id_person", "пользователи программы"},
    {"stk_purchase.purchase_doc", "id_person", "заявки на закупку"},
    {"stk_stocks.stock_out", "id_person", "заявки на отгрузку"},
};

// The request-like callers keep one person id and show the name in their Edit2.
void handOver(int& personId, ui::Edit& box) {
    Query& w = dm().workers;
    int id = w.field("id").asInt();
    // An id of 0 is still stored, but no name is written, so the box keeps its old text.
    if (id != personId) personId = id;
    if (personId != 0) box.setText(trimmed(w.field("s_caption").asString()));
}

} // namespace

TForm5::TForm5() : Form("TForm5", "Список рабочих (5)") {
    DBGrid1.setDataset(&dm().workers);
    DBGrid1.setColumns({{"ФИО", "s_caption"},
                        {"Должность", "s_staffpos"},
                        {"Подразделение", "s_department"},
                        {"Роль", "s_role"}});
    ui::setUpDirectoryList(*this, {&DBGrid1, &Button1, &Button2, &Button3, &Edit1, &Button4, "s_caption"});
    defaultButton = &Button1;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { Button3Click(); };
}

void TForm5::FormActivate() {
    // Chosen is set only by a Tag 11 choice; each showing starts with nothing chosen.
    Chosen = 0;
    if (Tag == 0) {
        // A chooser's caller leaves "Выбрать" behind; the directory edits again.
        Button2.setCaption("Изменить");
        defaultButton = &Button1;
    }
    // The rows follow the box, whatever was left on the shared dataset.
    ui::applyListSearch(dm().workers, DBGrid1, "s_caption", Edit1.text(), false);
    if (Edit1.isVisible()) Edit1.setFocus();
}

void TForm5::FormClose() {
    // A search lasts while the list is shown; other windows read the shared dataset too.
    Edit1.setText({});
    dm().workers.setFiltered(false);
}

void TForm5::Button1Click() {
    TForm2& e = *forms().Form2;
    e.Edit1.setText({});
    e.Edit2.setText({});
    e.Edit3.setText({});
    e.setCaption("Заведение данных нового работника");
    e.Tag = 1;
    e.EditedRow.reset();
    // The editor's FormClose closes these lookups after every showing, so they are opened again
    // here before it shows.
    for (Query* q : {&e.staffpos, &e.roles, &e.department}) {
        q->open();
        q->first();
    }
    e.showModal();
    // Reread whether or not the editor saved, so a new person appears in the list.
    Query& w = dm().workers;
    w.close();
    w.open();
}

void TForm5::Button3Click() {
    Query& w = dm().workers;
    // Without a row there is nobody to delete, and no statement to compose.
    if (!w.isActive() || w.isEmpty()) return;
    long long id = w.field("id").asInteger();
    std::string shownId = w.field("id").asString();
    if (ui::MessageBox("Удалить работника?", "Удаление", ui::Icon::Question, ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    int rec = w.recNo();
    // After the question, so that the lock, the check and the delete share one transaction.
    std::vector<std::string> places = lockedUses(dm().ADO_DB, "cmn_contractor.person", id, kPersonUses);
    if (!places.empty()) {
        ui::Refuse(inUseMessage("Работник", places));
        return;
    }
    TForm2& e = *forms().Form2;
    e.cmd_person.setText("delete from cmn_contractor.person where id =" + shownId);
    e.cmd_person.execute();
    w.close();
    w.open();
    // Goes back to the old row number unless the reread list is empty.
    if (!w.isEmpty()) w.setRecNo(rec);
}

void TForm5::Button2Click() {
    Query& w = dm().workers;
    bool rows = w.isActive() && !w.isEmpty();
    int rec = w.recNo();
    Forms& f = forms();
    switch (Tag) {
    case 0: {
        if (!rows) return;
        TForm2& e = *f.Form2;
        e.setCaption("Изменение данных работника");
        e.Tag = 2;
        // Closing and reopening rereads each lookup, so entries added since the last showing
        // appear in the boxes.
        for (Query* q : {&e.staffpos, &e.roles, &e.department}) {
            q->close();
            q->open();
        }
        e.Edit1.setText(trimmed(w.field("s_second_name").asString()));
        e.Edit2.setText(trimmed(w.field("s_first_name").asString()));
        e.Edit3.setText(trimmed(w.field("s_third_name").asString()));
        e.LCB_roles.setKeyValue(w.field("role_id").asString());
        e.LCB_department.setKeyValue(w.field("dep_id").asString());
        e.LCB_staffpos.setKeyValue(w.field("staff_id").asString());
        e.PersonId = w.field("id").asInt();
        // The list carries the keys as staff_id, dep_id and role_id, while the table stores them
        // as id_staffpos, id_department and id_role; each entry names both.
        e.EditedRow = rowImageOf(w, "cmn_contractor.person", "id",
                                 {"s_caption", "s_second_name", "s_first_name", "s_third_name",
                                  "staff_id=id_staffpos", "dep_id=id_department", "role_id=id_role"});
        e.showModal();
        // The list is reread even when the editor closed unsaved, so it shows the person as stored
        // now.
        w.close();
        w.open();
        if (!w.isEmpty()) w.setRecNo(rec);
        return;
    }
    case 11: {
        Chosen = 0;
        if (rows) {
            TForm11& c = *f.Form11;
            int id = w.field("id").asInt();
            // The name is written only while the shift record has no saved worker. The ids and
            // Chosen change only for a different person: saved 7 and chosen 7 leaves Chosen at 0.
            if (c.SavedWorkerId == 0) c.Edit1.setText(trimmed(w.field("s_caption").asString()));
            if (id != c.SavedWorkerId) {
                c.WorkerId = id;
                c.TeamMemberId = id;
                Chosen = 1;
            }
        }
        close();
        return;
    }
    case 43:
        if (rows) handOver(f.Form43->PersonId, f.Form43->Edit2);
        close();
        return;
    case 61:
        if (rows) handOver(f.Form61->ExecutorId, f.Form61->Edit2);
        close();
        return;
    case 68:
        if (rows) handOver(f.Form68->PersonId, f.Form68->Edit2);
        close();
        return;
    // Any other Tag changes nothing and leaves the window open.
    default:
        return;
    }
}

} // namespace velt
