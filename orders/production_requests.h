#pragma once
#include "data/query.h"
#include "ui/form.h"

namespace velt {

// The production-request register: every request line with its material and paint needs
// against free stock; a double click takes the current line into work.
class TForm55 : public ui::Form {
public:
    TForm55();

    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    ui::CheckBox& CheckBox1 = add<ui::CheckBox>("CheckBox1", "Все");
    // Shown only while the shift journal has the register open.
    ui::Button& Button1 = add<ui::Button>("Button1", "Очистить работы");
    ui::Button& Button4 = add<ui::Button>("Button4", "Выход");

    // The register, opened by whoever shows the window and closed afterwards.
    Query app_spec;

    void DBGridEh1DblClick();
    void Button1Click();
    void CheckBox1Click();
    void FormActivate() override;
};

} // namespace velt
