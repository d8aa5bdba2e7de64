#pragma once
#include "data/query.h"
#include "ui/form.h"

namespace velt {

// Every purchase line being bought, of every request; the receipt-order lines window opens
// it to take the selected lines into its order.
class TForm65 : public ui::Form {
public:
    TForm65();

    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    ui::Button& Button2 = add<ui::Button>("Button2", "Выбрать");
    ui::Button& Button4 = add<ui::Button>("Button4", "Выход");

    Query purchase_spec;

    void Button2Click();
};

} // namespace velt
