#pragma once
#include "app/forms.h"
#include "data/query.h"
#include "ui/form.h"

namespace velt {

// The purchase requests, entered here or raised by production: who buys, from whom and
// when; the lines of a request open in its lines window once it names a contractor.
class TForm60 : public ui::Form {
public:
    TForm60();

    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    ui::Button& Button1 = add<ui::Button>("Button1", "Добавить");
    ui::Button& Button2 = add<ui::Button>("Button2", "Изменить");
    ui::Button& Button3 = add<ui::Button>("Button3", "Удалить");
    ui::Button& Button4 = add<ui::Button>("Button4", "Выход");

    // The requests; the contractor chooser changes the current one and opens it again.
    Query purchase_doc{dm().ADO_DB, "purchase_doc",
                       "SELECT distinct pd.*, jp.s_full_caption s_jp_caption, p.s_caption s_person_caption,\n"
                       "(select sum(ps.gds_price*ps.cnt) from stk_purchase.purchase_spec ps  where ps.id_purchase_doc = "
                       "pd.id) as all_price\n"
                       "FROM stk_purchase.purchase_doc pd\n"
                       "left join cmn_contractor.jur_person jp on pd.id_jur_person = jp.id \n"
                       "left join cmn_contractor.person p on pd.id_person = p.id  \n"
                       "order by d_date desc"};

    void Button1Click();
    void Button2Click();
    void Button3Click();
    // The double click and the edit button of the last column: the request's lines.
    void DBGridEh1DblClick();
    // The cell button of "Контрагент": the contractor list chooses for the current request.
    void DBGridEh1CellButton(int column);
};

} // namespace velt
