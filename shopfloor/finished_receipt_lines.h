#pragma once
#include <vector>

#include "data/query.h"
#include "ui/form.h"

namespace velt {

// The receipt of finished goods of the current order of the receipt orders: an empty order
// offers the request lines whose production is finished, to mark and receive ("Сохранить");
// an order that holds lines has been received and shows them, read-only.
class TForm53 : public ui::Form {
public:
    TForm53();

    // The lines of the order StockInId.
    Query spec_in;
    // All lines of the order, whatever they came from: an order holding any is filled.
    Query cnt_lines;
    // The candidates: request lines finished or further, something made, not yet received.
    Query app_spec_in;
    // The order shown, taken from the order list when the window opens.
    long long StockInId = 0;

    ui::GroupBox& GroupBox1 = add<ui::GroupBox>("GroupBox1", "Приходный ордер");
    ui::Label& Label1 = add<ui::Label>("Label1", "Дата:");
    ui::DbText& DBText1 = add<ui::DbText>("DBText1");
    ui::Label& Label2 = add<ui::Label>("Label2", "Подразделение:");
    ui::DbText& DBText2 = add<ui::DbText>("DBText2");
    ui::Label& Label3 = add<ui::Label>("Label3", "Склад отгрузки:");
    ui::DbText& DBText3 = add<ui::DbText>("DBText3");
    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    ui::Grid& DBGridEh2 = add<ui::Grid>("DBGridEh2");
    ui::Button& Button1 = add<ui::Button>("Button1", "Принять");
    ui::Button& Button2 = add<ui::Button>("Button2", "Принять все");
    ui::Button& Button3 = add<ui::Button>("Button3", "Сохранить");
    ui::Button& Button4 = add<ui::Button>("Button4", "Отмена");

    void FormActivate() override;
    void FormClose() override;
    // Marks the current candidate, or unmarks it (also the double click).
    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    // The ids of the candidates shown with this mark (accept_stock), top to bottom.
    std::vector<long long> shownLines(long long acceptStock) const;
};

} // namespace velt
