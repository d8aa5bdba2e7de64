#pragma once
#include <string>
#include <vector>

#include "data/query.h"
#include "reference/login_actions.h"
#include "ui/form.h"

namespace velt {

// The editor of "Пользователи программы", by `Tag`: 1 a new login (name, person, group and
// its first password twice), 2 a new password of `Login`, 3 another group for `Login`.
class TForm76 : public ui::Form {
public:
    TForm76();

    static constexpr int kAdd = 1;
    static constexpr int kPassword = 2;
    static constexpr int kGroup = 3;

    ui::GroupBox& GroupBox1 = add<ui::GroupBox>("GroupBox1", "Данные пользователя");
    ui::Label& Label1 = add<ui::Label>("Label1", "Логин");
    ui::Edit& Edit1 = add<ui::Edit>("Edit1");
    ui::Label& Label2 = add<ui::Label>("Label2", "Сотрудник");
    ui::LookupBox& LCB_person = add<ui::LookupBox>("LCB_person");
    ui::Label& Label3 = add<ui::Label>("Label3", "Права");
    ui::ComboBox& ComboBox1 = add<ui::ComboBox>("ComboBox1");
    ui::Label& Label4 = add<ui::Label>("Label4", "Пароль");
    ui::Edit& Edit2 = add<ui::Edit>("Edit2");
    ui::Label& Label5 = add<ui::Label>("Label5", "Повторите пароль");
    ui::Edit& Edit3 = add<ui::Edit>("Edit3");
    ui::Button& Button1 = add<ui::Button>("Button1", "Записать");
    ui::Button& Button2 = add<ui::Button>("Button2", "Отмена");

    Query persons;  // the employees, by name

    // The login changed (Tag 2 and 3) and the group it is in (Tag 3), set by the list.
    std::string Login;
    std::string Group;
    // Whether the last showing saved anything.
    bool Saved = false;

    void FormActivate() override;
    void FormClose() override;
    void Button1Click();

private:
    // The groups as the combo box lists them.
    std::vector<login_actions::LoginGroup> groups_;
};

} // namespace velt
