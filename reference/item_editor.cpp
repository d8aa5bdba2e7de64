/*
 * Adds an inventory item, or changes the one the item list captured in EditedRow. The item list
 * fills the boxes, calls openLookups before showModal and closeLookups after it. So the
 * nomenclature, type and unit boxes read their three datasets only while the form is shown.
 * Button1Click requires a name, a type and a unit, and turns the five numeric boxes into SQL
 * numbers. It then writes the row through the shared cmd_all and re-reads the shared item list
 * with its sort kept.
 */
#include "reference/item_editor.h"

#include <stdexcept>

#include "app/forms.h"
#include "data/db_error.h"
#include "data/sql_compose.h"
#include "ui/application.h"
#include "ui/box_limits.h"

namespace velt {

TForm7::TForm7()
    : Form("TForm7", "Ведение (7)"),
      nomenclature(dm().ADO_DB, "nomenclature", "select * from cmn_inventory_items.nomenclature order by s_caption"),
      operation_state(dm().ADO_DB, "operation_state", "cmn_inventory_items.ii_type"),
      msm(dm().ADO_DB, "msm", "cmn_msm.msm") {
    watchRow(EditedRow);
    GroupBox1.body = ui::fields({{&Label1, &Edit1},
                                 {&Label2, &combo_nomenclature},
                                 {&Label3, &cb_operation_state},
                                 {&Label4, &Edit3},
                                 {&Label5, &Edit4},
                                 {&Label6, &Edit2},
                                 {&Label7, &Edit5},
                                 {&Label8, &cb_msm},
                                 {&Label9, &Edit6}});
    for (ui::Control* c : std::initializer_list<ui::Control*>{
             &Label1, &Edit1, &Label2, &combo_nomenclature, &Label3, &cb_operation_state, &Label4, &Edit3, &Label5,
             &Edit4, &Label6, &Edit2, &Label7, &Edit5, &Label8, &cb_msm, &Label9, &Edit6})
        c->setParentGroup(&GroupBox1);
    layout = ui::column({GroupBox1, ui::row({ui::stretch(), Button1, Button2})});
    defaultButton = &Button1;
    cancelButton = &Button2;
    // Only decimal keys are accepted here; the text is still converted and checked when saving.
    for (ui::Edit* e : {&Edit2, &Edit3, &Edit4, &Edit5, &Edit6}) e->setKeyFilter(ui::KeyFilter::Decimal);
    Edit1.setColumn("cmn_inventory_items.inventory_items.marka");
    Edit2.setColumn("cmn_inventory_items.inventory_items.massa");
    Edit3.setColumn("cmn_inventory_items.inventory_items.width");
    Edit4.setColumn("cmn_inventory_items.inventory_items.thick");
    Edit5.setColumn("cmn_inventory_items.inventory_items.ral_cons");
    Edit6.setColumn("cmn_inventory_items.inventory_items.massa_kg");
    combo_nomenclature.setList(&nomenclature, "id", "s_caption");
    cb_operation_state.setList(&operation_state, "id", "s_caption");
    cb_msm.setList(&msm, "id", "s_identification");
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { close(); };
}

void TForm7::openLookups() { openTogether({&nomenclature, &operation_state, &msm}); }

void TForm7::closeLookups() {
    nomenclature.close();
    operation_state.close();
    msm.close();
}

void TForm7::FormActivate() { Edit1.setFocus(); }

// Only nomenclature is closed here; the list's closeLookups closes all three after showModal
// returns.
void TForm7::FormClose() { nomenclature.close(); }

void TForm7::Button1Click() {
    if (!ui::boxesFit(*this)) return;
    std::string name = trimmed(Edit1.text());
    if (name.empty()) {
        ui::Refuse("Все поля должны быть заполнены!");
        return;
    }
    // Without these the row would be written with a type or unit nobody chose.
    if (!cb_operation_state.hasKey()) {
        ui::Refuse("Выберите тип ТМЦ в поле «Тип».");
        cb_operation_state.setFocus();
        return;
    }
    if (!cb_msm.hasKey()) {
        ui::Refuse("Выберите единицу измерения в поле «Ед. изм.».");
        cb_msm.setFocus();
        return;
    }
    // Pairs a box with the label used in its error message and with the SQL text it yields.
    struct Number {
        ui::Edit* box;
        const char* label;
        std::string sql;
    };
    // This order is read back by position below: width, thick, massa, ral_cons, massa_kg.
    Number numbers[] = {{&Edit3, "Длина (мм)", {}}, {&Edit4, "Толщина (мм)", {}}, {&Edit2, "Расх. МТР", {}},
                        {&Edit5, "Расх. краски", {}}, {&Edit6, "Масса", {}}};
    for (Number& n : numbers) {
        try {
            // The first box that does not hold a number stops the save and gets the focus; nothing
            // is written.
            n.sql = dm().NormalizeDecimal(trimmed(n.box->text()));
        } catch (const ConversionError&) {
            ui::Refuse(std::string("В поле «") + n.label + "» должно быть число.");
            n.box->setFocus();
            return;
        }
    }
    const std::string& width = numbers[0].sql;
    const std::string& thick = numbers[1].sql;
    const std::string& massa = numbers[2].sql;
    const std::string& ralCons = numbers[3].sql;
    const std::string& massaKg = numbers[4].sql;

    // If no nomenclature is chosen, id_nom is stored as 0.
    std::string nom = combo_nomenclature.hasKey() ? SqlInt(combo_nomenclature.keyAsInteger()) : "0";
    std::string paint = "0";
    // The paint flag is 1 only for a positive paint consumption. A normalized "2.5" gives 1 and
    // "0" gives 0. An empty box gives 0 without being parsed.
    if (!Edit5.text().empty()) {
        auto value = parseNumber(ralCons);
        paint = value && *value > 0.0 ? "1" : "0";
    }
    std::string type = SqlInt(cb_operation_state.keyAsInteger());
    std::string unit = SqlInt(cb_msm.keyAsInteger());

    Query& items = dm().inventory_items;
    std::string sql;
    bool adding = Tag == 1;
    // A change needs the row captured by the list; without it there is no id to update.
    if (!adding && !EditedRow) throw std::logic_error("TForm7: не передана изменяемая запись");
    // Tag 1 adds a row. The list's "Изменить" sets Tag 2, and any Tag other than 1 updates.
    if (adding)
        sql = "insert into cmn_inventory_items.inventory_items(marka, id_nom, massa,id_type, width, thick, ral, id_msm, "
              "ral_cons,massa_kg)VALUES(" +
              SqlText(name) + " , " + nom + ", " + massa + ", " + type + ", " + width + ", " + thick + ", " + paint +
              "::t_boolean" + ", " + unit + ", " + ralCons + ", " + massaKg + ")";
    else
        sql = "UPDATE cmn_inventory_items.inventory_items SET marka=" + SqlText(name) + ", massa=" + massa +
              ", id_nom=" + nom + ", id_type=" + type + ", width=" + width + ", thick=" + thick + ", ral=" + paint +
              "::t_boolean, id_msm=" + unit + ", ral_cons=" + ralCons + ", massa_kg=" + massaKg +
              " where id=" + SqlInt(EditedRow->id);
    // Another user's change since the list was read is never overwritten.
    if (!adding) lockUnchanged(dm().ADO_DB, *EditedRow);
    dm().cmd_all.setText(sql);
    // The update touched no row, so the item was deleted after the list read it.
    if (dm().cmd_all.execute() == 0) throw StaleRowError(kRowDeletedMessage);
    // Cleared so the list can tell the change was saved and skips its own re-read.
    EditedRow.reset();

    // Reopening drops the sort, so the sort is saved first and put back afterwards.
    std::string sort = items.sort();
    items.close();
    items.open();
    items.setSort(sort);
    close();
}

} // namespace velt
