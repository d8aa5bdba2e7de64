/*
 * Edits one nomenclature group, its name and department. It inserts when Tag is 1 and otherwise
 * updates EditedRow. Button1Click checks the boxes, composes the statement in the shared cmd_all,
 * and locks the row against other users' changes when updating. It then runs the statement and
 * reads the shared nomenclature dataset again before closing. The list opens cb_department before
 * showing and fills EditedRow for an update.
 */
#include "reference/nomenclature_editor.h"

#include <stdexcept>

#include "app/forms.h"
#include "data/sql_compose.h"
#include "ui/application.h"
#include "ui/box_limits.h"

namespace velt {

TForm29::TForm29()
    : Form("TForm29", "Номенклатура"),
      cb_department(dm().ADO_DB, "cb_department", "select * from cmn_department.department order by s_caption") {
    watchRow(EditedRow);
    p_department.setList(&cb_department, "id", "s_caption");
    Edit1.setColumn("cmn_inventory_items.nomenclature.s_caption");
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &Edit1, &Label2, &p_department})
        c->setParentGroup(&GroupBox1);
    GroupBox1.body = ui::fields({{&Label1, &Edit1}, {&Label2, &p_department}});
    layout = ui::column({&GroupBox1, ui::row({ui::stretch(), &Button1, &Button2})});
    defaultButton = &Button1;
    cancelButton = &Button2;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { close(); };
}

void TForm29::FormClose() {
    // Opened again before every showing, so departments added meanwhile are offered.
    cb_department.close();
}

void TForm29::Button1Click() {
    if (!ui::boxesFit(*this)) return;
    std::string name = trimmed(Edit1.text());
    if (name.empty()) {
        ui::Refuse("Все поля должны быть заполнены!");
        return;
    }
    // A department left unchosen is written as id 0.
    std::string dep = p_department.hasKey() ? SqlInt(p_department.keyAsInteger()) : "0";
    TDataModule6& d = dm();
    bool adding = Tag == 1;
    // An update without the row image it started from cannot be checked against other users'
    // changes, so it stops as a programming error.
    if (!adding && !EditedRow) throw std::logic_error("TForm29: не передана изменяемая запись");
    if (adding)
        d.cmd_all.setText("insert into cmn_inventory_items.nomenclature(s_caption, id_department)VALUES(" +
                          SqlText(name) + " ," + dep + ")");
    else
        d.cmd_all.setText("UPDATE cmn_inventory_items.nomenclature SET s_caption=" + SqlText(name) +
                          ", id_department=" + dep + " where id=" + std::to_string(EditedRow->id));
    // Another user's change since the list was read is never overwritten.
    if (!adding) lockUnchanged(d.ADO_DB, *EditedRow);
    // Zero affected rows is reported as the row having been deleted meanwhile.
    if (d.cmd_all.execute() == 0) throw StaleRowError(kRowDeletedMessage);
    // Clearing EditedRow tells the list, which reads itself again only while EditedRow is still
    // set, that the save went through.
    EditedRow.reset();
    d.nomenclature.close();
    d.nomenclature.open();
    close();
}

} // namespace velt
