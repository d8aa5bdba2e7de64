// References kept under lock. The tables have no foreign keys (0 means "none"), so every
// write of a reference takes a key-share lock on the row it names and is refused (23503)
// when there is none. The client's delete locks the row FOR UPDATE, checks its uses and
// deletes: against a concurrent write, one of the two waits for the other. Whoever deletes a
// reference row still in use, with or without the windows, the server refuses it (23503)
// with the message the row's list window gives.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "data/connection.h"
#include "data/db_error.h"
#include "reference/row_uses.h"
#include "tests/schema/logins.h"
#include "tests/schema/two_sessions.h"
#include "tests/support/test_db.h"

namespace velt {
namespace {

// One kept reference: child.column holds the id of a row in parent, with 0 or null naming nothing.
struct Reference {
    const char* child;
    const char* column;
    const char* parent;
};

// Shown in gtest's output as "child.column → parent".
void PrintTo(const Reference& r, std::ostream* os) { *os << r.child << "." << r.column << " → " << r.parent; }

// Every reference the database keeps. Not here: stk_stocks.stock_in.id_jur_pers and
// stk_stocks.spec_out.id_stock, whose rows name rows of two different tables.
const Reference kReferences[] = {
    {"cmn_department.department", "id_parent", "cmn_department.department"},
    {"hrms_staffpos.staffpos", "id_department", "cmn_department.department"},
    {"cmn_contractor.person", "id_department", "cmn_department.department"},
    {"cmn_contractor.person", "id_staffpos", "hrms_staffpos.staffpos"},
    {"cmn_contractor.person", "id_role", "adm_role.roles"},
    {"adm_user.users", "id_person", "cmn_contractor.person"},
    {"cmn_inventory_items.nomenclature", "id_department", "cmn_department.department"},
    {"cmn_inventory_items.inventory_items", "id_nom", "cmn_inventory_items.nomenclature"},
    {"cmn_inventory_items.inventory_items", "id_type", "cmn_inventory_items.ii_type"},
    {"cmn_inventory_items.inventory_items", "id_msm", "cmn_msm.msm"},
    {"mnf_operation.operation", "id_type", "mnf_operation.operation_type"},
    {"mnf_operation.operation", "id_inventory_items", "cmn_inventory_items.inventory_items"},
    {"mnf_proc_tech.proc_tech", "id_inventory_items", "cmn_inventory_items.inventory_items"},
    {"mnf_proc_tech.proc_tech", "id_gds", "cmn_inventory_items.inventory_items"},
    {"mnf_app.app_doc", "id_jur_person", "cmn_contractor.jur_person"},
    {"mnf_app.app_doc", "id_person", "cmn_contractor.person"},
    {"mnf_app.app_spec", "id_ii", "cmn_inventory_items.inventory_items"},
    {"mnf_app.app_spec", "id_ral", "cmn_inventory_items.inventory_items"},
    {"mnf_app.app_spec", "id_gds", "cmn_inventory_items.inventory_items"},
    {"stk_stocks.stock", "id_stock", "cmn_department.department"},
    {"stk_stocks.stock", "id_ii", "cmn_inventory_items.inventory_items"},
    {"stk_stocks.stock", "id_ral", "cmn_inventory_items.inventory_items"},
    {"stk_stocks.stock_in", "id_department", "cmn_department.department"},
    {"stk_stocks.spec_in", "id_gds", "cmn_inventory_items.inventory_items"},
    {"stk_stocks.stock_out", "id_person", "cmn_contractor.person"},
    {"stk_stocks.stock_out", "id_jur_pers", "cmn_contractor.jur_person"},
    {"stk_stocks.stock_out", "id_department", "cmn_department.department"},
    {"stk_stocks.spec_out", "id_gds", "cmn_inventory_items.inventory_items"},
    {"stk_purchase.purchase_doc", "id_jur_person", "cmn_contractor.jur_person"},
    {"stk_purchase.purchase_doc", "id_person", "cmn_contractor.person"},
    {"stk_purchase.purchase_spec", "id_gds", "cmn_inventory_items.inventory_items"},
    {"stk_purchase.purchase_spec", "id_item", "cmn_inventory_items.inventory_items"},
    {"accounts_dep.smena", "w_id", "cmn_contractor.person"},
    {"accounts_dep.smena", "o_id", "mnf_operation.operation"},
    {"accounts_dep.person_temp", "id_person", "cmn_contractor.person"},
    {"accounts_dep.h_tabel", "w_id", "cmn_contractor.person"},
};

using test::stateOf;

// Tests here use the screens' login through dm->ADO_DB and run setup as administrator through db.
class References : public test::DbTest {};

// Both directions are checked. Every listed reference has a keep_reference trigger, and no trigger
// exists that is not listed.
TEST_F(References, TriggersKeepExactlyTheReferencesListed) {
    std::set<std::string> expected, found;
    for (auto& r : kReferences)
        expected.insert(std::string(r.child) + "." + r.column + " -> " + r.parent);
    // The trigger's arguments are stored as null-separated bytes. The first argument is the parent
    // table and the second is the column. The second selected value checks the definition: before
    // insert, or update of that column only, for each row.
    for (auto& row : db->rows(
             "select t.tgrelid::regclass::text || '.' || split_part(encode(t.tgargs, 'escape'), '\\000', 2) || ' -> ' "
             "|| split_part(encode(t.tgargs, 'escape'), '\\000', 1), "
             "pg_get_triggerdef(t.oid) like '% BEFORE INSERT OR UPDATE OF ' || "
             "split_part(encode(t.tgargs, 'escape'), '\\000', 2) || ' ON % FOR EACH ROW %' "
             "from pg_trigger t where t.tgfoid = 'public.keep_reference'::regproc")) {
        found.insert(row[0]);
        // A trigger firing on other updates or per statement shows here as "f".
        EXPECT_EQ(row[1], "t") << row[0] << " fires before inserts and before updates of its column, per row";
    }
    EXPECT_EQ(found, expected);
}

class KeptReference : public References, public ::testing::WithParamInterface<Reference> {};

TEST_P(KeptReference, NamesAnExistingRowOrNone) {
    const auto& r = GetParam();
    const std::string child = r.child, col = r.column, parent = r.parent;
    // Adds a parent row with the next id; coalesce gives 1 on an empty table. The returned id is
    // the one every valid write below names.
    const std::string existing =
        db->value("insert into " + parent + "(id) select coalesce(max(id), 0) + 1 from " + parent + " returning id");
    // existing is now the highest id, so for example 5 gives 1005, which no row holds.
    const std::string missing = std::to_string(std::stoll(existing) + 1000);
    Connection& user = dm->ADO_DB;  // the screens' login
    auto insert = [&](const std::string& value) {
        return stateOf(user, "insert into " + child + "(" + col + ") values (" + value + ")");
    };

    std::string message;
    // The refusal message names the parent table and the missing id.
    EXPECT_EQ(stateOf(user, "insert into " + child + "(" + col + ") values (" + missing + ")", &message), "23503");
    EXPECT_NE(message.find("Связанная запись удалена другим пользователем (" + parent + ", id " + missing + ")"),
              std::string::npos)
        << message;
    // 0 and null both name nothing and are accepted without a parent row.
    EXPECT_EQ(insert("0"), "") << "0 names nothing";
    EXPECT_EQ(insert("null"), "");
    EXPECT_EQ(insert(existing), "");
    // The newest child row naming existing is the one the updates below change.
    const std::string row = db->value("select max(id) from " + child + " where " + col + " = " + existing);
    const std::string where = " where id = " + row;
    // Changing the column to a missing id is refused, and the row keeps existing.
    EXPECT_EQ(stateOf(user, "update " + child + " set " + col + " = " + missing + where), "23503");
    EXPECT_EQ(db->value("select " + col + " from " + child + where), existing);

    // a row keeps the reference it has, even after the row it names is gone (as a database
    // from before the server refused such deletes may hold it)
    db->exec("set session_replication_role = replica; delete from " + parent + " where id = " + existing);
    // The trigger fires on any update of the column. An unchanged value must still be accepted
    // even though its row is gone, as must clearing it to 0.
    EXPECT_EQ(stateOf(user, "update " + child + " set " + col + " = " + col + where, &message), "") << message;
    EXPECT_EQ(stateOf(user, "update " + child + " set " + col + " = 0" + where, &message), "") << message;
}

INSTANTIATE_TEST_SUITE_P(Columns, KeptReference, ::testing::ValuesIn(kReferences), [](const auto& info) {
    // gtest names allow only letters, digits and underscores, so "cmn_department.department" and
    // "id_parent" become "cmn_department_department_id_parent".
    std::string n = std::string(info.param.child) + "_" + info.param.column;
    for (auto& ch : n)
        if (ch == '.') ch = '_';
    return n;
});

// A department naming its own id is a row that exists, so the update goes through.
TEST_F(References, DepartmentMayBeItsOwnParent) {
    std::string id = db->value("insert into cmn_department.department(s_caption, id_parent) values ('Цех', 0) "
                               "returning id");
    std::string message;
    EXPECT_EQ(stateOf(dm->ADO_DB, "UPDATE cmn_department.department SET id_parent=" + id + " where id=" + id, &message),
              "")
        << message;
}

// Values no key can hold are refused like any other missing row, not as a type error.
TEST_F(References, ValuesNoKeyCanHoldAreMissingRows) {
    // -1 and two values past the integer range. Each must come back as 23503, the missing-row
    // state, rather than a type error.
    for (const char* value : {"-1", "99999999999", "999999999999999"}) {
        std::string message;
        EXPECT_EQ(stateOf(dm->ADO_DB,
                          std::string("INSERT INTO stk_stocks.stock (id_stock, id_ii, count, price)VALUES(") + value +
                              ", 0, 1, 1)",
                          &message),
                  "23503")
            << value << ": " << message;
    }
}

// ---- two users at once ----

const char* const kPlant = R"SQL(
insert into cmn_department.department(id, s_caption, id_parent, type) values (10, 'Цех 1', 0, -1), (14, 'Участок', 0, -1);
insert into cmn_contractor.person(id, s_caption, id_department) values (40, 'Иванов И.И.', 10);
insert into cmn_contractor.jur_person(id, s_caption) values (50, 'Альфа');
insert into cmn_inventory_items.inventory_items(id, marka, id_type, id_msm) values (70, 'Лист', 0, 1), (71, 'Кронштейн', 2, 4);
insert into mnf_operation.operation_type(id, s_caption) values (80, 'РЕЗКА');
insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values (90, 'ТП', 71, 70);
insert into mnf_operation.operation(id, id_type, id_state, price, id_inventory_items, id_proc_tech, orderby)
    values (100, 80, 0, 12.5, 71, 90, 1);
)SQL";

// One race between the client's delete of a parent row and another login's write naming it.
struct RaceCase {
    const char* name;
    const char* parent;  // the row the client deletes: parent table and id
    int id;
    const char* writer;  // the login writing a row that names it
    const char* write;
    const char* uses;    // the client's check of its uses before the delete
};

void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }

// Each case writes as a different login, so the lock behaviour is checked under the rights of
// each.
const RaceCase kRaces[] = {
    {"RequestNamingAPerson", "cmn_contractor.person", 40, "vestra",
     "INSERT INTO mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out)VALUES(50, 40, '10.04.2024', '15.04.2024')",
     "select count(*) from mnf_app.app_doc where id_person = 40"},
    {"PositionInADepartment", "cmn_department.department", 14, "velt_test",
     "insert into hrms_staffpos.staffpos(s_caption, s_description, id_department)VALUES('Токарь' ,'', 14)",
     "select count(*) from hrms_staffpos.staffpos where id_department = 14"},
    {"ShiftRecordOfAnOperation", "mnf_operation.operation", 100, "velt_test",
     "insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, time, vvod, ok) "
     "values(40, 71, 100, 12.5, 1, 0, to_date('05.03.2024', 'DD.MM.YYYY'), 1, 8, now(), 'no')",
     "select count(*) from accounts_dep.smena where o_id = 100"},
};

// Two sessions on the same plant: deleter as velt_test, and writer as the case's login.
class Race : public test::DbTest, public ::testing::WithParamInterface<RaceCase> {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db->exec(kPlant);
        deleter.connect(db->params("velt_test", "velt-test"));
        writer.connect(db->params(GetParam().writer, "velt-test"));
    }
    // Locks the parent row FOR UPDATE, the client's first step of a delete. For example: "select
    // id from cmn_contractor.person where id = 40 for update".
    std::string lock() const {
        return std::string("select id from ") + GetParam().parent + " where id = " + std::to_string(GetParam().id) +
               " for update";
    }
    // Reads the first cell of the first row, so sql must return at least one row. count(*) always
    // does.
    std::string count(Connection& c, const std::string& sql) {
        ResultPtr r = c.run(sql);
        return PQgetvalue(r.get(), 0, 0);
    }
    Connection deleter, writer;
};

// The delete came first: the write waits for it and then finds the row gone.
TEST_P(Race, WriteWaitingForADeleteIsRefused) {
    const auto& c = GetParam();
    // The lock is held inside an open transaction until commit.
    deleter.begin();
    deleter.run(lock());
    // The write is only sent, not awaited, so the test can watch it block.
    ASSERT_TRUE(test::send(writer, c.write));
    EXPECT_TRUE(test::waitsForALock(*db, writer)) << "the write must wait for the locked row";
    // While the write waits, the client's check still finds no uses, so the delete proceeds.
    EXPECT_EQ(count(deleter, c.uses), "0");
    deleter.run(std::string("delete from ") + c.parent + " where id = " + std::to_string(c.id));
    // The commit frees the row. The write's reference check then finds it gone.
    deleter.commit();

    auto done = test::finish(writer);
    EXPECT_EQ(done.state, "23503") << done.message;
    EXPECT_NE(done.message.find(std::string(c.parent) + ", id " + std::to_string(c.id)), std::string::npos)
        << done.message;
    // The refused write left no row naming the deleted id.
    EXPECT_EQ(db->value(c.uses), "0") << "nothing names the deleted row";
}

// The write came first: the delete's lock waits for it and then sees the new use.
TEST_P(Race, DeleteWaitingForAWriteSeesIt) {
    const auto& c = GetParam();
    // The uncommitted write holds a key-share lock on the parent row, which FOR UPDATE cannot take
    // at the same time.
    writer.begin();
    writer.run(c.write);
    deleter.begin();
    ASSERT_TRUE(test::send(deleter, lock()));
    EXPECT_TRUE(test::waitsForALock(*db, deleter)) << "the delete's lock must wait for the write";
    // After the commit the lock is granted, and the use is committed and visible.
    writer.commit();

    auto locked = test::finish(deleter);
    EXPECT_EQ(locked.state, "") << locked.message;
    EXPECT_EQ(locked.value, std::to_string(c.id));
    // The count runs in a new statement after the wait, so it sees the committed write.
    EXPECT_EQ(count(deleter, c.uses), "1") << "the client then refuses the delete";
    // The client refuses on a count of 1; the rollback ends the transaction without deleting.
    deleter.rollback();
}

INSTANTIATE_TEST_SUITE_P(Writes, Race, ::testing::ValuesIn(kRaces),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- deleting a row still in use ----

const char* const kDepartmentInUse =
    "Подразделение используется (подразделения, должности, персонал, номенклатура или склад), удаление невозможно!";

// message is a std::string because several cases build it with inUseMessage from the row kind and
// its uses.
struct InUseCase {
    const char* name;
    const char* uses;    // rows that name the deleted one, written as administrator
    const char* parent;
    int id;
    std::string message;  // what the window says; "" when the delete goes through
};

void PrintTo(const InUseCase& c, std::ostream* os) { *os << c.name; }

// Besides the plant: a department 11 and a blanks warehouse 12, a position 20, a role 30, a
// person 41, a contractor 51, a nomenclature group 60 and an item 72, none of them in use.
const char* const kSpareRows = R"SQL(
insert into cmn_department.department(id, s_caption, id_parent, type) values (11, 'Цех 2', 0, -1), (12, 'Склад', 0, 1);
insert into hrms_staffpos.staffpos(id, s_caption, id_department) values (20, 'Токарь', 0);
insert into adm_role.roles(id, s_name, s_caption) values (30, 'master', 'Мастер');
insert into cmn_contractor.person(id, s_caption) values (41, 'Петров П.П.');
insert into cmn_contractor.jur_person(id, s_caption) values (51, 'Бета');
insert into cmn_inventory_items.nomenclature(id, s_caption) values (60, 'Металл');
insert into cmn_inventory_items.inventory_items(id, marka, id_type, id_msm) values (72, 'Краска', 3, 3);
)SQL";

// Each case writes its uses as administrator in SetUp. The delete of parent/id is then refused
// with message, or goes through when message is empty.
const InUseCase kInUse[] = {
    {"DepartmentOfPositionsAndPersons", "update hrms_staffpos.staffpos set id_department = 10 where id = 20",
     "cmn_department.department", 10, kDepartmentInUse},
    {"DepartmentAsParent", "update cmn_department.department set id_parent = 11 where id = 12",
     "cmn_department.department", 11, kDepartmentInUse},
    {"WarehouseOfAnIssueRow", "insert into stk_stocks.spec_out(id_gds, id_stock, cnt_gds) values (70, 12, 1)",
     "cmn_department.department", 12, kDepartmentInUse},
    {"DepartmentOnlyItsOwnParent", "update cmn_department.department set id_parent = 12 where id = 12",
     "cmn_department.department", 12, ""},
    {"PositionHeld", "update cmn_contractor.person set id_staffpos = 20 where id = 41", "hrms_staffpos.staffpos",
     20, "Должность занята сотрудниками, удаление невозможно!"},
    {"RoleGiven", "update cmn_contractor.person set id_role = 30 where id = 41", "adm_role.roles", 30,
     "Роль назначена сотрудникам, удаление невозможно!"},
    {"PersonOfARequestAShiftAndTheTimeSheet",
     "insert into accounts_dep.h_tabel(w_id, smena, month, year) values (41, 1, 3, 2024);"
     "insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, kol_vo, time) values ('2024-03-05', 1, 41, 71, "
     "100, 1, 8);"
     "insert into mnf_app.app_doc(id_jur_person, id_person) values (50, 41);",
     "cmn_contractor.person", 41, inUseMessage("Работник", {"заявки", "журнал смен", "табель"})},
    {"PersonOfABrigadeAndALogin",
     "insert into accounts_dep.person_temp(id_smena, id_person) values (0, 41);"
     "insert into adm_user.users(s_name, id_person) values ('petrov', 41)",
     "cmn_contractor.person", 41, inUseMessage("Работник", {"журнал смен", "пользователи программы"})},
    {"ContractorOfAReceiptAndAPurchase",
     "insert into stk_purchase.purchase_doc(id_jur_person, id_person) values (51, 40);"
     "insert into stk_stocks.stock_in(id_jur_pers, id_department) values (51, 10)",
     "cmn_contractor.jur_person", 51, inUseMessage("Контрагент", {"приходные ордера", "заявки на закупку"})},
    {"UnusedContractor", "", "cmn_contractor.jur_person", 51, ""},
    {"GroupOfAnItem", "update cmn_inventory_items.inventory_items set id_nom = 60 where id = 72",
     "cmn_inventory_items.nomenclature", 60, inUseMessage("Вид номенклатуры", {"ТМЦ"})},
    {"ProductOfAProcessAndAShift",
     "insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, kol_vo, time) values ('2024-03-05', 1, 40, 71, "
     "100, 1, 8)",
     "cmn_inventory_items.inventory_items", 71, inUseMessage("ТМЦ", {"техпроцессы", "журнал смен"})},
    {"MaterialUsedByAShiftAndInStock",
     "insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, kol_vo, time, id_gds_use) values ('2024-03-05', "
     "1, 40, 71, 100, 1, 8, 72);"
     // stock is written under a named cause: a hand correction
     "select stk_stocks.set_move_cause('correction', null, null);"
     "insert into stk_stocks.stock(id_stock, id_ii, count, price) values (12, 72, 1, 1)",
     "cmn_inventory_items.inventory_items", 72, inUseMessage("ТМЦ", {"складские остатки", "журнал смен"})},
    {"UnusedItem", "", "cmn_inventory_items.inventory_items", 72, ""},
    {"OperationTypeOfAProcess", "", "mnf_operation.operation_type", 80, inUseMessage("Операция", {"техпроцессы"})},
};

// Every case starts from the plant plus the spare rows. Cases whose uses is empty still find uses
// already in the plant, as for operation type 80.
class DeleteInUse : public References, public ::testing::WithParamInterface<InUseCase> {
protected:
    void SetUp() override {
        References::SetUp();
        db->exec(kPlant);
        db->exec(kSpareRows);
        // Checks the first character, so an empty uses string runs nothing.
        if (*GetParam().uses) db->exec(GetParam().uses);
    }
    // Gives "1" while the row is there and "0" once deleted.
    std::string exists() const {
        return db->value(std::string("select count(*) from ") + GetParam().parent +
                         " where id = " + std::to_string(GetParam().id));
    }
    std::string remove() const {
        return std::string("delete from ") + GetParam().parent + " where id = " + std::to_string(GetParam().id);
    }
};

// A shop master's SQL prompt: refused, or gone when nothing uses the row.
TEST_P(DeleteInUse, RefusedToTheScreensLoginWithTheWindowsMessage) {
    const auto& c = GetParam();
    std::string message;
    // Sent through the screens' login, so no client-side check runs before it.
    std::string state = stateOf(dm->ADO_DB, remove(), &message);
    if (c.message.empty()) {
        EXPECT_EQ(state, "") << message;
        EXPECT_EQ(exists(), "0");
        return;
    }
    EXPECT_EQ(state, "23503") << message;
    // The server's message appears after "ERROR:" and two blanks and ends with a newline. Matching
    // both ends checks that the whole primary message equals the window's text.
    EXPECT_NE(message.find("ERROR:  " + c.message + "\n"), std::string::npos) << message;
    EXPECT_EQ(exists(), "1");
}

// The administrator of the cluster is refused the same.
TEST_P(DeleteInUse, RefusedToTheAdministratorToo) {
    const auto& c = GetParam();
    std::string message;
    try {
        // Any exception's text is taken as the refusal. With no exception message stays empty,
        // which the cases that delete expect.
        db->exec(remove());
    } catch (const std::exception& e) {
        message = e.what();
    }
    if (c.message.empty()) {
        EXPECT_EQ(message, "");
        EXPECT_EQ(exists(), "0");
    } else {
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_EQ(exists(), "1");
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DeleteInUse, ::testing::ValuesIn(kInUse),
                         [](const auto& info) { return std::string(info.param.name); });

// A delete without the window's check, sent while another user's new position in the
// department is not yet committed: it waits for that position and then counts it.
TEST_F(References, DeleteWaitingForANewUseIsRefused) {
    db->exec(kPlant);
    // Department 13 has no uses before the writer's insert.
    db->exec("insert into cmn_department.department(id, s_caption, id_parent, type) values (13, 'Цех 3', 0, -1)");
    Connection writer, deleter;
    writer.connect(db->params("velt_test", "velt-test"));
    deleter.connect(db->params("velt_test", "velt-test"));
    writer.begin();
    // Left uncommitted, so the department's row stays locked against the delete.
    writer.run("insert into hrms_staffpos.staffpos(s_caption, s_description, id_department)VALUES('Токарь' ,'', 13)");
    // A bare delete, with no FOR UPDATE or use count first, as a statement typed outside the
    // windows would be.
    ASSERT_TRUE(test::send(deleter, "delete from cmn_department.department where id = 13"));
    EXPECT_TRUE(test::waitsForALock(*db, deleter)) << "the delete must wait for the new position";
    // Once the position is committed, the waiting delete sees it and the server refuses with the
    // department message.
    writer.commit();
    auto done = test::finish(deleter);
    EXPECT_EQ(done.state, "23503") << done.message;
    EXPECT_NE(done.message.find(kDepartmentInUse), std::string::npos) << done.message;
    // The department is still there after the refused delete.
    EXPECT_EQ(db->value("select count(*) from cmn_department.department where id = 13"), "1");
}

} // namespace
} // namespace velt
