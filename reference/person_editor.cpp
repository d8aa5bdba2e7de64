/*
 * Edits one person: Tag 1 inserts a new row, and any other Tag updates the row PersonId names. The
 * constructor builds three lookup queries for departments, positions and roles, each ordered by
 * caption, and gives them to the three lookup boxes. FormClose closes them, so a caller opens or
 * reopens them before each showing. Saving requires every box to hold text and rebuilds the full
 * name from the three parts. It checks that name's length against the column catalog and composes
 * one statement on cmd_person. For a change, it locks the row against other users' edits before
 * running it.
 */
#include "reference/person_editor.h"

#include <stdexcept>

#include "app/forms.h"
#include "data/column_catalog.h"
#include "data/sql_compose.h"
#include "ui/application.h"
#include "ui/box_limits.h"

namespace velt {

TForm2::TForm2()
    : Form("TForm2", "Работники"),
      department(dm().ADO_DB, "department", "select * from cmn_department.department order by s_caption"),
      staffpos(dm().ADO_DB, "staffpos", "select * from hrms_staffpos.staffpos order by s_caption"),
      roles(dm().ADO_DB, "roles", "select * from adm_role.roles order by s_caption"),
      cmd_person(dm().ADO_DB, "cmd_person") {
    watchRow(EditedRow);
    LCB_department.setList(&department, "id", "s_caption");
    LCB_staffpos.setList(&staffpos, "id", "s_caption");
    LCB_roles.setList(&roles, "id", "s_caption");
    Edit1.setColumn("cmn_contractor.person.s_second_name");
    Edit2.setColumn("cmn_contractor.person.s_first_name");
    Edit3.setColumn("cmn_contractor.person.s_third_name");
    // The boxes belong to GroupBox1, whose body lays them out as label and box pairs below.
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &Edit1, &Label2, &Edit2, &Label3, &Edit3,
                                                              &Label4, &LCB_department, &Label5, &LCB_staffpos,
                                                              &Label6, &LCB_roles})
        c->setParentGroup(&GroupBox1);
    GroupBox1.body = ui::fields({{&Label1, &Edit1},
                                 {&Label2, &Edit2},
                                 {&Label3, &Edit3},
                                 {&Label4, &LCB_department},
                                 {&Label5, &LCB_staffpos},
                                 {&Label6, &LCB_roles}});
    layout = ui::column({&GroupBox1, ui::row({ui::stretch(), &Button1, &Button2})});
    defaultButton = &Button1;
    cancelButton = &Button2;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { close(); };
}

void TForm2::FormActivate() { Edit1.setFocus(); }

void TForm2::FormClose() {
    department.close();
    staffpos.close();
    roles.close();
}

namespace {

// Characters, not bytes, of a UTF-8 text.
int charactersIn(const std::string& text) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each character counts
    // once whatever its length: "Иван" is 8 bytes and 4 characters.
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

} // namespace

void TForm2::Button1Click() {
    if (!ui::boxesFit(*this)) return;
    std::string s = trimmed(Edit1.text()), f = trimmed(Edit2.text()), p = trimmed(Edit3.text());
    if (s.empty() || f.empty() || p.empty() || trimmed(LCB_department.text()).empty() ||
        trimmed(LCB_staffpos.text()).empty() || trimmed(LCB_roles.text()).empty()) {
        ui::Refuse("Все поля должны быть заполнены!");
        return;
    }
    // The keys are spliced into the statement text, so each goes through SqlInt.
    std::string position = SqlInt(LCB_staffpos.keyAsInteger());
    std::string dep = SqlInt(LCB_department.keyAsInteger());
    std::string role = SqlInt(LCB_roles.keyAsInteger());
    // The full name is never typed: it is rebuilt from the three parts on every save, and
    // each part may fill its own column, so together they may not fit the full name's.
    std::string fullName = s + " " + f + " " + p;
    auto fullColumn = ColumnCatalog::find(dm().ADO_DB, "cmn_contractor.person.s_caption");
    // A missing catalog entry or a maxChars of 0 skips the check. Otherwise "Петрова Анна
    // Сергеевна", 7+1+4+1+9 = 22 characters, would be refused by a 20-character column, and focus
    // goes back to the surname.
    if (fullColumn && fullColumn->maxChars > 0 && charactersIn(fullName) > fullColumn->maxChars) {
        ui::MessageBox("Фамилия, имя и отчество вместе длиннее " + std::to_string(fullColumn->maxChars) +
                           " символов: сократите их.",
                       "Ошибка", ui::Icon::Stop);
        Edit1.setFocus();
        return;
    }
    std::string full = SqlText(fullName);
    bool adding = Tag == 1;
    // A change without the image the list gave cannot be checked against other users' edits, so it
    // is a programming error, not a user refusal.
    if (!adding && !EditedRow) throw std::logic_error("TForm2: не передан изменяемый работник");
    if (adding)
        cmd_person.setText("INSERT INTO cmn_contractor.person (s_caption, s_second_name, s_first_name, s_third_name, "
                           "id_staffpos, id_department, id_role)VALUES(" +
                           full + ", " + SqlText(s) + ", " + SqlText(f) + ", " + SqlText(p) + ", " + position + ", " +
                           dep + ", " + role + ")");
    else
        cmd_person.setText("UPDATE cmn_contractor.person SET s_caption=" + full + ", s_second_name=" + SqlText(s) +
                           ", s_first_name=" + SqlText(f) + ", s_third_name=" + SqlText(p) +
                           ", id_staffpos=" + position + ", id_department=" + dep + ", id_role=" + role +
                           " where cmn_contractor.person.id=" + SqlInt(PersonId));
    // Another user's change since the list was read is never overwritten.
    if (!adding) lockUnchanged(dm().ADO_DB, *EditedRow);
    // For a change, zero rows means the person was deleted after the list was read; the exception
    // leaves the window open with what was typed.
    if (cmd_person.execute() == 0) throw StaleRowError(kRowDeletedMessage);
    // Cleared only once the statement has run, so a refused save keeps the image for the next try.
    EditedRow.reset();
    close();
}

} // namespace velt
