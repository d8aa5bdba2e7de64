#pragma once
#include <optional>

#include "data/query.h"
#include "ui/form.h"

namespace velt {

// The text of the window's query `gds_needed`.
const char* demandQueryText();

// Colours of a demand row by what is to buy, rounded to whole units (halves to even): to
// buy pink on dark red, a surplus light green on green, nothing to buy unchanged.
std::optional<ui::Color> demandBackground(double toBuy);
std::optional<ui::Color> demandText(double toBuy);

// How much of each bought material the requests not yet in production need, how much the
// warehouses hold and how much is to buy. Read only; the main menu opens its query.
class TForm59 : public ui::Form {
public:
    TForm59();

    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    ui::Button& Button4 = add<ui::Button>("Button4", "Выход");

    Query gds_needed;
};

} // namespace velt
