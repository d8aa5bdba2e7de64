#pragma once
#include "data/query.h"
#include "ui/form.h"

namespace velt {

// A new line of a request to production: a product that has a technological process, its
// quantity, its paint where the product is painted, and its sale price.
class TForm44 : public ui::Form {
public:
    TForm44();

    ui::GroupBox& GroupBox1 = add<ui::GroupBox>("GroupBox1", "Заявка в производство №");
    ui::Label& Label1 = add<ui::Label>("Label1", "Изделие:");
    ui::Edit& Edit1 = add<ui::Edit>("Edit1");  // the chosen product's name
    ui::Button& Button1 = add<ui::Button>("Button1", "...");
    ui::Label& Label2 = add<ui::Label>("Label2", "Себестоимость (с НДС):");
    ui::DbText& DBText1 = add<ui::DbText>("DBText1");
    ui::Label& Label3 = add<ui::Label>("Label3", "Количество:");
    ui::Edit& Edit2 = add<ui::Edit>("Edit2");
    ui::Label& Label_msm = add<ui::Label>("Label_msm", "");  // the product's unit, beside the quantity
    ui::Label& Label4 = add<ui::Label>("Label4", "RAL:");
    ui::LookupBox& DBLookupComboBox1 = add<ui::LookupBox>("DBLookupComboBox1");
    ui::Label& Label5 = add<ui::Label>("Label5", "Цена:");
    ui::Edit& Edit3 = add<ui::Edit>("Edit3");
    ui::Button& Button2 = add<ui::Button>("Button2", "Записать");
    ui::Button& Button3 = add<ui::Button>("Button3", "Отмена");

    // What the item chooser writes into.
    int ItemId = 0;
    int ItemRal = 0;    // 1 when the product is painted
    int ItemGdsId = 0;  // the material of its technological process

    // The paints.
    Query ral;
    // The chosen product's cost price with tax.
    Query cost_price;
    // Whether the product is on the request already.
    Query cnt_ii;

    void FormClose() override;
    void Button1Click();
    void Button2Click();

private:
    // Locks the request (a line is added to a request that is still there) and tells
    // whether the product is on it already.
    bool onRequest(long long requestId);
};

} // namespace velt
