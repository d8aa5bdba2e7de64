#pragma once
#include "data/query.h"
#include "ui/form.h"

namespace velt {

// Chooses the warehouse an issue row leaves from, among the warehouses holding a stock row of
// the row's item. Its opener (TForm47) sets `IssueRowId` to the row (the current row of
// `dm().spec_out`), opens `stk_id` for the row's item before showing it and closes it after.
class TForm57 : public ui::Form {
public:
    TForm57();

    ui::Label& Label1 = add<ui::Label>("Label1", "Склад отгрузки:");
    ui::LookupBox& DBLookupComboBox1 = add<ui::LookupBox>("DBLookupComboBox1");
    ui::Button& Button1 = add<ui::Button>("Button1", "Выбрать");
    ui::Button& Button2 = add<ui::Button>("Button2", "Выход");

    // One entry per stock row of the item (parameter `id_ii`): the warehouse and its reserve.
    Query stk_id;
    // The issue row the choice is for (`id` of stk_stocks.spec_out).
    long long IssueRowId = 0;

    void Button1Click();
};

} // namespace velt
