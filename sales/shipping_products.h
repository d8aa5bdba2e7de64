#pragma once
#include "data/query.h"
#include "ui/form.h"

namespace velt {

// The request lines ready to ship (made, received into the finished-goods warehouse, with
// products not yet on a shipping request), to put on the open shipping request. It opens
// filtered to the request's responsible person; "Все" shows every line.
class TForm70 : public ui::Form {
public:
    TForm70();

    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    ui::CheckBox& CheckBox1 = add<ui::CheckBox>("CheckBox1", "Все");
    ui::Button& Button1 = add<ui::Button>("Button1", "Выбрать");
    ui::Button& Button2 = add<ui::Button>("Button2", "Выход");

    Query app_spec;
    Query ii_in_spec;

    // What the quantity entry accepted; 0 when nothing was.
    double Quantity = 0;

    void CheckBox1Click();
    void Button1Click();
};

} // namespace velt
