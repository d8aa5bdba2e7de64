#pragma once
#include <optional>

#include "data/query.h"
#include "ui/form.h"

namespace velt {

// A line not yet in stock is painted (red 255, green 238, blue 238).
std::optional<ui::Color> pendingLineColor(const ui::RowView& row);

// The lines of the current receipt order: entered here, accepted into stock one at a
// time by a double click.
class TForm38 : public ui::Form {
public:
    TForm38();

    ui::GroupBox& GroupBox1 = add<ui::GroupBox>("GroupBox1", "Приходный ордер");
    ui::Label& Label1 = add<ui::Label>("Label1", "Номер:");
    ui::DbText& DBText1 = add<ui::DbText>("DBText1");
    ui::Label& Label2 = add<ui::Label>("Label2", "Дата:");
    ui::DbText& DBText2 = add<ui::DbText>("DBText2");
    ui::Label& Label3 = add<ui::Label>("Label3", "Сопроводит. док-т:");
    ui::DbText& DBText3 = add<ui::DbText>("DBText3");
    ui::Label& Label4 = add<ui::Label>("Label4", "Контрагент:");
    ui::DbText& DBText4 = add<ui::DbText>("DBText4");
    ui::Label& Label5 = add<ui::Label>("Label5", "Спецификация:");
    ui::DbText& DBText5 = add<ui::DbText>("DBText5");
    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    ui::Button& Button1 = add<ui::Button>("Button1", "Добавить");
    ui::Button& Button2 = add<ui::Button>("Button2", "Удалить");
    // The purchase lines being bought, to take into this order.
    ui::Button& Button3 = add<ui::Button>("Button3", "Заявка");
    ui::Button& Button4 = add<ui::Button>("Button4", "Выход");
    // The order with its lines on paper (preview, printer, PDF).
    ui::Button& Button5 = add<ui::Button>("Button5", "Печать");

    // The lines of the order StockInId.
    Query spec_in;
    // The order whose lines are shown, taken from the order list when the window opens.
    long long StockInId = 0;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    bool printout(ui::Printout& out) const override;
    // Accepts the current line into stock.
    void DBGridEh1DblClick();
    void FormActivate() override;
    void FormClose() override;
};

} // namespace velt
