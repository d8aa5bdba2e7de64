/*
 * Tests the contractor directory: adding, changing, deleting and searching legal persons through
 * the list and its editor, and using that list as a chooser from three request editors and from
 * the purchase request list. Each test opens the list from the main menu or with openAsChooser,
 * drives buttons and boxes, and checks the recorded SQL writes, the grid rows and the stored
 * table. seed adds three contractors, one of them padded with blanks, which the tests search,
 * change or pick by row number.
 */
#include <gtest/gtest.h>

#include "reference/contractor_editor.h"
#include "reference/contractor_list.h"
#include "sales/sales_request_editor.h"
#include "sales/shipping_request_editor.h"
#include "supply/purchase_request_editor.h"
#include "supply/purchase_requests.h"
#include "tests/reference/reference_fixture.h"

namespace velt {
namespace {

using Rows = std::vector<std::string>;

class Contractors : public test::ReferenceTest {
protected:
    TForm34& list() { return *forms->Form34; }
    TForm14& editor() { return *forms->Form14; }
    void contractors(const std::function<void()>& body) { fromMenu(forms->Form1->N24, "TForm34", body); }
    // Joins three grid columns per row, full name | OGRN | INN, as the expectations show.
    Rows shown() { return test::ReferenceTest::shownRows(list().DBGrid1, 3); }
    // "Добавить" with the four boxes as typed; "Записать" closes the editor.
    void add(const std::string& shortName, const std::string& fullName, const std::string& inn = "",
             const std::string& ogrn = "") {
        // Tag 1 and four empty boxes show that the editor was opened for a new row rather than for
        // the current one.
        whenShown("TForm14", [=, this] {
            EXPECT_EQ(editor().Tag, 1);
            EXPECT_EQ((Rows{editor().Edit1.text(), editor().Edit2.text(), editor().Edit3.text(), editor().Edit4.text()}),
                      (Rows{"", "", "", ""}));
            // Edit2 takes the short name and Edit1 the full name, as the INSERT in the first test
            // shows.
            editor().Edit2.replaceText(shortName);
            editor().Edit1.replaceText(fullName);
            editor().Edit3.replaceText(inn);
            editor().Edit4.replaceText(ogrn);
            editor().Button5.click();
            EXPECT_FALSE(editor().isShowing());
        });
        list().Button1.click();
    }
    // Row 52 has blanks around both names, so tests can show that the list keeps them while the
    // editor and the chooser show them trimmed.
    void seed() {
        db->exec("insert into cmn_contractor.jur_person(id, s_caption, s_full_caption, s_ogrn, s_inn) values"
                 " (50, 'Альфа', 'ООО \"Альфа\"', '1027700132195', '7707083893'),"
                 " (51, 'Бета', 'АО \"Бета\"', '', ''),"
                 " (52, 'Гамма ', ' ЗАО Гамма ', '', '')");
    }
};

// The short name is written to s_caption and the full name to s_full_caption. The list shows the
// full name first and then OGRN and INN.
TEST_F(Contractors, AddedContractorIsStoredAsTypedAndListedByFullName) {
    contractors([&] {
        clearStatements();
        add("Вектор", "ООО Вектор", "7701234567", "1157746000000");
        EXPECT_EQ(shown(), Rows{"ООО Вектор | 1157746000000 | 7701234567"});
    });
    EXPECT_EQ(writes(), Rows{"INSERT INTO cmn_contractor.jur_person(s_caption, s_full_caption, s_ogrn, s_inn)VALUES("
                             "'Вектор','ООО Вектор' ,'1157746000000', '7701234567')"});
    EXPECT_EQ(db->rows("select s_caption, s_full_caption, s_ogrn, s_inn from cmn_contractor.jur_person"),
              (std::vector<Rows>{{"Вектор", "ООО Вектор", "1157746000000", "7701234567"}}));
}

// Quotes survive both in the written SQL and in the search, and the INN keeps its surrounding
// blanks.
TEST_F(Contractors, QuotesAreStoredAsTypedAndFoundBySearch) {
    contractors([&] {
        add("O'Neil", "ООО \"Ромашка\"", " 77'01 ");
        EXPECT_EQ(shown(), Rows{"ООО \"Ромашка\" |  |  77'01 "});
        list().Edit1.replaceText("O'N");
        EXPECT_EQ(list().DBGrid1.rowCount(), 1);
    });
    EXPECT_EQ(db->rows("select s_caption, s_full_caption, s_inn from cmn_contractor.jur_person"),
              (std::vector<Rows>{{"O'Neil", "ООО \"Ромашка\"", " 77'01 "}}));
}

// The search finds what the list shows: the start of any word of the full name (after a
// blank or a quote), as well as the start of the short name; never the middle of a word.
TEST_F(Contractors, SearchFindsTheStartOfAnyWordOfTheShownNameAndOfTheShortName) {
    // The search ignores case ("бет" finds "Бета", "ооо" finds "ООО"). "А" matches "Альфа" after
    // the quote and "АО", but not "ЗАО" or the middle of "Гамма". An empty box shows all four
    // rows, the added one first.
    seed();
    contractors([&] {
        add("", "Яхонт");
        EXPECT_EQ(list().DBGrid1.cellText(0, 0), "Яхонт");
        const std::pair<const char*, Rows> cases[] = {
            {"Я", {"Яхонт"}},
            {"Альф", {"ООО \"Альфа\""}},
            {"бет", {"АО \"Бета\""}},
            {"Гам", {" ЗАО Гамма "}},
            {"ооо", {"ООО \"Альфа\""}},
            {"А", {"ООО \"Альфа\"", "АО \"Бета\""}},
            {"мма", {}},
            {"", {"Яхонт", "ООО \"Альфа\"", "АО \"Бета\"", " ЗАО Гамма "}},
        };
        for (const auto& [typed, expected] : cases) {
            list().Edit1.replaceText(typed);
            Rows found;
            for (int r = 0; r < list().DBGrid1.rowCount(); ++r) found.push_back(list().DBGrid1.cellText(r, 0));
            EXPECT_EQ(found, expected) << typed;
        }
    });
    EXPECT_EQ(db->value("select s_caption from cmn_contractor.jur_person where s_full_caption = 'Яхонт'"), "");
}

// A full name of blanks only counts as empty. Button6 then leaves the editor without a save, so
// nothing is written.
TEST_F(Contractors, EmptyFullNameIsRefusedWhateverElseIsTyped) {
    contractors([&] {
        whenShown("TForm14", [&] {
            editor().Edit2.replaceText("Вектор");
            editor().Edit1.replaceText("   ");
            editor().Edit3.replaceText("7701234567");
            clearStatements();
            editor().Button5.click();
            EXPECT_TRUE(editor().isShowing());
            editor().Button6.click();
        });
        list().Button1.click();
    });
    expectOnlyError("Все поля должны быть заполнены!");
    EXPECT_EQ(writes(), Rows{});
}

// The double-click opens row 52 with Tag 0 and trimmed names. Only an UPDATE by id 52 is written,
// which stores the trimmed names, the grid stays on the same row, and the table still holds the
// three seeded rows plus "Дельта".
TEST_F(Contractors, ChangeAfterAnAddUpdatesTheChosenRowAndAddsNone) {
    seed();
    contractors([&] {
        add("Дельта", "ООО Дельта");
        clearStatements();
        ASSERT_TRUE(list().DBGrid1.findRow("s_full_caption", " ЗАО Гамма "));
        int row = list().DBGrid1.currentRow();
        whenShown("TForm14", [&] {
            EXPECT_EQ(editor().Tag, 0);
            EXPECT_EQ((Rows{editor().Edit2.text(), editor().Edit1.text(), editor().Edit3.text(), editor().Edit4.text()}),
                      (Rows{"Гамма", "ЗАО Гамма", "", ""}));
            editor().Edit3.replaceText("7709999999");
            editor().Button5.click();
        });
        list().DBGrid1.dblClick();
        EXPECT_EQ(list().DBGrid1.currentRow(), row);
        EXPECT_EQ(list().DBGrid1.cellText(row, 2), "7709999999");
    });
    EXPECT_EQ(writes(), Rows{"UPDATE cmn_contractor.jur_person  SET s_caption='Гамма', s_full_caption='ЗАО Гамма', "
                             "s_ogrn='', s_inn='7709999999' WHERE id=52"});
    EXPECT_EQ(db->value("select count(*) from cmn_contractor.jur_person"), "4");
}

// Answering No writes nothing. After Yes, the row at index 1 (id 51) is deleted, the grid keeps
// index 1, which now shows " ЗАО Гамма ", and both confirmations appear in driver.messages.
TEST_F(Contractors, DeleteAsksAndReturnsToTheRowNumber) {
    seed();
    contractors([&] {
        list().DBGrid1.chooseRow(1);
        clearStatements();
        driver.answer(ui::Answer::No);
        list().Button3.click();
        EXPECT_EQ(writes(), Rows{});
        driver.answer(ui::Answer::Yes);
        list().Button3.click();
        EXPECT_EQ(list().DBGrid1.rowCount(), 2);
        EXPECT_EQ(list().DBGrid1.currentRow(), 1);
        EXPECT_EQ(list().DBGrid1.cellText(1, 0), " ЗАО Гамма ");
    });
    ASSERT_EQ(driver.messages.size(), 2u);
    EXPECT_EQ(driver.messages[1].text, "Удалить строку?");
    EXPECT_EQ(driver.messages[1].caption, "Удаление");
    EXPECT_EQ(driver.messages[1].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(writes(), Rows{"delete from cmn_contractor.jur_person where id=51"});
}

// tag is passed to openAsChooser to name the caller. contractorId and box are where the caller
// receives the choice.
struct ChooserCase {
    const char* name;
    int tag;
    std::function<ui::Form&(Forms&)> caller;
    std::function<int&(Forms&)> contractorId;
    std::function<ui::Edit&(Forms&)> box;
};

void PrintTo(const ChooserCase& c, std::ostream* os) { *os << c.name; }

class ContractorChooser : public Contractors, public ::testing::WithParamInterface<ChooserCase> {};

// Choosing row 2 twice gives id 52 and "ЗАО Гамма" without its blanks both times, then row 0 gives
// id 50. Nothing is written, and the chooser's dataset is closed afterwards.
TEST_P(ContractorChooser, ChoiceFillsTheCallersBoxWithTheTrimmedFullName) {
    const ChooserCase& c = GetParam();
    seed();
    Forms& f = *forms;
    auto choose = [&](int row) {
        openAsChooser(list(), c.tag, f.DataModule6->jur_person, [&] {
            list().DBGrid1.chooseRow(row);
            list().Button2.click();
            EXPECT_FALSE(list().isShowing());
        });
    };
    clearStatements();
    inForm(c.caller(f), [&] {
        choose(2);
        EXPECT_EQ(c.contractorId(f), 52);
        EXPECT_EQ(c.box(f).text(), "ЗАО Гамма");
        choose(2);
        EXPECT_EQ(c.contractorId(f), 52);
        EXPECT_EQ(c.box(f).text(), "ЗАО Гамма");
        choose(0);
        EXPECT_EQ(c.contractorId(f), 50);
        EXPECT_EQ(c.box(f).text(), "ООО \"Альфа\"");
    });
    EXPECT_EQ(writes(), Rows{});
    EXPECT_FALSE(f.DataModule6->jur_person.isActive());
}

INSTANTIATE_TEST_SUITE_P(Callers, ContractorChooser, ::testing::Values(
    ChooserCase{"request_to_production", 43, [](Forms& f) -> ui::Form& { return *f.Form43; },
                [](Forms& f) -> int& { return f.Form43->ContractorId; },
                [](Forms& f) -> ui::Edit& { return f.Form43->Edit1; }},
    ChooserCase{"purchase_request", 61, [](Forms& f) -> ui::Form& { return *f.Form61; },
                [](Forms& f) -> int& { return f.Form61->ContractorId; },
                [](Forms& f) -> ui::Edit& { return f.Form61->Edit1; }},
    ChooserCase{"shipping_request", 68, [](Forms& f) -> ui::Form& { return *f.Form68; },
                [](Forms& f) -> int& { return f.Form68->ContractorId; },
                [](Forms& f) -> ui::Edit& { return f.Form68->Edit1; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Chosen with tag 60 from the purchase request list, the contractor is written at once to the
// current request 7 only. The list keeps its position and shows the new name. Opened again from
// the menu, the directory has its normal buttons, captions and default button back.
TEST_F(Contractors, ChoiceFromThePurchaseRequestListChangesThatRequestAtOnce) {
    seed();
    db->exec("insert into stk_purchase.purchase_doc(id, d_date, id_jur_person, id_person, d_in) values"
             " (7, '2026-01-10 09:00', 0, 0, '2026-01-20'), (8, '2026-01-11 09:00', 50, 0, '2026-01-21')");
    TForm60& requests = *forms->Form60;
    inForm(*forms->Form1, [&] {
        whenShown("TForm60", [&] {
            requests.purchase_doc.open();
            requests.purchase_doc.setRecNo(2);  // request 7, the older one
            clearStatements();
            openAsChooser(list(), 60, forms->DataModule6->jur_person, [&] {
                list().DBGrid1.chooseRow(1);
                list().Button2.click();
                EXPECT_FALSE(list().isShowing());
            });
            EXPECT_EQ(db->value("select id_jur_person from stk_purchase.purchase_doc where id = 7"), "51");
            EXPECT_EQ(requests.purchase_doc.recNo(), 2);
            EXPECT_EQ(requests.purchase_doc.field("id").asInt(), 7);
            EXPECT_EQ(requests.purchase_doc.field("s_jp_caption").asString(), "АО \"Бета\"");
            requests.purchase_doc.close();
        });
        requests.showModal();
        // The directory comes back through the menu whatever the chooser left behind.
        whenShown("TForm34", [&] {
            EXPECT_EQ(list().Tag, 0);
            EXPECT_TRUE(list().Button1.isVisible());
            EXPECT_TRUE(list().Button3.isVisible());
            EXPECT_EQ(list().Button2.caption(), "Изменить");
            EXPECT_EQ(list().defaultButton, &list().Button1);
        });
        forms->Form1->N24.click();
    });
    EXPECT_EQ(writes(), Rows{"UPDATE stk_purchase.purchase_doc SET id_jur_person=51 where id=7"});
    EXPECT_EQ(db->value("select id_jur_person from stk_purchase.purchase_doc where id = 8"), "50");
}

// With no contractors, Button2 closes the chooser and hands nothing over. No write is made,
// Form43's ContractorId keeps 9, and no message is shown.
TEST_F(Contractors, ChooserWithoutRowsHandsNothingOver) {
    db->exec("insert into stk_purchase.purchase_doc(id, id_jur_person, id_person) values (7, 0, 0)");
    TForm60& requests = *forms->Form60;
    inForm(requests, [&] {
        requests.purchase_doc.open();
        clearStatements();
        openAsChooser(list(), 60, forms->DataModule6->jur_person, [&] { list().Button2.click(); });
        EXPECT_FALSE(list().isShowing());
        requests.purchase_doc.close();
    });
    inForm(*forms->Form43, [&] {
        forms->Form43->ContractorId = 9;
        openAsChooser(list(), 43, forms->DataModule6->jur_person, [&] { list().Button2.click(); });
    });
    EXPECT_EQ(forms->Form43->ContractorId, 9);
    EXPECT_EQ(writes(), Rows{});
    EXPECT_TRUE(driver.messages.empty());
}

} // namespace
} // namespace velt
