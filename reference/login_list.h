#pragma once
#include "data/query.h"
#include "ui/form.h"

namespace velt {

// "Пользователи программы (75)": who may sign in to the program, in which group, whether the
// login is active and when it was last used. The administration adds logins, sets a new
// password, locks a person who left (and unlocks), and moves a login to another group; each
// through the server's routines (reference/login_actions.h). Opened from "Справочники" for
// the administration only.
class TForm75 : public ui::Form {
public:
    TForm75();

    Query logins;  // adm_user.login_list()

    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    ui::Button& Button1 = add<ui::Button>("Button1", "Добавить");
    ui::Button& Button2 = add<ui::Button>("Button2", "Сменить пароль");
    ui::Button& Button3 = add<ui::Button>("Button3", "Заблокировать");
    ui::Button& Button4 = add<ui::Button>("Button4", "Разблокировать");
    ui::Button& Button5 = add<ui::Button>("Button5", "Сменить права");
    ui::Button& Button6 = add<ui::Button>("Button6", "Выход");

    void FormActivate() override;
    void FormClose() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
};

} // namespace velt
