#pragma once
#include "ui/form.h"

namespace velt {

// What the warehouses of raw materials and blanks hold, over the shared `stock` that the
// main menu opens; the entry to the receipt orders.
class TForm36 : public ui::Form {
public:
    TForm36();

    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    ui::Button& Button1 = add<ui::Button>("Button1", "Приход");
    // Materials going out to production: the issue window.
    ui::Button& Button2 = add<ui::Button>("Button2", "Расход");
    ui::Button& Button3 = add<ui::Button>("Button3", "Выход");
    // The movements of the current row's item: its card.
    ui::Button& Button4 = add<ui::Button>("Button4", "Карточка");

    void Button1Click();
    void Button2Click();
    void Button4Click();
};

} // namespace velt
