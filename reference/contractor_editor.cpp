/*
 * Lays out the contractor editor and saves its fields. The constructor groups the four label and
 * edit pairs, binds each edit to a column of jur_person and routes the buttons. Button5Click
 * checks the full name, then builds an INSERT or an UPDATE with every value passed through
 * SqlText. It runs the statement on the shared data module's cmd_all, reopens jur_person so its
 * lists reread the table, and closes the form. Tag must be set before the save, and EditedRow must
 * be filled for a change.
 */
#include "reference/contractor_editor.h"

#include <stdexcept>

#include "app/forms.h"
#include "data/sql_compose.h"
#include "ui/application.h"
#include "ui/box_limits.h"

namespace velt {

namespace {

// True for an empty string as well as for one made only of spaces, tabs and line breaks.
bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

} // namespace

TForm14::TForm14() : Form("TForm14", "Ведение контрагентов") {
    watchRow(EditedRow);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &Edit2, &Label2, &Edit1, &Label3, &Edit3,
                                                              &Label4, &Edit4})
        c->setParentGroup(&GroupBox1);
    GroupBox1.body = ui::fields({{&Label1, &Edit2}, {&Label2, &Edit1}, {&Label3, &Edit3}, {&Label4, &Edit4}});
    layout = ui::column({&GroupBox1, ui::row({ui::stretch(), &Button5, &Button6})});
    Edit2.setColumn("cmn_contractor.jur_person.s_caption");
    Edit1.setColumn("cmn_contractor.jur_person.s_full_caption");
    Edit3.setColumn("cmn_contractor.jur_person.s_inn");
    Edit4.setColumn("cmn_contractor.jur_person.s_ogrn");
    defaultButton = &Button5;
    cancelButton = &Button6;
    Button5.onClick = [this] { Button5Click(); };
    Button6.onClick = [this] { close(); };
}

void TForm14::Button5Click() {
    if (!ui::boxesFit(*this)) return;
    // Only the full name is required: the other screens show contractors by it.
    if (blank(Edit1.text())) {
        ui::Refuse("Все поля должны быть заполнены!");
        return;
    }
    TDataModule6& d = dm();
    bool adding = Tag == 1;
    // A change with no row to change is a calling error, so it throws instead of showing a
    // message.
    if (!adding && !EditedRow) throw std::logic_error("TForm14: не передана изменяемая запись");
    if (adding)
        d.cmd_all.setText("INSERT INTO cmn_contractor.jur_person(s_caption, s_full_caption, s_ogrn, s_inn)VALUES(" +
                          SqlText(Edit2.text()) + "," + SqlText(Edit1.text()) + " ," + SqlText(Edit4.text()) + ", " +
                          SqlText(Edit3.text()) + ")");
    else
        d.cmd_all.setText("UPDATE cmn_contractor.jur_person  SET s_caption=" + SqlText(Edit2.text()) +
                          ", s_full_caption=" + SqlText(Edit1.text()) + ", s_ogrn=" + SqlText(Edit4.text()) +
                          ", s_inn=" + SqlText(Edit3.text()) + " WHERE id=" + std::to_string(EditedRow->id));
    // Another user's change since the list was read is never overwritten.
    if (!adding) lockUnchanged(d.ADO_DB, *EditedRow);
    // No affected row means the WHERE id matched nothing; the form then stays open and EditedRow
    // stays set.
    if (d.cmd_all.execute() == 0) throw StaleRowError(kRowDeletedMessage);
    EditedRow.reset();
    // Closing and opening rereads the table, so the new or changed contractor appears in the
    // lists.
    d.jur_person.close();
    d.jur_person.open();
    close();
}

} // namespace velt
