#pragma once
#include "ui/form.h"

namespace velt {

// A new line of a purchase request: a bought item (kinds 0 and 3), its quantity and unit
// price. Writes only with `Tag` 1.
class TForm63 : public ui::Form {
public:
    TForm63();

    ui::GroupBox& GroupBox1 = add<ui::GroupBox>("GroupBox1", "");
    ui::Label& Label1 = add<ui::Label>("Label1", "МТР:");
    ui::Edit& Edit2 = add<ui::Edit>("Edit2");  // the chosen item's name
    ui::Button& Button5 = add<ui::Button>("Button5", "...");
    ui::Label& Label3 = add<ui::Label>("Label3", "Количество:");
    ui::Edit& Edit3 = add<ui::Edit>("Edit3");
    ui::Label& Label2 = add<ui::Label>("Label2", "");  // the item's unit sign
    ui::Label& Label4 = add<ui::Label>("Label4", "Цена:");
    ui::Edit& Edit1 = add<ui::Edit>("Edit1");
    ui::Button& Button1 = add<ui::Button>("Button1", "Записать");
    ui::Button& Button2 = add<ui::Button>("Button2", "Отмена");

    // What the item chooser writes into.
    int PurchaseItemId = 0;

    void Button1Click();
    void Button5Click();
};

} // namespace velt
