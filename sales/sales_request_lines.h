#pragma once
#include "data/query.h"
#include "ui/form.h"

namespace velt {

// The lines of one request to production: each a product, a quantity, a paint and a price.
// The register opens it for its current request.
class TForm42 : public ui::Form {
public:
    TForm42();

    ui::GroupBox& GroupBox1 = add<ui::GroupBox>("GroupBox1", "Заявка");
    ui::Label& Label1 = add<ui::Label>("Label1", "Номер:");
    ui::DbText& DBText1 = add<ui::DbText>("DBText1");
    ui::Label& Label2 = add<ui::Label>("Label2", "Дата пр-ва:");
    ui::DbText& DBText2 = add<ui::DbText>("DBText2");
    ui::Label& Label3 = add<ui::Label>("Label3", "Дата отгр.:");
    ui::DbText& DBText3 = add<ui::DbText>("DBText3");
    ui::Label& Label4 = add<ui::Label>("Label4", "Контрагент:");
    ui::DbText& DBText4 = add<ui::DbText>("DBText4");
    ui::Label& Label5 = add<ui::Label>("Label5", "Исполнитель:");
    ui::DbText& DBText5 = add<ui::DbText>("DBText5");
    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    ui::Button& Button1 = add<ui::Button>("Button1", "Добавить");
    ui::Button& Button2 = add<ui::Button>("Button2", "Удалить");
    ui::Button& Button3 = add<ui::Button>("Button3", "Выход");

    // The request whose lines are shown.
    long long RequestId = 0;

    Query app_spec;
    // What production raised for a line: a request for blanks, a purchase request.
    Query in_work;
    Query in_purchase;

    void FormClose() override;
    void Button1Click();
    void Button2Click();

private:
    // Opens `query` for the line and tells whether it found a row.
    bool exists(Query& query, long long lineId);
};

} // namespace velt
