/*
 * Lists the shipping requests with their contractor and person names, newest id first. A
 * double-click hands the current request to TForm69: its Tag, the request, person and contractor
 * ids, and its app_spec opened for that request. Button1 opens TForm68 cleared and afterwards
 * reopens this list.
 */
#include "sales/shipping_requests.h"

#include "app/forms.h"
#include "data/values.h"
#include "sales/shipping_lines.h"
#include "sales/shipping_request_editor.h"

namespace velt {

TForm67::TForm67()
    : Form("TForm67", "Заявки на отгрузку (67)"),
      stock_out(dm().ADO_DB, "stock_out",
                "select so.*, jp.s_full_caption as jp_caption, p.s_caption as p_caption\n"
                "from stk_stocks.stock_out so\n"
                "left join cmn_contractor.jur_person jp on so.id_jur_pers = jp.id\n"
                "left join cmn_contractor.person p on so.id_person = p.id\n"
                "order by so.id DESC") {
    DBGridEh1.setDataset(&stock_out);
    DBGridEh1.setColumns({
        {"Дата отгрузки", "date_out"},
        {"№ ордера", "id"},
        {"Исполнитель", "p_caption"},
        {"Контрагент", "jp_caption"},
    });
    layout = ui::column({DBGridEh1, ui::row({Button1, ui::stretch(), Button2})});
    cancelButton = &Button2;
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { close(); };
    DBGridEh1.onDblClick = [this] { DBGridEh1DblClick(); };
}

void TForm67::FormActivate() {
    // Sales add requests; the warehouse only works the existing ones.
    Button1.setVisible(Tag == 32);
    // Reopened on every activation, so the list shows requests added here or elsewhere since it
    // was last open.
    stock_out.close();
    stock_out.open();
}

void TForm67::FormClose() { stock_out.close(); }

void TForm67::DBGridEh1DblClick() {
    // A closed or empty list has no current request to open.
    if (!stock_out.isActive() || stock_out.isEmpty()) return;
    TForm69& rows = *forms().Form69;
    // The lines form gets the same Tag, so it follows the same sales or warehouse rules as this
    // list.
    rows.Tag = Tag;
    rows.ShippingRequestId = stock_out.field("id").asInteger();
    rows.PersonId = stock_out.field("id_person").asInteger();
    rows.ContractorId = stock_out.field("id_jur_pers").asInteger();
    // Closed before the parameter changes so that open uses the new id. It is closed again after
    // the modal form returns so the next request never opens on stale lines.
    rows.app_spec.close();
    rows.app_spec.setParam("id_stock_out", rows.ShippingRequestId);
    rows.app_spec.open();
    rows.showModal();
    rows.app_spec.close();
}

void TForm67::Button1Click() {
    TForm68& editor = *forms().Form68;
    // Cleared, so an earlier request's choices don't carry over. With both ids 0 the editor
    // refuses to save until both are chosen.
    editor.Edit1.setText({});
    editor.Edit2.setText({});
    editor.ContractorId = 0;
    editor.PersonId = 0;
    editor.DateTimePicker1.setDate(DateTime::today());
    editor.showModal();
    // Reopened so the request just written appears at the top.
    stock_out.close();
    stock_out.open();
}

} // namespace velt
