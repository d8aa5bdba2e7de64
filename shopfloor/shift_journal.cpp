/*
 * The shift journal window for one date. Four shared lists, one per shift, are loaded for the
 * picker's date, and the grid shows the list of CurrentShift. Adding and changing go through the
 * editor form: the journal fills it box by box and sets Tag 1 for a new record or Tag 2 for a
 * change, then shows it modally. Deleting calls deleteShiftRecord directly. After every editor
 * session or delete, the shown list is closed and opened again, so the grid shows what the
 * database now holds.
 */
#include "shopfloor/shift_journal.h"

#include <cstdio>

#include "app/forms.h"
#include "orders/production_requests.h"
#include "shopfloor/shift_actions.h"
#include "shopfloor/shift_record.h"
#include "ui/application.h"
#include "ui/directory_list.h"

namespace velt {

namespace {

// Day numbers 6 and above count as weekend days.
bool isWeekend(const DateTime& date) { return date.dayOfWeek() >= 6; }

// A number to four decimal places, as the editor's price and sum boxes show it.
std::string fourDecimals(double value) {
    char b[64];
    std::snprintf(b, sizeof b, "%.4f", value);
    std::string text = b;
    // The C formatting gives a point, which becomes the comma the boxes show, e.g. 12.5 gives
    // "12,5000".
    for (char& c : text)
        if (c == '.') c = ',';
    return text;
}

} // namespace

// The form starts on shift 1: its radio is checked and the grid is bound to that shift's list, but
// no date is loaded until FormActivate.
TForm45::TForm45() : Form("TForm45", "Производство (45)") {
    RadioButton1.setChecked(true);
    DBGrid2.setDataset(&dm().smena(CurrentShift));
    DBGrid2.setColumns({{"Фамилия И.О.", "fio"},
                        {"Марка изделия", "marka"},
                        {"Операция", "vid_oper"},
                        {"Вид", "nmn"},
                        {"Цвет", "s_caption_color", ui::Align::Center},
                        {"Часы", "time"},
                        {"Кол-во", "kol_vo"},
                        {"Брак", "brak"},
                        {"Итого (р.)", "summa"},
                        {"Премия (%)", "prize", ui::Align::Left, false, false, false},
                        {"OK", "ok", ui::Align::Center, true},
                        {"Заведен", "vvod", ui::Align::Center},
                        {"№ ЗВП", "id_doc"}});
    DBGrid2.titlesBold = true;
    DBGrid2.titlesCentered = true;
    layout = ui::column({ui::row({RadioButton1, RadioButton2, RadioButton3, RadioButton4, DateT, CBox1, ui::stretch()}),
                         DBGrid2,
                         ui::row({Button1, Button2, Button3, Button7, Button8, ui::stretch(), Button4})});
    // Button4 closes the form and also answers the cancel key.
    cancelButton = &Button4;
    centered = true;

    ui::RadioButton* radios[] = {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4};
    // Each radio captures its own shift number by value, so one handler serves all four.
    for (int shift = 1; shift <= 4; ++shift) radios[shift - 1]->onClick = [this, shift] { RadioButtonClick(shift); };
    DateT.onChange = [this] { DateTChange(); };
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { Button3Click(); };
    Button7.onClick = [this] { Button7Click(); };
    Button8.onClick = [this] { Button8Click(); };
    Button4.onClick = [this] { close(); };
}

// Returns the data module's shared query, so the editor form reopens the very list the journal
// shows.
Query& TForm45::currentList() { return dm().smena(CurrentShift); }

void TForm45::loadLists() {
    TDataModule6& d = dm();
    for (int shift = 1; shift <= 4; ++shift) {
        Query& list = d.smena(shift);
        // Each list is closed before its date parameter changes, so the new date takes effect at
        // the joint open below.
        list.close();
        list.setParam("data", DateT.date());
    }
    // The four shifts of the day are shown at once: read in one round trip.
    openTogether({&d.smena(1), &d.smena(2), &d.smena(3), &d.smena(4)});
}

// Every activation goes back to today and reloads all four lists; the grid is then rebound to the
// current shift's list.
void TForm45::FormActivate() {
    DateT.setDate(DateTime::today());
    // Ticked on a weekend; a weekday leaves it as it was.
    if (isWeekend(DateT.date())) CBox1.setChecked(true);
    loadLists();
    DBGrid2.setDataset(&currentList());
}

// Only the chosen radio is bold and green; the others lose their colour. The grid switches to a
// list already loaded for the date, without reading again.
void TForm45::RadioButtonClick(int shift) {
    ui::RadioButton* radios[] = {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4};
    for (int n = 1; n <= 4; ++n) {
        radios[n - 1]->setBold(n == shift);
        radios[n - 1]->setColor(n == shift ? std::optional<ui::Color>(ui::kGreen) : std::nullopt);
    }
    CurrentShift = shift;
    DBGrid2.setDataset(&currentList());
}

void TForm45::DateTChange() {
    auto& app = ui::Application::instance();
    app.setBusy(true);
    loadLists();
    // Unlike FormActivate, a date change also unticks the weekend box on a weekday.
    CBox1.setChecked(isWeekend(DateT.date()));
    app.setBusy(false);
    DBGrid2.setFocus();
}

// Reopens all four lists with the parameters they already have, so the date stays; unlike
// loadLists they open one after another.
void TForm45::Button8Click() {
    auto& app = ui::Application::instance();
    app.setBusy(true);
    for (int shift = 1; shift <= 4; ++shift) {
        Query& list = dm().smena(shift);
        list.close();
        list.open();
    }
    app.setBusy(false);
}

// Tag 1 with RecordId 0 makes the editor's save a new insert. Hours and defects start at "0". An
// id_ii of 0 leaves the line lookup empty until a product is chosen, and the brigade buttons stay
// off until a record exists.
void TForm45::Button1Click() {
    TForm11& e = *forms().Form11;
    e.DTimeP.setDate(DateT.date());
    for (ui::Edit* box : {&e.Edit1, &e.Edit3, &e.Edit5, &e.Edit7, &e.Edit8}) box->setText({});
    e.Edit4.setText("0");
    e.Edit6.setText("0");
    e.setCaption("Заведение новой позиции (11)");
    e.Tag = 1;
    e.app_doc_by_gds.setParam("id_ii", 0LL);
    e.DBGrid2.setEnabled(false);
    e.Label10.setCaption({});
    for (ui::Button* b : {&e.Button7, &e.Button8, &e.Button9}) b->setEnabled(false);
    e.RecordId = 0;
    e.EditedRow.reset();
    e.PrepareLookups();
    for (ui::LookupBox* box : {&e.LCB_id_doc, &e.LCB_id_doc_item}) {
        box->setKeyValue(0LL);
        box->setEnabled(true);
    }
    e.showModal();
    // The list is reloaded however the editor was left, since a new record may or may not have
    // been saved.
    Query& list = currentList();
    list.close();
    list.open();
}

void TForm45::Button2Click() {
    Query& list = currentList();
    int rec = list.recNo();
    TForm11& e = *forms().Form11;
    // Records marked "ok" (after trimming) and empty or closed lists skip the editor; the list is
    // still reopened at the same row.
    bool changeable = list.isActive() && !list.isEmpty() && trimmed(list.field("ok").asString()) != "ok";
    if (changeable) {
        e.setCaption("Изменение данных о позиции (11)");
        e.Tag = 2;
        e.Price = list.field("cena").asFloat();
        e.RecordId = list.field("id").asInt();
        e.WorkerId = list.field("w_id").asInt();
        e.ItemId = list.field("i_id").asInt();
        e.OperationId = list.field("o_id").asInt();
        e.Edit8.setText(fourDecimals(e.Price));
        e.DTimeP.setDate(list.field("data").asDateTime());
        e.Edit1.setText(trimmed(list.field("fio").asString()));
        e.Edit3.setText(trimmed(list.field("kol_vo").asString()));
        e.Edit4.setText(trimmed(list.field("brak").asString()));
        e.Edit6.setText(std::to_string(list.field("time").asInteger()));
        // The shown sum is pieces times price, e.g. 3 pieces at 12.5 gives "37,5000".
        e.Edit5.setText(fourDecimals(list.field("kol_vo").asFloat() * e.Price));
        e.Label10.setCaption(std::to_string(e.RecordId));

        // Both lookups are read for this record's id and then locked, so the record's product and
        // request cannot change.
        for (Query* q : {&e.v_mnf_requisition, &e.v_mnf_requisition_item}) {
            q->close();
            q->setParam("s_id", (long long)e.RecordId);
            q->open();
        }
        e.LCB_id_doc.setList(&e.v_mnf_requisition, "id_ii", "s_full_caption");
        e.LCB_id_doc_item.setList(&e.v_mnf_requisition_item, "id_app_spec", "s_full_caption");
        e.v_mnf_requisition.first();
        e.v_mnf_requisition_item.first();
        e.LCB_id_doc.setKeyValue(e.v_mnf_requisition.field("id_ii").asString());
        e.LCB_id_doc_item.setKeyValue(e.v_mnf_requisition_item.field("id_app_spec").asString());
        // f_qty_need is the line's remaining pieces plus this record's own, i.e. what the record
        // could hold.
        e.MaxQuantity = e.v_mnf_requisition.field("f_qty_need").asFloat();
        e.LCB_id_doc.setEnabled(false);
        e.LCB_id_doc_item.setEnabled(false);
        e.DBText1.setSource(&list, "vid_oper");

        for (ui::Control* c : std::initializer_list<ui::Control*>{&e.GroupBox1, &e.Button3, &e.Button1, &e.Edit1,
                                                                  &e.Edit4, &e.Edit6})
            c->setEnabled(true);
        // The quantity box and the brigade buttons are off, so only the worker, hours and defects
        // change, as ShiftRecordChange carries.
        for (ui::Control* c : std::initializer_list<ui::Control*>{&e.Edit3, &e.Button9, &e.Button7, &e.Button8})
            c->setEnabled(false);
        e.fio_smena_gds.close();
        // The image of these columns lets changeShiftRecord detect a record changed meanwhile
        // (StaleRowError).
        e.EditedRow = rowImageOf(list, "accounts_dep.smena", "id",
                                 {"w_id", "time", "brak", "kol_vo", "ok", "smena", "data"});
        e.showModal();
        // Switched back on for the editor's next use as a new record.
        e.Edit3.setEnabled(true);
        e.Button3.setEnabled(true);
    }
    // Runs on both paths: change mode bound this text to the journal list, and the editor
    // otherwise shows the pending operation.
    e.DBText1.setSource(&e.tp_operation, "vid_oper");
    ui::reopenAt(list, rec);
}

void TForm45::Button3Click() {
    Query& list = currentList();
    // Does nothing, with no message, on an empty list, a null id or an "ok" record.
    if (!list.isActive() || list.isEmpty() || list.field("id").isNull() ||
        trimmed(list.field("ok").asString()) == "ok")
        return;
    long long id = list.field("id").asInteger();
    if (ui::MessageBox("Будут удалены все работы по данной номенклатуре!!!", "Удаление", ui::Icon::Question,
                       ui::Buttons::YesNo) == ui::Answer::Yes)
        // Only the one record goes, whatever the question says; with it what its save did.
        if (ShiftRefusal refusal = deleteShiftRecord(dm().ADO_DB, id)) ui::Refuse(refusal.message);
    // The list is reloaded whether the answer was No, the delete was refused or it went through.
    list.close();
    list.open();
}

} // namespace velt

namespace velt {

// The production-request register with "Очистить работы" shown for as long as it is open;
// the logins kept from changing the journal may look but not clear. The lists show the day
// again afterwards, since clearing deletes records.
void TForm45::Button7Click() {
    TForm55& requests = *forms().Form55;
    requests.app_spec.open();
    requests.Button1.setVisible(true);
    // Clearing is allowed only when this journal's own delete button is enabled.
    requests.Button1.setEnabled(Button3.isEnabled());
    requests.showModal();
    requests.Button1.setVisible(false);
    requests.app_spec.close();
    loadLists();
}

} // namespace velt
