/*
 * Takes a quantity for the current line of Form70's app_spec and checks it against that line's
 * done_shipped. If the quantity is accepted, it is stored in Form70's Quantity before the dialog
 * closes. Отмена closes the dialog and leaves Quantity untouched.
 */
#include "sales/quantity_dialog.h"

#include "app/forms.h"
#include "data/db_error.h"
#include "data/values.h"
#include "sales/shipping_actions.h"
#include "sales/shipping_products.h"
#include "ui/application.h"
#include "ui/box_limits.h"

namespace velt {

TForm71::TForm71() : Form("TForm71", "Ввод количества (71)") {
    Edit1.setKeyFilter(ui::KeyFilter::Decimal);
    Edit1.setColumn("stk_stocks.spec_out.cnt_gds");
    Label1.setParentGroup(&GroupBox1);
    Edit1.setParentGroup(&GroupBox1);
    GroupBox1.body = ui::fields({{&Label1, &Edit1}});
    layout = ui::column({GroupBox1, ui::row({ui::stretch(), Button1, Button2})});
    defaultButton = &Button1;
    cancelButton = &Button2;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { close(); };
}

void TForm71::Button1Click() {
    if (!ui::boxesFit(*this)) return;
    std::string typed = trimmed(Edit1.text());
    if (typed.empty()) {
        ui::Refuse("Цена не может быть 0");
        return;
    }
    TForm70& chooser = *forms().Form70;
    Query& lines = chooser.app_spec;
    // Without a current line in the chooser there is no limit to check against, so the dialog
    // stays open.
    if (!lines.isActive() || lines.isEmpty()) return;
    // A text that is no number is a conversion error, and nothing is handed over.
    dm().NormalizeDecimal(typed);
    auto q = parseNumber(typed);
    if (!q) throw ConversionError("'" + typed + "' не является числом");
    // The 1e-9 margin lets a quantity equal to done_shipped pass despite float rounding: 2.5
    // against 2.5 is accepted, while 2.6 is refused.
    if (*q > lines.field("done_shipped").asFloat() + 1e-9) {
        ui::Refuse(kTooMuchMessage);
        return;
    }
    chooser.Quantity = *q;
    close();
}

} // namespace velt
