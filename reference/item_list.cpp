/*
 * Shows the shared inventory_items list, both as the item directory and as a chooser for other
 * forms. ItemSearch lays the typed search over whatever filter the list had when shown, and puts
 * that filter back on close. paintedRowColor marks items with paint, both in this grid and in the
 * chooser. Button2Click edits through TForm7 when Tag is 0; otherwise it hands the current item to
 * a form chosen by Tag. Deleting first checks every place in kItemUses, and the grid's cell button
 * opens the item's processes.
 */
#include "reference/item_list.h"

#include "app/forms.h"
#include "data/row_access.h"
#include "data/sql_compose.h"
#include "orders/receipt_line_editor.h"
#include "reference/item_editor.h"
#include "reference/process_editor.h"
#include "reference/process_list.h"
#include "reference/row_uses.h"
#include "sales/sales_request_line_editor.h"
#include "supply/purchase_line_editor.h"
#include "ui/application.h"
#include "ui/directory_list.h"

namespace velt {

// Keeps the filter found when the list is shown; an unfiltered dataset keeps none.
void ItemSearch::begin(Dataset& dataset) { base_ = dataset.isFiltered() ? dataset.filter() : std::string(); }

void ItemSearch::apply(Dataset& dataset, const std::string& typed) {
    // Example: with base "id_nom=5", typed text gives "(id_nom=5) and " followed by the marka
    // search. An empty box goes back to "id_nom=5", or to no filter at all when there was no base.
    if (typed.empty()) {
        if (base_.empty()) {
            dataset.setFiltered(false);
            return;
        }
        dataset.setFilter(base_);
    } else {
        std::string like = ui::searchFilter("marka", typed, true);
        dataset.setFilter(base_.empty() ? like : "(" + base_ + ") and " + like);
    }
    dataset.setFiltered(true);
}

void ItemSearch::end(Dataset& dataset) {
    if (base_.empty()) {
        dataset.setFiltered(false);
    } else {
        dataset.setFilter(base_);
        dataset.setFiltered(true);
    }
    // Cleared so the next begin reads the dataset's filter afresh.
    base_.clear();
}

namespace {

// Everything that names an item. Nothing in the schema refuses its delete, yet each of them
// would be left pointing at nothing.
const std::vector<RowUse> kItemUses = {
    {"mnf_proc_tech.proc_tech", "id_inventory_items", "техпроцессы"},
    {"mnf_proc_tech.proc_tech", "id_gds", "техпроцессы"},
    {"mnf_operation.operation", "id_inventory_items", "техпроцессы"},
    {"mnf_app.app_spec", "id_ii", "заявки"},
    {"mnf_app.app_spec", "id_gds", "заявки"},
    {"mnf_app.app_spec", "id_ral", "заявки"},
    {"stk_stocks.stock", "id_ii", "складские остатки"},
    {"stk_stocks.stock", "id_ral", "складские остатки"},
    {"stk_stocks.spec_in", "id_gds", "приходные ордера"},
    {"stk_stocks.spec_out", "id_gds", "выдача и отгрузка"},
    {"stk_purchase.purchase_spec", "id_gds", "закупки"},
    {"stk_purchase.purchase_spec", "id_item", "закупки"},
    {"accounts_dep.smena", "i_id", "журнал смен"},
    {"accounts_dep.smena", "id_gds_use", "журнал смен"},
};

} // namespace

std::optional<ui::Color> paintedRowColor(const ui::RowView& row) {
    // Any nonzero ral colours the row; otherwise the grid's own colour is kept.
    if (row.number("ral") != 0) return kPaintedRowColor;
    return std::nullopt;
}

TForm3::TForm3()
    : Form("TForm3", "ТМЦ (3)"),
      pt_cnt(dm().ADO_DB, "pt_cnt",
             "select count(*) as cnt from mnf_proc_tech.proc_tech pt where pt.id_inventory_items = :id_ii") {
    DBGridEh1.setDataset(&dm().inventory_items);
    DBGridEh1.setColumns({
        {"Наименование", "marka"},
        {"Вид номенклатуры", "s_nom"},
        {"Себес.", "cost_price"},
        {"Ед. изм.", "s_identification", ui::Align::Center},
        {"Длина", "width"},
        {"Толщина", "thick"},
        {"Масса", "massa_kg"},
        {"Расх. МТР", "massa"},
        {"Краска", "s_ral", ui::Align::Center},
        {"Расх. кр.", "ral_cons"},
        {"Тип ТМЦ", "s_type"},
        {"ТП", "tp_cnt", ui::Align::Center},
        {"", "", ui::Align::Left, false, true},
    });
    DBGridEh1.rowColor = paintedRowColor;
    ui::setUpDirectoryList(*this, {&DBGridEh1, &Button1, &Button2, &Button3, &Edit1, &Button8, "marka", true});
    defaultButton = &Button2;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { Button3Click(); };
    Edit1.onChange = [this] { Edit1Change(); };
    DBGridEh1.onTitleClick = [this](int column) { DBGridEh1TitleClick(column); };
    DBGridEh1.onCellButton = [this](int) { DBGridEh1CellButtonClick(); };
}

void TForm3::FormActivate() {
    Query& ds = dm().inventory_items;
    ds.open();
    ds.setSort("marka, s_nom ASC");
    search_.begin(ds);
    if (Edit1.isVisible()) Edit1.setFocus();
}

void TForm3::FormClose() {
    Query& ds = dm().inventory_items;
    // A search lasts while the list is shown; the opener's own filter is left as it was.
    if (!Edit1.text().empty()) Edit1.setText({});
    search_.end(ds);
    ds.close();
    // The next add starts with no preset nomenclature unless DefaultNom is set again.
    DefaultNom = -1;
}

void TForm3::Edit1Change() { search_.apply(dm().inventory_items, Edit1.text()); }

void TForm3::DBGridEh1TitleClick(int column) {
    Query& ds = dm().inventory_items;
    const std::string& field = DBGridEh1.columns[column].field;
    bool descending = ds.sort().find("DESC") != std::string::npos;
    if (field == "marka") ds.setSort(descending ? "marka, s_nom ASC" : "marka DESC, s_nom ASC");
    if (field == "s_nom") ds.setSort(descending ? "s_nom, marka ASC" : "s_nom DESC, marka ASC");
}

void TForm3::Button1Click() {
    Query& ds = dm().inventory_items;
    int rec = ds.recNo();
    TForm7& editor = *forms().Form7;
    for (ui::Edit* e : {&editor.Edit1, &editor.Edit2, &editor.Edit3, &editor.Edit4, &editor.Edit5, &editor.Edit6})
        e->setText({});
    editor.openLookups();
    // A negative DefaultNom leaves the nomenclature box empty; otherwise that nomenclature is
    // preselected.
    if (DefaultNom < 0) editor.combo_nomenclature.setKeyValue(std::string());
    else editor.combo_nomenclature.setKeyValue(DefaultNom);
    editor.Tag = 1;
    editor.EditedRow.reset();
    editor.showModal();
    editor.closeLookups();
    // Goes back to the row that was current before the add.
    ds.setRecNo(rec);
}

void TForm3::Button2Click() {
    Query& ds = dm().inventory_items;
    if (!ds.isActive() || ds.isEmpty()) return;
    int rec = ds.recNo();
    auto text = [&ds](const char* name) { return ds.field(name).asString(); };
    long long id = ds.field("id").asInteger();
    switch (Tag) {
    case 0: {
        TForm7& editor = *forms().Form7;
        editor.openLookups();
        // Any Tag other than 1 makes TForm7 update the captured row.
        editor.Tag = 2;
        // Every column the editor writes is captured, so the editor's lockUnchanged can refuse the
        // save if any of them changed.
        editor.EditedRow = rowImageOf(ds, "cmn_inventory_items.inventory_items", "id",
                                      {"marka", "massa", "width", "thick", "ral_cons", "massa_kg", "ral", "id_nom",
                                       "id_type", "id_msm"});
        editor.Edit1.setText(trimmed(text("marka")));
        editor.Edit2.setText(trimmed(text("massa")));
        editor.Edit3.setText(trimmed(text("width")));
        editor.Edit4.setText(trimmed(text("thick")));
        editor.Edit5.setText(trimmed(text("ral_cons")));
        editor.Edit6.setText(trimmed(text("massa_kg")));
        editor.combo_nomenclature.setKeyValue(text("id_nom"));
        editor.cb_operation_state.setKeyValue(text("id_type"));
        editor.cb_msm.setKeyValue(text("id_msm"));
        editor.showModal();
        editor.closeLookups();
        // Closed unsaved, perhaps refused because another user changed the item: the list is
        // read again, so that it shows the row as it is now and opens it afresh.
        if (editor.EditedRow) ui::reopenAt(ds, rec);
        break;
    }
    // Tag 3 fills the process editor's material box; Tag 33 fills both of its product boxes.
    case 3: {
        TForm33& process = *forms().Form33;
        process.Edit4.setText(trimmed(text("marka")));
        process.MaterialId = int(id);
        close();
        break;
    }
    case 33: {
        TForm33& process = *forms().Form33;
        process.Edit2.setText(trimmed(text("marka")));
        process.Edit3.setText(trimmed(text("marka")));
        process.ProductId = int(id);
        close();
        break;
    }
    // Tag 4 also hands over the item's unit id and shows the unit's name.
    case 4: {
        TForm40& line = *forms().Form40;
        line.Edit1.setText(trimmed(text("marka")));
        line.ItemId = int(id);
        line.ItemMsmId = ds.field("id_msm").asInt();
        line.Label_msm.setCaption(trimmed(text("s_identification")));
        close();
        break;
    }
    // Tag 5 accepts only an item that has at least one process, counted afresh through pt_cnt.
    // Otherwise the list stays open.
    case 5: {
        pt_cnt.close();
        pt_cnt.setParam("id_ii", id);
        pt_cnt.open();
        long long processes = pt_cnt.field("cnt").asInteger();
        pt_cnt.close();
        if (processes > 0) {
            TForm44& line = *forms().Form44;
            line.Edit1.setText(trimmed(text("marka")));
            line.ItemId = int(id);
            line.Label_msm.setCaption(text("s_identification"));
            line.ItemRal = ds.field("ral").asInt();
            line.ItemGdsId = ds.field("id_gds").asInt();
            close();
        } else {
            ui::Refuse("Техпроцесс не найден!");
        }
        break;
    }
    case 63: {
        TForm63& line = *forms().Form63;
        line.Edit2.setText(trimmed(text("marka")));
        line.PurchaseItemId = int(id);
        line.Label2.setCaption(text("s_identification"));
        close();
        break;
    }
    // Any other Tag does nothing but restore the row.
    default:
        break;
    }
    // Runs after close as well, returning the shared list to that row.
    ds.setRecNo(rec);
}

void TForm3::Button3Click() {
    Query& ds = dm().inventory_items;
    if (!ds.isActive() || ds.isEmpty()) return;
    int rec = ds.recNo();
    long long id = ds.field("id").asInteger();
    if (ui::MessageBox("Удалить строку?", "Удаление", ui::Icon::Question, ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    // After the question, so that the lock, the check and the delete share one transaction.
    std::vector<std::string> places = lockedUses(dm().ADO_DB, "cmn_inventory_items.inventory_items", id, kItemUses);
    // Each place names where the item is still used; a single place is enough to refuse the
    // delete.
    if (!places.empty()) {
        ui::Refuse(inUseMessage("ТМЦ", places));
        return;
    }
    dm().cmd_all.setText("delete from cmn_inventory_items.inventory_items where id=" + SqlInt(id));
    dm().cmd_all.execute();
    // Re-read after the delete. The former position is restored only if rows remain.
    ds.close();
    ds.open();
    if (!ds.isEmpty()) ds.setRecNo(rec);
}

// Opens the process list for the current item only.
void TForm3::DBGridEh1CellButtonClick() {
    Query& items = dm().inventory_items;
    if (!items.isActive() || items.isEmpty()) return;
    long long id = items.field("id").asInteger();
    Query& processes = dm().proc_tech;
    // The filter is set before open, so the shared proc_tech shows only this item's processes.
    processes.setFilter("id_inventory_items=" + SqlInt(id));
    processes.setFiltered(true);
    processes.open();
    TForm4& list = *forms().Form4;
    list.ItemId = int(id);
    list.ItemMarka = items.field("marka").asString();
    list.Tag = 2;
    // Those kept out of the reference data may look at an item's processes, not change them.
    bool mayChange = forms().rights.mayChangeReference();
    for (ui::Button* b : {&list.Button1, &list.Button2, &list.Button3}) b->setVisible(mayChange);
    list.showModal();
    // The buttons and Tag are restored for the next opener. proc_tech is then closed and
    // unfiltered for the other forms that read it.
    for (ui::Button* b : {&list.Button1, &list.Button2, &list.Button3}) b->setVisible(true);
    list.Tag = 0;
    processes.close();
    processes.setFiltered(false);
}

} // namespace velt
