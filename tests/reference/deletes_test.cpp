/*
 * Checks that deleting a row from each reference list is refused while anything still refers to
 * the row, and that otherwise exactly that row is deleted. The refusal message must name where the
 * row is used. Directory describes one list: the menu command that opens it, accessors for its
 * grid and delete button, the field a row is picked by, its confirmation text and its table.
 * ReferenceDelete seeds one DeleteCase's use, deletes through the window and checks the messages,
 * the statements sent and the table. DeleteRace adds a second user who adds a use or deletes the
 * row during the delete, and requires that no use is left pointing at a missing row.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "app/main_window.h"
#include "data/row_access.h"
#include "reference/contractor_list.h"
#include "reference/department_list.h"
#include "reference/item_list.h"
#include "reference/nomenclature_list.h"
#include "reference/operation_type_list.h"
#include "reference/person_list.h"
#include "reference/role_admin.h"
#include "reference/staffpos_list.h"
#include "tests/reference/concurrency_fixture.h"
#include "tests/reference/other_user.h"

namespace velt {
namespace {

using test::Rows;

// A directory list with its delete button.
struct Directory {
    const char* menu;      // main-menu command
    const char* window;    // the list
    // Picks this list's grid out of the open forms. It is a function pointer so each constant can
    // name a differently called member, such as DBGrid1 or DBGridEh1.
    ui::Grid& (*grid)(Forms&);
    // Same idea for the delete button, which every list here calls Button3.
    ui::Button& (*remove)(Forms&);
    const char* field;     // the grid's field a row is picked by
    // Exact text the first message box must show; the persons list uses its own wording.
    const char* question;
    // Schema-qualified table behind the list. Rows are counted there by id, and the delete
    // statement must begin with "delete from" followed by this name.
    const char* table;
};

// Fields are filled in declaration order. The lambdas capture nothing, so they convert to the
// plain function pointers the struct holds.
const Directory kOperationTypes{"N6", "TForm8", [](Forms& f) -> ui::Grid& { return f.Form8->DBGrid1; },
                                [](Forms& f) -> ui::Button& { return f.Form8->Button3; }, "s_caption",
                                "Удалить строку?", "mnf_operation.operation_type"};
// Items are picked by "marka" in the grid, while every other list here picks by a caption field.
const Directory kItems{"N3", "TForm3", [](Forms& f) -> ui::Grid& { return f.Form3->DBGridEh1; },
                       [](Forms& f) -> ui::Button& { return f.Form3->Button3; }, "marka", "Удалить строку?",
                       "cmn_inventory_items.inventory_items"};
const Directory kContractors{"N24", "TForm34", [](Forms& f) -> ui::Grid& { return f.Form34->DBGrid1; },
                             [](Forms& f) -> ui::Button& { return f.Form34->Button3; }, "s_full_caption",
                             "Удалить строку?", "cmn_contractor.jur_person"};
// The persons list asks "Удалить работника?" where the others ask "Удалить строку?", so the
// question is kept per list.
const Directory kPersons{"N1", "TForm5", [](Forms& f) -> ui::Grid& { return f.Form5->DBGrid1; },
                         [](Forms& f) -> ui::Button& { return f.Form5->Button3; }, "s_caption", "Удалить работника?",
                         "cmn_contractor.person"};
const Directory kGroups{"N9", "TForm28", [](Forms& f) -> ui::Grid& { return f.Form28->DBGridEh1; },
                        [](Forms& f) -> ui::Button& { return f.Form28->Button3; }, "s_caption", "Удалить строку?",
                        "cmn_inventory_items.nomenclature"};
const Directory kDepartments{"N19", "TForm30", [](Forms& f) -> ui::Grid& { return f.Form30->DBGrid1; },
                             [](Forms& f) -> ui::Button& { return f.Form30->Button3; }, "s_caption",
                             "Удалить строку?", "cmn_department.department"};
const Directory kPositions{"N8", "TForm26", [](Forms& f) -> ui::Grid& { return f.Form26->DBGrid1; },
                           [](Forms& f) -> ui::Button& { return f.Form26->Button3; }, "s_caption",
                           "Удалить строку?", "hrms_staffpos.staffpos"};
const Directory kRoles{"N20", "TForm35", [](Forms& f) -> ui::Grid& { return f.Form35->DBGridEh1; },
                       [](Forms& f) -> ui::Button& { return f.Form35->Button3; }, "s_caption", "Удалить строку?",
                       "adm_role.roles"};

// What gives a row a use. Request 60, receipt order 70 and purchase request 80 name the
// contractor 50 and the employee 40; their lines name the items.
const char* const kRequest = "insert into mnf_app.app_doc(id, id_jur_person, id_person) values (60, 50, 40)";
// Each case runs only its own use string, so line inserts carry their own insert of header
// document 60.
const char* const kRequestLine =
    "insert into mnf_app.app_doc(id, id_jur_person, id_person) values (60, 50, 40);"
    "insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, id_ral, id_gds) values (60, 103, 1, 0, 101)";
// Differs from kRequestLine only in the line: item 105 is ordered and 104 sits in id_ral. Item 104
// is therefore used in that column alone, which ItemPaintOfARequestLine expects to block its
// deletion.
const char* const kPaintedRequestLine =
    "insert into mnf_app.app_doc(id, id_jur_person, id_person) values (60, 50, 40);"
    "insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, id_ral, id_gds) values (60, 105, 1, 104, 101)";
// Calls set_move_cause in the same string before inserting stock row 10 for item 103. Every stock
// insert in this file is preceded by that call.
const char* const kStock =
    "select stk_stocks.set_move_cause('correction', null, null);"
    "insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, price) values (10, 103, 0, 5, 1)";
// A header on its own is enough to use contractor 50 through id_jur_pers. kReceiptLine adds a
// spec_in line that uses item 103 through id_gds.
const char* const kReceiptOrder =
    "insert into stk_stocks.stock_in(id, date_in, id_jur_pers, id_department) values (70, '2024-05-01', 50, 10)";
// Repeats the receipt header so the line can be run on its own.
const char* const kReceiptLine =
    "insert into stk_stocks.stock_in(id, date_in, id_jur_pers, id_department) values (70, '2024-05-01', 50, 10);"
    "insert into stk_stocks.spec_in(id_stock_in, id_gds, id_msm, cnt_gds, price) values (70, 103, 4, 1, 1)";
const char* const kPurchaseRequest =
    "insert into stk_purchase.purchase_doc(id, id_jur_person, id_person) values (80, 50, 40)";
// Item 103 appears in both id_gds and id_item of the purchase line.
const char* const kPurchaseLine =
    "insert into stk_purchase.purchase_doc(id, id_jur_person, id_person) values (80, 50, 40);"
    "insert into stk_purchase.purchase_spec(id_purchase_doc, id_gds, id_item, cnt) values (80, 103, 103, 2)";
// Names employee 40 in w_id and item 103 in i_id, so both PersonInTheShiftJournal and
// ItemInTheShiftJournal use it.
const char* const kShiftRecord =
    "insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, cena, kol_vo, brak, id_gds_use)"
    " values ('2024-05-02', 1, 40, 103, 401, 12.5, 3, 0, 101)";
// Refers to item 103 through id_gds; ItemIssued expects this alone to refuse the delete.
const char* const kIssueLine = "insert into stk_stocks.spec_out(id_gds, id_stock, cnt_gds) values (103, 10, 1)";
// Names both person 40 and contractor 50, so one insert serves a contractor case and a person
// case.
const char* const kShippingRequest =
    "insert into stk_stocks.stock_out(id_person, id_jur_pers, date_out) values (40, 50, '2024-05-03')";
// A brigade entry alone must count as a shift-journal use; PersonInABrigade expects the same
// message as kShiftRecord.
const char* const kBrigade = "insert into accounts_dep.person_temp(id_smena, id_person) values (0, 40)";
// A time-sheet row for employee 40, expected to block with the "табель" message.
const char* const kTimeSheet = "insert into accounts_dep.h_tabel(w_id, smena, month, year) values (40, 1, 5, 2024)";
// A program user tied to person 40 through id_person.
const char* const kLogin =
    "insert into adm_user.users(s_name, s_caption, id_person, b_active) values ('ivanov', 'Иванов', 40, true)";

// One delete attempt against one list. The suite names each test after label, so labels must be
// unique and contain only letters and digits.
struct DeleteCase {
    const char* label;
    const Directory* list;
    const char* row;      // as the grid shows it
    // Kept as text and spliced straight into the count query.
    const char* id;
    const char* use;      // what uses the row besides the plant's data ("" nothing)
    const char* refusal;  // nullptr: the row is deleted
};
// Lets gtest print a case by its label instead of its raw bytes. gtest finds it by
// argument-dependent lookup in this namespace.
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.label; }

class ReferenceDelete : public test::SharedReferenceData, public ::testing::WithParamInterface<DeleteCase> {
protected:
    // Gives the count as text: "1" while the row exists and "0" once it is deleted.
    std::string count(const char* table, const char* id) {
        return db->value(std::string("select count(*) from ") + table + " where id=" + id);
    }
};

TEST_P(ReferenceDelete, IsRefusedWhileTheRowIsUsedAndSaysWhere) {
    const DeleteCase& c = GetParam();
    // An empty use runs nothing. Refusals in such cases, like items 102 and 106, come from rows
    // the shared fixture already holds.
    if (*c.use) db->exec(c.use);
    const Directory& d = *c.list;
    Rows after;
    // The lambda runs while the list is open, so the grid's first column is captured inside it.
    fromMenu(d.menu, d.window, [&] {
        pick(d.grid(*forms), d.field, c.row);
        // Clearing here leaves only what the delete button sends, both for writes() and for the
        // order sentAt reports.
        clearStatements();
        // Queues Yes for the confirmation, so the click goes on to the checks and the delete.
        driver.answer(ui::Answer::Yes);
        d.remove(*forms).click();
        after = column(d.grid(*forms), d.grid(*forms).columns[0].title);
    });
    // ASSERT rather than EXPECT, so messages[0] below is never read from an empty vector.
    ASSERT_FALSE(driver.messages.empty());
    EXPECT_EQ(driver.messages[0].text, d.question);
    EXPECT_EQ(driver.messages[0].caption, "Удаление");
    // The row is locked after the question, before anything is counted or deleted.
    int lock = sentAt(" for update");
    // The result is used as a position among the sent statements; a negative one, meaning no
    // locking statement was sent, fails here.
    EXPECT_GE(lock, 0);
    if (c.refusal) {
        // Exactly one error with this text. A row used in two places still gets a single message
        // listing both (ItemUsedInTwoPlaces).
        EXPECT_EQ(errors(), Rows{c.refusal});
        EXPECT_EQ(driver.messages.back().caption, "Ошибка");
        // A refusal sends no write at all, not even a partial one.
        EXPECT_EQ(writes(), Rows{});
        EXPECT_EQ(count(d.table, c.id), "1");
    } else {
        EXPECT_EQ(errors(), Rows{});
        ASSERT_EQ(writes().size(), 1u);
        // rfind with start position 0 can only match at the beginning, so this is a starts-with
        // check on the single write. The statement is printed if the check fails.
        EXPECT_EQ(writes()[0].rfind(std::string("delete from ") + d.table + " where id", 0), 0u) << writes()[0];
        // The lock must be sent before the delete, not only somewhere in the log.
        EXPECT_LT(lock, sentAt("delete from"));
        EXPECT_EQ(count(d.table, c.id), "0");
        // The grid was refreshed: the picked text is no longer in its first column.
        EXPECT_EQ(std::find(after.begin(), after.end(), c.row), after.end());
    }
}

// Every list has an unused case that must delete. Item 103 meets each kind of use on its own, then
// stock and purchase together. Departments, positions and roles appear here only as unused.
INSTANTIATE_TEST_SUITE_P(Uses, ReferenceDelete, ::testing::Values(
    DeleteCase{"OperationTypeOfAStep", &kOperationTypes, "Резка", "301", "",
               "Операция используется (техпроцессы), удаление невозможно!"},
    DeleteCase{"OperationTypeUnused", &kOperationTypes, "Гибка", "304", "", nullptr},
    DeleteCase{"ItemMadeByAProcess", &kItems, "Рама сварная", "102", "",
               "ТМЦ используется (техпроцессы), удаление невозможно!"},
    DeleteCase{"ItemMaterialOfAProcess", &kItems, "Труба 20х20", "106", "",
               "ТМЦ используется (техпроцессы), удаление невозможно!"},
    DeleteCase{"ItemOnARequestLine", &kItems, "Заготовка рамы", "103", kRequestLine,
               "ТМЦ используется (заявки), удаление невозможно!"},
    DeleteCase{"ItemPaintOfARequestLine", &kItems, "Эмаль RAL 5005", "104", kPaintedRequestLine,
               "ТМЦ используется (заявки), удаление невозможно!"},
    DeleteCase{"ItemInStock", &kItems, "Заготовка рамы", "103", kStock,
               "ТМЦ используется (складские остатки), удаление невозможно!"},
    DeleteCase{"ItemOnAReceiptLine", &kItems, "Заготовка рамы", "103", kReceiptLine,
               "ТМЦ используется (приходные ордера), удаление невозможно!"},
    DeleteCase{"ItemOnAPurchaseLine", &kItems, "Заготовка рамы", "103", kPurchaseLine,
               "ТМЦ используется (закупки), удаление невозможно!"},
    DeleteCase{"ItemInTheShiftJournal", &kItems, "Заготовка рамы", "103", kShiftRecord,
               "ТМЦ используется (журнал смен), удаление невозможно!"},
    DeleteCase{"ItemIssued", &kItems, "Заготовка рамы", "103", kIssueLine,
               "ТМЦ используется (выдача и отгрузка), удаление невозможно!"},
    DeleteCase{"ItemUsedInTwoPlaces", &kItems, "Заготовка рамы", "103",
               "select stk_stocks.set_move_cause('correction', null, null);"
               "insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, price) values (10, 103, 0, 5, 1);"
               "insert into stk_purchase.purchase_doc(id, id_jur_person, id_person) values (80, 50, 40);"
               "insert into stk_purchase.purchase_spec(id_purchase_doc, id_gds, id_item, cnt) values (80, 103, 103, 2)",
               "ТМЦ используется (складские остатки, закупки), удаление невозможно!"},
    DeleteCase{"ItemUnused", &kItems, "Заготовка рамы", "103", "", nullptr},
    DeleteCase{"ContractorOnARequest", &kContractors, "ООО Ромашка", "50", kRequest,
               "Контрагент используется (заявки), удаление невозможно!"},
    DeleteCase{"ContractorOnAReceiptOrder", &kContractors, "ООО Ромашка", "50", kReceiptOrder,
               "Контрагент используется (приходные ордера), удаление невозможно!"},
    DeleteCase{"ContractorOnAPurchaseRequest", &kContractors, "ООО Ромашка", "50", kPurchaseRequest,
               "Контрагент используется (заявки на закупку), удаление невозможно!"},
    DeleteCase{"ContractorOnAShippingRequest", &kContractors, "ООО Ромашка", "50", kShippingRequest,
               "Контрагент используется (заявки на отгрузку), удаление невозможно!"},
    DeleteCase{"ContractorUnused", &kContractors, "ООО Ромашка", "50", "", nullptr},
    DeleteCase{"PersonOnARequest", &kPersons, "Иванов Пётр Сергеевич", "40", kRequest,
               "Работник используется (заявки), удаление невозможно!"},
    DeleteCase{"PersonInTheShiftJournal", &kPersons, "Иванов Пётр Сергеевич", "40", kShiftRecord,
               "Работник используется (журнал смен), удаление невозможно!"},
    DeleteCase{"PersonInABrigade", &kPersons, "Иванов Пётр Сергеевич", "40", kBrigade,
               "Работник используется (журнал смен), удаление невозможно!"},
    DeleteCase{"PersonInTheTimeSheet", &kPersons, "Иванов Пётр Сергеевич", "40", kTimeSheet,
               "Работник используется (табель), удаление невозможно!"},
    DeleteCase{"PersonWithALogin", &kPersons, "Иванов Пётр Сергеевич", "40", kLogin,
               "Работник используется (пользователи программы), удаление невозможно!"},
    DeleteCase{"PersonOnAPurchaseRequest", &kPersons, "Иванов Пётр Сергеевич", "40", kPurchaseRequest,
               "Работник используется (заявки на закупку), удаление невозможно!"},
    DeleteCase{"PersonOnAShippingRequest", &kPersons, "Иванов Пётр Сергеевич", "40", kShippingRequest,
               "Работник используется (заявки на отгрузку), удаление невозможно!"},
    DeleteCase{"PersonUnused", &kPersons, "Иванов Пётр Сергеевич", "40", "", nullptr},
    DeleteCase{"GroupOfItems", &kGroups, "Металл", "5", "",
               "Вид номенклатуры используется (ТМЦ), удаление невозможно!"},
    DeleteCase{"GroupUnused", &kGroups, "Прочее", "7", "", nullptr},
    DeleteCase{"DepartmentUnused", &kDepartments, "Участок покраски", "12", "", nullptr},
    DeleteCase{"PositionUnused", &kPositions, "Маляр", "21", "", nullptr},
    DeleteCase{"RoleUnused", &kRoles, "Кладовщик", "31", "", nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

// What another user does to the row while this person deletes it.
enum class Race {
    // Runs from driver.onMessage when the question appears, so the use is committed after the
    // click but before the Yes is acted on.
    UseAddedWhileAsked,      // a use committed while "Удалить строку?" is on screen
    // Opened with "begin;" and left uncommitted. The delete is expected to wait for it and then
    // see the use.
    UseAddedWhileLocked,     // a use saved in a transaction still open when the delete starts
    // The refusal is then kRowDeletedMessage, and the row's own count is not checked.
    RowDeletedWhileAsked,    // the row itself deleted while the question is on screen
};

struct RaceCase {
    const char* label;
    const Directory* list;
    const char* row;
    const char* id;
    Race race;
    const char* use;      // the other user's statements (the row's delete for RowDeletedWhileAsked)
    // Every race case refuses; none expects the row to be deleted.
    const char* refusal;
    const char* useCount; // counts the rows that use it, afterwards
};
void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.label; }

// Adds no helpers; its counts are written inline in the test.
class DeleteRace : public test::SharedReferenceData, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(DeleteRace, LeavesNoRowPointingAtNothing) {
    const RaceCase& c = GetParam();
    const Directory& d = *c.list;
    // A second user whose statements and transaction the test drives apart from the window's own.
    test::OtherUser other(*db);
    bool waited = false;
    fromMenu(d.menu, d.window, [&] {
        pick(d.grid(*forms), d.field, c.row);
        // The transaction starts before the click and stays open. commitWhenWaitedFor arranges its
        // commit for when the delete is seen waiting on it, which the waited check below depends
        // on.
        if (c.race == Race::UseAddedWhileLocked) {
            other.exec(std::string("begin;") + c.use);
            other.commitWhenWaitedFor();
        } else {
            // Fires on the confirmation only. Later messages, such as the error, have other text
            // and run nothing.
            driver.onMessage = [&](const ui::TestDriver::Message& m) {
                if (m.text == d.question) other.exec(c.use);
            };
        }
        clearStatements();
        driver.answer(ui::Answer::Yes);
        d.remove(*forms).click();
        // Cleared right after the click, so the hook, which captures locals by reference, does not
        // outlive this lambda.
        driver.onMessage = nullptr;
        // Tells whether the other user's commit had to wait for the delete.
        waited = other.finishCommit();
    });
    // A wait must happen in the locked mode and must not happen in either asked mode.
    EXPECT_EQ(waited, c.race == Race::UseAddedWhileLocked);
    EXPECT_EQ(errors(), Rows{c.refusal});
    // No mode writes anything, including the one where the row vanished under the question.
    EXPECT_EQ(writes(), Rows{});
    // In the row-deleted case the row is already gone, so only the other modes check that it
    // survived.
    if (c.race != Race::RowDeletedWhileAsked) {
        EXPECT_EQ(db->value(std::string("select count(*) from ") + d.table + " where id=" + c.id), "1");
    }
    // The other user's use is still there exactly once. For the row-deleted cases useCount names a
    // different row of the same table, which must also still exist.
    EXPECT_EQ(db->value(c.useCount), "1");
}

// Item 103 is raced in both modes. The position and role cases add their use by updating person 40
// rather than inserting a row.
INSTANTIATE_TEST_SUITE_P(Races, DeleteRace, ::testing::Values(
    RaceCase{"ItemStockedWhileAsked", &kItems, "Заготовка рамы", "103", Race::UseAddedWhileAsked, kStock,
             "ТМЦ используется (складские остатки), удаление невозможно!",
             "select count(*) from stk_stocks.stock where id_ii=103"},
    RaceCase{"ItemStockedWhileLocked", &kItems, "Заготовка рамы", "103", Race::UseAddedWhileLocked, kStock,
             "ТМЦ используется (складские остатки), удаление невозможно!",
             "select count(*) from stk_stocks.stock where id_ii=103"},
    RaceCase{"ItemOnARequestLineWhileLocked", &kItems, "Заготовка рамы", "103", Race::UseAddedWhileLocked,
             kRequestLine, "ТМЦ используется (заявки), удаление невозможно!",
             "select count(*) from mnf_app.app_spec where id_ii=103"},
    RaceCase{"ItemDeletedWhileAsked", &kItems, "Заготовка рамы", "103", Race::RowDeletedWhileAsked,
             "delete from cmn_inventory_items.inventory_items where id=103", kRowDeletedMessage,
             "select count(*) from cmn_inventory_items.inventory_items where id=101"},
    RaceCase{"OperationTypeOfANewStepWhileLocked", &kOperationTypes, "Гибка", "304", Race::UseAddedWhileLocked,
             "insert into mnf_operation.operation(id_type, id_state, price, id_inventory_items, id_proc_tech, orderby)"
             " values (304, 1, 3, 102, 202, 1)",
             "Операция используется (техпроцессы), удаление невозможно!",
             "select count(*) from mnf_operation.operation where id_type=304"},
    RaceCase{"ContractorOnAPurchaseRequestWhileLocked", &kContractors, "ООО Ромашка", "50",
             Race::UseAddedWhileLocked, kPurchaseRequest,
             "Контрагент используется (заявки на закупку), удаление невозможно!",
             "select count(*) from stk_purchase.purchase_doc where id_jur_person=50"},
    RaceCase{"ContractorOnARequestWhileAsked", &kContractors, "ООО Ромашка", "50", Race::UseAddedWhileAsked,
             kRequest, "Контрагент используется (заявки), удаление невозможно!",
             "select count(*) from mnf_app.app_doc where id_jur_person=50"},
    RaceCase{"PersonOnARequestWhileLocked", &kPersons, "Иванов Пётр Сергеевич", "40", Race::UseAddedWhileLocked,
             kRequest, "Работник используется (заявки), удаление невозможно!",
             "select count(*) from mnf_app.app_doc where id_person=40"},
    RaceCase{"PersonGivenALoginWhileAsked", &kPersons, "Иванов Пётр Сергеевич", "40", Race::UseAddedWhileAsked,
             kLogin, "Работник используется (пользователи программы), удаление невозможно!",
             "select count(*) from adm_user.users where id_person=40"},
    RaceCase{"GroupOfANewItemWhileLocked", &kGroups, "Прочее", "7", Race::UseAddedWhileLocked,
             "insert into cmn_inventory_items.inventory_items(marka, id_nom, id_type, id_msm) values ('Болт', 7, 0, 4)",
             "Вид номенклатуры используется (ТМЦ), удаление невозможно!",
             "select count(*) from cmn_inventory_items.inventory_items where id_nom=7"},
    RaceCase{"DepartmentOfANewPositionWhileLocked", &kDepartments, "Участок покраски", "12",
             Race::UseAddedWhileLocked,
             "insert into hrms_staffpos.staffpos(s_caption, s_description, id_department) values ('Маляр-2', '', 12)",
             "Подразделение используется (подразделения, должности, персонал, номенклатура или склад), "
             "удаление невозможно!",
             "select count(*) from hrms_staffpos.staffpos where id_department=12"},
    RaceCase{"DepartmentDeletedWhileAsked", &kDepartments, "Участок покраски", "12", Race::RowDeletedWhileAsked,
             "delete from cmn_department.department where id=12", kRowDeletedMessage,
             "select count(*) from cmn_department.department where id=11"},
    RaceCase{"PositionGivenToAPersonWhileLocked", &kPositions, "Маляр", "21", Race::UseAddedWhileLocked,
             "update cmn_contractor.person set id_staffpos=21 where id=40",
             "Должность занята сотрудниками, удаление невозможно!",
             "select count(*) from cmn_contractor.person where id_staffpos=21"},
    RaceCase{"RoleGivenToAPersonWhileLocked", &kRoles, "Кладовщик", "31", Race::UseAddedWhileLocked,
             "update cmn_contractor.person set id_role=31 where id=40",
             "Роль назначена сотрудникам, удаление невозможно!",
             "select count(*) from cmn_contractor.person where id_role=31"}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace velt
