/*
 * Edits one step of the technological process open in TForm33, inserting when Tag is 1 and
 * otherwise updating EditedRow. Button4Click lends the operation type list TForm8 as a chooser and
 * restores it afterwards. Button3Click checks the boxes and locks either the process (when adding)
 * or the edited row (when changing). It recounts the position if it is still the one offered,
 * writes the step through the shared cmd_all, and reads the step list again. The process, its
 * product and the type come from ProcessId, ProductId and TypeId.
 */
#include "reference/operation_editor.h"

#include <stdexcept>

#include "app/forms.h"
#include "data/db_error.h"
#include "data/sql_compose.h"
#include "reference/operation_type_list.h"
#include "reference/process_editor.h"
#include "ui/application.h"
#include "ui/box_limits.h"

namespace velt {

const char* const TForm10::kNoNextPositionMessage =
    "В техпроцессе уже есть операция № 2147483647: следующий номер не помещается. Измените номер этой операции.";

namespace {

// The next free position of a process, counted in a type wide enough for one past the
// highest position there can be.
long long nextPosition(long long process) {
    // coalesce makes a process without steps give 1. The bigint cast lets a highest position of
    // 2147483647 plus one become 2147483648 instead of overflowing the 32-bit integer.
    auto next = queryValue(dm().ADO_DB,
                           "select coalesce(max(orderby), 0)::bigint + 1 from mnf_operation.operation "
                           "where id_proc_tech=$1",
                           {std::to_string(process)}, "номер операции");
    // No value back counts as 1, the same as a process without steps.
    return next ? std::stoll(*next) : 1;
}

} // namespace

TForm10::TForm10()
    : Form("TForm10", "Операция (10)"),
      max_num(dm().ADO_DB, "max_num",
              "select (case when max(o.orderby) is null then 0 else max(o.orderby)::bigint end) +1 as orderby from "
              "mnf_operation.operation o \nwhere o.id_proc_tech=:id_pt"),
      operation_state(dm().ADO_DB, "operation_state", "mnf_operation.operation_state") {
    watchRow(EditedRow);
    // The position takes digits and the price decimal input. The type name is only shown, since
    // the type comes from the chooser.
    Edit1.setKeyFilter(ui::KeyFilter::Digits);
    Edit2.setEnabled(false);
    Edit2.setReadOnly(true);
    Edit3.setKeyFilter(ui::KeyFilter::Decimal);
    Edit1.setColumn("mnf_operation.operation.orderby");
    Edit2.setColumn("mnf_operation.operation_type.s_caption");
    Edit3.setColumn("mnf_operation.operation.price");
    // Only states with id below 2 are offered in the box.
    operation_state.setFilter("id<2");
    operation_state.setFiltered(true);
    cb_operation_state.setList(&operation_state, "id", "s_caption");
    // The type box and its chooser share a line.
    GroupBox1.body = {ui::LayoutNode::Kind::Fields,
                      {Label1, Edit1, Label2, ui::row({Edit2, Button4}), Label3, cb_operation_state, Label4, Edit3}};
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &Edit1, &Label2, &Edit2, &Button4, &Label3,
                                                              &cb_operation_state, &Label4, &Edit3})
        c->setParentGroup(&GroupBox1);
    layout = ui::column({GroupBox1, ui::row({ui::stretch(), Button3, Button5})});
    defaultButton = &Button3;
    cancelButton = &Button5;
    Button3.onClick = [this] { Button3Click(); };
    Button4.onClick = [this] { Button4Click(); };
    Button5.onClick = [this] { close(); };
}

void TForm10::FormActivate() { Button3.setFocus(); }

void TForm10::Button4Click() {
    TForm8& types = *forms().Form8;
    Query& ds = dm().operation_type;
    // Tag 1 with Button1 and Button3 hidden turns the type list into a chooser, with Button2 as
    // default and the search box shown and emptied.
    types.Tag = 1;
    ds.open();
    types.Button1.setVisible(false);
    types.Button3.setVisible(false);
    types.defaultButton = &types.Button2;
    types.Edit1.setVisible(true);
    types.Edit1.setText({});
    // Any filter left on the shared operation_type dataset is dropped, so every type is offered.
    ds.setFiltered(false);
    types.showModal();
    // The list's default button and hidden search box are put back, so it works as a directory
    // again when opened elsewhere.
    types.defaultButton = &types.Button1;
    types.Edit1.setVisible(false);
    ds.close();
}

void TForm10::Button3Click() {
    if (!ui::boxesFit(*this)) return;
    std::string position = trimmed(Edit1.text());
    // A step needs its position and its type: without a type it would be written with
    // whatever type the editor held last.
    if (position.empty() || trimmed(Edit2.text()).empty()) {
        ui::Refuse("Все поля должны быть заполнены!");
        return;
    }
    // Only digits may remain after trimming, so "12a" or "-3" raises ConversionError before
    // anything is locked.
    if (position.find_first_not_of("0123456789") != std::string::npos)
        throw ConversionError("'" + position + "' не является целым числом");
    // A state left unchosen is reported like an empty number.
    if (!cb_operation_state.hasKey()) throw ConversionError("'' не является целым числом (поле «Вид»)");
    std::string state = SqlInt(cb_operation_state.keyAsInteger());
    std::string price = dm().NormalizeDecimal(trimmed(Edit3.text()));
    TForm33& process = *forms().Form33;
    std::string type = SqlInt(TypeId);
    std::string product = SqlInt(process.ProductId);
    Query& steps = dm().operation;
    bool adding = Tag == 1;
    if (adding) {
        // The process is locked before its next position is counted and kept until the step is
        // written, so two people adding a step at once never get the same number.
        lockExistingRow(dm().ADO_DB, "mnf_proc_tech.proc_tech", process.ProcessId);
        // Only a position still as offered is recounted; a number the person typed is written as
        // typed.
        if (position == OfferedPosition) {
            long long next = nextPosition(process.ProcessId);
            // For example, with a step already at 2147483647 the next would be 2147483648, which
            // the column cannot hold, so nothing is written.
            if (next > kLastPosition) {
                ui::Refuse(kNoNextPositionMessage);
                return;
            }
            position = std::to_string(next);
        }
    } else {
        // An update without the row image it started from cannot be checked against other users'
        // changes, so it stops as a programming error.
        if (!EditedRow) throw std::logic_error("TForm10: не передана изменяемая операция");
        // Another user's change since the steps were read is never overwritten.
        lockUnchanged(dm().ADO_DB, *EditedRow);
    }
    if (adding)
        dm().cmd_all.setText(
            "INSERT INTO mnf_operation.operation(id_type, id_state, price, id_inventory_items, id_proc_tech, "
            "orderby)VALUES(" +
            type + "," + state + " ," + price + ", " + product + ", " + SqlInt(process.ProcessId) + ", " + position +
            ")");
    else
        dm().cmd_all.setText("UPDATE mnf_operation.operation SET id_type=" + type + ", id_state=" + state +
                             ", price=" + price + ", id_inventory_items=" + product + ", orderby=" + position +
                             " WHERE id=" + SqlInt(EditedRow->id));
    // Zero affected rows is reported as the step having been deleted meanwhile.
    if (dm().cmd_all.execute() == 0) throw StaleRowError(kRowDeletedMessage);
    EditedRow.reset();
    // Cleared so that a later showing does not recount a position this one offered.
    OfferedPosition.clear();
    steps.close();
    // The shared step list is read again so the process editor shows the new or changed step.
    steps.open();
    close();
}

} // namespace velt
