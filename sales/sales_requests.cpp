/*
 * Runs the register of production requests over the shared app_doc dataset. Add and edit fill the
 * shared request editor and show it modally. A double click or the cell button opens the lines
 * window for the current request. Delete removes a request only while none of its lines has left
 * state 0. After an edit or a delete the grid goes back to the row number it was on, unless the
 * list is empty.
 */
#include "sales/sales_requests.h"

#include "app/forms.h"
#include "data/row_access.h"
#include "data/sql_compose.h"
#include "sales/sales_request_editor.h"
#include "sales/sales_request_lines.h"
#include "ui/application.h"

namespace velt {

// cnt_order_in counts a request's lines in any state but 0, the ones production has accepted;
// acceptedLines runs it before and after the delete question.
TForm41::TForm41()
    : Form("TForm41", "Заявки в производство (41)"),
      cnt_order_in(dm().ADO_DB, "cnt_order_in",
                   "select count(as2.id) as cnt\n"
                   "from mnf_app.app_spec as2 \n"
                   "where as2.id_app_doc  = :id_app_doc and as2.state !=0 ") {
    DBGridEh1.setDataset(&dm().app_doc);
    // The last column has neither title nor field; the grid's cell button, in whichever column,
    // opens the lines window as a double click does.
    DBGridEh1.setColumns({
        {"№ заявки", "id"},
        {"Исполнитель", "s_person_caption"},
        {"Контрагент", "s_jp_caption"},
        {"Дата пр-ва", "d_mnf"},
        {"Дата отгруз.", "d_out"},
        {"Дата заведения", "d_date"},
        {"", "", ui::Align::Left, false, true, true, 3},
    });
    layout = ui::column({DBGridEh1, ui::row({Button1, Button2, Button3, ui::stretch(), Button4})});
    cancelButton = &Button4;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { Button3Click(); };
    Button4.onClick = [this] { close(); };
    DBGridEh1.onDblClick = [this] { DBGridEh1DblClick(); };
    DBGridEh1.onCellButton = [this](int) { DBGridEh1DblClick(); };
}

void TForm41::DBGridEh1DblClick() {
    Query& docs = dm().app_doc;
    if (!docs.isActive() || docs.isEmpty()) return;
    // The lines form is one shared instance: its query is closed before the new id is set, so that
    // it reruns for this request instead of showing the last one.
    TForm42& lines = *forms().Form42;
    lines.RequestId = docs.field("id").asInteger();
    lines.app_spec.close();
    lines.app_spec.setParam("id_app_doc", lines.RequestId);
    lines.app_spec.open();
    lines.showModal();
}

void TForm41::Button1Click() {
    TForm43& editor = *forms().Form43;
    // Tag 1 marks a new request; an edit sets 0.
    editor.Tag = 1;
    editor.DateTimePicker1.setDate(DateTime::today());
    editor.DateTimePicker2.setDate(DateTime::today());
    editor.Edit1.setText({});
    editor.Edit2.setText({});
    // A new request starts with nobody chosen, whatever the last request named.
    editor.ContractorId = 0;
    editor.PersonId = 0;
    // An empty row image: there is no existing request for the editor to overwrite.
    editor.Request = {};
    editor.showModal();
}

void TForm41::Button2Click() {
    Query& docs = dm().app_doc;
    if (!docs.isActive() || docs.isEmpty()) return;
    int rec = docs.recNo();
    TForm43& editor = *forms().Form43;
    editor.Tag = 0;
    // A date that is not valid shows as today in the picker.
    auto date = [&docs](const char* name) {
        DateTime d = docs.field(name).asDateTime();
        return d.isValid() ? d : DateTime::today();
    };
    editor.DateTimePicker1.setDate(date("d_mnf"));
    editor.DateTimePicker2.setDate(date("d_out"));
    editor.Edit2.setText(trimmed(docs.field("s_person_caption").asString()));
    editor.Edit1.setText(trimmed(docs.field("s_jp_caption").asString()));
    editor.PersonId = docs.field("id_person").asInt();
    editor.ContractorId = docs.field("id_jur_person").asInt();
    // What the editor may overwrite: the request as it is shown now.
    editor.Request = rowImageOf(docs, "mnf_app.app_doc", "id", {"id_jur_person", "id_person", "d_mnf", "d_out"});
    editor.showModal();
    if (docs.isActive() && !docs.isEmpty()) docs.setRecNo(rec);
}

// Closing before setParam makes each call rerun the count; closing after leaves the query closed
// for the next call. Lines in states 0, 0 and 2 give 1.
long long TForm41::acceptedLines(long long requestId) {
    cnt_order_in.close();
    cnt_order_in.setParam("id_app_doc", requestId);
    cnt_order_in.open();
    long long n = cnt_order_in.field("cnt").asInteger();
    cnt_order_in.close();
    return n;
}

void TForm41::Button3Click() {
    TDataModule6& d = dm();
    Query& docs = d.app_doc;
    if (!docs.isActive() || docs.isEmpty()) return;
    long long id = docs.field("id").asInteger();
    auto refuse = [] {
        ui::Refuse("У ордера есть принятые строки спецификации!\nУдаление невозможно.");
    };
    // Checked before asking, so a request with accepted lines is refused without a question.
    if (acceptedLines(id) != 0) {
        refuse();
        return;
    }
    int rec = docs.recNo();
    if (ui::MessageBox("Удалить заявку (будут удалены все строки спецификации)?", "Удаление", ui::Icon::Question,
                       ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    // The answer took its time: production may have taken a line into work meanwhile. The
    // request and its lines stay locked from this check to the delete.
    bool present = lockRow(d.ADO_DB, "mnf_app.app_doc", id);
    // When lockRow finds no request row, nothing is deleted and the grid is only reloaded.
    if (present) {
        d.ADO_DB.run("select id from mnf_app.app_spec where id_app_doc=$1 for update", {std::to_string(id)});
        // The recount runs on the same connection that holds the locks, so it sees the lines as
        // they are now, and none can change before the delete.
        if (acceptedLines(id) != 0) {
            refuse();
            docs.close();
            docs.open();
            if (!docs.isEmpty()) docs.setRecNo(rec);
            return;
        }
        d.cmd_all.setText("delete from mnf_app.app_doc where id=" + SqlInt(id));
        d.cmd_all.execute();
    }
    docs.close();
    docs.open();
    if (!docs.isEmpty()) docs.setRecNo(rec);
}

} // namespace velt
