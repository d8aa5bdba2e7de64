/*
 * Links a form's Edit boxes to the sizes of the database columns they name. applyColumnLimits,
 * which showModal runs before FormActivate, looks each column up in the column catalog once and
 * sets a character, integer or digit limit. boxesFit later checks the boxes' current texts against
 * those limits and reports the first one that fails.
 */
#include "ui/box_limits.h"

#include <stdexcept>

#include "data/column_catalog.h"
#include "ui/application.h"
#include "ui/control.h"
#include "ui/form.h"

namespace velt::ui {

void applyColumnLimits(Form& form, Connection& connection) {
    for (auto& c : form.controls()) {
        if (c->kind() != ControlKind::Edit) continue;
        auto& box = static_cast<Edit&>(*c);
        // Boxes with no column are skipped. So are boxes already resolved, so showing a form again
        // queries the catalog no more; setColumn clears the mark.
        if (box.column().empty() || box.hasResolvedColumn()) continue;
        auto info = ColumnCatalog::find(connection, box.column());
        // Inside dispatch this lands in the std::exception clause, which rolls back and shows the
        // text.
        if (!info) throw std::logic_error(form.name() + "." + box.name() + ": нет поля " + box.column());
        switch (info->kind) {
        case ColumnInfo::Kind::Text: box.setMaxLength(info->maxChars); break;
        case ColumnInfo::Kind::Integer: box.setIntegerLimit(info->maxInteger); break;
        case ColumnInfo::Kind::Decimal: box.setDecimalLimit(info->intDigits); break;
        // No limit, but the box is still marked resolved below, so it is not looked up again.
        case ColumnInfo::Kind::Other: break;
        }
        box.markColumnResolved();
    }
}

bool boxesFit(Form& form) {
    for (auto& c : form.controls()) {
        if (c->kind() != ControlKind::Edit) continue;
        auto& box = static_cast<Edit&>(*c);
        std::string problem = box.limitProblem();
        if (problem.empty()) continue;
        Control* label = form.labelOf(box);
        std::string name = label ? label->caption() : box.name();
        while (!name.empty() && (name.back() == ':' || name.back() == ' ')) name.pop_back();
        MessageBox("В поле «" + name + "» можно ввести " + problem + ".", "Ошибка", Icon::Stop);
        // Only the first failing box is reported and focused.
        box.setFocus();
        return false;
    }
    return true;
}

} // namespace velt::ui
