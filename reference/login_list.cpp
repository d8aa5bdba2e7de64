/*
 * Lists the program's logins from adm_user.login_list() in a grid and runs the actions on its
 * current row. Adding, a new password and a new group go through the login editor TForm76, which
 * openEditor sets up with Tag, Login and Group. Locking and unlocking call login_actions directly.
 * Every action except adding needs an open, non-empty list and returns quietly otherwise. Each
 * action then reads the list again so the grid shows the server's state.
 */
#include "reference/login_list.h"

#include "app/forms.h"
#include "data/values.h"
#include "reference/login_actions.h"
#include "reference/login_editor.h"
#include "ui/application.h"
#include "ui/directory_list.h"

namespace velt {

TForm75::TForm75()
    : Form("TForm75", "Пользователи программы (75)"),
      logins(dm().ADO_DB, "logins",
             "select id, login, person, grp, grp_caption, active,"
             " case when active then '+' else '-' end as yesno,"
             " to_char(last_login, 'DD.MM.YYYY HH24:MI') as s_last_login"
             " from adm_user.login_list()") {
    DBGridEh1.setDataset(&logins);
    DBGridEh1.setColumns({{"Логин", "login"},
                          {"Сотрудник", "person"},
                          {"Права", "grp_caption"},
                          {"Активен", "yesno", ui::Align::Center},
                          {"Последний вход", "s_last_login"}});
    layout = ui::column(
        {&DBGridEh1, ui::row({&Button1, &Button2, &Button3, &Button4, &Button5, ui::stretch(), &Button6})});
    defaultButton = &Button1;
    cancelButton = &Button6;
    centered = true;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { Button3Click(); };
    Button4.onClick = [this] { Button4Click(); };
    Button5.onClick = [this] { Button5Click(); };
    Button6.onClick = [this] { close(); };
    // A double click on a row opens the password change, as Button2 does.
    DBGridEh1.onDblClick = [this] { Button2Click(); };
}

void TForm75::FormActivate() {
    // The list is read again on every activation, so changes made since the last showing appear.
    logins.close();
    logins.open();
}

void TForm75::FormClose() { logins.close(); }

namespace {

// Shows the editor in `mode` for the current login (none when adding) and re-opens the
// list afterwards, on the same row.
void openEditor(TForm75& list, int mode) {
    Query& l = list.logins;
    bool adding = mode == TForm76::kAdd;
    // Only adding works on a closed or empty list; the other modes need a current row to take
    // Login and Group from.
    if (!adding && (!l.isActive() || l.isEmpty())) return;
    // The row number is kept before the modal editor, so the list can return to it afterwards.
    int rec = l.recNo();
    TForm76& e = *forms().Form76;
    e.Tag = mode;
    e.Login = adding ? std::string() : l.field("login").asString();
    e.Group = adding ? std::string() : l.field("grp").asString();
    e.showModal();
    // A new login has no remembered row. The list is read again and the cursor moved to the
    // trimmed name, which is the name addLogin sent.
    if (e.Saved && adding) {
        // the new login, wherever the order puts it
        std::string name = trimmed(e.Edit1.text());
        l.close();
        l.open();
        l.locate("login", name);
        return;
    }
    // After a password or group change, or after closing without saving, the list is read again at
    // the remembered row.
    ui::reopenAt(l, rec);
}

} // namespace

void TForm75::Button1Click() { openEditor(*this, TForm76::kAdd); }

void TForm75::Button2Click() { openEditor(*this, TForm76::kPassword); }

void TForm75::Button5Click() { openEditor(*this, TForm76::kGroup); }

void TForm75::Button3Click() {
    if (!logins.isActive() || logins.isEmpty()) return;
    int rec = logins.recNo();
    std::string login = logins.field("login").asString();
    // Any answer other than Yes leaves the login as it was.
    if (ui::MessageBox("Заблокировать логин «" + login +
                           "»? Войти под ним будет нельзя, его открытые сеансы будут закрыты.",
                       "Блокировка", ui::Icon::Question, ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    auto out = login_actions::lockLogin(dm().ADO_DB, login);
    // The list is read again even after a refusal, so the grid shows what the server holds.
    if (!out.isDone()) ui::Refuse(out.refusal);
    ui::reopenAt(logins, rec);
}

void TForm75::Button4Click() {
    if (!logins.isActive() || logins.isEmpty()) return;
    int rec = logins.recNo();
    auto out = login_actions::unlockLogin(dm().ADO_DB, logins.field("login").asString());
    if (!out.isDone()) ui::Refuse(out.refusal);
    ui::reopenAt(logins, rec);
}

} // namespace velt
