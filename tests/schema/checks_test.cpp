// What the server refuses whatever statement reaches it, in the person's language: prices,
// costs and document quantities below zero, hours of a shift record outside a day (23514,
// check constraints), and a received mark of shift records (accounts_dep.smena.ok) that does
// not follow the finished-goods receipt.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "data/connection.h"
#include "tests/schema/logins.h"
#include "tests/support/test_db.h"

namespace velt {
namespace {

// A workshop and a raw-materials warehouse, a worker, a customer, a material and a product
// made from it at one operation, a request with two finished lines (130, 131), a receipt with
// a line, a shipping request with a line, a purchase request with a line, and a shift record
// of each line (230, 231), not yet received.
const char* const kPlant = R"SQL(
insert into cmn_department.department(id, s_caption, id_parent, type) values (10, 'Цех 1', 0, -1), (11, 'Склад сырья', 0, 2);
insert into cmn_contractor.person(id, s_caption, id_department) values (40, 'Иванов И.И.', 10);
insert into cmn_contractor.jur_person(id, s_caption) values (50, 'Альфа');
insert into cmn_inventory_items.inventory_items(id, marka, id_type, massa, id_msm, cost_price)
    values (70, 'Лист 2 мм', 0, 1, 1, 10), (71, 'Кронштейн', 2, 2, 4, 0);
insert into mnf_operation.operation_type(id, s_caption) values (80, 'РЕЗКА');
insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values (90, 'ТП кронштейна', 71, 70);
insert into mnf_operation.operation(id, id_type, id_state, price, id_inventory_items, id_proc_tech, orderby)
    values (100, 80, 0, 12.5, 71, 90, 1);
insert into mnf_app.app_doc(id, id_jur_person, id_person) values (120, 50, 40);
insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, id_ral, id_gds, price, cost_price, state, done)
    values (130, 120, 71, 10, 0, 70, 100, 50, 3, 10), (131, 120, 71, 5, 0, 70, 100, 50, 3, 5);
insert into stk_stocks.stock_in(id, date_in, id_jur_pers, id_department) values (160, '2024-03-01', 50, 11);
insert into stk_stocks.spec_in(id, id_stock_in, id_gds, id_msm, cnt_gds, price) values (170, 160, 70, 1, 100, 10);
insert into stk_stocks.stock_out(id, id_person, id_jur_pers, date_out) values (180, 40, 50, '2024-03-20');
insert into stk_stocks.spec_out(id, id_stock_out, id_gds, cnt_gds, price) values (190, 180, 71, 5, 100);
insert into stk_purchase.purchase_doc(id, id_jur_person, id_person) values (200, 50, 40);
insert into stk_purchase.purchase_spec(id, id_purchase_doc, id_gds, cnt, cnt_need, gds_price)
    values (210, 200, 70, 12, 12, 10);
insert into accounts_dep.smena(id, data, smena, w_id, i_id, o_id, cena, kol_vo, brak, time, prize, ok, vvod, id_doc,
                               id_doc_item)
    values (230, '2024-03-05', 1, 40, 71, 100, 12.5, 10, 0, 8, 0, 'no', now(), 120, 130),
           (231, '2024-03-05', 1, 40, 71, 100, 12.5, 5, 0, 4, 0, 'no', now(), 120, 131);
)SQL";

using test::stateOf;

// Each test of this suite starts from the rows of kPlant, handed to PlantTest. The cases below
// rely on its ids (70, 100, 130, 131, 160, 170, 190, 210, 230, 231) and on its row counts: two
// request lines, one receipt line, one purchase line and two shift records.
class ChecksTest : public test::PlantTest {
protected:
    // The plant SQL is fixed here, so the Values and Marks suites both start from the same rows.
    ChecksTest() : PlantTest(kPlant) {}
};

// ---- values ----

struct ValueCase {
    // Becomes the gtest name of the case through the instantiation's name generator, so it must be
    // a valid identifier and unique within its suite.
    const char* name;
    // The login the statement is sent as through as(). The cases use more than one login, so a
    // check is seen to hold for each of them.
    const char* login;
    // Sent as one statement, spelled as a client would send it.
    const char* sql;
    const char* refusal;  // the message; "" when the value is allowed
    const char* check;    // a query that tells what the table holds afterwards
    // The single value check must print afterwards, compared as text. The scale therefore matters:
    // numeric columns come back as the server formats them, e.g. 10.000000 for cost_price and
    // 12.5000 for an operation's price.
    const char* holds;
};

// Lets gtest show the login and statement of a failing case instead of the struct's bytes.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.login << ": " << c.sql; }

class Values : public ChecksTest, public ::testing::WithParamInterface<ValueCase> {};

// A refusal must carry SQLSTATE 23514, a check violation. The table must hold what check shows in
// either outcome, so a refused statement is seen to leave none of its change behind.
TEST_P(Values, OutOfRangeIsRefusedInRussian) {
    const auto& c = GetParam();
    std::string message;
    std::string state = stateOf(as(c.login), c.sql, &message);
    // An empty refusal marks a boundary value that is allowed, such as a zero cost price or a
    // shift of 24 hours.
    if (*c.refusal) {
        EXPECT_EQ(state, "23514") << message;
        // libpq's message text starts with the severity and two spaces. The trailing newline ties
        // the refusal to the whole first line, so a message that only begins with the expected
        // words does not pass.
        EXPECT_NE(message.find(std::string("ERROR:  ") + c.refusal + "\n"), std::string::npos) << message;
    } else {
        EXPECT_EQ(state, "") << message;
    }
    // Read after both outcomes: after a refusal it shows the old value, after an allowed change
    // the new one.
    EXPECT_EQ(db->value(c.check), c.holds);
}

// Each refused update checks that the column keeps its kPlant value. Each refused insert checks
// that the row count stays as kPlant left it; ZeroRequestQuantityAndPrice goes through and makes
// it 3. NegativeLabourOfALine also reads accept_stock, which stays 0, so the whole update is
// undone and not only job_price. NegativeReceiptTax reads a column kPlant leaves null, shown as
// null through coalesce. The hours check allows both of its bounds, 0 and 24, and refuses -8 and
// 25.
INSTANTIATE_TEST_SUITE_P(Columns, Values, ::testing::Values(
    // reference data
    ValueCase{"NegativeCostPrice", "morion", "UPDATE cmn_inventory_items.inventory_items set cost_price = -10.5 WHERE id=70",
              "Себестоимость ТМЦ не может быть отрицательной",
              "select cost_price from cmn_inventory_items.inventory_items where id = 70", "10.000000"},
    ValueCase{"ZeroCostPrice", "morion", "UPDATE cmn_inventory_items.inventory_items set cost_price = 0 WHERE id=70", "",
              "select cost_price from cmn_inventory_items.inventory_items where id = 70", "0.000000"},
    ValueCase{"NegativeOperationRate", "velt_test", "UPDATE mnf_operation.operation SET price=-1 WHERE id=100",
              "Расценка операции не может быть отрицательной",
              "select price from mnf_operation.operation where id = 100", "12.5000"},
    // request lines
    ValueCase{"NegativeRequestQuantity", "vestra",
              "INSERT INTO mnf_app.app_spec(id_ii, cnt, id_app_doc, id_ral, id_gds, price, cost_price, master_id)"
              "VALUES(71, -5, 120, 0, 70, 100, 0, 0)",
              "Количество в строке заявки не может быть отрицательным",
              "select count(*) from mnf_app.app_spec", "2"},
    ValueCase{"NegativeRequestPrice", "vestra", "UPDATE mnf_app.app_spec SET price=-0.01 WHERE id=130",
              "Цена в строке заявки не может быть отрицательной",
              "select price from mnf_app.app_spec where id = 130", "100.0000"},
    ValueCase{"NegativeRequestCost", "velt_test", "UPDATE mnf_app.app_spec SET cost_price=-1 WHERE id=130",
              "Себестоимость в строке заявки не может быть отрицательной",
              "select cost_price from mnf_app.app_spec where id = 130", "50.0000"},
    ValueCase{"NegativeLabourOfALine", "calvex", "UPDATE mnf_app.app_spec SET accept_stock=1, job_price=-125 where id=130",
              "Стоимость работ по строке заявки не может быть отрицательной",
              "select accept_stock || ' ' || job_price from mnf_app.app_spec where id = 130", "0 0.0000"},
    ValueCase{"ZeroRequestQuantityAndPrice", "vestra",
              "INSERT INTO mnf_app.app_spec(id_ii, cnt, id_app_doc, id_ral, id_gds, price, cost_price, master_id)"
              "VALUES(71, 0, 120, 0, 70, 0, 0, 0)",
              "", "select count(*) from mnf_app.app_spec", "3"},
    // receipt lines
    ValueCase{"NegativeReceiptQuantity", "vestra",
              "INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, id_msm, cnt_gds, price) VALUES(70, 160, 1, -5, 10)",
              "Количество в строке приходного ордера не может быть отрицательным",
              "select count(*) from stk_stocks.spec_in", "1"},
    ValueCase{"NegativeReceiptPrice", "vestra", "UPDATE stk_stocks.spec_in SET price=-10 WHERE id=170",
              "Цена в строке приходного ордера не может быть отрицательной",
              "select price from stk_stocks.spec_in where id = 170", "10.0000"},
    ValueCase{"NegativeReceiptTax", "velt_test", "UPDATE stk_stocks.spec_in SET nds=-1 WHERE id=170",
              "НДС в строке приходного ордера не может быть отрицательным",
              "select coalesce(nds::text, 'null') from stk_stocks.spec_in where id = 170", "null"},
    // shipping and issue lines, purchase lines
    ValueCase{"NegativeShippingQuantity", "econom", "UPDATE stk_stocks.spec_out SET cnt_gds=-5 WHERE id=190",
              "Количество в строке выдачи или отгрузки не может быть отрицательным",
              "select cnt_gds from stk_stocks.spec_out where id = 190", "5.000000"},
    ValueCase{"NegativePurchaseQuantity", "vestra", "UPDATE stk_purchase.purchase_spec SET cnt=-15 where id=210",
              "Количество к закупке не может быть отрицательным",
              "select cnt from stk_purchase.purchase_spec where id = 210", "12.000000"},
    ValueCase{"NegativePurchaseNeed", "vestra",
              "INSERT INTO stk_purchase.purchase_spec(id_gds, cnt, id_purchase_doc, cnt_need)VALUES(70, 5, 200, -5)",
              "Потребность в строке закупки не может быть отрицательной",
              "select count(*) from stk_purchase.purchase_spec", "1"},
    ValueCase{"NegativePurchasePrice", "morion", "UPDATE stk_purchase.purchase_spec SET gds_price=-11 where id=210",
              "Цена в строке закупки не может быть отрицательной",
              "select gds_price from stk_purchase.purchase_spec where id = 210", "10.0000"},
    // shift records
    ValueCase{"NegativeShiftRate", "velt_test", "update accounts_dep.smena set cena=-12.5 where id=230",
              "Расценка в записи смены не может быть отрицательной",
              "select cena from accounts_dep.smena where id = 230", "12.5000"},
    ValueCase{"NegativeBonus", "velt_test", "update accounts_dep.smena set prize=-5 where id=230",
              "Премия в записи смены не может быть отрицательной",
              "select prize from accounts_dep.smena where id = 230", "0.000000"},
    ValueCase{"NegativePieces", "velt_test",
              "insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, time, vvod, ok) "
              "values(40, 71, 100, 12.5, -1, 0, to_date('05.03.2024', 'DD.MM.YYYY'), 1, 8, now(), 'no')",
              "Количество в записи смены не может быть отрицательным",
              "select count(*) from accounts_dep.smena", "2"},
    ValueCase{"NegativeDefects", "velt_test", "update accounts_dep.SMENA set w_id=40, time=8, brak=-1, vvod=now() where id=230",
              "Брак в записи смены не может быть отрицательным",
              "select brak from accounts_dep.smena where id = 230", "0"},
    ValueCase{"HoursBeyondADay", "velt_test", "update accounts_dep.SMENA set w_id=40, time=25, brak=0, vvod=now() where id=230",
              "Часы в записи смены должны быть от 0 до 24",
              "select time from accounts_dep.smena where id = 230", "8"},
    ValueCase{"NegativeHours", "velt_test",
              "insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, time, vvod, ok) "
              "values(40, 71, 100, 12.5, 1, 0, to_date('05.03.2024', 'DD.MM.YYYY'), 1, -8, now(), 'no')",
              "Часы в записи смены должны быть от 0 до 24",
              "select count(*) from accounts_dep.smena", "2"},
    ValueCase{"WholeDay", "velt_test", "update accounts_dep.SMENA set w_id=40, time=24, brak=0, vvod=now() where id=230",
              "", "select time from accounts_dep.smena where id = 230", "24"},
    ValueCase{"NoHours", "velt_test", "update accounts_dep.SMENA set w_id=40, time=0, brak=0, vvod=now() where id=230",
              "", "select time from accounts_dep.smena where id = 230", "0"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the received mark of shift records ----

struct MarkCase {
    const char* name;
    const char* before;   // the plant's state before, set by the administrator ("" for none)
    // The statement runs as this login through as(). Only before runs on the test's own
    // connection.
    const char* login;
    const char* sql;
    const char* refusal;  // the start of the message; "" when it goes through
    const char* marks;    // ok of the records 230 and 231 afterwards, and of any other
};

// Lets gtest show the login and statement of a failing case.
void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.login << ": " << c.sql; }

// Line 130 received and its record marked, as the receipt leaves them.
const char* const kReceived =
    "update mnf_app.app_spec set accept_stock = 2, id_stock_in = 160 where id = 130;"
    "update accounts_dep.smena set ok = 'ok' where id_doc_item = 130";

class Marks : public ChecksTest, public ::testing::WithParamInterface<MarkCase> {};

// The marks are read from every shift record in id order. An insert that goes through therefore
// shows as a third word, and a refused statement must leave the words as they were before it.
TEST_P(Marks, FollowTheFinishedGoodsReceipt) {
    const auto& c = GetParam();
    // Runs through db rather than as(), so preparing a received line does not depend on the rights
    // of the login under test.
    if (*c.before) db->exec(c.before);
    std::string message;
    std::string state = stateOf(as(c.login), c.sql, &message);
    if (*c.refusal) {
        EXPECT_EQ(state, "23514") << message;
        // Unlike the value checks, only the start of the message is matched. The mark messages can
        // go on with the refused value in «», and AnyTextOfTheScreensLogin gives only the words
        // before it, for the empty string.
        EXPECT_NE(message.find(std::string("ERROR:  ") + c.refusal), std::string::npos) << message;
    } else {
        EXPECT_EQ(state, "") << message;
    }
    // coalesce turns a null ok into the word null, so each record always yields one word. For
    // example, "ok no" means record 230 is marked ok and 231 is marked no.
    EXPECT_EQ(db->value("select string_agg(coalesce(ok, 'null'), ' ' order by id) from accounts_dep.smena"), c.marks);
}

// A record may be marked ok only while its line has been received with accept_stock 2, as
// kReceived sets it. Marking it again is allowed. Any value but ok and no is refused, including
// null and the empty string. OneLineReceivedOtherNot refuses the whole update, so 230 keeps ok.
// While the line stays received, ok cannot be taken back. MarkOfALineNoLongerReceived resets
// accept_stock to 0 after marking, and then clearing the mark goes through. A new record entered
// without ok comes out as no; one entered as ok or ta is refused.
INSTANTIATE_TEST_SUITE_P(Changes, Marks, ::testing::Values(
    MarkCase{"ReceiptMarksTheRecordsOfItsLine", "", "calvex",
             "UPDATE mnf_app.app_spec SET accept_stock=2, id_stock_in=160 where id=130;"
             "UPDATE accounts_dep.smena SET ok='ok' where id_doc_item=130",
             "", "ok no"},
    MarkCase{"ReceiptMarkingAgainChangesNothing", kReceived, "vestra",
             "UPDATE accounts_dep.smena SET ok='ok' where id_doc_item=130", "", "ok no"},
    MarkCase{"LineNotReceived", "", "vestra", "UPDATE accounts_dep.smena SET ok='ok' where id_doc_item=131",
             "Запись смены отмечается принятой только приходом её строки заявки на склад ГП", "no no"},
    MarkCase{"OneLineReceivedOtherNot", kReceived, "calvex", "UPDATE accounts_dep.smena SET ok='ok'",
             "Запись смены отмечается принятой только приходом её строки заявки на склад ГП", "ok no"},
    MarkCase{"AnyText", "", "vestra", "UPDATE accounts_dep.smena SET ok='ta' where id=231",
             "Недопустимая отметка приёмки записи смены: «ta»", "no no"},
    MarkCase{"AnyTextByTheObserver", "", "econom", "UPDATE accounts_dep.smena SET ok='x' where id=231",
             "Недопустимая отметка приёмки записи смены: «x»", "no no"},
    MarkCase{"NoMark", "", "morion", "UPDATE accounts_dep.smena SET ok=null where id=231",
             "Недопустимая отметка приёмки записи смены: «NULL»", "no no"},
    MarkCase{"AnyTextOfTheScreensLogin", kReceived, "velt_test", "UPDATE accounts_dep.smena SET ok='' where id=230",
             "Недопустимая отметка приёмки записи смены", "ok no"},
    MarkCase{"ReceivedMarkTakenBack", kReceived, "velt_test", "UPDATE accounts_dep.smena SET ok='no' where id=230",
             "Строка заявки записи смены принята на склад ГП: отметку приёмки снять нельзя", "ok no"},
    MarkCase{"MarkOfALineNoLongerReceived",
             "update mnf_app.app_spec set accept_stock = 2 where id = 130;"
             "update accounts_dep.smena set ok = 'ok' where id = 230;"
             "update mnf_app.app_spec set accept_stock = 0 where id = 130",
             "velt_test", "UPDATE accounts_dep.smena SET ok='no' where id=230", "", "no no"},
    MarkCase{"RecordEnteredAsTheEditorDoes", "", "velt_test",
             "insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod,ok, "
             "prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values(40, 71, 100, 12.5000,1, 0, "
             "to_date('05.03.2024', 'DD.MM.YYYY HH24:MI:SS'), 1, 0, 8, now(), 'no', 0, 120, 131, 0, 70, 0)",
             "", "no no no"},
    MarkCase{"RecordEnteredWithoutMark", "", "velt_test",
             "insert into accounts_dep.smena(w_id, i_id, o_id, kol_vo, data, smena, time, id_doc_item) "
             "values(40, 71, 100, 1, '2024-03-05', 1, 8, 131)",
             "", "no no no"},
    MarkCase{"RecordEnteredReceived", kReceived, "velt_test",
             "insert into accounts_dep.smena(w_id, i_id, o_id, kol_vo, data, smena, time, ok, id_doc_item) "
             "values(40, 71, 100, 1, '2024-03-05', 1, 8, 'ok', 130)",
             "Запись смены вносится непринятой", "ok no"},
    MarkCase{"RecordEnteredHidden", "", "velt_test",
             "insert into accounts_dep.smena(w_id, i_id, o_id, kol_vo, data, smena, time, ok, id_doc_item) "
             "values(40, 71, 100, 1, '2024-03-05', 1, 8, 'ta', 131)",
             "Запись смены вносится непринятой", "no no"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velt
