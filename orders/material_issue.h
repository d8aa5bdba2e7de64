#pragma once
#include "ui/form.h"

namespace velt {

// The issue rows waiting at the raw-materials warehouse, over the shared `spec_out`: each row
// gets the warehouse it leaves from (the ellipsis of "Склад отгрузки" opens TForm57), and
// "Отгрузить" or a double click issues the current row's line.
//
// Opened by "Расход" of the stock window TForm36, which opens `dm().spec_out`, makes
// `Button1` ("Отгрузить", hidden until then) visible, calls showModal() and closes
// `spec_out` afterwards. No Tag is read. Closing the window switches the filter of
// `spec_out` off and closes it.
class TForm47 : public ui::Form {
public:
    TForm47();

    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    ui::Button& Button1 = add<ui::Button>("Button1", "Отгрузить");
    ui::Button& Button2 = add<ui::Button>("Button2", "Выход");

    // Issues the line of the current row.
    void Button1Click();
    // Opens the warehouse chooser for the current row.
    void DBGridEh1CellButtonClick();
    void FormClose() override;
};

} // namespace velt
