/*
 * Exercises the sales request register, its lines window and the editors for requests and lines
 * through the application's windows. The fixture seeds a sales department with two people, two
 * customers, items with and without processes, two paints and two requests; each test opens the
 * register from the main menu and reaches the lines window, editors and choosers through handlers
 * registered with whenShown before the click that shows each window. Results are read three ways:
 * the SQL this client wrote since clearStatements, the stored rows, and the messages the driver
 * recorded. Many cases let another user change the data while a window or question is open, and
 * answers to questions are queued before the click that asks them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "data/row_access.h"
#include "reference/contractor_list.h"
#include "reference/item_list.h"
#include "reference/person_list.h"
#include "sales/sales_request_editor.h"
#include "sales/sales_request_line_editor.h"
#include "sales/sales_request_lines.h"
#include "sales/sales_requests.h"
#include "tests/support/app_fixture.h"
#include "tests/support/standby_pair.h"

namespace velt {
namespace {

using Rows = std::vector<std::string>;
using Table = std::vector<Rows>;

// Message texts the code must show, compared character for character inside the "caption: text"
// strings built from them.
const char* const kLineInWork = "Невозможно удалить принятую в работу строку спецификации!";
const char* const kAskLine = "Удалить строку?";
const char* const kAskPurchasedLine = "По данной строке спецификации ведется закупка МТР! Удалить строку?";
const char* const kAskRequest = "Удалить заявку (будут удалены все строки спецификации)?";
const char* const kAcceptedLines = "У ордера есть принятые строки спецификации!\nУдаление невозможно.";
const char* const kBelowCost = "Цена НИЖЕ себестоимости! Принять цену?";

// Two customers, two people of the sales office, products with their processes (the frame
// is painted, the bracket is not, the angle has no process), two paints, and two requests:
// 60 with a bracket and a painted frame, 61 (the newer one) without lines.
class SalesRequests : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        db->exec("insert into cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) values"
                 " (10, 'Отдел продаж', '', 0, -1, '');"
                 "insert into hrms_staffpos.staffpos(id, s_caption, s_description, id_department) values"
                 " (20, 'Менеджер', '', 10);"
                 "insert into adm_role.roles(id, s_name, s_caption, b_active) values (30, 'sales', 'Продажи', true);"
                 "insert into cmn_contractor.person(id, s_caption, s_second_name, s_first_name, s_third_name,"
                 " id_staffpos, id_department, id_role) values"
                 " (40, 'Иванов Пётр Сергеевич', 'Иванов', 'Пётр', 'Сергеевич', 20, 10, 30),"
                 " (41, 'Петров Иван Ильич ', 'Петров', 'Иван', 'Ильич', 20, 10, 30);"
                 "insert into cmn_contractor.jur_person(id, s_caption, s_full_caption, s_ogrn, s_inn) values"
                 " (50, 'Альфа', 'ООО \"Альфа\"', '', ''), (51, 'Бета', ' АО Бета ', '', '');"
                 "insert into cmn_inventory_items.inventory_items"
                 " (id, marka, id_nom, id_type, massa, massa_kg, width, thick, ral, ral_cons, id_msm, cost_price) values"
                 " (101, 'Лист 2 мм', 0, 0, 0, 15.7, 2000, 2, false, 0, 1, 120),"
                 " (102, 'Рама сварная', 0, 2, 2.5, 3.2, 1200, 0, true, 0.3, 4, 100),"
                 " (104, 'Эмаль RAL 5005', 0, 3, 0, 1, 0, 0, false, 0, 3, 300),"
                 " (105, 'Кронштейн', 0, 2, 0.4, 0.5, 150, 4, false, 0, 4, 50),"
                 " (106, 'Эмаль RAL 9003', 0, 3, 0, 1, 0, 0, false, 0, 3, 280),"
                 " (108, 'Уголок', 0, 2, 0.2, 0.3, 100, 3, false, 0, 4, 10);"
                 "insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values"
                 " (201, 'Рама из листа', 102, 101), (202, 'Кронштейн из листа', 105, 101);"
                 "insert into mnf_app.app_doc(id, d_date, id_jur_person, id_person, d_mnf, d_out) values"
                 " (60, '2026-01-15 10:00', 50, 40, '2026-02-10', '2026-02-20'),"
                 " (61, '2026-01-16 09:30', 51, 41, '2026-03-01', '2026-03-05');"
                 "insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, id_ral, id_gds, price, cost_price,"
                 " master_id) values (70, 60, 105, 10, 0, 101, 75, 60, 0), (71, 60, 102, 2, 104, 101, 300, 120, 0);"
                 "select setval('mnf_app.app_doc_id_seq', 100); select setval('mnf_app.app_spec_id_seq', 100);"
                 "select setval('stk_purchase.purchase_doc_id_seq', 100)");
        connectAsUser();
    }

    TForm41& list() { return *forms->Form41; }
    TForm42& lines() { return *forms->Form42; }
    TForm43& editor() { return *forms->Form43; }
    TForm44& lineEditor() { return *forms->Form44; }

    // "Заявки в производство" of the main menu; `body` acts in the register.
    void requests(const std::function<void()>& body) {
        // The register's handler is registered before N17 is clicked, since the click shows the
        // register and its body runs from there.
        inForm(*forms->Form1, [&] {
            whenShown("TForm41", body);
            forms->Form1->N17.click();
        });
    }
    // The lines of the register's row (0: request 61, 1: request 60), opened by a double click.
    void linesOf(int row, const std::function<void()>& body) {
        // The row is chosen first because the double click opens the lines of whichever request is
        // current.
        list().DBGridEh1.chooseRow(row);
        whenShown("TForm42", body);
        list().DBGridEh1.dblClick();
    }
    // "..." of a chooser-opening box, then "Выбрать" on the row that shows `shown` in `field`.
    void choose(ui::Button& dots, const std::string& list, ui::Grid& grid, const std::string& field,
                const std::string& shown, ui::Button& pick) {
        // The handler runs when dots.click() shows the chooser; if the row is missing, ASSERT_TRUE
        // leaves only the handler, naming the value, and pick is never clicked.
        whenShown(list, [&, field, shown] {
            ASSERT_TRUE(grid.findRow(field, shown)) << shown;
            pick.click();
        });
        dots.click();
    }
    void chooseCustomer(const std::string& fullName) {
        choose(editor().Button1, "TForm34", forms->Form34->DBGrid1, "s_full_caption", fullName, forms->Form34->Button2);
    }
    void choosePerson(const std::string& name) {
        choose(editor().Button2, "TForm5", forms->Form5->DBGrid1, "s_caption", name, forms->Form5->Button2);
    }
    void chooseProduct(const std::string& marka) {
        choose(lineEditor().Button1, "TForm3", forms->Form3->DBGridEh1, "marka", marka, forms->Form3->Button2);
    }

    // Columns bound to no field are skipped and the rest are joined with " | ", so an empty cell
    // gives two spaces, as in "Кронштейн | 10 | шт |  | 75 | 60 | Оформление".
    static Rows shownRows(const ui::Grid& grid) {
        Rows out;
        for (int r = 0; r < grid.rowCount(); ++r) {
            std::string line;
            for (int c = 0; c < int(grid.columns.size()); ++c)
                if (!grid.columns[c].field.empty()) line += (c ? " | " : "") + grid.cellText(r, c);
            out.push_back(line);
        }
        return out;
    }
    // Every message shown, as "caption: text".
    Rows shownMessages() const {
        Rows out;
        for (auto& m : driver.messages) out.push_back(m.caption + ": " + m.text);
        return out;
    }
    // Runs `sql` as another user when the first message is shown, while the person reads it.
    void meanwhileAtFirstMessage(const std::string& sql) {
        // done is captured by value and the lambda is mutable, so it keeps its own flag: the SQL
        // runs once, at the first message, and every later message passes untouched.
        driver.onMessage = [this, sql, done = false](const ui::TestDriver::Message&) mutable {
            if (done) return;
            done = true;
            db->exec(sql);
        };
    }
    // Joins the columns with '|' and casts numbers to float8, so 12.5 reads "12.5" and 3 reads
    // "3"; a line of request 61, item 105, 12.5 pieces, no paint, material 101, price 75, cost 60
    // and state 0 reads "61|105|12.5|0|101|75|60|0|0".
    std::string lineRow(const std::string& where) {
        return db->value("select id_app_doc || '|' || id_ii || '|' || cnt::float8 || '|' || id_ral || '|' || id_gds ||"
                         " '|' || price::float8 || '|' || cost_price::float8 || '|' || master_id || '|' || state"
                         " from mnf_app.app_spec where " + where);
    }
};

// ---- The register ----

TEST_F(SalesRequests, RegisterListsTheRequestsOfSalesNewestFirstAndOpensTheirLines) {
    // A request for blanks raised by production has a parent and is no request of sales.
    db->exec("insert into mnf_app.app_doc(id, d_date, id_jur_person, id_person, id_app_doc, id_app_spec)"
             " values (62, '2026-01-17 08:00', 50, 40, 60, 71);"
             "update mnf_app.app_spec set state=2 where id=71");
    // The menu item must be enabled for the fixture's login before it is clicked.
    EXPECT_TRUE(forms->Form1->N17.isEnabled());
    requests([&] {
        EXPECT_TRUE(list().Button1.isVisible());
        EXPECT_TRUE(list().Button3.isVisible());
        // Request 62 is absent because it has a parent, and the newer 61 comes first. Captions are
        // shown untrimmed, so the trailing space of "Петров Иван Ильич " and the spaces around "
        // АО Бета " give doubled spaces; dates show as dd.mm.yyyy.
        EXPECT_EQ(shownRows(list().DBGridEh1),
                  (Rows{"61 | Петров Иван Ильич  |  АО Бета  | 01.03.2026 | 05.03.2026 | 16.01.2026 09:30:00",
                        "60 | Иванов Пётр Сергеевич | ООО \"Альфа\" | 10.02.2026 | 20.02.2026 | 15.01.2026 10:00:00"}));
        linesOf(1, [&] {
            EXPECT_EQ((Rows{lines().DBText1.shownText(), lines().DBText2.shownText(), lines().DBText3.shownText(),
                            lines().DBText4.shownText(), lines().DBText5.shownText()}),
                      (Rows{"60", "10.02.2026", "20.02.2026", "ООО \"Альфа\"", "Иванов Пётр Сергеевич"}));
            EXPECT_EQ(shownRows(lines().DBGridEh1),
                      (Rows{"Кронштейн | 10 | шт |  | 75 | 60 | Оформление",
                            "Рама сварная | 2 | шт | Эмаль RAL 5005 | 300 | 120 | Пр-во"}));
            // Only the line still being drawn up asks for attention.
            EXPECT_EQ(lines().DBGridEh1.rowBackground(0), std::optional<ui::Color>(15658751));
            EXPECT_EQ(lines().DBGridEh1.rowBackground(1), std::nullopt);
            // Button3 closes the lines window, after which its query must be closed.
            lines().Button3.click();
        });
        EXPECT_FALSE(lines().app_spec.isActive());
        // The ellipsis button opens the lines as well.
        list().DBGridEh1.chooseRow(0);
        whenShown("TForm42", [&] {
            EXPECT_EQ(lines().RequestId, 61);
            EXPECT_EQ(lines().DBGridEh1.rowCount(), 0);
        });
        // The cell button of column 6 opens the current row's lines the same way, here those of
        // request 61, which has none.
        list().DBGridEh1.clickCellButton(6);
    });
    // Leaving the register closes both its queries, and no step raised a message.
    EXPECT_FALSE(forms->DataModule6->app_doc.isActive());
    EXPECT_FALSE(forms->DataModule6->stock.isActive());
    EXPECT_TRUE(driver.messages.empty());
}

// ---- Writing a request ----

TEST_F(SalesRequests, ALimitedLoginEntersANewRequestWithTheChosenCustomerPersonAndDates) {
    // Reconnects under a different login; the new request must still be written in full.
    connectAsUser("vestra");
    requests([&] {
        whenShown("TForm43", [&] {
            // A new request opens with empty customer and person and both dates set to today;
            // Edit1 is read-only, so only the chooser fills it.
            EXPECT_EQ((Rows{editor().Edit1.text(), editor().Edit2.text()}), (Rows{"", ""}));
            EXPECT_EQ(editor().DateTimePicker1.date(), DateTime::today());
            EXPECT_EQ(editor().DateTimePicker2.date(), DateTime::today());
            EXPECT_TRUE(editor().Edit1.isReadOnly());
            // The customer chooser opens in picking mode: Button2 reads "Выбрать" and is the
            // default, and the other two buttons are hidden.
            whenShown("TForm34", [&] {
                EXPECT_EQ(forms->Form34->Button2.caption(), "Выбрать");
                EXPECT_EQ(forms->Form34->defaultButton, &forms->Form34->Button2);
                EXPECT_FALSE(forms->Form34->Button1.isVisible());
                EXPECT_FALSE(forms->Form34->Button3.isVisible());
                ASSERT_TRUE(forms->Form34->DBGrid1.findRow("s_full_caption", " АО Бета "));
                forms->Form34->Button2.click();
            });
            // Each completed choice moves the focus on: customer chooser, person chooser, then the
            // first date.
            EXPECT_EQ(editor().focused(), &editor().Button1) << "a new request starts on its customer's chooser";
            editor().Button1.click();
            EXPECT_EQ(editor().focused(), &editor().Button2) << "after the chooser, the next box's";
            choosePerson("Петров Иван Ильич ");
            EXPECT_EQ(editor().focused(), &editor().DateTimePicker1);
            // The chosen captions arrive trimmed, and the lookup queries the choosers opened are
            // closed again.
            EXPECT_EQ((Rows{editor().Edit1.text(), editor().Edit2.text()}), (Rows{"АО Бета", "Петров Иван Ильич"}));
            EXPECT_FALSE(forms->DataModule6->jur_person.isActive());
            EXPECT_FALSE(forms->DataModule6->workers.isActive());
            editor().DateTimePicker1.chooseDate(DateTime::fromYmd(2026, 4, 1));
            editor().DateTimePicker2.chooseDate(DateTime::fromYmd(2026, 4, 15));
            // Cleared right before saving, so writes() holds the single INSERT.
            clearStatements();
            editor().Button3.click();
            EXPECT_FALSE(editor().isShowing());
        });
        // Button1 opens the editor for a new request; afterwards the list re-reads and the new
        // request, id 101 from the sequence set in SetUp, is first.
        list().Button1.click();
        EXPECT_EQ(list().DBGridEh1.rowCount(), 3);
        EXPECT_EQ(list().DBGridEh1.cellText(0, 0), "101");
    });
    // Dates go into the INSERT as dd.mm.yyyy and are stored as dates; the stored row has
    // id_app_doc 0 and a filled d_date although the INSERT names neither.
    EXPECT_EQ(writes(), Rows{"INSERT INTO mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out)VALUES(51, 41, "
                             "'01.04.2026', '15.04.2026')"});
    EXPECT_EQ(db->rows("select id_jur_person, id_person, d_mnf, d_out, id_app_doc, d_date is not null"
                       " from mnf_app.app_doc where id=101"),
              (Table{{"51", "41", "2026-04-01", "2026-04-15", "0", "t"}}));
    EXPECT_TRUE(driver.messages.empty());
}

TEST_F(SalesRequests, ChangingARequestUpdatesItAndTheListStaysOnIt) {
    requests([&] {
        list().DBGridEh1.chooseRow(1);
        whenShown("TForm43", [&] {
            // The editor opens on request 60's stored values and holds its customer 50 and person
            // 40 as ids.
            EXPECT_EQ(editor().Tag, 0);
            EXPECT_EQ((Rows{editor().Edit1.text(), editor().Edit2.text(), editor().DateTimePicker1.shownText(),
                            editor().DateTimePicker2.shownText()}),
                      (Rows{"ООО \"Альфа\"", "Иванов Пётр Сергеевич", "10.02.2026", "20.02.2026"}));
            EXPECT_EQ(editor().ContractorId, 50);
            EXPECT_EQ(editor().PersonId, 40);
            choosePerson("Петров Иван Ильич ");
            editor().DateTimePicker2.chooseDate(DateTime::fromYmd(2026, 2, 27));
            clearStatements();
            editor().Button3.click();
            EXPECT_FALSE(editor().isShowing());
        });
        list().Button2.click();
        EXPECT_EQ(list().DBGridEh1.currentRow(), 1);
        EXPECT_EQ(list().DBGridEh1.cellText(1, 1), "Петров Иван Ильич ");
    });
    // The UPDATE sets all four columns, the unchanged customer and manufacturing date included,
    // and names the request by id; the list stays on row 1 and shows the new person.
    EXPECT_EQ(writes(), Rows{"UPDATE mnf_app.app_doc SET id_jur_person=50, id_person=41, d_mnf='10.02.2026', "
                             "d_out='27.02.2026' where id=60"});
    // Request 61 is untouched.
    EXPECT_EQ(db->rows("select id, id_jur_person, id_person, d_mnf, d_out from mnf_app.app_doc order by id"),
              (Table{{"60", "50", "41", "2026-02-10", "2026-02-27"}, {"61", "51", "41", "2026-03-01", "2026-03-05"}}));
}

TEST_F(SalesRequests, ANewRequestNeedsACustomerAndAPersonEvenRightAfterChangingAnother) {
    requests([&] {
        list().DBGridEh1.chooseRow(1);
        // Request 60 is opened for changing and closed with Button4 unsaved, so the editor has
        // just held ids 50 and 40.
        whenShown("TForm43", [&] { editor().Button4.click(); });
        list().Button2.click();
        whenShown("TForm43", [&] {
            // A new request must not inherit those ids: both start at 0.
            EXPECT_EQ(editor().ContractorId, 0);
            EXPECT_EQ(editor().PersonId, 0);
            clearStatements();
            // Saving with neither choice, then with the customer only: each time the editor stays
            // open, nothing is written and the same stop message is shown.
            editor().Button3.click();
            EXPECT_TRUE(editor().isShowing());
            chooseCustomer("ООО \"Альфа\"");
            editor().Button3.click();
            EXPECT_TRUE(editor().isShowing());
            EXPECT_EQ(writes(), Rows{});
            choosePerson("Иванов Пётр Сергеевич");
            editor().Button3.click();
            EXPECT_FALSE(editor().isShowing());
        });
        list().Button1.click();
    });
    EXPECT_EQ(shownMessages(), (Rows{"Ошибка: Все поля должны быть заполнены!", "Ошибка: Все поля должны быть заполнены!"}));
    EXPECT_EQ(driver.messages[0].icon, ui::Icon::Stop);
    // Three requests: the two seeded and the one saved once both were chosen.
    EXPECT_EQ(db->value("select count(*) from mnf_app.app_doc"), "3");
}

struct StaleRequestCase {
    // One change made by another user after the editor read request 60 and before its save, with
    // the error expected, if any.
    const char* name;
    const char* otherUser;  // what another user did while the editor was open ("" nothing)
    const char* refusal;    // nullptr: the change is saved
};

// Names the case in gtest output instead of a byte dump.
void PrintTo(const StaleRequestCase& c, std::ostream* os) { *os << c.name; }

class StaleRequest : public SalesRequests, public ::testing::WithParamInterface<StaleRequestCase> {};

TEST_P(StaleRequest, AChangeIsSavedOnlyOverTheRequestAsTheEditorOpenedIt) {
    const StaleRequestCase& c = GetParam();
    requests([&] {
        list().DBGridEh1.chooseRow(1);
        whenShown("TForm43", [&] {
            // The other user's SQL runs after the editor has read the request, so the editor holds
            // the old values.
            if (*c.otherUser) db->exec(c.otherUser);
            editor().DateTimePicker1.chooseDate(DateTime::fromYmd(2026, 2, 12));
            clearStatements();
            editor().Button3.click();
            EXPECT_EQ(editor().isShowing(), c.refusal != nullptr);
            // A refused save leaves the editor open; Button4 closes it so the register can finish.
            if (editor().isShowing()) editor().Button4.click();
        });
        list().Button2.click();
    });
    if (!c.refusal) {
        EXPECT_TRUE(driver.messages.empty());
        // The UPDATE carries d_out 20.02.2026 as the editor read it; the other user's m_id change
        // is not overwritten and does not block the save.
        EXPECT_EQ(writes(), Rows{"UPDATE mnf_app.app_doc SET id_jur_person=50, id_person=40, d_mnf='12.02.2026', "
                                 "d_out='20.02.2026' where id=60"});
        EXPECT_EQ(db->value("select d_mnf from mnf_app.app_doc where id=60"), "2026-02-12");
        return;
    }
    // Nothing is written, and no row got the new manufacturing date.
    expectOnlyError(c.refusal);
    EXPECT_EQ(writes(), Rows{});
    EXPECT_EQ(db->value("select count(*) from mnf_app.app_doc where d_mnf='2026-02-12'"), "0");
}

// A change to a column the editor does not show lets the save through; a changed shown column or
// the deleted request refuses it with the matching error.
INSTANTIATE_TEST_SUITE_P(Cases, StaleRequest, ::testing::Values(
    StaleRequestCase{"Unchanged", "", nullptr},
    StaleRequestCase{"AnotherColumnChanged", "update mnf_app.app_doc set m_id=5 where id=60", nullptr},
    StaleRequestCase{"ShippingDateChanged", "update mnf_app.app_doc set d_out='2026-02-25' where id=60",
                     kRowChangedMessage},
    StaleRequestCase{"CustomerChanged", "update mnf_app.app_doc set id_jur_person=51 where id=60", kRowChangedMessage},
    StaleRequestCase{"Deleted", "delete from mnf_app.app_doc where id=60", kRowDeletedMessage}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Deleting a request ----

struct RequestDeleteCase {
    const char* name;
    const char* before;     // the database when the register opens ("" as seeded)
    const char* meanwhile;  // another user while the question is open ("" nothing)
    // Queued in the order the questions appear; a case refused before any question queues none.
    std::vector<ui::Answer> answers;
    Rows messages;
    bool deleted;  // by this user
};

void PrintTo(const RequestDeleteCase& c, std::ostream* os) { *os << c.name; }

class RequestDelete : public SalesRequests, public ::testing::WithParamInterface<RequestDeleteCase> {};

TEST_P(RequestDelete, GoesWithItsLinesOnlyWhileEveryLineIsDrawnUp) {
    const RequestDeleteCase& c = GetParam();
    // before runs ahead of opening the register, so the register loads that state; meanwhile fires
    // only once the question is showing.
    if (*c.before) db->exec(c.before);
    if (*c.meanwhile) meanwhileAtFirstMessage(c.meanwhile);
    for (ui::Answer a : c.answers) driver.answer(a);
    requests([&] {
        list().DBGridEh1.chooseRow(1);
        clearStatements();
        list().Button3.click();
        // A deleted request leaves one row with the cursor on row 0; a kept one leaves both rows
        // with the cursor still on row 1.
        EXPECT_EQ(list().DBGridEh1.rowCount(), c.deleted ? 1 : 2);
        EXPECT_EQ(list().DBGridEh1.currentRow(), c.deleted ? 0 : 1);
    });
    EXPECT_EQ(shownMessages(), c.messages);
    // Only the request's delete is written, yet the line count checks that both of its lines go
    // too.
    EXPECT_EQ(writes(), c.deleted ? Rows{"delete from mnf_app.app_doc where id=60"} : Rows{});
    EXPECT_EQ(db->value("select count(*) from mnf_app.app_doc where id=60"), c.deleted ? "0" : "1");
    EXPECT_EQ(db->value("select count(*) from mnf_app.app_spec where id_app_doc=60"), c.deleted ? "0" : "2");
    EXPECT_EQ(db->value("select count(*) from mnf_app.app_doc where id=61"), "1");
}

// A line in production refuses the delete before any question. A line taken into work while the
// question is open is caught after the Yes, so the error follows the question and nothing is
// deleted.
INSTANTIATE_TEST_SUITE_P(Cases, RequestDelete, ::testing::Values(
    RequestDeleteCase{"EveryLineDrawnUp", "", "", {ui::Answer::Yes}, {std::string("Удаление: ") + kAskRequest}, true},
    RequestDeleteCase{"AnsweredNo", "", "", {ui::Answer::No}, {std::string("Удаление: ") + kAskRequest}, false},
    RequestDeleteCase{"ALineInProduction", "update mnf_app.app_spec set state=2 where id=71", "", {},
                      {std::string("Ошибка: ") + kAcceptedLines}, false},
    RequestDeleteCase{"ALineTakenIntoWorkWhileAsked", "", "update mnf_app.app_spec set state=1 where id=70",
                      {ui::Answer::Yes},
                      {std::string("Удаление: ") + kAskRequest, std::string("Ошибка: ") + kAcceptedLines}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The request vanishes while the question is open: after Yes the client writes nothing, shows no
// further message, and the register re-reads to one row.
TEST_F(SalesRequests, ARequestAnotherUserDeletedWhileAskedIsGoneWithoutAWord) {
    meanwhileAtFirstMessage("delete from mnf_app.app_doc where id=60");
    driver.answer(ui::Answer::Yes);
    requests([&] {
        list().DBGridEh1.chooseRow(1);
        clearStatements();
        list().Button3.click();
        EXPECT_EQ(shownRows(list().DBGridEh1).size(), 1u);
    });
    EXPECT_EQ(shownMessages(), Rows{std::string("Удаление: ") + kAskRequest});
    EXPECT_EQ(writes(), Rows{});
}

// ---- A new line ----

TEST_F(SalesRequests, ANewLineTakesTheChosenProductItsMaterialAndCostPriceWithTax) {
    requests([&] {
        // Row 0 is request 61, which has no lines yet.
        linesOf(0, [&] {
            whenShown("TForm44", [&] {
                TForm44& e = lineEditor();
                // The editor opens empty and titled with the request number; the paint box holds
                // key "0" with no text and lists both paints by id.
                EXPECT_EQ(e.GroupBox1.caption(), "Заявка в производство № 61");
                EXPECT_EQ((Rows{e.Edit1.text(), e.Edit2.text(), e.Edit3.text(), e.Label_msm.caption()}),
                          (Rows{"", "", "", ""}));
                EXPECT_EQ(e.DBLookupComboBox1.keyValue(), "0");
                EXPECT_EQ(e.DBLookupComboBox1.text(), "");
                EXPECT_EQ(e.DBLookupComboBox1.entries(),
                          (std::vector<std::pair<std::string, std::string>>{{"104", "Эмаль RAL 5005"},
                                                                            {"106", "Эмаль RAL 9003"}}));
                EXPECT_TRUE(forms->DataModule6->msm.isActive());
                // The item list opens in picking mode, with Button2 "Выбрать" and the other
                // buttons hidden, and filtered to products.
                whenShown("TForm3", [&] {
                    TForm3& items = *forms->Form3;
                    EXPECT_EQ(items.Button2.caption(), "Выбрать");
                    EXPECT_FALSE(items.Button1.isVisible());
                    EXPECT_FALSE(items.Button3.isVisible());
                    // Only what is made to a process: no material, no paint, no angle without a process.
                    Rows names;
                    for (int r = 0; r < items.DBGridEh1.rowCount(); ++r)
                        names.push_back(items.DBGridEh1.cellText(r, 0));
                    EXPECT_EQ(names, (Rows{"Кронштейн", "Рама сварная"}));
                    ASSERT_TRUE(items.DBGridEh1.findRow("marka", "Кронштейн"));
                    items.Button2.click();
                });
                e.Button1.click();
                // Choosing fills name, unit and cost price: the seeded cost 50 shows as 60,00, as
                // the frame's 100 is later written as 120, 1.2 times the stored figure. ItemGdsId
                // 101 comes from the product's proc_tech row; ItemRal stays 0.
                EXPECT_EQ((Rows{e.Edit1.text(), e.Label_msm.caption(), e.DBText1.shownText()}),
                          (Rows{"Кронштейн", "шт", "60,00"}));
                EXPECT_EQ((std::vector<int>{e.ItemId, e.ItemRal, e.ItemGdsId}), (std::vector<int>{105, 0, 101}));
                // Typed as a person types: a full stop becomes a comma, no minus, no more digits than the column holds.
                e.Edit2.replaceText("12.5");
                e.Edit3.replaceText("-1234567890123");
                // The minus is dropped and the digits stop at 11: "-1234567890123" becomes
                // "12345678901".
                EXPECT_EQ((Rows{e.Edit2.text(), e.Edit3.text()}), (Rows{"12,5", "12345678901"}));
                e.Edit3.replaceText("75");
                // A paint chosen for a product that is not painted is not written.
                e.DBLookupComboBox1.choose("Эмаль RAL 9003");
                clearStatements();
                e.Button2.click();
                EXPECT_FALSE(e.isShowing());
            });
            lines().Button1.click();
            // The grid shows the quantity with a comma and the paint cell empty.
            EXPECT_EQ(shownRows(lines().DBGridEh1), Rows{"Кронштейн | 12,5 | шт |  | 75 | 60 | Оформление"});
        });
    });
    // Quantity goes out as 12.5 and the paint as 0 despite RAL 9003, because item 105 has ral
    // false.
    EXPECT_EQ(writes(), Rows{"INSERT INTO mnf_app.app_spec(id_ii, cnt, id_app_doc, id_ral, id_gds, price, cost_price, "
                             "master_id)VALUES(105, 12.5, 61, 0,101, 75, 60,0)"});
    EXPECT_EQ(lineRow("id_app_doc=61"), "61|105|12.5|0|101|75|60|0|0");
    EXPECT_TRUE(driver.messages.empty());
    // The item list is itself again, and the editor let go of what it opened.
    Query& items = forms->DataModule6->inventory_items;
    // Once the editor has closed, the shared item list is back to its own SQL, unfiltered, with
    // Button2 "Изменить" and Button1 shown, and the editor's own queries and the msm query are
    // closed.
    EXPECT_EQ(items.sql(), TDataModule6::inventoryItemsText());
    EXPECT_FALSE(items.isFiltered());
    EXPECT_EQ(forms->Form3->Button2.caption(), "Изменить");
    EXPECT_TRUE(forms->Form3->Button1.isVisible());
    EXPECT_FALSE(lineEditor().cost_price.isActive());
    EXPECT_FALSE(lineEditor().ral.isActive());
    EXPECT_FALSE(forms->DataModule6->msm.isActive());
}

struct LineCase {
    // One attempt to add a line: what is chosen and typed, the answers queued, and what must be
    // shown and stored.
    const char* name;
    int request;          // the register's row: 0 request 61 (no lines), 1 request 60 (bracket, frame)
    const char* product;  // chosen on the item list ("" none)
    const char* paint;    // chosen in "RAL:" ("" none)
    const char* quantity;
    const char* price;
    std::vector<ui::Answer> answers;
    Rows messages;        // "caption: text"
    const char* written;  // the new line as stored (see lineRow), nullptr when nothing is written
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class NewLine : public SalesRequests, public ::testing::WithParamInterface<LineCase> {};

TEST_P(NewLine, IsWrittenOnlyWhenComplete) {
    const LineCase& c = GetParam();
    for (ui::Answer a : c.answers) driver.answer(a);
    requests([&] {
        linesOf(c.request, [&] {
            whenShown("TForm44", [&] {
                TForm44& e = lineEditor();
                if (*c.product) chooseProduct(c.product);
                if (*c.paint) e.DBLookupComboBox1.choose(c.paint);
                e.Edit2.replaceText(c.quantity);
                e.Edit3.replaceText(c.price);
                clearStatements();
                e.Button2.click();
                EXPECT_EQ(e.isShowing(), c.written == nullptr);
                // A refused save keeps the editor open; Button3 closes it so the lines window can
                // finish.
                if (e.isShowing()) e.Button3.click();
            });
            lines().Button1.click();
        });
    });
    EXPECT_EQ(shownMessages(), c.messages);
    EXPECT_EQ(writes().size(), c.written ? 1u : 0u);
    // "id > 100" matches only a line this test wrote, since the sequence starts after 100; with
    // none the value is "".
    EXPECT_EQ(lineRow("id > 100"), c.written ? c.written : "");
}

// The message for any empty required field.
const std::string kAll = "Ошибка: Все поля должны быть заполнены!";

// The price is compared with the shown cost 60, so 59,99 asks and 60 does not; a price of 0 is
// dropped without a word; a product already on the request is refused whatever paint is chosen; a
// quantity of one space counts as empty. Both a comma and a full stop are accepted in 59.99.
INSTANTIATE_TEST_SUITE_P(Cases, NewLine, ::testing::Values(
    LineCase{"PaintedProductTakesTheChosenPaint", 0, "Рама сварная", "Эмаль RAL 5005", "3", "200", {}, {},
             "61|102|3|104|101|200|120|0|0"},
    LineCase{"PaintedProductWithoutPaint", 0, "Рама сварная", "", "3", "200", {}, {"Ошибка: Необходимо указать RAL!"},
             nullptr},
    LineCase{"ProductAlreadyOnTheRequestWhateverItsPaint", 1, "Рама сварная", "Эмаль RAL 9003", "1", "500", {},
             {"Ошибка: Такая позиция есть в спецификации!"}, nullptr},
    LineCase{"PriceZeroWritesNothingAndSaysNothing", 0, "Кронштейн", "", "1", "0", {}, {}, nullptr},
    LineCase{"PriceBelowCostRefused", 0, "Кронштейн", "", "1", "59,99", {ui::Answer::No},
             {std::string("Внимание: ") + kBelowCost}, nullptr},
    LineCase{"PriceBelowCostAccepted", 0, "Кронштейн", "", "1", "59.99", {ui::Answer::Yes},
             {std::string("Внимание: ") + kBelowCost}, "61|105|1|0|101|59.99|60|0|0"},
    LineCase{"PriceAtCostAsksNothing", 0, "Кронштейн", "", "4", "60", {}, {}, "61|105|4|0|101|60|60|0|0"},
    LineCase{"NoProduct", 0, "", "", "1", "100", {}, {kAll}, nullptr},
    LineCase{"NoQuantity", 0, "Кронштейн", "", " ", "100", {}, {kAll}, nullptr},
    LineCase{"NoPrice", 0, "Кронштейн", "", "1", "", {}, {kAll}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SalesRequests, TheSameProductPutOnTheRequestWhileThePriceWasQuestionedIsNotWrittenTwice) {
    // While the below-cost question is open another user puts the same product on request 61;
    // after Yes the client checks again and refuses, leaving only the other user's line of 3
    // pieces at 80.
    meanwhileAtFirstMessage("insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, id_ral, id_gds, price, cost_price,"
                            " master_id) values (61, 105, 3, 0, 101, 80, 60, 0)");
    driver.answer(ui::Answer::Yes);
    requests([&] {
        linesOf(0, [&] {
            whenShown("TForm44", [&] {
                chooseProduct("Кронштейн");
                lineEditor().Edit2.replaceText("1");
                lineEditor().Edit3.replaceText("50");
                clearStatements();
                lineEditor().Button2.click();
                EXPECT_TRUE(lineEditor().isShowing());
                lineEditor().Button3.click();
            });
            lines().Button1.click();
        });
    });
    EXPECT_EQ(shownMessages(),
              (Rows{std::string("Внимание: ") + kBelowCost, "Ошибка: Такая позиция есть в спецификации!"}));
    EXPECT_EQ(writes(), Rows{});
    EXPECT_EQ(lineRow("id_app_doc=61"), "61|105|3|0|101|80|60|0|0");
}

TEST_F(SalesRequests, ALineIsNotAddedToARequestAnotherUserDeleted) {
    requests([&] {
        linesOf(0, [&] {
            whenShown("TForm44", [&] {
                chooseProduct("Кронштейн");
                lineEditor().Edit2.replaceText("1");
                lineEditor().Edit3.replaceText("80");
                // Request 61 is deleted after the line is typed but before the save, so the insert
                // must be refused.
                db->exec("delete from mnf_app.app_doc where id=61");
                clearStatements();
                lineEditor().Button2.click();
                EXPECT_TRUE(lineEditor().isShowing());
                lineEditor().Button3.click();
            });
            lines().Button1.click();
        });
    });
    expectOnlyError(kRowDeletedMessage);
    EXPECT_EQ(writes(), Rows{});
    EXPECT_EQ(db->value("select count(*) from mnf_app.app_spec where id_app_doc=61"), "0");
}

// ---- The server dies under the sales office ----

// The data source names a primary and its synchronous standby, the test's database copied
// there (velt-db backup and restore). The primary dies at once while a line is being entered
// and the standby is promoted: the save says it was not saved, the editor keeps what was
// typed, the save repeated goes to the new primary, and every line the client called saved
// is there, next to what the request had before.
TEST_F(SalesRequests, AfterThePrimaryDiesTheRepeatedSaveGoesToThePromotedStandbyAndNothingSavedIsLost) {
    test::StandbyPair pair(true);
    pair.copyDatabase(test::TestCluster::instance().root() + "/pgdata", db->name(), "velt_test", "velt-test");
    // The service file lists both hosts and ports with target_session_attrs=read-write, so libpq
    // connects to whichever server accepts writes; connectAsUser reads it, and the port check
    // confirms the session starts on the primary.
    std::ofstream(std::getenv("PGSERVICEFILE"))
        << "[" << service() << "]\nhost=" << pair.bothHosts() << "\nport=" << pair.bothPorts()
        << "\ndbname=" << db->name() << "\ntarget_session_attrs=read-write\n";
    connectAsUser();
    Connection& connection = forms->DataModule6->ADO_DB;
    ASSERT_EQ(std::string(PQport(connection.handle())), pair.primaryPort());

    // An entry is recorded only when the client reported success: editor closed and no new
    // message.
    Rows saved;  // the lines the client said were saved: request|item|count|paint
    bool keptWhatWasTyped = false;
    Rows shownAfter;
    requests([&] {
        linesOf(0, [&] {
            whenShown("TForm44", [&] {
                chooseProduct("Кронштейн");
                lineEditor().Edit2.replaceText("5");
                lineEditor().Edit3.replaceText("75");
                lineEditor().Button2.click();
                if (!lineEditor().isShowing() && driver.messages.empty()) saved.push_back("61|105|5|0");
            });
            lines().Button1.click();
            whenShown("TForm44", [&] {
                TForm44& e = lineEditor();
                chooseProduct("Рама сварная");
                e.DBLookupComboBox1.choose("Эмаль RAL 5005");
                e.Edit2.replaceText("2");
                e.Edit3.replaceText("300");
                // The primary dies and the standby is promoted while the editor is open, so the
                // next save meets a broken connection.
                pair.killPrimary();
                pair.promote();
                // The first save must fail, keeping the editor open with its typed values; the
                // second must close it without another message.
                e.Button2.click();
                keptWhatWasTyped = e.isShowing() && e.Edit1.text() == "Рама сварная" && e.Edit2.text() == "2" &&
                                   e.Edit3.text() == "300";
                size_t shown = driver.messages.size();
                e.Button2.click();
                if (!e.isShowing() && driver.messages.size() == shown) saved.push_back("61|102|2|104");
            });
            lines().Button1.click();
            shownAfter = shownRows(lines().DBGridEh1);
        });
    });

    // Exactly one message: the lost connection, reported for the first save of the second line.
    EXPECT_EQ(shownMessages(), (Rows{"Ошибка: Связь с сервером базы данных была прервана и восстановлена.\n"
                                     "Последнее действие не сохранено: повторите его."}));
    EXPECT_TRUE(keptWhatWasTyped);
    ASSERT_EQ(saved, (Rows{"61|105|5|0", "61|102|2|104"}));
    EXPECT_EQ(shownAfter.size(), 2u);
    // The connection ends on the standby's port, and pg_is_in_recovery returning f there shows it
    // was promoted.
    EXPECT_EQ(std::string(PQport(connection.handle())), pair.standbyPort());
    EXPECT_EQ(pair.value("standby", "select pg_is_in_recovery()"), "f");
    // The request's lines before the failure (70, 71) and every line saved, nothing twice.
    EXPECT_EQ(pair.value("standby",
                         "select string_agg(id_app_doc || '|' || id_ii || '|' || cnt::float8 || '|' || id_ral, ','"
                         " order by id) from mnf_app.app_spec",
                         db->name()),
              "60|105|10|0,60|102|2|104," + saved[0] + "," + saved[1]);
    // Both requests survive on the new primary.
    EXPECT_EQ(pair.value("standby", "select count(*) from mnf_app.app_doc", db->name()), "2");
}

// ---- Deleting a line ----

enum class Other { Nobody, BeforeTheClick, WhileAsked };

struct LineDeleteCase {
    const char* name;
    const char* before;  // the database when the lines window opens ("" as seeded)
    Other when;          // when another user acts on the open screen
    const char* otherUser;
    std::vector<ui::Answer> answers;
    Rows messages;
    bool deleted;  // the bracket's line 70, by this user
};

void PrintTo(const LineDeleteCase& c, std::ostream* os) { *os << c.name; }

const char* const kPurchaseForLine70 =
    "insert into stk_purchase.purchase_doc(id, id_jur_person, id_person, d_in, id_app_doc, id_app_spec)"
    " values (90, 0, 40, '2026-02-01', 60, 70)";
const char* const kBlanksForLine70 =
    "insert into mnf_app.app_doc(id, id_jur_person, id_person, id_app_doc, id_app_spec) values (62, 50, 40, 60, 70)";
const std::string kAskLineShown = std::string("Удаление: ") + kAskLine;
const std::string kAskPurchasedShown = std::string("Удаление: ") + kAskPurchasedLine;
const std::string kInWorkShown = std::string("Ошибка: ") + kLineInWork;

class LineDelete : public SalesRequests, public ::testing::WithParamInterface<LineDeleteCase> {};

TEST_P(LineDelete, OnlyALineStillDrawnUpGoes) {
    const LineDeleteCase& c = GetParam();
    if (*c.before) db->exec(c.before);
    if (c.when == Other::WhileAsked) meanwhileAtFirstMessage(c.otherUser);
    for (ui::Answer a : c.answers) driver.answer(a);
    Rows shown;
    requests([&] {
        linesOf(1, [&] {
            lines().DBGridEh1.chooseRow(0);
            if (c.when == Other::BeforeTheClick) db->exec(c.otherUser);
            clearStatements();
            lines().Button2.click();
            // Each remaining grid row as name and state, to compare with the stored lines.
            for (int r = 0; r < lines().DBGridEh1.rowCount(); ++r)
                shown.push_back(lines().DBGridEh1.cellText(r, 0) + " " + lines().DBGridEh1.cellText(r, 6));
        });
    });
    EXPECT_EQ(shownMessages(), c.messages);
    // The expected statement is matched character for character, its doubled space included.
    EXPECT_EQ(writes(), c.deleted ? Rows{"delete from  mnf_app.app_spec where id=70"} : Rows{});
    // The screen is left showing the lines as they are now.
    Rows stored;
    for (auto& r : db->rows("select ii.marka || ' ' || case as1.state when 0 then 'Оформление' when 1 then 'Склад'"
                            " else 'Пр-во' end from mnf_app.app_spec as1 join cmn_inventory_items.inventory_items ii"
                            " on ii.id = as1.id_ii where id_app_doc=60 order by as1.id"))
        stored.push_back(r[0]);
    // Both lists are sorted, so the screen must match the stored lines and states in any row
    // order.
    std::sort(shown.begin(), shown.end());
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(shown, stored);
    // A line the other user removed counts as gone although this user deleted nothing.
    bool goneMeanwhile = std::string(c.otherUser).starts_with("delete");
    EXPECT_EQ(db->value("select count(*) from mnf_app.app_spec where id=70"), c.deleted || goneMeanwhile ? "0" : "1");
    // A purchase request raised for the line stays.
    bool purchased = c.before == kPurchaseForLine70 || c.otherUser == kPurchaseForLine70;
    EXPECT_EQ(db->value("select count(*) from stk_purchase.purchase_doc where id_app_spec=70"), purchased ? "1" : "0");
}

// The line is checked before asking and again after the Yes: taken into work on a stale screen or
// during the question turns the Yes into the in-work error, a purchase raised during the question
// brings the purchase question as a second ask whose answer decides, and a line deleted meanwhile
// yields no further message and no write.
INSTANTIATE_TEST_SUITE_P(Cases, LineDelete, ::testing::Values(
    LineDeleteCase{"DrawnUp", "", Other::Nobody, "", {ui::Answer::Yes}, {kAskLineShown}, true},
    LineDeleteCase{"AnsweredNo", "", Other::Nobody, "", {ui::Answer::No}, {kAskLineShown}, false},
    LineDeleteCase{"WithAPurchaseRequest", kPurchaseForLine70, Other::Nobody, "", {ui::Answer::Yes},
                   {kAskPurchasedShown}, true},
    LineDeleteCase{"InWork", "update mnf_app.app_spec set state=1 where id=70", Other::Nobody, "", {}, {kInWorkShown},
                   false},
    LineDeleteCase{"WithARequestForBlanks", kBlanksForLine70, Other::Nobody, "", {}, {kInWorkShown}, false},
    LineDeleteCase{"TakenIntoWorkOnAStaleScreen", "", Other::BeforeTheClick,
                   "update mnf_app.app_spec set state=1, accept=true where id=70", {ui::Answer::Yes},
                   {kAskLineShown, kInWorkShown}, false},
    LineDeleteCase{"TakenIntoWorkWhileAsked", "", Other::WhileAsked,
                   "update mnf_app.app_spec set state=1, accept=true where id=70", {ui::Answer::Yes},
                   {kAskLineShown, kInWorkShown}, false},
    LineDeleteCase{"BlanksRequestedWhileAsked", "", Other::WhileAsked, kBlanksForLine70, {ui::Answer::Yes},
                   {kAskLineShown, kInWorkShown}, false},
    LineDeleteCase{"PurchaseRaisedWhileAskedIsToldFirst", "", Other::WhileAsked, kPurchaseForLine70,
                   {ui::Answer::Yes, ui::Answer::Yes}, {kAskLineShown, kAskPurchasedShown}, true},
    LineDeleteCase{"PurchaseRaisedWhileAskedThenNo", "", Other::WhileAsked, kPurchaseForLine70,
                   {ui::Answer::Yes, ui::Answer::No}, {kAskLineShown, kAskPurchasedShown}, false},
    LineDeleteCase{"DeletedByAnotherUserWhileAsked", "", Other::WhileAsked,
                   "delete from mnf_app.app_spec where id=70", {ui::Answer::Yes}, {kAskLineShown}, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velt
