/*
 * Tests the data layer's row helpers against a test database: row counts returned by commands,
 * stale-row errors for writes and editor snapshots, insert ids taken from the insert itself,
 * one-row reads by column name, row locks held inside a transaction, refusal of table and column
 * names that carry statements, and the Russian text for a too-long value. Each test starts from
 * department row 501 inserted in SetUp and a Query opened on it. other() stands for a second user
 * whose statements commit apart from dm->ADO_DB.
 */
#include <gtest/gtest.h>

#include "data/error_text.h"
#include "data/query.h"
#include "data/row_access.h"
#include "tests/support/test_db.h"

namespace velt {
namespace {

class RowAccess : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Row 501 has type -1, id_parent 0 and a description, the values the stale cases and the
        // one-row reads compare against.
        db->exec("insert into cmn_department.department(id, s_caption, s_description, id_parent, type) "
                 "values (501, 'Цех №1', 'основной', 0, -1)");
        // The query reads only row 501, and rowImageOf takes its snapshot from this open query's
        // current row.
        list = std::make_unique<Query>(dm->ADO_DB, "list", "select * from cmn_department.department where id=501");
        list->open();
    }
    void TearDown() override {
        list.reset();  // before the connection it reads through
        DbTest::TearDown();
    }
    // Another user's connection, committing on its own.
    void other(const std::string& sql) { db->exec(sql); }
    std::unique_ptr<Query> list;
};

TEST_F(RowAccess, CommandsTellTheRowsTheyChanged) {
    dm->cmd_all.setText("update cmn_department.department set s_description='x' where id=501");
    // execute returns the rows changed: 1 for the existing row, 0 when no id matches.
    EXPECT_EQ(dm->cmd_all.execute(), 1);
    dm->cmd_all.setText("update cmn_department.department set s_description='x' where id=-1");
    EXPECT_EQ(dm->cmd_all.execute(), 0);
    // a statement list counts every statement's rows
    dm->cmd_all.setText("update cmn_department.department set type=0 where id=501;"
                        "update cmn_department.department set type=1 where id in (0, 501)");
    // The expected 3 is 1 from the first statement plus 2 from the second, which also matches a
    // row 0 in the fixture.
    EXPECT_EQ(dm->cmd_all.execute(), 3);
}

TEST_F(RowAccess, AWriteThatChangesNoRowIsReported) {
    // With the row gone the update matches nothing, and executeChanging turns zero changed rows
    // into StaleRowError with the deleted-row message.
    other("delete from cmn_department.department where id=501");
    try {
        executeChanging(dm->ADO_DB, "update cmn_department.department set s_caption='Цех' where id=501");
        FAIL() << "a write on a deleted row passed as a success";
    } catch (const StaleRowError& e) {
        EXPECT_STREQ(e.what(), kRowDeletedMessage);
    }
}

TEST_F(RowAccess, NewIdsComeFromTheInsertItself) {
    // another user's row inserted meanwhile does not become ours
    long long id = insertReturningId(dm->ADO_DB, "insert into cmn_department.department(s_caption) values ('Склад')");
    other("insert into cmn_department.department(s_caption) values ('чужой')");
    EXPECT_EQ(db->value("select s_caption from cmn_department.department where id=" + std::to_string(id)), "Склад");
    // The text already ends in RETURNING id and a semicolon, which insertReturningId must accept;
    // id + 2 holds because the other user's insert took the id in between.
    EXPECT_EQ(insertReturningId(dm->ADO_DB, "insert into cmn_department.department(s_caption) values ('b') RETURNING id;"),
              id + 2);
}

TEST_F(RowAccess, OneRowReadsNameTheMissingRow) {
    EXPECT_FALSE(queryRow(dm->ADO_DB, "select id from cmn_department.department where id=-5").has_value());
    auto row = queryRow(dm->ADO_DB, "select s_caption, id_parent from cmn_department.department where id=$1", {"501"});
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->value("s_caption"), std::optional<std::string>("Цех №1"));
    try {
        // queryValue throws on no row, and the message names what the last argument calls the row.
        queryValue(dm->ADO_DB, "select id from cmn_department.department where id=-5", {}, "подразделение");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_STREQ(e.what(), "Не найдено: подразделение");
    }
}

// A one-row read is read by the names of its columns: the order of the select list does not
// matter, and a name the row lacks (misspelt, or dropped from the list) fails loudly, naming it.
TEST_F(RowAccess, OneRowReadsAreReadByName) {
    for (const char* sql : {"select id, type, s_caption, id_parent, 2.5 as share, true as ok from "
                            "cmn_department.department where id=501",
                            "select true as ok, 2.5 as share, id_parent, s_caption, type, id from "
                            "cmn_department.department where id=501"}) {
        SCOPED_TRACE(sql);
        auto row = queryRow(dm->ADO_DB, sql);
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->integer("id"), 501);
        EXPECT_EQ(row->integer("type"), -1);
        EXPECT_EQ(row->integer("id_parent"), 0);
        EXPECT_EQ(row->text("s_caption"), "Цех №1");
        EXPECT_DOUBLE_EQ(row->number("share"), 2.5);
        EXPECT_TRUE(row->flag("ok"));
    }
    // A null reads as 0 or "" through integer and text, so only isNull tells it apart; "one" is
    // selected twice on purpose.
    auto row = queryRow(dm->ADO_DB, "select null::int as gone, 1 as one, 2 as one");
    ASSERT_TRUE(row.has_value());
    EXPECT_TRUE(row->isNull("gone"));
    EXPECT_EQ(row->integer("gone"), 0);
    EXPECT_EQ(row->text("gone"), "");
    struct Miss {
        const char* name;
        const char* said;
    };
    // "Gone" differs from "gone" only in case and "on" is a prefix of "one", so lookup is exact; a
    // duplicated name is refused instead of picking one.
    for (Miss m : {Miss{"Gone", "the row has no column named Gone"}, Miss{"on", "the row has no column named on"},
                   Miss{"one", "the row has two columns named one"}}) {
        try {
            row->integer(m.name);
            ADD_FAILURE() << m.name << " was read";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), m.said);
        }
    }
}

struct StaleCase {
    const char* name;
    const char* otherUser;  // what another user did since the editor was opened ("" nothing)
    const char* refusal;    // nullptr: the save goes ahead
};

class EditorSnapshot : public RowAccess, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(EditorSnapshot, SavesOnlyWhatNobodyChangedMeanwhile) {
    const StaleCase& c = GetParam();
    // Only these four columns are compared, so a change to any other column, as in
    // OtherColumnChanged, lets the save go ahead.
    RowImage image = rowImageOf(*list, "cmn_department.department", "id", {"s_caption", "s_description", "id_parent", "type"});
    if (*c.otherUser) other(c.otherUser);
    if (!c.refusal) {
        EXPECT_NO_THROW(lockUnchanged(dm->ADO_DB, image));
        return;
    }
    try {
        lockUnchanged(dm->ADO_DB, image);
        FAIL() << "a changed row was not noticed";
    } catch (const StaleRowError& e) {
        // The error carries the stale-row SQL state besides its text, and describeError returns
        // the same text.
        EXPECT_EQ(e.sqlState(), kStaleRowState);
        EXPECT_STREQ(e.what(), c.refusal);
        EXPECT_EQ(describeError(e), c.refusal);
    }
}

// SameValueWritten passes, so rows are compared by value; NulledOut fails, so null against text
// counts as a change.
INSTANTIATE_TEST_SUITE_P(Cases, EditorSnapshot, ::testing::Values(
    StaleCase{"Unchanged", "", nullptr},
    StaleCase{"OtherColumnChanged", "update cmn_department.department set s_type='x' where id=501", nullptr},
    StaleCase{"SameValueWritten", "update cmn_department.department set s_caption='Цех №1' where id=501", nullptr},
    StaleCase{"TextChanged", "update cmn_department.department set s_caption='Цех №2' where id=501", kRowChangedMessage},
    StaleCase{"NumberChanged", "update cmn_department.department set type=2 where id=501", kRowChangedMessage},
    StaleCase{"NulledOut", "update cmn_department.department set s_description=null where id=501", kRowChangedMessage},
    StaleCase{"Deleted", "delete from cmn_department.department where id=501", kRowDeletedMessage}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RowAccess, TheRowStaysLockedUntilTheSaveCommits) {
    RowImage image = rowImageOf(*list, "cmn_department.department", "id", {"s_caption"});
    // The transaction opens before lockUnchanged so the row lock lasts until commit.
    Transaction t(dm->ADO_DB);
    lockUnchanged(dm->ADO_DB, image);
    // another user cannot slip a change in between the check and the write
    EXPECT_THROW(db->exec("set lock_timeout = '200ms'; update cmn_department.department set s_caption='z' where id=501"),
                 std::exception);
    // Commit releases the lock, so the same update from the other connection now goes through.
    t.commit();
    db->exec("update cmn_department.department set s_caption='z' where id=501");
    EXPECT_EQ(db->value("select s_caption from cmn_department.department where id=501"), "z");
}

TEST_F(RowAccess, NamesOfTablesAndColumnsCannotCarryStatements) {
    EXPECT_THROW(lockRow(dm->ADO_DB, "cmn_department.department; drop table ver", 1), DbError);
    EXPECT_THROW(countUses(dm->ADO_DB, "hrms_staffpos.staffpos", "id_department=0 or true", 1), DbError);
    EXPECT_EQ(countUses(dm->ADO_DB, "cmn_department.department", "id_parent", 0), 1);  // 501
}

TEST_F(RowAccess, ATooLongTextIsRefusedInRussian) {
    // 300 characters exceed the 254 that the expected message quotes; describeError turns the
    // server's error into that text.
    dm->cmd_all.setText("update cmn_department.department set s_caption='" + std::string(300, 'a') + "' where id=501");
    try {
        dm->cmd_all.execute();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(describeError(e), "Текст слишком длинный: в это поле помещается не более 254 символов.");
    }
}

} // namespace
} // namespace velt
