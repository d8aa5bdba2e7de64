#pragma once
#include "data/query.h"
#include "ui/form.h"

namespace velt {

// The rows of one shipping request, opened from the list for its current request. In mode
// 32 sales put request lines on it and take rows off; in mode 50 the warehouse ticks the
// rows it has picked and ships them.
class TForm69 : public ui::Form {
public:
    TForm69();

    ui::GroupBox& GroupBox1 = add<ui::GroupBox>("GroupBox1", "Заявка");
    ui::Label& Label1 = add<ui::Label>("Label1", "Номер:");
    ui::DbText& DBText1 = add<ui::DbText>("DBText1");
    ui::Label& Label2 = add<ui::Label>("Label2", "Дата отгр.:");
    ui::DbText& DBText2 = add<ui::DbText>("DBText2");
    ui::Label& Label3 = add<ui::Label>("Label3", "Контрагент:");
    ui::DbText& DBText3 = add<ui::DbText>("DBText3");
    ui::Label& Label4 = add<ui::Label>("Label4", "Исполнитель:");
    ui::DbText& DBText4 = add<ui::DbText>("DBText4");
    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    ui::Button& Button1 = add<ui::Button>("Button1", "Добавить");
    ui::Button& Button2 = add<ui::Button>("Button2", "Удалить");
    ui::Button& Button3 = add<ui::Button>("Button3", "Отгрузить");
    ui::Button& Button4 = add<ui::Button>("Button4", "Выход");
    // The request with its rows on paper (preview, printer, PDF), in both modes.
    ui::Button& Button5 = add<ui::Button>("Button5", "Печать");

    // The shipping request shown, as the list remembered it.
    long long ShippingRequestId = 0;
    int PersonId = 0;
    int ContractorId = 0;

    Query app_spec;

    void FormActivate() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button5Click();
    bool printout(ui::Printout& out) const override;
    // The "!" cell or a double click (mode 50): the row's pick mark.
    void TogglePick();
};

} // namespace velt
