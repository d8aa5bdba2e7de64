#pragma once
#include "ui/form.h"

namespace velt {

// The quantity of a request line to put on a shipping request. The line chooser fills the
// box with what is made and not yet on a shipping request and receives what was accepted.
class TForm71 : public ui::Form {
public:
    TForm71();

    ui::GroupBox& GroupBox1 = add<ui::GroupBox>("GroupBox1", "Заявка на отгрузку №");
    ui::Label& Label1 = add<ui::Label>("Label1", "Количество:");
    ui::Edit& Edit1 = add<ui::Edit>("Edit1");
    ui::Button& Button1 = add<ui::Button>("Button1", "Записать");
    ui::Button& Button2 = add<ui::Button>("Button2", "Отмена");

    void Button1Click();
};

} // namespace velt
