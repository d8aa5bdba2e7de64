#pragma once
#include "data/query.h"
#include "ui/form.h"

namespace velt {

// Current production, product by product: what is ordered, made and left to make, and the
// material need against free stock; a double click opens the reserve window of the product.
class TForm46 : public ui::Form {
public:
    TForm46();

    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    // On the panel as it always was; it does nothing.
    ui::Button& Button1 = add<ui::Button>("Button1", "Краска");
    ui::Button& Button4 = add<ui::Button>("Button4", "Выход");

    // The list, opened by the main menu and closed afterwards.
    Query app_spec;

    void DBGridEh1DblClick();
};

} // namespace velt
