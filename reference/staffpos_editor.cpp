/*
 * Saves a position typed into TForm27. With Tag 1 it inserts; with any other Tag it updates the
 * row in EditedRow under lockUnchanged. It then reads the shared staffpos list again and closes.
 * Departments come from cb_department, which the list window opens before showing and FormClose
 * closes.
 */
#include "reference/staffpos_editor.h"

#include <stdexcept>

#include "app/forms.h"
#include "data/sql_compose.h"
#include "ui/application.h"
#include "ui/box_limits.h"

namespace velt {

TForm27::TForm27()
    : Form("TForm27", "Ведение должностей"),
      cb_department(dm().ADO_DB, "cb_department", "select * from cmn_department.department order by s_caption") {
    watchRow(EditedRow);
    // The box shows s_caption and keeps id as its key.
    p_department.setList(&cb_department, "id", "s_caption");
    Edit1.setColumn("hrms_staffpos.staffpos.s_caption");
    Edit2.setColumn("hrms_staffpos.staffpos.s_description");
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &Edit1, &Label2, &Edit2, &Label3, &p_department})
        c->setParentGroup(&GroupBox1);
    GroupBox1.body = ui::fields({{&Label1, &Edit1}, {&Label2, &Edit2}, {&Label3, &p_department}});
    layout = ui::column({&GroupBox1, ui::row({ui::stretch(), &Button1, &Button2})});
    defaultButton = &Button1;
    cancelButton = &Button2;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { close(); };
}

void TForm27::Button1Click() {
    if (!ui::boxesFit(*this)) return;
    std::string name = trimmed(Edit1.text());
    // Only the name is required; the description may be empty.
    if (name.empty()) {
        ui::Refuse("Все поля должны быть заполнены!");
        return;
    }
    std::string note = trimmed(Edit2.text());
    // The key comes as text and is placed into the SQL as it is.
    std::string dep = p_department.listedKeyOrZero();
    TDataModule6& d = dm();
    bool adding = Tag == 1;
    // Checked before any SQL is built, so a change without its row writes nothing.
    if (!adding && !EditedRow) throw std::logic_error("TForm27: не передана изменяемая запись");
    if (adding)
        d.cmd_all.setText("insert into hrms_staffpos.staffpos(s_caption, s_description, id_department)VALUES(" +
                          SqlText(name) + " ," + SqlText(note) + ", " + dep + ")");
    else
        d.cmd_all.setText("UPDATE hrms_staffpos.staffpos SET s_caption=" + SqlText(name) +
                          ", s_description=" + SqlText(note) + ", id_department=" + dep +
                          " where id=" + std::to_string(EditedRow->id));
    // Another user's change since the list was read is never overwritten.
    if (!adding) lockUnchanged(d.ADO_DB, *EditedRow);
    // No affected row means the position was deleted meanwhile; the editor is not closed.
    if (d.cmd_all.execute() == 0) throw StaleRowError(kRowDeletedMessage);
    EditedRow.reset();
    // Read again so the list shows the saved position.
    d.staffpos.close();
    d.staffpos.open();
    close();
}

void TForm27::FormClose() {
    // Opened again before every showing, so departments added meanwhile are offered.
    cb_department.close();
}

} // namespace velt
