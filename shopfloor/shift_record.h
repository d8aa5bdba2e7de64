#pragma once
#include <optional>

#include "data/query.h"
#include "data/row_access.h"
#include "ui/form.h"

namespace velt {

// The shift record editor: one worker's output in the journal's current shift, for a request
// line in production at the line's next operation. `Tag` 1 enters a new record (then its
// brigade), 2 changes the worker, hours and defects of the journal's current record. The journal
// prepares it before showing it.
class TForm11 : public ui::Form {
public:
    TForm11();

    ui::GroupBox& GroupBox1 = add<ui::GroupBox>("GroupBox1", "Закрыто мастером");
    ui::Label& Label1 = add<ui::Label>("Label1", "Продукция");
    ui::LookupBox& LCB_id_doc = add<ui::LookupBox>("LCB_id_doc");
    ui::Label& Label2 = add<ui::Label>("Label2", "Строка");
    ui::LookupBox& LCB_id_doc_item = add<ui::LookupBox>("LCB_id_doc_item");
    ui::Label& Label3 = add<ui::Label>("Label3", "ФИО");
    ui::Edit& Edit1 = add<ui::Edit>("Edit1");
    ui::Button& Button3 = add<ui::Button>("Button3", "...");
    ui::Label& Label4 = add<ui::Label>("Label4", "Операция");
    ui::DbText& DBText1 = add<ui::DbText>("DBText1");
    ui::Label& Label5 = add<ui::Label>("Label5", "Кол-во");
    ui::Edit& Edit3 = add<ui::Edit>("Edit3");
    ui::Label& Label6 = add<ui::Label>("Label6", "Время");
    ui::Edit& Edit6 = add<ui::Edit>("Edit6");
    ui::Label& Label7 = add<ui::Label>("Label7", "Дата");
    ui::DatePicker& DTimeP = add<ui::DatePicker>("DTimeP");
    ui::Label& Label8 = add<ui::Label>("Label8", "Брак");
    ui::Edit& Edit4 = add<ui::Edit>("Edit4");
    ui::Label& Label9 = add<ui::Label>("Label9", "Цена база");
    ui::Edit& Edit7 = add<ui::Edit>("Edit7");
    ui::Label& Label11 = add<ui::Label>("Label11", "Цена итог");
    ui::Edit& Edit8 = add<ui::Edit>("Edit8");
    ui::Label& Label12 = add<ui::Label>("Label12", "Сумма");
    ui::Edit& Edit5 = add<ui::Edit>("Edit5");
    ui::Label& Label10 = add<ui::Label>("Label10", "");
    ui::Label& Label13 = add<ui::Label>("Label13", "Бригада");
    ui::Grid& DBGrid2 = add<ui::Grid>("DBGrid2");
    ui::Button& Button1 = add<ui::Button>("Button1", "Запись");
    ui::Button& Button7 = add<ui::Button>("Button7", "Добавить");
    ui::Button& Button8 = add<ui::Button>("Button8", "Удалить");
    ui::Button& Button9 = add<ui::Button>("Button9", "Сохранить");
    ui::Button& Button2 = add<ui::Button>("Button2", "Выход");

    // The record: 0 before a new one is saved.
    int RecordId = 0;
    int WorkerId = 0;
    // The worker a new record was saved with; 0 while nothing is saved. The worker chooser
    // hands no one equal to him over as a brigade member.
    int SavedWorkerId = 0;
    // The person chosen last in the worker chooser.
    int TeamMemberId = 0;
    int ItemId = 0;
    int OperationId = 0;
    int RequestId = 0;
    int RequestLineId = 0;
    int MaterialId = 0;
    double Price = 0;
    double BasePrice = 0;
    double MaxQuantity = 0;
    int ColorCode = 0;
    // In change mode: the record as the journal showed it; the change is saved only while the
    // record still holds these values.
    std::optional<RowImage> EditedRow;

    Query app_spec;                // products with lines in production
    Query app_doc_by_gds;          // a product's lines in production
    Query v_mnf_requisition;       // the record's line (change mode)
    Query v_mnf_requisition_item;  // the record's request (change mode)
    Query tp_operation;            // the chosen line's pending operations, the next one first
    Query fio_smena_gds;           // the brigade of the saved record

    // Preparing the lookups for a new record (called by the journal before showing).
    void PrepareLookups();

    void FormActivate() override;
    void FormClose() override;
    void LCB_id_docCloseUp();
    void LCB_id_doc_itemCloseUp();
    void Edit3Exit();
    void Edit6Exit();
    void Edit4Exit();
    void Button1Click();
    void Button3Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button2Click();

private:
    // Shows the worker chooser; true when it handed over a person.
    bool chooseWorker(bool allowAdding);
    void saveNew();
    void saveChange();
};

} // namespace velt
