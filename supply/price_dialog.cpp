/*
 * Handles the one-field dialog that writes either the unit price or the quantity of the line
 * currently selected in Form62's purchase_spec list. It goes through the locking purchase actions,
 * reopens that list on the same row, closes, and only then reports lines that reached stock or
 * were deleted.
 */
#include "supply/price_dialog.h"

#include "app/forms.h"
#include "data/db_error.h"
#include "data/row_access.h"
#include "supply/purchase_actions.h"
#include "supply/purchase_lines.h"
#include "ui/application.h"
#include "ui/box_limits.h"

namespace velt {

TForm66::TForm66() : Form("TForm66", "Ведение цены (66)") {
    Edit1.setKeyFilter(ui::KeyFilter::DecimalComma);
    Label7.setParentGroup(&GroupBox1);
    Edit1.setParentGroup(&GroupBox1);
    GroupBox1.body = ui::fields({{&Label7, &Edit1}});
    layout = ui::column({GroupBox1, ui::row({ui::stretch(), Button1, Button2})});
    defaultButton = &Button1;
    cancelButton = &Button2;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { close(); };
}

void TForm66::Button1Click() {
    if (!ui::boxesFit(*this)) return;
    std::string typed = trimmed(Edit1.text());
    // An empty entry is refused before the list is even looked at, and the dialog stays open.
    if (typed.empty()) {
        ui::Refuse("Цена не может быть 0");
        return;
    }
    Query& lines = forms().Form62->purchase_spec;
    // Without an open, non-empty list there is no line to change, so the dialog stays open and
    // shows no message.
    if (!lines.isActive() || lines.isEmpty()) return;
    TDataModule6& d = dm();
    std::string value = d.NormalizeDecimal(typed);
    long long id = lines.field("id").asInteger();
    PurchaseLineOutcome done;
    // A non-zero Tag is quantity mode: the typed text is parsed for the below-need check and
    // passed normalised as the stored value. Tag 0 writes the price.
    if (Tag != 0) {
        auto quantity = parseNumber(typed);
        if (!quantity) throw ConversionError("'" + typed + "' не является числом");
        done = SetPurchaseLineQuantity(d.ADO_DB, id, *quantity, value);
    } else {
        done = SetPurchaseLinePrice(d.ADO_DB, id, value);
    }
    // BelowNeed keeps the dialog open for another try; every other outcome closes it.
    if (done == PurchaseLineOutcome::BelowNeed) {
        ui::Refuse("Количество не может быть меньше потребности");
        return;
    }
    // Reopening loses the position, so the record number is saved and restored, but only when the
    // reopened list has rows.
    int rec = lines.recNo();
    lines.close();
    lines.open();
    if (!lines.isEmpty()) lines.setRecNo(rec);
    close();
    // What happened to the line meanwhile is told after the list shows it as it is.
    if (done == PurchaseLineOutcome::InStock) ui::Refuse("Строка уже на складе: её цена и количество не меняются.");
    if (done == PurchaseLineOutcome::Gone) ui::Refuse(kRowDeletedMessage);
}

} // namespace velt
