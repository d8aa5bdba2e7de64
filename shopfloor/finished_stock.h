#pragma once
#include "data/query.h"
#include "ui/form.h"

namespace velt {

// What the warehouses of finished goods and blanks hold, over the window's own `stock` that
// the main menu opens; the entry to their receipt orders and to shipping.
class TForm50 : public ui::Form {
public:
    TForm50();

    // The stock rows of the warehouses of type 0 (finished goods) and 1 (blanks).
    Query stock;

    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    ui::Button& Button1 = add<ui::Button>("Button1", "Приход");
    // Moving goods between warehouses: the button is there and does nothing.
    ui::Button& Button2 = add<ui::Button>("Button2", "Перемещение");
    // Shipping: the shipping requests (TForm67) in their mode 50; off until that window is
    // built (it is wired when the shipping requests join).
    ui::Button& Button3 = add<ui::Button>("Button3", "Отгрузка");
    // A search box beside the buttons; it filters nothing.
    ui::Edit& Edit1 = add<ui::Edit>("Edit1");
    ui::Button& Button4 = add<ui::Button>("Button4", "Выход");
    // The movements of the current row's product in its paint: its card.
    ui::Button& Button5 = add<ui::Button>("Button5", "Карточка");

    // The receipt orders of these warehouses.
    void Button1Click();
    void Button3Click();
    void Button5Click();
};

} // namespace velt
