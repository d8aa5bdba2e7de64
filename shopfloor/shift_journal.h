#pragma once
#include <string>

#include "data/query.h"
#include "ui/form.h"

namespace velt {

// The shift journal "Производство (45)": the shift records of one date and one shift number,
// from which a master adds, changes and deletes records through the shift record editor.
// It also holds the session record the login fills.
class TForm45 : public ui::Form {
public:
    TForm45();

    // The session, filled by the login.
    std::string LoginName;
    std::string LoginPassword;
    int UserId = 0;
    int PersonId = 0;
    // The shift whose list is shown: 1, 2, 3, or 4 "Переработка". A new record takes it.
    int CurrentShift = 1;

    ui::RadioButton& RadioButton1 = add<ui::RadioButton>("RadioButton1", "Смена №1");
    ui::RadioButton& RadioButton2 = add<ui::RadioButton>("RadioButton2", "Смена №2");
    ui::RadioButton& RadioButton3 = add<ui::RadioButton>("RadioButton3", "Смена №3");
    ui::RadioButton& RadioButton4 = add<ui::RadioButton>("RadioButton4", "Переработка");
    ui::DatePicker& DateT = add<ui::DatePicker>("DateT");
    ui::CheckBox& CBox1 = add<ui::CheckBox>("CBox1", "Выходной");
    ui::Grid& DBGrid2 = add<ui::Grid>("DBGrid2");
    ui::Button& Button1 = add<ui::Button>("Button1", "Добавить");
    ui::Button& Button2 = add<ui::Button>("Button2", "Изменить");
    ui::Button& Button3 = add<ui::Button>("Button3", "Удалить");
    ui::Button& Button7 = add<ui::Button>("Button7", "Заявки");
    ui::Button& Button8 = add<ui::Button>("Button8", "Обновить");
    ui::Button& Button4 = add<ui::Button>("Button4", "Выход");

    // The shared list of CurrentShift.
    Query& currentList();

    void FormActivate() override;
    void RadioButtonClick(int shift);
    void DateTChange();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button7Click();
    void Button8Click();

private:
    // Closes the four lists and opens them again for the picker's date.
    void loadLists();
};

} // namespace velt
