/*
 * Saves the role typed into TForm58. With Tag 0 it inserts a new row that starts today; with any
 * other Tag it updates the row in EditedRow under lockUnchanged. Both the name and the system name
 * are required.
 */
#include "reference/role_editor.h"

#include <stdexcept>

#include "app/forms.h"
#include "data/sql_compose.h"
#include "ui/application.h"
#include "ui/box_limits.h"

namespace velt {

TForm58::TForm58() : Form("TForm58", "Ведение ролей (58)") {
    watchRow(EditedRow);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &Edit2, &Label2, &Edit1, &CheckBox1})
        c->setParentGroup(&GroupBox1);
    GroupBox1.body = ui::column({ui::fields({{&Label1, &Edit2}, {&Label2, &Edit1}}), &CheckBox1});
    layout = ui::column({&GroupBox1, ui::row({ui::stretch(), &Button5, &Button4})});
    // Each box is bound to its table column.
    Edit2.setColumn("adm_role.roles.s_caption");
    Edit1.setColumn("adm_role.roles.s_name");
    defaultButton = &Button5;
    cancelButton = &Button4;
    Button5.onClick = [this] { Button5Click(); };
    Button4.onClick = [this] { close(); };
}

void TForm58::Button5Click() {
    // Nothing is written while boxesFit rejects the form.
    if (!ui::boxesFit(*this)) return;
    std::string name = trimmed(Edit1.text());
    std::string caption = trimmed(Edit2.text());
    if (name.empty() || caption.empty()) {
        ui::Refuse("Все поля должны быть заполнены!");
        return;
    }
    // The flag goes into the SQL text as 1 or 0 and is cast to t_boolean there.
    std::string active = CheckBox1.isChecked() ? "1" : "0";
    TDataModule6& d = dm();
    if (Tag == 0) {
        d.cmd_all.setText("INSERT INTO adm_role.roles(s_name, s_caption, d_begin, b_active)VALUES(" + SqlText(name) +
                          ", " + SqlText(caption) + ", now()::t_date, " + active + "::t_boolean)");
    } else {
        // A change without the row it came from is a programming error, not a user's.
        if (!EditedRow) throw std::logic_error("TForm58: не передана изменяемая запись");
        std::string id = std::to_string(EditedRow->id);
        std::string set = "UPDATE adm_role.roles SET s_caption=" + SqlText(caption) + ", s_name= " + SqlText(name) +
                          ", b_active= " + active + "::t_boolean, ";
        // An active role starts again today; a deactivated one keeps its start and ends today.
        d.cmd_all.setText(set + (CheckBox1.isChecked() ? "d_begin=now()::t_date, d_end=NULL" : "d_end=now()::t_date") +
                          " where id=" + id);
        // Another user's change since the list was read is never overwritten.
        lockUnchanged(d.ADO_DB, *EditedRow);
    }
    // No affected row means the row was deleted meanwhile: StaleRowError is raised, close() is not
    // reached and EditedRow is kept.
    if (d.cmd_all.execute() == 0) throw StaleRowError(kRowDeletedMessage);
    // Cleared only after a successful write.
    EditedRow.reset();
    close();
}

} // namespace velt
