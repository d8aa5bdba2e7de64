#pragma once
#include "data/row_access.h"
#include "ui/form.h"

namespace velt {

// A purchase request: its contractor, its delivery date and its executor. `Tag` 1 writes
// a new request, 0 changes the current request of the list.
class TForm61 : public ui::Form {
public:
    TForm61();

    ui::GroupBox& GroupBox1 = add<ui::GroupBox>("GroupBox1", "Заявка на закупку");
    ui::Label& Label1 = add<ui::Label>("Label1", "Контрагент:");
    ui::Edit& Edit1 = add<ui::Edit>("Edit1");
    ui::Button& Button3 = add<ui::Button>("Button3", "...");
    ui::Label& Label2 = add<ui::Label>("Label2", "Дата поставки:");
    ui::DatePicker& DateTimePicker1 = add<ui::DatePicker>("DateTimePicker1");
    ui::Label& Label3 = add<ui::Label>("Label3", "Исполнитель:");
    ui::Edit& Edit2 = add<ui::Edit>("Edit2");
    ui::Button& Button5 = add<ui::Button>("Button5", "...");
    ui::Button& Button1 = add<ui::Button>("Button1", "Записать");
    ui::Button& Button2 = add<ui::Button>("Button2", "Отмена");

    // What the contractor and person choosers write into; 0 while nobody is chosen.
    int ExecutorId = 0;
    int ContractorId = 0;
    // The request being changed, as the list showed it when the dialog opened.
    RowImage Request;

    void Button1Click();
    void Button3Click();
    void Button5Click();
};

} // namespace velt
