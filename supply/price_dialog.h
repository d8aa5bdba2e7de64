#pragma once
#include "ui/form.h"

namespace velt {

// The unit price (`Tag` 0) or the quantity (`Tag` 1) of the current purchase line.
class TForm66 : public ui::Form {
public:
    TForm66();

    ui::GroupBox& GroupBox1 = add<ui::GroupBox>("GroupBox1", "");
    ui::Label& Label7 = add<ui::Label>("Label7", "Цена:");
    ui::Edit& Edit1 = add<ui::Edit>("Edit1");
    ui::Button& Button1 = add<ui::Button>("Button1", "Записать");
    ui::Button& Button2 = add<ui::Button>("Button2", "Отмена");

    void Button1Click();
};

} // namespace velt
