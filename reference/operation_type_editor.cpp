/*
 * Adds an operation type or changes one, then rereads the shared type list. The constructor binds
 * both boxes to their columns and wires the buttons. Button1Click checks the boxes and picks an
 * insert or an update by Tag. For a change it locks the row against other users' edits. Only after
 * the statement runs does it forget EditedRow and close.
 */
#include "reference/operation_type_editor.h"

#include <stdexcept>

#include "app/forms.h"
#include "data/sql_compose.h"
#include "ui/application.h"
#include "ui/box_limits.h"

namespace velt {

TForm9::TForm9() : Form("TForm9", "Ведение оераций") {
    watchRow(EditedRow);
    layout = ui::column({ui::fields({{&Label1, &Edit1}, {&Label2, &Edit2}}), ui::row({ui::stretch(), Button1, Button2})});
    Edit1.setColumn("mnf_operation.operation_type.s_caption");
    Edit2.setColumn("mnf_operation.operation_type.s_description");
    defaultButton = &Button1;
    cancelButton = &Button2;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { close(); };
}

void TForm9::FormActivate() { Edit1.setFocus(); }

void TForm9::Button1Click() {
    if (!ui::boxesFit(*this)) return;
    std::string caption = trimmed(Edit1.text());
    if (caption.empty()) {
        ui::Refuse("Все поля должны быть заполнены!");
        return;
    }
    std::string description = trimmed(Edit2.text());
    Query& types = dm().operation_type;
    bool adding = Tag == 1;
    // A change that arrives without its row image could not be checked against other users' edits,
    // so it stops as a programming error, not a user refusal.
    if (!adding && !EditedRow) throw std::logic_error("TForm9: не передана изменяемая запись");
    if (adding)
        dm().cmd_all.setText("insert into mnf_operation.operation_type(s_caption, s_description)VALUES(" +
                             SqlText(caption) + " ," + SqlText(description) + ")");
    else
        dm().cmd_all.setText("UPDATE mnf_operation.operation_type SET s_caption=" + SqlText(caption) +
                             ", s_description=" + SqlText(description) +
                             " where id=" + SqlInt(EditedRow->id));
    // Another user's change since the list was read is never overwritten.
    if (!adding) lockUnchanged(dm().ADO_DB, *EditedRow);
    if (dm().cmd_all.execute() == 0) throw StaleRowError(kRowDeletedMessage);
    // The type list checks EditedRow after the modal call returns: a cleared image means saved, a
    // kept one makes the list reread.
    EditedRow.reset();
    types.close();
    types.open();
    close();
}

} // namespace velt
