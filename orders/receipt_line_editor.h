#pragma once
#include "ui/form.h"

namespace velt {

// A new line of a receipt order: an item chosen on the item list (mode 4), a quantity
// and a unit price.
class TForm40 : public ui::Form {
public:
    TForm40();

    ui::GroupBox& GroupBox1 = add<ui::GroupBox>("GroupBox1", "Приходный ордер № ");
    ui::Label& Label1 = add<ui::Label>("Label1", "ТМЦ:");
    ui::Edit& Edit1 = add<ui::Edit>("Edit1");  // the chosen item's name
    ui::Button& Button1 = add<ui::Button>("Button1", "...");
    ui::Label& Label2 = add<ui::Label>("Label2", "Количество:");
    ui::Edit& Edit2 = add<ui::Edit>("Edit2");
    ui::Label& Label_msm = add<ui::Label>("Label_msm", "");  // the item's unit, beside the quantity
    ui::Label& Label3 = add<ui::Label>("Label3", "Цена:");
    ui::Edit& Edit3 = add<ui::Edit>("Edit3");
    ui::Button& Button2 = add<ui::Button>("Button2", "Записать");
    ui::Button& Button3 = add<ui::Button>("Button3", "Отмена");

    // Written by the item list when an item is chosen.
    int ItemId = 0;
    int ItemMsmId = 0;
    // The order the line goes into, set by the lines window.
    long long StockInId = 0;

    // Chooses the item on the item list.
    void Button1Click();
    void Button2Click();
    void FormClose() override;
};

} // namespace velt
