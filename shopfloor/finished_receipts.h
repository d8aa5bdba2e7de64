#pragma once
#include "data/query.h"
#include "ui/form.h"

namespace velt {

// The receipt orders of the warehouses of finished goods and blanks, over the window's own
// `stock_in` that the stock window opens; each order names the producing department.
class TForm51 : public ui::Form {
public:
    TForm51();

    // The orders, newest first.
    Query stock_in;
    // The accepted lines of an order, counted before it may be deleted.
    Query cnt_order_in;

    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    ui::Button& Button1 = add<ui::Button>("Button1", "Добавить");
    // The button is there and does nothing: an order is filled once and then only viewed.
    ui::Button& Button2 = add<ui::Button>("Button2", "Изменить");
    ui::Button& Button3 = add<ui::Button>("Button3", "Удалить");
    ui::Button& Button4 = add<ui::Button>("Button4", "Выход");

    void Button1Click();
    void Button3Click();
    // The receipt of the current order (double click and the ellipsis button).
    void OpenReceipt();
};

} // namespace velt
