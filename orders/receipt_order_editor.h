#pragma once
#include "data/query.h"
#include "ui/form.h"

namespace velt {

// Adds (Tag 1) or changes (any other Tag) a receipt order: supplier, date, accompanying
// document and the receiving warehouse.
class TForm39 : public ui::Form {
public:
    TForm39();

    ui::GroupBox& GroupBox1 = add<ui::GroupBox>("GroupBox1", "Приходный ордер");
    ui::Label& Label1 = add<ui::Label>("Label1", "Номер:");
    ui::Edit& Edit1 = add<ui::Edit>("Edit1");
    ui::Label& Label2 = add<ui::Label>("Label2", "Контрагент:");
    ui::LookupBox& DBLookupComboBox1 = add<ui::LookupBox>("DBLookupComboBox1");
    ui::Label& Label3 = add<ui::Label>("Label3", "Дата:");
    ui::DatePicker& DateTimePicker1 = add<ui::DatePicker>("DateTimePicker1");
    ui::Label& Label4 = add<ui::Label>("Label4", "Сопроводит. док-т:");
    ui::Edit& Edit2 = add<ui::Edit>("Edit2");
    ui::Label& Label5 = add<ui::Label>("Label5", "Склад:");
    ui::LookupBox& DBLookupComboBox2 = add<ui::LookupBox>("DBLookupComboBox2");
    ui::Button& Button1 = add<ui::Button>("Button1", "Записать");
    ui::Button& Button2 = add<ui::Button>("Button2", "Отмена");

    // The contractors and the raw-materials warehouses, opened by the window that shows
    // the editor.
    Query jur_person;
    Query department;
    void openLookups();
    void closeLookups();

    // The order being changed (0 for a new one), as the list showed it when the editor opened.
    long long OrderId = 0;

    void Button1Click();
};

} // namespace velt
