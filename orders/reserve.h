#pragma once
#include "ui/form.h"

namespace velt {

// The reserve window of one product: its request lines (the shared app_spec, opened and
// filtered by the current-production list) with material and paint needs against free
// stock; "Резерв" or a double click takes the current line into work.
class TForm48 : public ui::Form {
public:
    TForm48();

    ui::Label& Label1 = add<ui::Label>("Label1", "Изделие");
    ui::DbText& DBEdit1 = add<ui::DbText>("DBEdit1");
    ui::Label& Label2 = add<ui::Label>("Label2", "ТМЦ");
    ui::DbText& DBEdit2 = add<ui::DbText>("DBEdit2");
    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    ui::Button& Button1 = add<ui::Button>("Button1", "Резерв");
    ui::Button& Button4 = add<ui::Button>("Button4", "Выход");

    void Button1Click();
    void DBGridEh1DblClick();
};

} // namespace velt
