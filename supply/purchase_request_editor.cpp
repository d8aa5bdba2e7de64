/*
 * Edits the contractor, delivery date and executor of one purchase request and writes them with an
 * INSERT or an UPDATE, chosen by Tag. The ids come from the contractor and person choosers, and
 * the read-only boxes only show their names. For a change, lockUnchanged checks the row image
 * taken by the request list before the UPDATE runs.
 */
#include "supply/purchase_request_editor.h"

#include "app/forms.h"
#include "data/sql_compose.h"
#include "reference/contractor_list.h"
#include "reference/person_list.h"
#include "supply/purchase_requests.h"
#include "ui/application.h"
#include "ui/box_limits.h"
#include "ui/directory_list.h"

namespace velt {

TForm61::TForm61() : Form("TForm61", "Ведение данных (61)") {
    watchRow(Request);
    Edit1.setReadOnly(true);
    Edit2.setReadOnly(true);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &Edit1, &Button3, &Label2, &DateTimePicker1,
                                                              &Label3, &Edit2, &Button5})
        c->setParentGroup(&GroupBox1);
    GroupBox1.body = {ui::LayoutNode::Kind::Fields,
                      {Label1, ui::row({Edit1, Button3}), Label2, DateTimePicker1, Label3, ui::row({Edit2, Button5})}};
    layout = ui::column({GroupBox1, ui::row({ui::stretch(), Button1, Button2})});
    defaultButton = &Button1;
    cancelButton = &Button2;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { close(); };
    Button3.onClick = [this] { Button3Click(); };
    Button5.onClick = [this] { Button5Click(); };
}

void TForm61::Button5Click() { ui::showAsChooser(*forms().Form5, 61, dm().workers); }

void TForm61::Button3Click() { ui::showAsChooser(*forms().Form34, 61, dm().jur_person); }

void TForm61::Button1Click() {
    if (!ui::boxesFit(*this)) return;
    if (ExecutorId == 0 || ContractorId == 0) {
        ui::Refuse("Все поля должны быть заполнены!");
        return;
    }
    TDataModule6& d = dm();
    // The values go into the statement text through SqlInt and SqlDate, not as parameters.
    std::string contractor = SqlInt(ContractorId), executor = SqlInt(ExecutorId);
    std::string delivery = SqlDate(DateTimePicker1.date());
    // Tag 1 inserts a new request; any other value updates the request named by Request.id.
    if (Tag == 1) {
        d.cmd_all.setText("INSERT INTO stk_purchase.purchase_doc( id_jur_person, id_person, d_in)VALUES(" + contractor +
                          ", " + executor + ", " + delivery + ")");
        d.cmd_all.execute();
    } else {
        // Another user may have changed the request since it was opened: his change is not
        // overwritten unseen.
        lockUnchanged(d.ADO_DB, Request);
        d.cmd_all.setText("UPDATE stk_purchase.purchase_doc SET id_jur_person=" + contractor + ", id_person=" +
                          executor + ", d_in=" + delivery + " where id=" + SqlInt(Request.id));
        d.cmd_all.execute();
    }
    // The list is reread so the new or changed request shows there, with its names, before this
    // dialog closes.
    Query& docs = forms().Form60->purchase_doc;
    docs.close();
    docs.open();
    close();
}

} // namespace velt
