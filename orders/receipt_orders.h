#pragma once
#include <optional>

#include "data/query.h"
#include "ui/form.h"

namespace velt {

// An order that still has lines not in stock is painted (red 255, green 238, blue 238).
std::optional<ui::Color> pendingOrderColor(const ui::RowView& row);

// The receipt orders of the raw-materials and blanks warehouses, over the shared `stock_in`
// that the stock window opens.
class TForm37 : public ui::Form {
public:
    TForm37();

    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    ui::Button& Button1 = add<ui::Button>("Button1", "Добавить");
    ui::Button& Button2 = add<ui::Button>("Button2", "Изменить");
    ui::Button& Button3 = add<ui::Button>("Button3", "Удалить");
    ui::Button& Button4 = add<ui::Button>("Button4", "Выход");

    // The accepted lines of an order, counted before it may be deleted.
    Query cnt_order_in;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    // The lines of the current order (double click and the ellipsis button).
    void OpenLines();
    void DBGridEh1TitleClick(int column);
};

} // namespace velt
