#pragma once
#include "ui/form.h"

namespace velt {

// A new shipping request: its customer, the person responsible and the shipping date.
class TForm68 : public ui::Form {
public:
    TForm68();

    ui::GroupBox& GroupBox1 = add<ui::GroupBox>("GroupBox1", "Заявка на отгрузку");
    ui::Label& Label1 = add<ui::Label>("Label1", "Контрагент:");
    ui::Edit& Edit1 = add<ui::Edit>("Edit1");
    ui::Button& Button1 = add<ui::Button>("Button1", "...");
    ui::Label& Label2 = add<ui::Label>("Label2", "Исполнитель:");
    ui::Edit& Edit2 = add<ui::Edit>("Edit2");
    ui::Button& Button2 = add<ui::Button>("Button2", "...");
    ui::Label& Label3 = add<ui::Label>("Label3", "Дата отгрузки:");
    ui::DatePicker& DateTimePicker1 = add<ui::DatePicker>("DateTimePicker1");
    ui::Button& Button3 = add<ui::Button>("Button3", "Записать");
    ui::Button& Button4 = add<ui::Button>("Button4", "Отмена");

    // What the contractor and person choosers write into; 0 while nobody is chosen.
    int ContractorId = 0;
    int PersonId = 0;

    void Button1Click();
    void Button2Click();
    void Button3Click();
};

} // namespace velt
