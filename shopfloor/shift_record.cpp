/*
 * The shift record editor. It fills its lookups, leads the person from product to request line to
 * worker, checks the boxes, and hands the record to saveNewShiftRecord (Tag 1 with RecordId 0) or
 * to changeShiftRecord for the row in EditedRow. After a new save its fields lock and the brigade
 * part opens: members of RecordId are added or removed in accounts_dep.person_temp, and dividing
 * the output between them closes the form. Cancelling removes the record's brigade rows but leaves
 * the record.
 */
#include "shopfloor/shift_record.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "app/forms.h"
#include "data/sql_compose.h"
#include "data/sql_numbers.h"
#include "reference/person_list.h"
#include "shopfloor/shift_actions.h"
#include "shopfloor/shift_journal.h"
#include "ui/application.h"
#include "ui/box_limits.h"
#include "ui/directory_list.h"

namespace velt {

namespace {

std::string lines(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += '\n';
        out += p;
    }
    return out;
}

// A whole number typed into a digits box.
int integerOf(const std::string& text) {
    std::string t = trimmed(text);
    // At most ten digits keep stoll in range; the INT_MAX check then refuses values such as
    // "9999999999". Empty text is refused too, which is why the exit handlers put "0" into empty
    // boxes first.
    bool digits = !t.empty() && t.size() <= 10;
    for (char c : t) digits = digits && c >= '0' && c <= '9';
    if (!digits || std::stoll(t) > INT_MAX) throw ConversionError("'" + t + "' не является целым числом");
    return int(std::stoll(t));
}

double numberOf(const std::string& text) {
    auto n = parseNumber(trimmed(text));
    if (!n) throw ConversionError("'" + trimmed(text) + "' не является числом");
    return *n;
}

std::string fourDecimals(double value) {
    char b[64];
    std::snprintf(b, sizeof b, "%.4f", value);
    std::string text = b;
    for (char& c : text)
        if (c == '.') c = ',';
    return text;
}

// Inclusive limit: 24 hours passes, 25 is refused.
constexpr int kMaxShiftHours = 24;

} // namespace

// app_spec gives one row per product with lines in production (state 2), summing their remaining
// pieces. app_doc_by_gds lists the product's lines in production one by one with their request.
// v_mnf_requisition adds back an existing record's pieces to the remaining count. tp_operation
// lists a line's pending operation rows in process order, so its first row is the current
// operation. fio_smena_gds is the record's brigade.
TForm11::TForm11()
    : Form("TForm11", "Заведение новой позиции (11)"),
      app_spec(dm().ADO_DB, "app_spec",
               lines({"SELECT sum(as1.cnt-as1.done) as cnt_done, sum(as1.cnt) as sum_all, sum(as1.done) as done, id_ii, "
                      "ii.marka as ii_s_caption, m.s_identification as msm_s_caption,",
                      "format('%s - %s %s'::text, ii.marka, " + SqlShownNumber("sum(as1.cnt-as1.done)") + ", m.s_identification) "
                      "AS s_full_caption",
                      "FROM mnf_app.app_spec as1, cmn_inventory_items.inventory_items ii, cmn_msm.msm m  where id_ii = "
                      "ii.id and m.id = ii.id_msm and as1.state=2",
                      "group by id_ii, ii.marka, m.s_identification "})),
      app_doc_by_gds(
          dm().ADO_DB, "app_doc_by_gds",
          lines({"SELECT as1.id_app_doc, as1.id as id_app_spec, (as1.cnt-as1.done) as cnt_done, (as1.cnt) as sum_all, "
                 "(as1.done) as done, id_ii, ii.marka as ii_s_caption, m.s_identification as msm_s_caption,",
                 "format('%s - %s %s, ЗВП №%s от %s'::text, ii.marka, " + SqlShownNumber("as1.cnt-as1.done") + ", "
                 "m.s_identification, ad.id, to_char(ad.d_date, 'dd.mm.yyyy')) AS s_full_caption, as1.id_ral",
                 "from mnf_app.app_doc ad, mnf_app.app_spec as1, cmn_inventory_items.inventory_items ii, cmn_msm.msm m  "
                 "where id_ii = ii.id and m.id = ii.id_msm and as1.state=2 and  ad.id=as1.id_app_doc  and "
                 "ii.id=:id_ii"})),
      v_mnf_requisition(
          dm().ADO_DB, "v_mnf_requisition",
          lines({"SELECT  as1.id_app_doc, as1.id as id_app_spec, (as1.cnt-as1.done) as cnt_done, (as1.cnt) as sum_all, "
                 "(as1.done) as done, id_ii, ii.marka as ii_s_caption, m.s_identification as msm_s_caption,",
                 "format('%s - %s %s'::text, ii.marka, " + SqlShownNumber("s.kol_vo") + ", m.s_identification) AS s_full_caption, "
                 "as1.cnt-as1.done+s.kol_vo as f_qty_need",
                 "from mnf_app.app_doc ad, mnf_app.app_spec as1, cmn_inventory_items.inventory_items ii, cmn_msm.msm m, "
                 "accounts_dep.smena s ",
                 "where id_ii = ii.id and m.id = ii.id_msm and as1.state=2 and  ad.id=as1.id_app_doc  and ii.id=s.i_id "
                 "and as1.id_app_doc = s.id_doc and s.id = :s_id"})),
      v_mnf_requisition_item(
          dm().ADO_DB, "v_mnf_requisition_item",
          lines({"select format('Заявка № %s от %s', doc.id::varchar, to_char(doc.d_date, 'dd.mm.yyyy')) as "
                 "s_full_caption, doc.id as id_app_spec, smena.i_id ",
                 "from accounts_dep.smena smena inner join mnf_app.app_doc doc on doc.id = smena.id_doc where "
                 "smena.id=:s_id"})),
      tp_operation(dm().ADO_DB, "tp_operation",
                   lines({"select to2.*,ot.s_caption as vid_oper, o.price  from mnf_proc_tech.tp_operation to2",
                          "left join  mnf_operation.operation o on o.id=to2.operation_id ",
                          "left join mnf_operation.operation_type ot on ot.id = o.id_type",
                          "where to2.app_spec_id =:app_spec_id and to2.cnt> to2.done ", "order by to2.orderby"})),
      fio_smena_gds(dm().ADO_DB, "fio_smena_gds",
                    lines({"select person_temp.id", "      ,person.s_caption as s_caption",
                           "from accounts_dep.person_temp person_temp",
                           "inner join cmn_contractor.person person on person.id = person_temp.id_person",
                           "where person_temp.id_smena = :s_id"})) {
    watchRow(EditedRow);
    centered = true;
    LCB_id_doc.setList(&app_spec, "id_ii", "s_full_caption");
    LCB_id_doc_item.setList(&app_doc_by_gds, "id_app_spec", "s_full_caption");
    Edit1.setReadOnly(true);
    Button3.setEnabled(false);
    DBText1.setSource(&tp_operation, "vid_oper");
    // Quantity takes decimals; hours and defects take digits only, and each box starts at "0".
    Edit3.setKeyFilter(ui::KeyFilter::Decimal);
    Edit6.setKeyFilter(ui::KeyFilter::Digits);
    Edit6.setText("0");
    Edit4.setKeyFilter(ui::KeyFilter::Digits);
    Edit4.setText("0");
    Edit3.setColumn("accounts_dep.smena.kol_vo");
    Edit6.setColumn("accounts_dep.smena.time");
    Edit4.setColumn("accounts_dep.smena.brak");
    // Base price, price and sum are shown, not typed.
    for (ui::Edit* box : {&Edit7, &Edit8, &Edit5}) box->setEnabled(false);
    DBGrid2.setDataset(&fio_smena_gds);
    DBGrid2.setColumns({{"Фамилия Имя Отчество", "s_caption"}});
    // The brigade grid and its buttons stay off until saveNew has a record to attach members to.
    DBGrid2.setEnabled(false);
    Button7.setEnabled(false);
    Button8.setEnabled(false);

    GroupBox1.body = {ui::LayoutNode::Kind::Fields,
                      {Label1, LCB_id_doc, Label2, LCB_id_doc_item, Label3, ui::row({Edit1, Button3}), Label4, DBText1,
                       Label5, Edit3, Label6, Edit6, Label7, DTimeP, Label8, Edit4, Label9, Edit7, Label11, Edit8,
                       Label12, Edit5}};
    for (ui::Control* c : std::initializer_list<ui::Control*>{
             &Label1, &LCB_id_doc, &Label2, &LCB_id_doc_item, &Label3, &Edit1, &Button3, &Label4, &DBText1, &Label5,
             &Edit3, &Label6, &Edit6, &Label7, &DTimeP, &Label8, &Edit4, &Label9, &Edit7, &Label11, &Edit8, &Label12,
             &Edit5})
        c->setParentGroup(&GroupBox1);
    layout = ui::column({GroupBox1, Label10, Label13, DBGrid2,
                         ui::row({Button1, Button7, Button8, Button9, ui::stretch(), Button2})});
    defaultButton = &Button1;
    // Escape runs Button2, which removes the record's brigade rows before closing.
    cancelButton = &Button2;

    LCB_id_doc.onChange = [this] { LCB_id_docCloseUp(); };
    LCB_id_doc_item.onChange = [this] { LCB_id_doc_itemCloseUp(); };
    Edit3.onExit = [this] { Edit3Exit(); };
    Edit6.onExit = [this] { Edit6Exit(); };
    Edit4.onExit = [this] { Edit4Exit(); };
    Button1.onClick = [this] { Button1Click(); };
    Button3.onClick = [this] { Button3Click(); };
    Button7.onClick = [this] { Button7Click(); };
    Button8.onClick = [this] { Button8Click(); };
    Button9.onClick = [this] { Button9Click(); };
    Button2.onClick = [this] { Button2Click(); };
}

void TForm11::FormActivate() {
    // In change mode the ids the journal filled in are kept; otherwise they are cleared.
    // SavedWorkerId is reset either way.
    if (Tag != 2) {
        TeamMemberId = 0;
        ItemId = 0;
        WorkerId = 0;
    }
    SavedWorkerId = 0;
    // A box left focused at the last showing is not "left" by the first click of this one.
    (Tag == 2 ? static_cast<ui::Control&>(Edit6) : LCB_id_doc).setFocus();
}

// Unlocks what saveNew locked, and parks the brigade parameter at -1 so the next showing lists no
// members until a record sets it.
void TForm11::FormClose() {
    GroupBox1.setEnabled(true);
    Button1.setEnabled(true);
    fio_smena_gds.close();
    tp_operation.close();
    fio_smena_gds.setParam("s_id", -1LL);
}

// Both lookups are read again; app_doc_by_gds uses whatever id_ii was set last (the journal sets
// 0).
void TForm11::PrepareLookups() {
    app_spec.close();
    app_spec.open();
    app_doc_by_gds.close();
    app_doc_by_gds.open();
    Label1.setCaption("Продукция");
    LCB_id_doc.setList(&app_spec, "id_ii", "s_full_caption");
    LCB_id_doc_item.setList(&app_doc_by_gds, "id_app_spec", "s_full_caption");
}

void TForm11::LCB_id_docCloseUp() {
    // In change mode the lookups are locked to the record, so changes of their value are ignored.
    if (Tag == 2) return;
    app_doc_by_gds.close();
    app_doc_by_gds.setParam("id_ii", LCB_id_doc.keyAsInteger());
    ItemId = int(LCB_id_doc.keyAsInteger());
    // A new product invalidates the line, so the operations of the previous line are closed.
    tp_operation.close();
    app_doc_by_gds.open();
}

void TForm11::LCB_id_doc_itemCloseUp() {
    if (Tag == 2) return;
    // The quantity is pre-filled with the line's remaining pieces. The operation query is
    // positioned on its first row, the current operation.
    if (!LCB_id_doc_item.text().empty() && app_doc_by_gds.locate("id_app_spec", LCB_id_doc_item.keyAsInteger())) {
        Edit1.setEnabled(true);
        Button3.setEnabled(true);
        ItemId = app_doc_by_gds.field("id_ii").asInt();
        Edit3.setText(app_doc_by_gds.field("cnt_done").asString());
        MaxQuantity = app_doc_by_gds.field("cnt_done").asFloat();
        RequestId = app_doc_by_gds.field("id_app_doc").asInt();
        RequestLineId = app_doc_by_gds.field("id_app_spec").asInt();
        tp_operation.close();
        tp_operation.setParam("app_spec_id", (long long)RequestLineId);
        tp_operation.open();
        tp_operation.first();
        OperationId = tp_operation.field("operation_id").asInt();
    }
    // A worker is chosen after the line.
    Edit1.setText({});
    // The worker is cleared even when the line was not found.
    TeamMemberId = 0;
    WorkerId = 0;
}

void TForm11::Edit6Exit() {
    if (trimmed(Edit6.text()).empty()) Edit6.setText("0");
    // A bad value raises ConversionError when the box is left.
    integerOf(Edit6.text());
}

void TForm11::Edit4Exit() {
    if (trimmed(Edit4.text()).empty()) Edit4.setText("0");
}

void TForm11::Edit3Exit() {
    Edit6Exit();
    if (trimmed(Edit3.text()).empty()) Edit3.setText("0");
    // The price comes from the current operation row, or 0 when none is pending. The sum follows,
    // e.g. 4 pieces at 2.5 give "10,0000".
    Price = tp_operation.isActive() && !tp_operation.isEmpty() ? tp_operation.field("price").asFloat() : 0;
    BasePrice = Price;
    Edit8.setText(FloatToStr(Price));
    Edit7.setText(FloatToStr(BasePrice));
    Edit5.setText(fourDecimals(numberOf(Edit3.text()) * Price));
}

void TForm11::Button1Click() {
    if (!ui::boxesFit(*this)) return;
    auto fieldsMissing = [this] {
        ui::Refuse("Все поля должны быть заполнены!");
    };
    // An empty quantity is a box left unfilled, not a number that fails to convert.
    if (trimmed(Edit3.text()).empty()) return fieldsMissing();
    // A non-number stops here with ConversionError, before Edit3Exit computes a sum from it.
    numberOf(Edit3.text());
    Edit3Exit();
    if (trimmed(Edit1.text()).empty() || trimmed(Edit3.text()).empty() || trimmed(Edit4.text()).empty() ||
        trimmed(Edit6.text()).empty() || LCB_id_doc_item.text().empty() || LCB_id_doc.text().empty())
        return fieldsMissing();
    // A day has 24 hours: more would reach the time sheet and the pay.
    if (integerOf(Edit6.text()) > kMaxShiftHours) {
        ui::Refuse(kHoursOutOfDayMessage);
        Edit6.setFocus();
        return;
    }
    if (Tag == 1 && RecordId == 0) {
        // Whole pieces only: the box takes a decimal separator for the sake of typing, not parts.
        double pieces = numberOf(Edit3.text());
        // A quantity of 2.5 is refused and 3 passes. Only new records are checked, because the
        // quantity box is off in change mode.
        if (pieces != std::floor(pieces)) return ui::Refuse(kFractionalPiecesMessage);
        saveNew();
    } else {
        saveChange();
    }
}

void TForm11::saveNew() {
    TForm45& journal = *forms().Form45;
    NewShiftRecord r;
    r.workerId = WorkerId;
    r.itemId = ItemId;
    r.requestId = RequestId;
    r.requestLineId = RequestLineId;
    // Both stay 0 when the line has no pending operation row.
    if (tp_operation.isActive() && !tp_operation.isEmpty()) {
        r.processId = tp_operation.field("tp_id").asInteger();
        r.operationId = tp_operation.field("operation_id").asInteger();
    }
    // The record takes the shift shown in the journal, not one chosen here.
    r.shift = journal.CurrentShift;
    r.date = DTimeP.date();
    // The box text becomes an SQL number, as NewShiftRecord expects.
    r.quantity = dm().NormalizeDecimal(trimmed(Edit3.text()));
    r.defects = integerOf(Edit4.text());
    r.hours = integerOf(Edit6.text());
    r.price = Price;
    r.colorCode = ColorCode;
    SavedShiftRecord saved = saveNewShiftRecord(dm().ADO_DB, r);
    if (saved.refusal) {
        ui::Refuse(saved.refusal.message);
        return;
    }
    SavedWorkerId = WorkerId;
    MaterialId = int(saved.materialId);
    RecordId = int(saved.recordId);

    // The journal list is reloaded and positioned on the new record.
    Query& list = journal.currentList();
    list.close();
    list.open();
    list.locate("id", (long long)RecordId);
    Label10.setCaption(std::to_string(RecordId));

    fio_smena_gds.close();
    fio_smena_gds.setParam("s_id", (long long)RecordId);
    fio_smena_gds.open();
    // Only the brigade part stays usable; the locked fields and the disabled save button keep the
    // same record from being inserted twice.
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Button9, &DBGrid2, &Button7, &Button8})
        c->setEnabled(true);
    GroupBox1.setEnabled(false);
    Button1.setEnabled(false);
}

void TForm11::saveChange() {
    if (!EditedRow) throw std::logic_error("TForm11: не передана изменяемая запись");
    Query& list = forms().Form45->currentList();
    ShiftRecordChange change;
    change.shown = *EditedRow;
    change.workerId = WorkerId;
    change.hours = integerOf(Edit6.text());
    change.defects = integerOf(Edit4.text());
    ShiftRefusal refusal = changeShiftRecord(dm().ADO_DB, change);
    // On refusal the form stays open with EditedRow kept, so the person may correct and save
    // again.
    if (refusal) {
        ui::Refuse(refusal.message);
        return;
    }
    EditedRow.reset();
    int rec = list.recNo();
    list.close();
    list.open();
    // The list is reopened at the same row number, unless it is now empty.
    if (!list.isEmpty()) list.setRecNo(rec);
    close();
}

bool TForm11::chooseWorker(bool allowAdding) {
    TForm5& chooser = *forms().Form5;
    chooser.Tag = 11;
    dm().workers.open();
    chooser.Button2.setCaption("Выбрать");
    chooser.defaultButton = &chooser.Button2;
    // Adding new people to the directory is offered only when choosing a brigade member.
    chooser.Button1.setVisible(allowAdding);
    chooser.Button3.setVisible(false);
    chooser.Edit1.setVisible(true);
    chooser.Edit1.setText({});
    chooser.showModal();
    dm().workers.close();
    // The chooser reports a choice with Chosen equal to 1.
    return chooser.Chosen == 1;
}

void TForm11::Button3Click() { chooseWorker(false); }

void TForm11::Button7Click() {
    if (!chooseWorker(true)) return;
    // Adding happens only after a choice, and AlreadyListed is not reported. Either way the
    // brigade list is read again.
    if (addBrigadeMember(dm().ADO_DB, RecordId, TeamMemberId) == BrigadeAdd::Failed)
        ui::Refuse(kCannotSaveMessage);
    fio_smena_gds.close();
    fio_smena_gds.open();
}

void TForm11::Button8Click() {
    if (!fio_smena_gds.isActive() || fio_smena_gds.isEmpty()) return;
    Command SmenaIU(dm().ADO_DB, "SmenaIU");
    // Removes just the selected brigade row, by its id.
    SmenaIU.setText("delete from accounts_dep.person_temp where id=" + SqlInt(fio_smena_gds.field("id").asInteger()));
    SmenaIU.execute();
    ui::reopenKeepingRow(fio_smena_gds);
}

void TForm11::Button9Click() {
    // The form closes whether the division was refused or done.
    if (ShiftRefusal refusal = divideBetweenBrigade(dm().ADO_DB, RecordId)) ui::Refuse(refusal.message);
    close();
}

void TForm11::Button2Click() {
    // Only the brigade rows of RecordId are deleted; a record saved in this session stays.
    dm().DelSmena.setText("delete from accounts_dep.person_temp where id_smena = " + SqlInt(RecordId));
    dm().DelSmena.execute();
    close();
}

} // namespace velt
