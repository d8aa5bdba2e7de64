#pragma once
#include "data/row_access.h"
#include "ui/form.h"

namespace velt {

// A request to production: its customer, the person responsible and its two dates.
// `Tag` 1 writes a new request, 0 changes the one the register showed.
class TForm43 : public ui::Form {
public:
    TForm43();

    ui::GroupBox& GroupBox1 = add<ui::GroupBox>("GroupBox1", "Заявка в производство");
    ui::Label& Label1 = add<ui::Label>("Label1", "Контрагент:");
    ui::Edit& Edit1 = add<ui::Edit>("Edit1");
    ui::Button& Button1 = add<ui::Button>("Button1", "...");
    ui::Label& Label2 = add<ui::Label>("Label2", "Исполнитель:");
    ui::Edit& Edit2 = add<ui::Edit>("Edit2");
    ui::Button& Button2 = add<ui::Button>("Button2", "...");
    ui::Label& Label3 = add<ui::Label>("Label3", "Дата пр-ва:");
    ui::DatePicker& DateTimePicker1 = add<ui::DatePicker>("DateTimePicker1");
    ui::Label& Label4 = add<ui::Label>("Label4", "Дата отгрузки:");
    ui::DatePicker& DateTimePicker2 = add<ui::DatePicker>("DateTimePicker2");
    ui::Button& Button3 = add<ui::Button>("Button3", "Записать");
    ui::Button& Button4 = add<ui::Button>("Button4", "Отмена");

    // What the contractor and person choosers write into; 0 while nobody is chosen.
    int ContractorId = 0;
    int PersonId = 0;
    // The request being changed, as the register showed it when the editor opened.
    RowImage Request;

    void Button1Click();
    void Button2Click();
    void Button3Click();
};

} // namespace velt
