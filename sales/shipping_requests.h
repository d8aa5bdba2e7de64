#pragma once
#include "data/query.h"
#include "ui/form.h"

namespace velt {

// The shipping requests. `Tag` 32 (the main menu) lets sales add requests and put lines on
// them; 50 (the finished-goods warehouse) hides "Добавить": the warehouse picks and ships.
// Whoever opens it sets `Tag`; the list opens `stock_out` on activation and closes it on close.
class TForm67 : public ui::Form {
public:
    TForm67();

    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    ui::Button& Button1 = add<ui::Button>("Button1", "Добавить");
    ui::Button& Button2 = add<ui::Button>("Button2", "Выход");

    Query stock_out;

    void FormActivate() override;
    void FormClose() override;
    void Button1Click();
    void DBGridEh1DblClick();
};

} // namespace velt
