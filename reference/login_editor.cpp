/*
 * Shows one dialog in three shapes, chosen by Tag before each showing: a new login, a new password
 * for Login, or another group for Login. FormActivate rebuilds the visible fields, the group list
 * and the focus from Tag, Login and Group. Button1Click hands the boxes to the matching
 * login_actions call. It either shows the refusal and stays open, or sets Saved and closes. The
 * caller sets Tag, Login and Group before showing and reads Saved afterwards.
 */
#include "reference/login_editor.h"

#include <string>

#include "app/forms.h"
#include "ui/application.h"
#include "ui/box_limits.h"

namespace velt {

TForm76::TForm76()
    : Form("TForm76", "Пользователь программы (76)"),
      persons(dm().ADO_DB, "persons",
              "select id, s_caption from cmn_contractor.person where b_employee order by s_caption") {
    LCB_person.setList(&persons, "id", "s_caption");
    Edit1.setColumn("adm_user.users.s_name");
    Edit2.setPassword(true);
    Edit3.setPassword(true);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &Edit1, &Label2, &LCB_person, &Label3,
                                                              &ComboBox1, &Label4, &Edit2, &Label5, &Edit3})
        c->setParentGroup(&GroupBox1);
    GroupBox1.body = ui::fields(
        {{&Label1, &Edit1}, {&Label2, &LCB_person}, {&Label3, &ComboBox1}, {&Label4, &Edit2}, {&Label5, &Edit3}});
    layout = ui::column({&GroupBox1, ui::row({ui::stretch(), &Button1, &Button2})});
    defaultButton = &Button1;
    cancelButton = &Button2;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { close(); };
}

void TForm76::FormActivate() {
    // Reset on every showing, so Saved speaks only of this one.
    Saved = false;
    bool adding = Tag == kAdd;
    setCaption(adding ? "Новый пользователь программы (76)"
                      : Tag == kPassword ? "Смена пароля (76)" : "Смена прав (76)");
    // Only a new login has its name typed; otherwise the box shows Login and cannot be changed.
    Edit1.setText(adding ? std::string() : Login);
    Edit1.setReadOnly(!adding);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label2, &LCB_person}) c->setVisible(adding);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label3, &ComboBox1}) c->setVisible(Tag != kPassword);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label4, &Edit2, &Label5, &Edit3})
        c->setVisible(Tag != kGroup);
    Edit2.setText({});
    Edit3.setText({});
    // The employee list is read again only when adding, the one mode that shows it, and its choice
    // is cleared.
    if (adding) {
        persons.close();
        persons.open();
        LCB_person.setKeyValue(std::string());
    }
    groups_ = login_actions::loginGroups(dm().ADO_DB);
    std::vector<std::string> captions;
    int current = -1;
    for (const auto& g : groups_) {
        // The group whose role equals Group is found. With no match, current stays -1 and the box
        // shows no choice.
        if (g.role == Group) current = int(captions.size());
        captions.push_back(g.caption);
    }
    ComboBox1.setItems(captions);
    // A new login starts with no group chosen, so leaving it so is refused by addLogin.
    ComboBox1.setItemIndex(adding ? -1 : current);
    // Focus goes to the first box the mode lets the person type in: the name when adding, the
    // password for Tag 2, else the group box.
    ui::Control* first = &ComboBox1;
    if (adding) first = &Edit1;
    if (Tag == kPassword) first = &Edit2;
    first->setFocus();
}

void TForm76::FormClose() {
    persons.close();
    // the typed password stays no longer than the window
    Edit2.setText({});
    Edit3.setText({});
}

void TForm76::Button1Click() {
    if (!ui::boxesFit(*this)) return;
    int index = ComboBox1.itemIndex();
    // An index outside groups_, such as -1 for no choice, gives an empty role, which addLogin and
    // setGroup refuse as an empty field.
    std::string group = index >= 0 && index < int(groups_.size()) ? groups_[size_t(index)].role : std::string();
    Connection& connection = dm().ADO_DB;
    login_actions::Outcome out;
    // std::stoll turns the lookup's key text into the person id, and addLogin refuses any id not
    // above zero.
    if (Tag == kAdd)
        out = login_actions::addLogin(
            connection, {Edit1.text(), std::stoll(LCB_person.listedKeyOrZero()), group, Edit2.text(), Edit3.text()});
    else if (Tag == kPassword)
        out = login_actions::setPassword(connection, Login, Edit2.text(), Edit3.text());
    else
        out = login_actions::setGroup(connection, Login, group);
    // On a refusal the window stays open with what was typed, so the person can correct it.
    if (!out.isDone()) {
        ui::Refuse(out.refusal);
        return;
    }
    Saved = true;
    close();
}

} // namespace velt
