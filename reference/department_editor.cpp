/*
 * Adds or changes one row of cmn_department.department from the form's boxes. The department list
 * sets Tag and EditedRow, opens cb_department, fills the boxes and calls showKind before showing
 * the form. Button1Click checks the name and composes an insert or an update into the shared
 * cmd_all. It then executes it and re-reads the shared department list before closing. The "Склад"
 * tick and the kind box move together through showKind, so a department that is not a warehouse is
 * stored with kind -1.
 */
#include "reference/department_editor.h"

#include <stdexcept>

#include "app/forms.h"
#include "data/sql_compose.h"
#include "ui/application.h"
#include "ui/box_limits.h"

namespace velt {

TForm31::TForm31()
    : Form("TForm31", "Ведение подразделений (31)"),
      cb_department(dm().ADO_DB, "cb_department", "select * from cmn_department.department order by s_caption") {
    watchRow(EditedRow);
    type_combo.setItems({"Склад ГП", "Склад заготовок", "Склад сырья"});
    p_department.setList(&cb_department, "id", "s_caption");
    Edit1.setColumn("cmn_department.department.s_caption");
    Edit2.setColumn("cmn_department.department.s_description");
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &Edit1, &Label2, &Edit2, &CheckBox1, &Label3,
                                                              &type_combo, &Label4, &p_department})
        c->setParentGroup(&GroupBox1);
    GroupBox1.body = ui::column({ui::fields({{&Label1, &Edit1}, {&Label2, &Edit2}}), &CheckBox1,
                                 ui::fields({{&Label3, &type_combo}, {&Label4, &p_department}})});
    layout = ui::column({&GroupBox1, ui::row({ui::stretch(), &Button1, &Button2})});
    defaultButton = &Button1;
    cancelButton = &Button2;
    CheckBox1.onClick = [this] { CheckBox1Click(); };
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { close(); };
    // Starts unticked, with the kind box disabled and nothing selected in it.
    showKind(-1);
}

void TForm31::showKind(int type) {
    // Any kind from 0 up counts as a warehouse. showKind(2) ticks the box, enables the list and
    // selects its third entry. showKind(-1) unticks it, disables the list and deselects it.
    bool warehouse = type >= 0;
    CheckBox1.setChecked(warehouse);
    Label3.setEnabled(warehouse);
    type_combo.setEnabled(warehouse);
    type_combo.setItemIndex(warehouse ? type : -1);
}

// Ticking preselects kind 0, the first entry; unticking leaves no kind selected.
void TForm31::CheckBox1Click() { showKind(CheckBox1.isChecked() ? 0 : -1); }

void TForm31::Button1Click() {
    if (!ui::boxesFit(*this)) return;
    std::string name = trimmed(Edit1.text());
    if (name.empty()) {
        ui::Refuse("Все поля должны быть заполнены!");
        return;
    }
    std::string note = trimmed(Edit2.text());
    std::string parent = p_department.listedKeyOrZero();
    // The item index is stored as the type, so an unticked box gives "-1".
    std::string kind = std::to_string(type_combo.itemIndex());
    std::string kindText = type_combo.text();
    TDataModule6& d = dm();
    bool adding = Tag == 1;
    // Only the list's "Изменить" supplies the captured row; a change without it has no id to
    // update.
    if (!adding && !EditedRow) throw std::logic_error("TForm31: не передана изменяемая запись");
    if (adding)
        d.cmd_all.setText("insert into cmn_department.department(s_caption, s_description, id_parent, type, s_type)VALUES(" +
                          SqlText(name) + " ," + SqlText(note) + ", " + parent + ", " + kind + "," + SqlText(kindText) +
                          ")");
    else
        d.cmd_all.setText("UPDATE cmn_department.department SET s_caption=" + SqlText(name) +
                          ", s_description=" + SqlText(note) + ", id_parent=" + parent + ", type='" + kind +
                          "', s_type=" + SqlText(kindText) +
                          " where id=" + std::to_string(EditedRow->id));
    // Another user's change since the list was read is never overwritten.
    if (!adding) lockUnchanged(d.ADO_DB, *EditedRow);
    // The update matched no row, so the department was deleted after the list read it.
    if (d.cmd_all.execute() == 0) throw StaleRowError(kRowDeletedMessage);
    // Cleared so the list, which re-reads only while EditedRow is still set, can tell the change
    // was saved.
    EditedRow.reset();
    d.department.close();
    d.department.open();
    close();
}

// The parent lookup is opened by the list for each showing and closed here.
void TForm31::FormClose() { cb_department.close(); }

} // namespace velt
