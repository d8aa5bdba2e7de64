#pragma once
#include "data/query.h"
#include "ui/form.h"

namespace velt {

// A new receipt order of finished goods: its date, the producing department and the
// receiving warehouse (of finished goods or blanks).
class TForm54 : public ui::Form {
public:
    TForm54();

    // The departments that are no warehouse, and the warehouses of finished goods and blanks;
    // opened by the window that shows this one, and again on activation.
    Query dep_from;
    Query dep_stock;

    ui::GroupBox& GroupBox1 = add<ui::GroupBox>("GroupBox1", "Приходный ордер");
    ui::Label& Label1 = add<ui::Label>("Label1", "Дата:");
    ui::DatePicker& DateT = add<ui::DatePicker>("DateT");
    ui::Label& Label2 = add<ui::Label>("Label2", "Подразделение:");
    ui::LookupBox& lcb_dep_from = add<ui::LookupBox>("lcb_dep_from");
    ui::Label& Label3 = add<ui::Label>("Label3", "Склад отгрузки:");
    ui::LookupBox& lcb_stock = add<ui::LookupBox>("lcb_stock");
    ui::Button& Button1 = add<ui::Button>("Button1", "Записать");
    ui::Button& Button2 = add<ui::Button>("Button2", "Отмена");

    void FormActivate() override;
    void Button1Click();
};

} // namespace velt
