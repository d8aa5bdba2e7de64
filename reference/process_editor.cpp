/*
 * Edits a technological process: a header of product, source material and name in proc_tech, and
 * its ordered steps in the shared operation dataset. full_price sums the steps' prices. Save
 * inserts the header with a returning id for Tag 1 or 11, or else locks and updates it. It then
 * reads the stored header back as EditedRow and rereads the shared process list. The step buttons
 * open the operation editor to add or change a step, or delete one directly, and each reloads the
 * total. Product and material are chosen on one of two item lists, whose query and filter are
 * swapped in for the choice.
 */
#include "reference/process_editor.h"

#include <stdexcept>

#include "app/forms.h"
#include "data/sql_compose.h"
#include "data/values.h"
#include "reference/item_chooser.h"
#include "reference/item_list.h"
#include "reference/operation_editor.h"
#include "ui/application.h"
#include "ui/box_limits.h"
#include "ui/directory_list.h"

namespace velt {

namespace {

// The head ends with a comma, so the tail's count subquery becomes the next select column; the
// three queries differ only in their where clause.
const char* const kItemsHead =
    "select ii.*, (CASE ii.ral WHEN true THEN 'Да' END) as s_ral, it.s_caption as s_type, n.s_caption as s_nom, "
    "s_identification,";
const char* const kItemsTail =
    "(select count(pt.id) from  mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) as tp_cnt, "
    "pt2.id_gds, ii2.marka as s_caption_gds  from cmn_inventory_items.inventory_items ii left join "
    "cmn_inventory_items.ii_type it on ii.id_type = it.id left join cmn_inventory_items.nomenclature n on ii.id_nom "
    "= n.id left join  cmn_msm.msm m on m.id = ii.id_msm left join mnf_proc_tech.proc_tech pt2 on "
    "ii.id=pt2.id_inventory_items left join cmn_inventory_items.inventory_items ii2 on ii2.id=pt2.id_gds ";

// Items made in-house.
std::string productQuery() { return std::string(kItemsHead) + kItemsTail + "where ii.id_type <> 0"; }
// Every item.
std::string materialQuery() { return std::string(kItemsHead) + " " + kItemsTail + "where ii.id_type <> -1"; }
// Neither blanks nor paints.
std::string rawMaterialQuery() {
    return std::string(kItemsHead) + " " + kItemsTail + "where ii.id_type <> 1 and ii.id_type <> 3";
}

// The fixed item 0 stands for "no item" and is no choice.
constexpr const char* kNoItemZero = "id<>0";

// The header columns of a process as they are stored now, read in the transaction that wrote them.
RowImage storedHeader(long long process) {
    // The image is built from the row as stored, so the next lockUnchanged from this window finds
    // it unchanged and does not refuse a second save.
    RowImage image;
    image.table = "mnf_proc_tech.proc_tech";
    image.id = process;
    auto row = queryRow(dm().ADO_DB,
                        "select s_caption, id_inventory_items, id_gds from mnf_proc_tech.proc_tech where id=$1",
                        {std::to_string(process)});
    // No row means the process is gone, whether deleted by another user or never committed.
    if (!row) throw StaleRowError(kRowDeletedMessage);
    const char* const columns[] = {"s_caption", "id_inventory_items", "id_gds"};
    for (const char* column : columns) image.columns.emplace_back(column, row->value(column));
    return image;
}

} // namespace

TForm33::TForm33()
    : Form("TForm33", "Список операций (33)"),
      full_price(dm().ADO_DB, "full_price",
                 "select sum(o.price) as full_price from mnf_operation.operation o  \nwhere o.id_proc_tech = :id_pt") {
    watchRow(EditedRow);
    // Product and material can't be typed; Button5 and Button7 fill them, and also set ProductId
    // and MaterialId through the chooser.
    Edit2.setEnabled(false);
    Edit4.setEnabled(false);
    Edit2.setColumn("cmn_inventory_items.inventory_items.marka");
    Edit3.setColumn("mnf_proc_tech.proc_tech.s_caption");
    Edit4.setColumn("cmn_inventory_items.inventory_items.marka");
    // The total is the first column of full_price, shown with two decimals.
    price.setSource(&full_price, "full_price");
    price.decimals = 2;
    GroupBox1.body = {ui::LayoutNode::Kind::Fields,
                      {Label1, ui::row({Edit2, Button5}), Label2, ui::row({Edit4, Button7}), Label3, Edit3, Label4,
                       ui::row({price, ui::stretch(), Button6})}};
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &Edit2, &Button5, &Label2, &Edit4, &Button7,
                                                              &Label3, &Edit3, &Label4, &price, &Button6})
        c->setParentGroup(&GroupBox1);
    DBGrid1.setDataset(&dm().operation);
    DBGrid1.setColumns(
        {{"Номер п.п.", "orderby"}, {"Операция", "s_type"}, {"Результат", "s_state"}, {"Цена", "price"}});
    layout = ui::column({GroupBox1, DBGrid1,
                         ui::row({Button1, Button2, Button3, ui::stretch(), Button4, Button8})});
    cancelButton = &Button8;
    centered = true;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { Button3Click(); };
    Button4.onClick = [this] { Button4Click(); };
    Button5.onClick = [this] { Button5Click(); };
    Button6.onClick = [this] { Button6Click(); };
    Button7.onClick = [this] { Button7Click(); };
    Button8.onClick = [this] { close(); };
    DBGrid1.onDblClick = [this] { Button2Click(); };
}

void TForm33::enableSteps(bool on) {
    for (ui::Button* b : {&Button1, &Button2, &Button3, &Button4}) b->setEnabled(on);
}

void TForm33::Save() {
    if (!ui::boxesFit(*this)) return;
    Query& list = dm().proc_tech;
    int rec = list.recNo();
    // With all three boxes empty nothing is saved and nothing is said, so a fresh window closed
    // untouched leaves no row.
    if (Edit2.text().empty() && Edit3.text().empty() && Edit4.text().empty()) return;
    // The texts are compared untrimmed with the last saved ones; ProcessId 0 counts as changed, so
    // a new process is always written once filled.
    bool changed = Edit2.text() != SavedProduct || Edit3.text() != SavedName || Edit4.text() != SavedMaterial ||
                   ProcessId == 0;
    if (!changed) return;
    if (trimmed(Edit2.text()).empty() || trimmed(Edit3.text()).empty() || trimmed(Edit4.text()).empty()) {
        ui::Refuse("Все поля должны быть заполнены.");
        return;
    }
    if (ui::MessageBox("Сохранить изменения?", "Сохраннение", ui::Icon::Question, ui::Buttons::YesNo) !=
        ui::Answer::Yes)
        return;
    std::string product = Edit2.text(), name = Edit3.text(), material = Edit4.text();
    if (Tag == 1 || Tag == 11) {
        // The id comes back from the insert itself, so a process another user adds meanwhile is never taken.
        Query& insert = dm().Control;
        insert.setSql("insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, id_gds)VALUES(" +
                      SqlText(trimmed(name)) + " ," + SqlInt(ProductId) + " ," + SqlInt(MaterialId) +
                      ") returning id");
        insert.open();
        // The id is read from the insert's own result row, as the comment above states.
        ProcessId = insert.field("id").asInt();
        insert.close();
        EditedRow = storedHeader(ProcessId);
        GroupBox1.setCaption("Техпроцесс № " + std::to_string(ProcessId));
        // The steps and the total now follow the new process's id.
        dm().operation.setParam("id_proc_tech", (long long)ProcessId);
        full_price.setParam("id_pt", (long long)ProcessId);
        list.close();
        list.open();
        // Tag 0 makes the next Save update this row instead of inserting another.
        Tag = 0;
    } else {
        // Only an update needs the image, to refuse a header another user changed meanwhile.
        if (!EditedRow) throw std::logic_error("TForm33: не передан изменяемый техпроцесс");
        // After the question: another user's change since the process was opened is never overwritten.
        lockUnchanged(dm().ADO_DB, *EditedRow);
        dm().cmd_all.setText("UPDATE mnf_proc_tech.proc_tech SET s_caption=" + SqlText(trimmed(name)) +
                             ", id_inventory_items=" + SqlInt(ProductId) + ", id_gds=" + SqlInt(MaterialId) +
                             " where id=" + SqlInt(ProcessId));
        // Zero rows updated means the process was deleted after it was opened.
        if (dm().cmd_all.execute() == 0) throw StaleRowError(kRowDeletedMessage);
        EditedRow = storedHeader(ProcessId);
        list.close();
        list.open();
    }
    // Remembered only once written: a refused statement leaves the header to be saved again.
    SavedProduct = product;
    SavedName = name;
    SavedMaterial = material;
    enableSteps(true);
    // The process list is reread above, so the old row number is restored unless it came back
    // empty.
    if (!list.isEmpty()) list.setRecNo(rec);
}

void TForm33::Button6Click() { Save(); }

void TForm33::Button4Click() {
    try {
        // A StaleRowError is rethrown with the window open; any other exception closes it first
        // and is then rethrown.
        Save();
    } catch (const StaleRowError&) {
        // Another user changed or deleted the process: the window stays, with what was typed in sight.
        throw;
    } catch (...) {
        close();
        throw;
    }
    close();
}

void TForm33::Button1Click() {
    // An id of 0 means nothing was chosen yet, and a step needs both.
    if (ProductId == 0 || MaterialId == 0) {
        ui::Refuse("Необходимо выбрать издение и материал.");
        return;
    }
    TForm10& editor = *forms().Form10;
    editor.Tag = 1;
    editor.max_num.close();
    editor.max_num.setParam("id_pt", (long long)ProcessId);
    // max_num, run for this process, yields the position offered to the new step; above
    // TForm10::kLastPosition no step can follow, and the add is refused.
    editor.max_num.open();
    std::string offered = editor.max_num.field("orderby").asString();
    if (editor.max_num.field("orderby").asInteger() > TForm10::kLastPosition) {
        editor.max_num.close();
        ui::Refuse(TForm10::kNoNextPositionMessage);
        return;
    }
    editor.OfferedPosition = offered;
    editor.EditedRow.reset();
    editor.Edit1.setText(offered);
    editor.Edit2.setText({});
    editor.Edit3.setText({});
    editor.operation_state.open();
    // An empty key leaves the state box with no choice for a new step.
    editor.cb_operation_state.setKeyValue(std::string());
    editor.showModal();
    editor.max_num.close();
    editor.operation_state.close();
    // The total is reread after every showing, saved or not.
    full_price.close();
    full_price.open();
}

void TForm33::Button2Click() {
    Query& steps = dm().operation;
    if (!steps.isActive() || steps.isEmpty()) return;
    int rec = steps.recNo();
    TForm10& editor = *forms().Form10;
    editor.Tag = 0;
    editor.OfferedPosition.clear();
    // The editor saves the step only while the stored row still holds these columns.
    editor.EditedRow = rowImageOf(steps, "mnf_operation.operation", "id",
                                  {"id_type", "id_state", "price", "id_inventory_items", "id_proc_tech", "orderby"});
    editor.TypeId = steps.field("id_type").asInt();
    editor.Edit1.setText(steps.field("orderby").asString());
    editor.Edit2.setText(steps.field("s_type").asString());
    // A null price is passed as an empty text.
    editor.Edit3.setText(formatScaledNumber(steps.field("price").raw().value_or(""), 2));
    editor.operation_state.open();
    editor.cb_operation_state.setKeyValue(steps.field("id_state").asString());
    editor.showModal();
    editor.operation_state.close();
    // Closed unsaved, perhaps refused because another user changed the step: the steps are
    // read again, so that they show the step as it is now and open it afresh.
    if (editor.EditedRow && steps.isActive()) ui::reopenAt(steps, rec);
    if (!steps.isEmpty()) steps.setRecNo(rec);
    full_price.close();
    full_price.open();
}

void TForm33::Button3Click() {
    Query& steps = dm().operation;
    if (!steps.isActive() || steps.isEmpty()) return;
    int rec = steps.recNo();
    if (ui::MessageBox("Удалить строку (будет удалена вся спецификация ТП)?", "Удаление", ui::Icon::Question,
                       ui::Buttons::YesNo) == ui::Answer::Yes) {
        dm().cmd_all.setText("delete from mnf_operation.operation where id=" + SqlInt(steps.field("id").asInteger()));
        dm().cmd_all.execute();
        steps.close();
        steps.open();
        if (!steps.isEmpty()) steps.setRecNo(rec);
    }
    // The total is reread even when the user declined the delete.
    full_price.close();
    full_price.open();
}

void TForm33::Button5Click() {
    // While Form3 is already showing, the choice is made on the second list instead.
    if (forms().Form3->isShowing()) chooseOnSecondList(33, productQuery());
    else chooseOnItemList(33, productQuery());
}

void TForm33::Button7Click() {
    // Tag 11 always chooses on the second list, and from raw materials only.
    if (Tag == 11) chooseOnSecondList(3, rawMaterialQuery());
    else if (forms().Form3->isShowing()) chooseOnSecondList(3, materialQuery());
    else chooseOnItemList(3, materialQuery());
}

void TForm33::chooseOnItemList(int tag, const std::string& sql) {
    TForm3& list = *forms().Form3;
    Query& items = dm().inventory_items;
    // As a chooser, the item list hides its add and delete buttons, and its edit button chooses;
    // all three are restored after the modal call.
    list.Button1.setVisible(false);
    list.Button3.setVisible(false);
    list.Button2.setCaption("Выбрать");
    // The shared item dataset's query, filter and filter state are restored after the choice, so
    // the list opened on its own shows as before.
    std::string oldSql = items.sql(), oldFilter = items.filter();
    bool oldFiltered = items.isFiltered();
    items.setSql(sql);
    // The filter keeps the fixed item 0 out of the choice.
    items.setFilter(kNoItemZero);
    items.setFiltered(true);
    items.open();
    list.Tag = tag;
    list.showModal();
    list.Button1.setVisible(true);
    list.Button3.setVisible(true);
    list.Button2.setCaption("Изменить");
    items.close();
    items.setFilter(oldFilter);
    items.setFiltered(oldFiltered);
    items.setSql(oldSql);
}

void TForm33::chooseOnSecondList(int tag, const std::string& sql) {
    TForm303& list = *forms().Form303;
    list.Button2.setCaption("Выбрать");
    list.inventory_items.setSql(sql);
    list.inventory_items.setFilter(kNoItemZero);
    list.inventory_items.setFiltered(true);
    list.Tag = tag;
    list.showModal();
    // Only the filter is switched off after the choice; the query set here stays on the second
    // list.
    list.inventory_items.setFiltered(false);
}

} // namespace velt
