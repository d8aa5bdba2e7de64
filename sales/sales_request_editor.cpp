/*
 * Edits a production request's header. The customer and the responsible person are picked through
 * chooser forms into ContractorId and PersonId, and the two dates through pickers. Записать writes
 * one mnf_app.app_doc row: it inserts when Tag is 1 and otherwise updates the row held in Request.
 * It then reopens dm().app_doc so the register shows the result.
 */
#include "sales/sales_request_editor.h"

#include "app/forms.h"
#include "data/sql_compose.h"
#include "reference/contractor_list.h"
#include "reference/person_list.h"
#include "ui/application.h"
#include "ui/directory_list.h"
#include "ui/box_limits.h"

namespace velt {

TForm43::TForm43() : Form("TForm43", "Ведение данных (43)") {
    watchRow(Request);
    Edit1.setReadOnly(true);
    Edit2.setReadOnly(true);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &Edit1, &Button1, &Label2, &Edit2, &Button2,
                                                              &Label3, &DateTimePicker1, &Label4, &DateTimePicker2})
        c->setParentGroup(&GroupBox1);
    GroupBox1.body = {ui::LayoutNode::Kind::Fields,
                      {Label1, ui::row({Edit1, Button1}), Label2, ui::row({Edit2, Button2}), Label3, DateTimePicker1,
                       Label4, DateTimePicker2}};
    layout = ui::column({GroupBox1, ui::row({ui::stretch(), Button3, Button4})});
    defaultButton = &Button3;
    cancelButton = &Button4;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { Button3Click(); };
    Button4.onClick = [this] { close(); };
}

// Form34 opens as a chooser over dm().jur_person; the chosen customer comes back through
// ContractorId.
void TForm43::Button1Click() { ui::showAsChooser(*forms().Form34, 43, dm().jur_person); }

void TForm43::Button2Click() { ui::showAsChooser(*forms().Form5, 43, dm().workers); }

void TForm43::Button3Click() {
    if (!ui::boxesFit(*this)) return;
    // Zero means no choice was made in that chooser, so both choosers must have been used.
    if (ContractorId == 0 || PersonId == 0) {
        ui::Refuse("Все поля должны быть заполнены!");
        return;
    }
    TDataModule6& d = dm();
    std::string contractor = SqlInt(ContractorId), person = SqlInt(PersonId);
    std::string mnf = SqlDate(DateTimePicker1.date()), out = SqlDate(DateTimePicker2.date());
    // Any Tag other than 1 updates the row whose id Request holds. All values pass through SqlInt
    // or SqlDate before entering the text.
    if (Tag == 1) {
        d.cmd_all.setText("INSERT INTO mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out)VALUES(" + contractor +
                          ", " + person + ", " + mnf + ", " + out + ")");
    } else {
        // Another user may have changed the request since it was opened: his change is not
        // overwritten unseen.
        lockUnchanged(d.ADO_DB, Request);
        d.cmd_all.setText("UPDATE mnf_app.app_doc SET id_jur_person=" + contractor + ", id_person=" + person +
                          ", d_mnf=" + mnf + ", d_out=" + out + " where id=" + SqlInt(Request.id));
    }
    d.cmd_all.execute();
    // Reopening app_doc rereads the register, so a new request appears and a changed one shows its
    // new values.
    d.app_doc.close();
    d.app_doc.open();
    close();
}

} // namespace velt
