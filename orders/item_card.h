#pragma once
#include <string>

#include "data/query.h"
#include "ui/form.h"

namespace velt {

// The text of an item's card: the stock movements of one item (and paint) in a period, read
// from the movement ledger. Parameters: :id_ii, :id_ral (-1 for every paint), :d1 and :d2 (the
// period, both days included). Rows, each with `kind`:
//   0  "Остаток на начало" of each warehouse that held the item at the period's start or moves
//      it in the period (its balance and reserve then), by warehouse name;
//   1  each movement, in the order it was made: date and time, the document (the cause by
//      name with its document number; an undo names what it undoes), warehouse, in, out,
//      reserved, released, the warehouse row's balance and reserve after it, who made it;
//   2  "Итого" of in and out (`total` = 1), when the card has any row.
// Reads the period through the ledger's index by item and time, and each warehouse row's
// balance at the start through its newest earlier movement, so the card costs what the
// period holds, however long the ledger is.
std::string itemCardQueryText();

// "Карточка ТМЦ (74)": what happened to one item in the warehouses over a period, movement by
// movement, as the storekeeper's paper card kept it. Opened from the stock windows for the
// item of their current row.
class TForm74 : public ui::Form {
public:
    TForm74();

    // Every paint of the item.
    static constexpr long long kAnyPaint = -1;
    // The item (and paint) the card shows; `openFor` sets them.
    long long ItemId = 0;
    long long PaintId = kAnyPaint;
    // Shows the card of an item (of one paint, or kAnyPaint) modally.
    void openFor(long long item, long long paint);

    Query moves;  // itemCardQueryText()
    Query item;   // the item's and the paint's names

    ui::Label& Label1 = add<ui::Label>("Label1", "");  // the item (and its paint)
    ui::Label& Label2 = add<ui::Label>("Label2", "С");
    ui::DatePicker& DateTimePicker1 = add<ui::DatePicker>("DateTimePicker1");
    ui::Label& Label3 = add<ui::Label>("Label3", "По");
    ui::DatePicker& DateTimePicker2 = add<ui::DatePicker>("DateTimePicker2");
    ui::Button& Button1 = add<ui::Button>("Button1", "Показать");
    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    ui::Button& Button2 = add<ui::Button>("Button2", "Печать");
    ui::Button& Button3 = add<ui::Button>("Button3", "Выход");

    // Each showing names the item and starts at this month, from its first day to today.
    void FormActivate() override;
    void FormClose() override;
    // "Показать": the movements of the chosen period.
    void Button1Click();
    void Button2Click();
    bool printout(ui::Printout& out) const override;
};

} // namespace velt
