/*
 * Lists the roles of the shared role dataset, which is open only while the window is shown. It
 * hands a role to the shared editor TForm58 for adding (Tag 0) or changing (Tag 1). A role is
 * deleted only after a question, and only when no person holds it; the holders are counted under a
 * lock on the role row. After each action the list is read again.
 */
#include "reference/role_admin.h"

#include "app/forms.h"
#include "data/row_access.h"
#include "reference/role_editor.h"
#include "ui/application.h"

namespace velt {

TForm35::TForm35() : Form("TForm35", "Роли") {
    DBGridEh1.setDataset(&dm().role);
    DBGridEh1.setColumns({{"Наименование", "s_caption"},
                          {"Системное имя", "s_name"},
                          {"Дата начала", "d_begin"},
                          {"Дата оконч.", "d_end"},
                          {"Активна", "yesno", ui::Align::Center}});
    // No search box and no search field are given, so the role list is not filtered.
    ui::setUpDirectoryList(*this, {.grid = &DBGridEh1,
                                   .add = &Button1,
                                   .edit = &Button2,
                                   .remove = &Button3,
                                   .exit = &Button4,
                                   .searchField = {}});
    defaultButton = &Button1;
    centered = true;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { Button3Click(); };
}

void TForm35::FormActivate() { dm().role.open(); }

void TForm35::FormClose() { dm().role.close(); }

void TForm35::Button1Click() {
    TForm58& e = *forms().Form58;
    e.Edit2.setText({});
    e.Edit1.setText({});
    e.CheckBox1.setChecked(true);
    e.Tag = 0;
    e.EditedRow.reset();
    e.showModal();
    // After adding, the list is read again without restoring a row position.
    dm().role.close();
    dm().role.open();
}

void TForm35::Button2Click() {
    Query& r = dm().role;
    if (!r.isActive() || r.isEmpty()) return;
    int rec = r.recNo();
    TForm58& e = *forms().Form58;
    e.Tag = 1;
    // The snapshot holds every column the editor writes, so a change by another user to any of
    // them stops the save.
    e.EditedRow = rowImageOf(r, "adm_role.roles", "id", {"s_caption", "s_name", "b_active", "d_begin", "d_end"});
    e.Edit2.setText(trimmed(r.field("s_caption").asString()));
    e.Edit1.setText(trimmed(r.field("s_name").asString()));
    e.CheckBox1.setChecked(r.field("b_active").asInteger() != 0);
    e.showModal();
    ui::reopenAt(r, rec);
}

void TForm35::Button3Click() {
    Query& r = dm().role;
    if (!r.isActive() || r.isEmpty()) return;
    int rec = r.recNo();
    // The key is read before the question, while the cursor is still on the row the user is asked
    // about.
    long long key = r.field("id").asInteger();
    std::string id = std::to_string(key);
    if (ui::MessageBox("Удалить строку?", "Удаление", ui::Icon::Question, ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    // Nothing in the schema refuses it, yet the personnel list joins each person to the
    // role: its holders would drop out of sight. Retiring a role is done by deactivating it.
    // Locked first, so that a person given the role meanwhile waits and is then counted.
    lockExistingRow(dm().ADO_DB, "adm_role.roles", key);
    Query holders(dm().ADO_DB, "role_holders",
                  "select count(*) as holders from cmn_contractor.person where id_role=" + id);
    holders.open();
    // A single holder is enough to refuse: with a count of 1 the message is shown and nothing is
    // deleted.
    if (holders.field("holders").asInteger() > 0) {
        ui::Refuse("Роль назначена сотрудникам, удаление невозможно!");
        return;
    }
    dm().cmd_all.setText("delete from adm_role.roles where id=" + id);
    dm().cmd_all.execute();
    ui::reopenAt(r, rec);
}

} // namespace velt
