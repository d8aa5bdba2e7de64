/*
 * Checks that text placed into SQL reaches the server as data. Each hostile string is inlined
 * through SqlText into an insert run by the general command, and is also bound as the :s parameter
 * of a Query; both times it must come back unchanged. The composition tests show that a negative
 * number following a minus sign is still subtracted. They also show that invalid UTF-8 or a
 * malformed decimal raises ConversionError while statements() stays empty, meaning nothing was
 * sent.
 */
#include <gtest/gtest.h>

#include "data/db_error.h"
#include "data/query.h"
#include "data/sql_compose.h"
#include "tests/support/test_db.h"

namespace velt {
namespace {

// The strings hold quotes, backslashes, comment markers, parameter-like names, an empty string,
// blanks and a line break; each one is run through both tests.
const char* const kHostileTexts[] = {
    "O'Neil",
    "ООО \"Ромашка\"",
    "'; delete from cmn_contractor.jur_person; --",
    "back\\slash\\'",
    "semi;colon",
    "-- comment",
    "/* not a comment */",
    ":s_name",
    "$1",
    "Ёлка ёлка",
    "",
    "  spaced  ",
    "line\nbreak",
    "E'\\x41'",
};

class HostileText : public test::DbTest, public ::testing::WithParamInterface<const char*> {};

// Composed inserts through the general command keep the text exactly as typed.
TEST_P(HostileText, ComposedLiteralIsStoredAsTyped) {
    std::string text = GetParam();
    dm->cmd_all.setText("insert into cmn_contractor.jur_person(s_caption, s_full_caption) values(" + SqlText(text) +
                        ", 'marker')");
    dm->cmd_all.execute();
    // A count of one shows that the composed text inserted exactly one row and ran nothing else.
    EXPECT_EQ(db->value("select count(*) from cmn_contractor.jur_person"), "1");
    EXPECT_EQ(db->value("select s_caption from cmn_contractor.jur_person where s_full_caption = 'marker'"), text);
}

// The same text as a query parameter finds exactly that row.
TEST_P(HostileText, ParameterIsBoundAsAValue) {
    std::string text = GetParam();
    db->exec("insert into cmn_contractor.jur_person(s_caption) values(" + SqlText(text) + ")");
    db->exec("insert into cmn_contractor.jur_person(s_caption) values('other')");
    Query q(dm->ADO_DB, "q", "select s_caption from cmn_contractor.jur_person where s_caption = :s");
    q.setParam("s", text);
    q.open();
    // The 'other' row must not match, so exactly one row comes back, with the text unchanged.
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field("s_caption").asString(), text);
}

INSTANTIATE_TEST_SUITE_P(Texts, HostileText, ::testing::ValuesIn(kHostileTexts));

class Composition : public test::DbTest {};

TEST_F(Composition, NegativeNumberNeverBecomesAComment) {
    db->exec("insert into cmn_department.department(id, s_caption, type) values (1, 'Склад сырья', 2);"
             "insert into cmn_inventory_items.inventory_items(id, marka) values (10, 'Лист'), (11, 'Круг');"
             "select stk_stocks.set_move_cause('correction', null, null);"
             "insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, reserve, price) values (1, 10, 0, 100, 20, 1),"
             "(1, 11, 0, 100, 20, 1)");
    // the stock ledger wants a cause for every change of stock
    const std::string cause = "select stk_stocks.set_move_cause('correction', null, null);";
    // reserve starts at 20, and subtracting -5 must give 25. Only row 10 changes because of the
    // WHERE clause, so row 11 stays at 20 until SqlInt(-5) is tried on it below.
    dm->cmd_all.setText(cause + "UPDATE stk_stocks.stock SET reserve=reserve-" + dm->NormalizeDecimal("-5") +
                        " WHERE id_ii=" + SqlInt(10));
    dm->cmd_all.execute();
    EXPECT_EQ(db->rows("select id_ii, reserve::float8 from stk_stocks.stock order by id_ii"),
              (std::vector<std::vector<std::string>>{{"10", "25"}, {"11", "20"}}));
    dm->cmd_all.setText(cause + "UPDATE stk_stocks.stock SET reserve=reserve-" + SqlInt(-5) + " WHERE id_ii=" +
                        SqlInt(11));
    dm->cmd_all.execute();
    EXPECT_EQ(db->value("select reserve::float8 from stk_stocks.stock where id_ii = 11"), "25");
}

TEST_F(Composition, InvalidUtf8IsRefusedBeforeSending) {
    // The string ends with a UTF-8 lead byte that has no continuation byte.
    std::string bad = "abc\xC3";
    EXPECT_THROW(SqlText(bad), ConversionError);
    Query q(dm->ADO_DB, "q", "select :x::text as x");
    q.setParam("x", bad);
    EXPECT_THROW(q.open(), ConversionError);
    dm->cmd_all.setText("select '" + bad + "'");
    EXPECT_THROW(dm->cmd_all.execute(), ConversionError);
    // The inlined literal, the bound parameter and the raw command text all fail before anything
    // reaches the server.
    EXPECT_TRUE(statements().empty());
}

TEST_F(Composition, BadDecimalSendsNothing) {
    auto compose = [&] {
        // "1,2,3" has more than one separator, so NormalizeDecimal throws while the text is being
        // composed, before execute runs.
        dm->cmd_all.setText("UPDATE stk_stocks.stock SET count=" + dm->NormalizeDecimal("1,2,3"));
        dm->cmd_all.execute();
    };
    EXPECT_THROW(compose(), ConversionError);
    EXPECT_TRUE(statements().empty());
}

} // namespace
} // namespace velt
