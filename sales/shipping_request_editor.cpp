/*
 * The form for entering a new shipping request. Button1 and Button2 open the contractor and person
 * choosers, each shown with 68 and given its dataset, and the header says they write into
 * ContractorId and PersonId. Button3 saves only when both text boxes are non-blank and both ids
 * are non-zero. It then inserts one stock_out row and closes.
 */
#include "sales/shipping_request_editor.h"

#include "app/forms.h"
#include "data/sql_compose.h"
#include "reference/contractor_list.h"
#include "reference/person_list.h"
#include "sales/shipping_requests.h"
#include "ui/application.h"
#include "ui/directory_list.h"
#include "ui/box_limits.h"

namespace velt {

TForm68::TForm68() : Form("TForm68", "Ведение заявки(68)") {
    // Read-only, so a name can get here only through its chooser and not by typing.
    Edit1.setReadOnly(true);
    Edit2.setReadOnly(true);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &Edit1, &Button1, &Label2, &Edit2, &Button2,
                                                              &Label3, &DateTimePicker1})
        c->setParentGroup(&GroupBox1);
    GroupBox1.body = {ui::LayoutNode::Kind::Fields,
                      {Label1, ui::row({Edit1, Button1}), Label2, ui::row({Edit2, Button2}), Label3, DateTimePicker1}};
    layout = ui::column({GroupBox1, ui::row({ui::stretch(), Button3, Button4})});
    defaultButton = &Button3;
    cancelButton = &Button4;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { Button3Click(); };
    Button4.onClick = [this] { close(); };
}

void TForm68::Button1Click() { ui::showAsChooser(*forms().Form34, 68, dm().jur_person); }

void TForm68::Button2Click() { ui::showAsChooser(*forms().Form5, 68, dm().workers); }

void TForm68::Button3Click() {
    if (!ui::boxesFit(*this)) return;
    // Both the text and the id are checked. TForm67 clears the text to empty and the ids to 0
    // before it shows this form, so a field never chosen fails here.
    if (trimmed(Edit1.text()).empty() || trimmed(Edit2.text()).empty() || ContractorId == 0 || PersonId == 0) {
        ui::Refuse("Все поля должны быть заполнены!");
        return;
    }
    TDataModule6& d = dm();
    // The new request is written with no accompanying document (0) and with the picker's date.
    d.cmd_all.setText("INSERT INTO stk_stocks.stock_out(id_person, id_jur_pers, id_accomp_doc, date_out)VALUES(" +
                      d.NormalizeDecimal(std::to_string(PersonId)) + ", " +
                      d.NormalizeDecimal(std::to_string(ContractorId)) + ", 0, " + SqlDate(DateTimePicker1.date()) +
                      ")");
    d.cmd_all.execute();
    // TForm67 reopens its list once this modal form returns, so the new request shows first there
    // because that list is ordered by id descending.
    close();
}

} // namespace velt
