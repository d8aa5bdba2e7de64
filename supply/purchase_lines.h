#pragma once
#include "data/query.h"
#include "ui/form.h"

namespace velt {

// The lines of one purchase request: items with quantity and unit price, moved between
// drafting and purchasing by a double click.
class TForm62 : public ui::Form {
public:
    TForm62();

    ui::GroupBox& GroupBox1 = add<ui::GroupBox>("GroupBox1", "Заявка");
    ui::Label& Label1 = add<ui::Label>("Label1", "Номер:");
    ui::DbText& DBText1 = add<ui::DbText>("DBText1");
    ui::Label& Label2 = add<ui::Label>("Label2", "Контрагент:");
    ui::DbText& DBText2 = add<ui::DbText>("DBText2");
    ui::Label& Label3 = add<ui::Label>("Label3", "Исполнитель:");
    ui::DbText& DBText3 = add<ui::DbText>("DBText3");
    ui::Label& Label4 = add<ui::Label>("Label4", "Дата отгр.:");
    ui::DbText& DBText4 = add<ui::DbText>("DBText4");
    ui::Label& Label5 = add<ui::Label>("Label5", "Спецификация:");
    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    ui::Button& Button1 = add<ui::Button>("Button1", "Добавить");
    ui::Button& Button3 = add<ui::Button>("Button3", "Удалить");
    ui::Button& Button4 = add<ui::Button>("Button4", "Выход");
    // The request with its lines on paper (preview, printer, PDF).
    ui::Button& Button5 = add<ui::Button>("Button5", "Печать");

    // The request whose lines are shown.
    int PurchaseDocId = 0;
    Query purchase_spec;

    void Button1Click();
    void Button3Click();
    void Button5Click();
    bool printout(ui::Printout& out) const override;
    // Moves the current line between drafting and purchasing.
    void DBGridEh1DblClick();
    // The cell buttons of "Количество" and "Цена": the price and quantity dialog.
    void DBGridEh1CellButton(int column);
    void FormClose() override;
};

} // namespace velt
