// What the server lets each login do. Every login belongs to one group role: velt_user
// (the screens' work), velt_limited (the logins the client keeps out of the reference data
// and the shift journal: only the order path), velt_observer (the login that only looks at
// the shift journal: velt_limited's rights), velt_admin (velt_user, clearing the database
// and raising the build stamp). There is no shared bootstrap login. What the client keeps
// from a login, the server refuses with SQLSTATE 42501.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <libpq-fe.h>

#include "data/connection.h"
#include "data/db_error.h"
#include "tests/schema/logins.h"
#include "tests/support/test_db.h"

namespace velt {
namespace {

// A department, two warehouses, a position, a role, two persons, a customer, a material,
// a product made from it, a paint, a process with one operation, a finished request line
// (130) with its operation row, stock, a receipt with a line, a shipping request, an issue
// row, a purchase request with a line, a user, a shift record of line 130 with a brigade
// member, a time-sheet row, and in the stock ledger a write-off of that shift record.
const char* const kPlant = R"SQL(
insert into cmn_department.department(id, s_caption, id_parent, type, s_type) values
    (10, 'Цех 1', 0, -1, ''), (11, 'Склад сырья', 0, 2, 'Склад сырья'), (12, 'Склад ГП', 0, 0, 'Склад ГП');
insert into hrms_staffpos.staffpos(id, s_caption, id_department) values (20, 'Токарь', 10);
insert into adm_role.roles(id, s_name, s_caption, b_active) values (30, 'master', 'Мастер', true);
insert into cmn_contractor.person(id, s_caption, id_staffpos, id_department, id_role)
    values (40, 'Иванов И.И.', 20, 10, 30), (41, 'Петров П.П.', 20, 10, 30);
insert into cmn_contractor.jur_person(id, s_caption, s_full_caption) values (50, 'Альфа', 'ООО Альфа');
insert into cmn_inventory_items.nomenclature(id, s_caption, id_department) values (60, 'Металл', 11);
insert into cmn_inventory_items.inventory_items(id, marka, id_nom, id_type, massa, ral, ral_cons, id_msm, cost_price)
    values (70, 'Лист 2 мм', 60, 0, 1, false, 0, 1, 10), (71, 'Кронштейн', 60, 2, 2, true, 0.5, 4, 0),
           (72, 'RAL 9005', 60, 3, 1, false, 0, 3, 0);
insert into mnf_operation.operation_type(id, s_caption) values (80, 'РЕЗКА');
insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values (90, 'ТП кронштейна', 71, 70);
insert into mnf_operation.operation(id, id_type, id_state, price, id_inventory_items, id_proc_tech, orderby)
    values (100, 80, 0, 12.5, 71, 90, 1);
insert into mnf_app.app_doc(id, id_jur_person, id_person, d_mnf, d_out)
    values (120, 50, 40, '2024-03-10', '2024-03-15');
insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, id_ral, id_gds, price, cost_price, master_id, state, done,
                             accept)
    values (130, 120, 71, 10, 72, 70, 100, 50, 0, 3, 10, true);
insert into mnf_proc_tech.tp_operation(id, app_spec_id, tp_id, operation_id, orderby, cnt, done)
    values (140, 130, 90, 100, 1, 10, 10);
select stk_stocks.set_move_cause('correction', null, null);
insert into stk_stocks.stock(id, id_stock, id_ii, id_ral, count, reserve, price)
    values (150, 11, 70, 0, 100, 20, 10), (151, 12, 71, 72, 10, 0, 60);
insert into stk_stocks.stock_in(id, date_in, id_jur_pers, id_department, id_accomp_doc)
    values (160, '2024-03-01', 50, 11, '1');
insert into stk_stocks.spec_in(id, id_stock_in, id_gds, id_msm, cnt_gds, price) values (170, 160, 70, 1, 100, 10);
insert into stk_stocks.stock_out(id, id_person, id_jur_pers, id_accomp_doc, date_out)
    values (180, 40, 50, '0', '2024-03-20');
insert into stk_stocks.spec_out(id, id_stock_out, id_gds, cnt_gds, price, d_datetime, accept, id_app_doc, id_app_spec)
    values (190, 0, 70, 20, 10, now(), false, 120, 130);
insert into stk_purchase.purchase_doc(id, id_jur_person, id_person, d_in) values (200, 50, 40, '2024-04-01');
insert into stk_purchase.purchase_spec(id, id_purchase_doc, id_gds, cnt, cnt_need) values (210, 200, 70, 12, 12);
insert into adm_user.users(id, s_name, s_caption, b_active, id_person) values (220, 'ivanov', 'Иванов И.И.', true, 40);
insert into accounts_dep.smena(id, data, smena, w_id, i_id, o_id, cena, kol_vo, brak, time, ok, vvod, id_doc,
                               id_doc_item)
    values (230, '2024-03-05', 1, 40, 71, 100, 12.5, 10, 0, 8, 'no', now(), 120, 130);
insert into accounts_dep.person_temp(id, id_smena, id_person) values (240, 230, 41);
insert into accounts_dep.h_tabel(id, w_id, smena, month, year, d5) values (250, 40, 1, 3, 2024, 8);
select stk_stocks.consume('app_spec:130', 70, 0, 2, 'shift', 230, 130);
)SQL";

using test::stateOf;

// Reads a file below VELT_SOURCE_DIR whole into one string, newlines included, so a SQL script can
// be sent as a single multi-statement text. When the file cannot be opened it throws
// std::runtime_error naming the relative path. Callers run it inside ASSERT_NO_THROW, so a missing
// script fails that assertion and names the file instead of sending empty SQL.
std::string readFile(const std::string& relative) {
    // The relative path is joined with a single slash, e.g. "sql/grants.sql" under the source
    // directory.
    std::ifstream in(std::string(VELT_SOURCE_DIR) + "/" + relative);
    if (!in) throw std::runtime_error("cannot read " + relative);
    std::stringstream text;
    // Streaming rdbuf() copies everything up to end of file, however long the script is.
    text << in.rdbuf();
    return text.str();
}

// Fixture shared by every test below: the PlantTest base is handed kPlant, so each test works on
// the plant's rows with ids 10 to 250, the ids its statements name.
class RightsTest : public test::PlantTest {
protected:
    // The plant's SQL is the only thing this fixture adds to its base.
    RightsTest() : PlantTest(kPlant) {}
};

// ---- each group: what it may do and what it is refused ----

struct RightCase {
    // Becomes the test's name through the lambda at the instantiation, so it must be unique in the
    // suite and hold only letters, digits and underscores, as googletest requires of parameter
    // names.
    const char* name;
    // Role name the statement runs as. Case matters: "Vestra" and "vestra" are two different
    // roles, which kMemberships puts into velt_user and velt_limited.
    const char* login;
    // May hold several statements separated by semicolons. The receipt cases use this to send the
    // move cause and the stock write it applies to as one text.
    const char* sql;
    bool allowed;  // false: refused with 42501
};

// googletest calls this to print a failing parameter. It prints the login and the SQL instead of a
// byte dump of the struct.
void PrintTo(const RightCase& c, std::ostream* os) { *os << c.login << ": " << c.sql; }

// Joins the plant fixture with a RightCase parameter. Each value in the Logins instantiation
// becomes one test.
class GroupRights : public RightsTest, public ::testing::WithParamInterface<RightCase> {};

TEST_P(GroupRights, ServerAllowsOrRefusesAsTheClientDoes) {
    // GetParam() returns a reference to the instantiation's stored value, so taking a reference
    // copies nothing.
    const auto& c = GetParam();
    std::string message;
    // The SQLSTATE comes back as text, empty when the statement ran. The server's message is kept
    // only for the failure output.
    std::string state = stateOf(as(c.login), c.sql, &message);
    // An allowed case wants no error of any kind, so a constraint error fails it too. A refused
    // case wants exactly 42501, so a refusal for another reason, such as a missing row or a bad
    // column, cannot pass as a rights check.
    if (c.allowed)
        EXPECT_EQ(state, "") << c.login << " is refused " << c.sql << ": " << message;
    else
        EXPECT_EQ(state, "42501") << c.login << " may run " << c.sql << (state.empty() ? "" : ": " + message);
}

// Each case runs as "Logins/GroupRights.ServerAllowsOrRefusesAsTheClientDoes/<name>". For example,
// User_CannotTruncate must end with state 42501 when velt_test sends the truncate.
INSTANTIATE_TEST_SUITE_P(Logins, GroupRights, ::testing::Values(
    // velt_user: every screen's work, but not clearing the database nor writing ver
    RightCase{"User_AddsADepartment", "velt_test",
              "insert into cmn_department.department(s_caption, id_parent, type) values ('Цех 2', 0, -1)", true},
    RightCase{"User_RenamesAnItem", "velt_test",
              "UPDATE cmn_inventory_items.inventory_items SET marka='Лист 3 мм' where id=70", true},
    RightCase{"User_DeletesAShiftRecord", "velt_test", "delete from accounts_dep.smena where id=230", true},
    RightCase{"User_KeepsTheTimeSheet", "velt_test",
              "update accounts_dep.h_tabel set d5=4 where w_id=40 and smena=1 and month=3 and year=2024", true},
    RightCase{"User_DividesABrigadesOutput", "velt_test", "select accounts_dep.divide_between_person(230)", true},
    RightCase{"User_TakesAKey", "velt_test", "select nextval('cmn_department.department_id_seq')", true},
    RightCase{"User_ReadsTheVersionRow", "velt_test", "select d, t, delim from ver", true},
    RightCase{"UserWithCapitalV_AddsADepartment", "Vestra",
              "insert into cmn_department.department(s_caption, id_parent, type) values ('Цех 3', 0, -1)", true},
    RightCase{"User_CannotTruncate", "velt_test", "truncate table accounts_dep.smena", false},
    RightCase{"User_CannotTruncateAnOrderTable", "velt_test", "truncate table mnf_app.app_spec", false},
    RightCase{"User_CannotClearASchema", "velt_test", "SELECT truncate_tables('mnf_app')", false},
    RightCase{"User_CannotWriteTheVersionRow", "velt_test", "update ver set d = 29991231", false},
    RightCase{"User_CannotChangeTheSeparator", "Vestra", "update ver set delim = ','", false},
    RightCase{"User_CannotRaiseTheBuildStamp", "velt_test", "select public.raise_build_stamp(20240101, 0)", false},
    RightCase{"User_CannotSetAKeySequence", "velt_test", "select setval('mnf_app.app_doc_id_seq', 1)", false},
    RightCase{"User_CannotSetTheReceiptSequence", "Vestra", "select setval('stk_stocks.stocks_id_seq', 1, false)",
              false},
    RightCase{"User_CannotCreateALargeObject", "velt_test", "select lo_create(0)", false},
    RightCase{"User_CannotStoreBytesAsALargeObject", "velt_test", "select lo_from_bytea(0, 'x'::bytea)", false},
    RightCase{"User_CannotCreateAnUnnamedLargeObject", "velt_test", "select lo_creat(-1)", false},
    RightCase{"User_CannotMakeATemporaryTable", "velt_test", "create temporary table ver (d integer)", false},

    // velt_limited: the order path, and only cost_price and ok beyond it
    RightCase{"Limited_EntersARequest", "vestra",
              "INSERT INTO mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out)VALUES(50, 40, '10.04.2024', "
              "'15.04.2024')", true},
    RightCase{"Limited_AcceptsAReceiptIntoStock", "vestra",
              "select stk_stocks.set_move_cause('receipt', 170, null); "
              "UPDATE stk_stocks.stock SET count=count+5, price=10 WHERE id_stock=11 AND id_ii=70", true},
    RightCase{"Limited_ReservesStock", "vestra",
              "select stk_stocks.reserve('app_spec:130', 70, 0, 5, 'material', 'take', 130, 130)", true},
    RightCase{"Limited_ReadsTheStockLedger", "econom", "select * from stk_stocks.stock_move", true},
    RightCase{"Limited_PricesTheItemOfAReceipt", "morion",
              "UPDATE cmn_inventory_items.inventory_items set cost_price = 10.5 WHERE id=70", true},
    // as the finished-goods receipt does it: the line received, then its records marked
    RightCase{"Limited_MarksShiftRecordsAccepted", "calvex",
              "UPDATE mnf_app.app_spec SET accept_stock=2, id_stock_in=160 where id=130;"
              "UPDATE accounts_dep.smena SET ok='ok' where id_doc_item=130", true},
    RightCase{"Limited_LaysOutTheOperationsOfALine", "vestra",
              "INSERT INTO mnf_proc_tech.tp_operation(app_spec_id, tp_id, operation_id, done, cnt, orderby)VALUES("
              "130, 90, 100, 0, 10, 1)", true},
    RightCase{"Limited_ReadsTheShiftJournal", "econom",
              "select s.*, p.s_caption from accounts_dep.smena s, cmn_contractor.person p where p.id = s.w_id", true},
    RightCase{"Limited_TakesAKeyOfTheOrderPath", "vestra", "select nextval('mnf_app.app_doc_id_seq')", true},
    RightCase{"Limited_CannotRenameAnItem", "vestra",
              "UPDATE cmn_inventory_items.inventory_items SET marka='Лист 3 мм' where id=70", false},
    RightCase{"Limited_CannotAddADepartment", "vestra",
              "insert into cmn_department.department(s_caption, id_parent, type) values ('Цех 2', 0, -1)", false},
    RightCase{"Limited_CannotAddAPerson", "morion",
              "INSERT INTO cmn_contractor.person (s_caption, id_staffpos, id_department, id_role)VALUES('Сидоров', 20, "
              "10, 30)", false},
    RightCase{"Limited_CannotChangeAProcess", "calvex",
              "UPDATE mnf_proc_tech.proc_tech SET s_caption='ТП' where id=90", false},
    RightCase{"Limited_CannotAddAnOperation", "econom",
              "INSERT INTO mnf_operation.operation(id_type, id_state, price, id_inventory_items, id_proc_tech, "
              "orderby)VALUES(80,0 ,1, 71, 90, 2)", false},
    RightCase{"Limited_CannotEnterAShiftRecord", "vestra",
              "insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, time, vvod, ok) "
              "values(40, 71, 100, 12.5, 1, 0, to_date('05.03.2024', 'DD.MM.YYYY'), 1, 8, now(), 'no')", false},
    RightCase{"Limited_CannotDeleteAShiftRecord", "econom", "delete from accounts_dep.smena where id=230", false},
    RightCase{"Limited_CannotChangeAShiftRecordsOutput", "vestra",
              "update accounts_dep.SMENA set w_id=41, time=4, vvod=now() where id=230", false},
    RightCase{"Limited_CannotKeepTheTimeSheet", "calvex",
              "update accounts_dep.h_tabel set d5=4 where w_id=40 and smena=1 and month=3 and year=2024", false},
    RightCase{"Limited_CannotListABrigade", "morion",
              "insert into accounts_dep.person_temp(id_smena, id_person) values(230, 41)", false},
    RightCase{"Limited_CannotDivideABrigadesOutput", "vestra", "select accounts_dep.divide_between_person(230)",
              false},
    RightCase{"Limited_CannotTruncate", "econom", "truncate table mnf_app.app_spec", false},
    RightCase{"Limited_CannotClearASchema", "vestra", "SELECT truncate_tables('stk_stocks')", false},
    RightCase{"Limited_CannotWriteTheVersionRow", "vestra", "update ver set d = d", false},
    RightCase{"Limited_CannotRaiseTheBuildStamp", "morion", "select public.raise_build_stamp(20240101, 0)", false},
    RightCase{"Limited_CannotSetAKeySequence", "vestra", "select setval('mnf_app.app_spec_id_seq', 1)", false},
    RightCase{"Limited_CannotCreateALargeObject", "calvex", "select lo_create(0)", false},

    // velt_observer (econom): what velt_limited may, through its membership
    RightCase{"Observer_ReadsTheShiftJournal", "econom",
              "select s.*, p.s_caption from accounts_dep.smena s, cmn_contractor.person p where p.id = s.w_id", true},
    RightCase{"Observer_AcceptsAReceiptIntoStock", "econom",
              "select stk_stocks.set_move_cause('receipt', 170, null); "
              "UPDATE stk_stocks.stock SET count=count+5, price=10 WHERE id_stock=11 AND id_ii=70", true},
    RightCase{"Observer_CannotEnterAShiftRecord", "econom",
              "insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, time, vvod, ok) "
              "values(40, 71, 100, 12.5, 1, 0, to_date('05.03.2024', 'DD.MM.YYYY'), 1, 8, now(), 'no')", false},
    RightCase{"Observer_CannotRaiseTheBuildStamp", "econom", "select public.raise_build_stamp(20240101, 0)",
              false},
    RightCase{"Observer_CannotSetAKeySequence", "econom", "select setval('stk_stocks.stock_id_seq', 1)", false},

    // velt_admin: velt_user, and clearing the database
    RightCase{"Admin_ClearsASchema", "velt_admin_test", "SELECT truncate_tables('mnf_app')", true},
    RightCase{"Admin_EmptiesTheShiftJournal", "velt_admin_test",
              "truncate table mnf_proc_tech.tp_operation;truncate table accounts_dep.smena;truncate table "
              "accounts_dep.h_tabel;truncate table accounts_dep.person_temp", true},
    RightCase{"Admin_SetsTheSeparator", "velt_admin_test", "update ver set delim = ','", true},
    RightCase{"Admin_AddsADepartment", "velt_admin_test",
              "insert into cmn_department.department(s_caption, id_parent, type) values ('Цех 2', 0, -1)", true},
    RightCase{"Admin_RaisesTheBuildStamp", "velt_admin_test", "select public.raise_build_stamp(20240101, 0)", true},
    RightCase{"Admin_CannotTruncateReferenceData", "velt_admin_test", "truncate table cmn_department.department",
              false},
    RightCase{"Admin_CannotTruncateAnOrderTableButThroughTheCleanUp", "velt_admin_test",
              "truncate table mnf_app.app_doc cascade", false},
    RightCase{"Admin_CannotSetAKeySequence", "velt_admin_test", "select setval('stk_purchase.purchase_doc_id_seq', 1)",
              false},
    RightCase{"Admin_CannotClearAnotherSchema", "velt_admin_test", "SELECT truncate_tables('cmn_department')", false},
    RightCase{"Admin_CannotCreateALargeObject", "velt_admin_test", "select lo_create(0)", false},

    // the record of the migrations: every login reads the version, only an upgrade writes it
    RightCase{"Observer_ReadsTheSchemaVersion", "econom", "select max(version) from public.schema_migration", true},
    RightCase{"Limited_ReadsTheSchemaVersion", "vestra", "select max(version) from public.schema_migration", true},
    RightCase{"User_CannotRecordAMigration", "velt_test",
              "insert into public.schema_migration(version, name, checksum) values (99, '0099_x', '-')", false},
    RightCase{"Limited_CannotRecordAMigration", "vestra",
              "insert into public.schema_migration(version, name, checksum) values (99, '0099_x', '-')", false},
    RightCase{"Admin_CannotChangeTheRecord", "velt_admin_test", "update public.schema_migration set checksum = '-'",
              false},
    RightCase{"Admin_CannotForgetAMigration", "velt_admin_test", "delete from public.schema_migration", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the order path as the client writes it ----

// Every statement form a limited login can reach from its windows (finished goods, production
// requests and the reserve, the raw-materials warehouse, material issue, purchases, sales
// requests, shipping), with the plant's values. Each must be allowed to every limited login.
struct Screen {
    // Used by the lambda at the Screens instantiation as the test's name, so it follows the same
    // naming rule as RightCase::name.
    const char* name;
    std::vector<std::string> statements;
};

// Prints only the screen name, because a screen's statement list is too long to be useful in a
// failure line.
void PrintTo(const Screen& c, std::ostream* os) { *os << c.name; }

// There are seven screens. Every id they use (120, 130, 160, 170, 190, 200, 210, 230) is a row of
// kPlant. A string that pairs stk_stocks.set_move_cause with a stock write keeps both in one call,
// so the two run in the same transaction.
const Screen kOrderPath[] = {
    {"FinishedGoodsReceipt",
     {"UPDATE mnf_app.app_spec SET accept_stock=1, job_price=125 where id=130",
      "UPDATE mnf_app.app_spec SET accept_stock=0, job_price=0 where id=130",
      "INSERT INTO stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department)VALUES('05.03.2024', 0, 10, "
      "12); select currval('stk_stocks.stocks_id_seq')",
      "INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, id_msm, cnt_gds, price, id_app_spec, accept) VALUES(71, 160, "
      "4, 10, 625, 130, true)",
      "select stk_stocks.set_move_cause('fg_receipt', 170, 130); "
      "INSERT INTO stk_stocks.stock (id_stock, id_ii, id_ral, count, price, job_price, gds_price)VALUES(12, 71, 0, 10, "
      "62.5, 12.5, 50)",
      "select stk_stocks.set_move_cause('fg_receipt', 170, 130); "
      "UPDATE stk_stocks.stock SET count=count+10, gds_price=50 WHERE id_stock=12 AND id_ii=71 AND id_ral=72",
      "select stk_stocks.set_move_cause('fg_receipt', 170, 130); "
      "UPDATE stk_stocks.stock SET count=count+10, price=62.5, job_price=12.5, gds_price=50 WHERE id_stock=12 AND "
      "id_ii=71 AND id_ral=72",
      "UPDATE stk_stocks.stock SET price=62.5, job_price=12.5, gds_price=50 WHERE id_ii=71 AND id_ral=72",
      "UPDATE cmn_inventory_items.inventory_items set cost_price = 62.5 WHERE id=71",
      "UPDATE mnf_app.app_spec SET accept_stock=2, id_stock_in=160 where id=130",
      // the line received, then its records marked, in the receipt's one transaction
      "UPDATE mnf_app.app_spec SET accept_stock=2, id_stock_in=160 where id=130;"
      "UPDATE accounts_dep.smena SET ok='ok' where id_doc_item=130",
      "delete from stk_stocks.stock_in where id=160"}},
    {"ProductionRequestsAndReserve",
     {"INSERT INTO stk_stocks.spec_out(id_gds, id_stock_out, cnt_gds, price, d_datetime, accept, id_app_doc, "
      "id_app_spec) VALUES(70, 0, 20, 10, now()::t_datetime, false, 120, 130)",
      "UPDATE mnf_app.app_spec SET accept=true, state=1 WHERE id=130",
      "select stk_stocks.reserve('app_spec:130', 70, 0, 20, 'material', 'take', 130, 130)",
      "select stk_stocks.reserve('app_spec:130', 72, 0, 5, 'material', 'take', 130, 130)",
      "select stk_stocks.reservation_left('app_spec:130', 70, 0)",
      "INSERT INTO mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out, id_app_doc, id_app_spec)VALUES(50, 40, "
      "'10.03.2024', '15.03.2024',120,130)",
      "INSERT INTO mnf_app.app_spec(id_ii, cnt, id_app_doc, id_ral, id_gds, price, cost_price)VALUES(70, 5, 120, 0,70, "
      "0, 10)",
      "INSERT INTO stk_purchase.purchase_doc(id_person, d_in, id_app_doc, id_app_spec)VALUES(40, '10.03.2024',120,130)",
      "INSERT INTO stk_purchase.purchase_spec(id_gds, cnt, id_purchase_doc, cnt_need)VALUES(72, 5, 200, 5)",
      // the first steps of "Очистить работы"; its deletion of shift records is refused below
      "UPDATE mnf_app.app_spec SET done=0, state=2 WHERE id=130",
      "UPDATE mnf_proc_tech.tp_operation SET done=0 WHERE app_spec_id=130 and tp_id=90",
      "select stk_stocks.reverse('shift', 230, 'clear')"}},
    {"RawMaterialsWarehouse",
     {"INSERT INTO stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department)VALUES('01.03.2024', '7', "
      "50, 11)",
      "UPDATE stk_stocks.stock_in SET id_jur_pers=50, id_accomp_doc='8', date_in='02.03.2024', id_department=11 where "
      "id=160",
      "delete from stk_stocks.spec_in where id=170",
      "select stk_stocks.set_move_cause('receipt', 170, null); "
      "UPDATE stk_stocks.stock SET count=count+5, price=10 WHERE id_stock=11 AND id_ii=70",
      "select stk_stocks.set_move_cause('receipt', 170, null); "
      "INSERT INTO stk_stocks.stock (id_stock, id_ii, count, price)VALUES(11, 72, 5, 300)",
      // accepting a line under locks, with the stock row written on its key
      "select si.accept, si.id_gds, si.cnt_gds, si.price, si.id_purchase_spec, so.id_department from "
      "stk_stocks.spec_in si join stk_stocks.stock_in so on so.id = si.id_stock_in where si.id = 170 for update of si",
      "select id from cmn_inventory_items.inventory_items where id = 70 for no key update",
      "select id from stk_stocks.stock where id_ii = 70 for update",
      "select stk_stocks.set_move_cause('receipt', 170, null); "
      "INSERT INTO stk_stocks.stock (id_stock, id_ii, count, price)VALUES(11, 70, 5, 10) ON CONFLICT (id_stock, id_ii, "
      "id_ral) DO UPDATE SET count = stock.count + EXCLUDED.count, price = EXCLUDED.price",
      "select 1 from stk_stocks.stock_in where id=160 for update",
      "select id from stk_stocks.spec_in where id_stock_in = 160 for update",
      "UPDATE stk_stocks.spec_in SET accept=true WHERE id=170",
      "UPDATE stk_purchase.purchase_spec SET accept=true WHERE id=210",
      "UPDATE stk_stocks.stock SET price=10 WHERE id_ii=70",
      "UPDATE cmn_inventory_items.inventory_items set cost_price = 10 WHERE id=70",
      "INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, id_msm, cnt_gds, price) VALUES(70, 160, 1, 5, 10)"}},
    {"MaterialIssue",
     {"UPDATE stk_stocks.spec_out SET id_stock=11 WHERE id=190",
      "select stk_stocks.move_reservation('app_spec:130', 70, 0, 11, 'issue', 190, 130)",
      "INSERT INTO mnf_proc_tech.tp_operation(app_spec_id, tp_id, operation_id, done, cnt, orderby)VALUES(130, 90, 100, "
      "0, 10, 1)",
      "UPDATE stk_stocks.spec_out SET accept=true WHERE id_app_spec=130",
      "UPDATE mnf_app.app_spec SET state=2, gds_price=200 WHERE id=130"}},
    {"Purchases",
     {"UPDATE stk_purchase.purchase_doc SET id_jur_person=50 where id=200",
      "INSERT INTO stk_purchase.purchase_doc( id_jur_person, id_person, d_in)VALUES(50, 40, '01.04.2024')",
      "UPDATE stk_purchase.purchase_doc SET id_jur_person=50, id_person=41, d_in='02.04.2024' where id=200",
      "UPDATE stk_purchase.purchase_spec SET state=1 WHERE id=210",
      "UPDATE stk_purchase.purchase_spec SET state=0 WHERE id=210",
      "INSERT INTO stk_purchase.purchase_spec(id_gds, cnt, id_purchase_doc, gds_price, cnt_need)VALUES(72, 3, 200, 300, "
      "3)",
      "UPDATE stk_purchase.purchase_spec SET cnt=15 where id=210",
      "UPDATE stk_purchase.purchase_spec SET gds_price=11 where id=210",
      "INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, id_msm, cnt_gds, price, id_purchase_spec) VALUES(70, 160, 1, "
      "12, 11, 210)",
      "UPDATE stk_purchase.purchase_spec SET state=2 WHERE id=210",
      "delete from stk_purchase.purchase_spec where id=210",
      "delete from stk_purchase.purchase_doc where id=200"}},
    {"SalesRequests",
     {"INSERT INTO mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out)VALUES(50, 40, '10.04.2024', '15.04.2024')",
      "UPDATE mnf_app.app_doc SET id_jur_person=50, id_person=41, d_mnf='11.04.2024', d_out='16.04.2024' where id=120",
      "INSERT INTO mnf_app.app_spec(id_ii, cnt, id_app_doc, id_ral, id_gds, price, cost_price, master_id)VALUES(71, 5, "
      "120, 72,70, 100, 0,0)",
      "delete from  mnf_app.app_spec where id=130",
      "delete from mnf_app.app_doc where id=120"}},
    {"Shipping",
     {"INSERT INTO stk_stocks.stock_out(id_person, id_jur_pers, id_accomp_doc, date_out)VALUES(40, 50, 0, '20.03.2024')",
      "INSERT INTO stk_stocks.spec_out(id_gds, id_stock_out, cnt_gds, price, id_app_spec, id_app_doc, id_stock)VALUES(71, "
      "180, 5, 100, 130, 120, 50)",
      "UPDATE mnf_app.app_spec SET state=4, shipped=shipped+5 WHERE id=130",
      "select stk_stocks.reserve('spec_out:190', 71, 72, 5, 'goods', 'hold', 190, 130)",
      "UPDATE stk_stocks.spec_out SET accept=(not accept) where id=190",
      "UPDATE mnf_app.app_spec SET state=5 WHERE accept=true and id=130",
      "UPDATE stk_stocks.spec_out SET so_state=1 where id=190",
      "select stk_stocks.consume('spec_out:190', 71, 72, 5, 'ship', 190, 130)",
      "delete from  stk_stocks.spec_out where id=190",
      "select stk_stocks.reverse('hold', 190, 'undo')",
      "UPDATE mnf_app.app_spec SET shipped=shipped-5 WHERE id=130"}},
};

// Joins the plant fixture with a Screen parameter. Each screen becomes one test that runs all of
// its statements for all four logins.
class OrderPath : public RightsTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(OrderPath, EveryLimitedLoginMayWriteIt) {
    // These are the four logins outside velt_user: vestra, morion and calvex, which kMemberships
    // puts in velt_limited, and econom in velt_observer, which reaches velt_limited's rights only
    // through that group's membership.
    for (const char* login : {"vestra", "morion", "calvex", "econom"}) {
        // One connection per login is used for all of the screen's statements. This works because
        // each statement ends in a rollback.
        Connection& c = as(login);
        for (auto& sql : GetParam().statements) {
            // each statement on the plant as it was
            c.begin();
            // Cleared for each statement, so a failure shows the server text of that statement
            // alone.
            std::string message;
            // Only an empty state passes. A refusal, a constraint error or a missing function all
            // fail, with the login and the statement named.
            EXPECT_EQ(stateOf(c, sql, &message), "") << login << " is refused " << sql << ": " << message;
            // Undoing the statement keeps the plant as it was for the next one. After a failed
            // statement this also ends the aborted transaction; without it, PostgreSQL would
            // refuse every later statement on this connection with 25P02, and those would show up
            // as false refusals.
            c.rollback();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, OrderPath, ::testing::ValuesIn(kOrderPath),
                         [](const auto& info) { return std::string(info.param.name); });

// What a limited login's windows never send, by table: refused whatever the statement.
TEST_F(RightsTest, LimitedLoginWritesNoReferenceDataAndNoShiftJournal) {
    // These statements touch reference data, roles and users, the shift journal, the time sheet,
    // the brigade list and the version row. Each one must be refused with exactly 42501, whatever
    // its form: insert, update or delete.
    const char* const refused[] = {
        "delete from cmn_department.department where id=10",
        "UPDATE hrms_staffpos.staffpos SET s_caption='Фрезеровщик' where id=20",
        "INSERT INTO adm_role.roles(s_name, s_caption, b_active)VALUES('x', 'X', true)",
        "insert into adm_user.users(s_name) values ('vestra2')",
        "UPDATE cmn_contractor.jur_person  SET s_caption='Бета' where id=50",
        "delete from cmn_contractor.person where id =41",
        "insert into cmn_msm.msm(id, s_caption) values (99, 'x')",
        "insert into cmn_inventory_items.nomenclature(s_caption, id_department)VALUES('Краски' ,11)",
        "delete from cmn_inventory_items.inventory_items where id=72",
        "UPDATE cmn_inventory_items.inventory_items SET massa=3 where id=71",
        "update cmn_inventory_items.ii_type set s_caption = 'x' where id = 0",
        "insert into mnf_operation.operation_type(s_caption, s_description)VALUES('СВАРКА' ,'')",
        "UPDATE mnf_operation.operation SET price=13 WHERE id=100",
        "delete from mnf_proc_tech.proc_tech where id=90",
        // the deletion of "Очистить работы", reachable from the shift journal's "Заявки"
        "delete from accounts_dep.smena where id_doc_item=130",
        "UPDATE accounts_dep.smena SET ok='no', kol_vo=1 where id=230",
        "insert into accounts_dep.h_tabel(smena, w_id, month, year, d5) values(1, 41, 3, 2024, 8)",
        "delete from accounts_dep.person_temp where id_smena = 230",
        "update public.ver set delim = ','",
    };
    // One login from velt_limited and the velt_observer login. The observer's membership must
    // carry the refusals as well as the rights.
    for (const char* login : {"vestra", "econom"}) {
        // No transaction is opened here. A refused statement outside a transaction leaves the
        // connection ready for the next one.
        Connection& c = as(login);
        for (const char* sql : refused) {
            std::string message;
            // The state is checked against 42501 only. A statement refused for another reason,
            // such as a foreign key, fails the test and shows the server text.
            std::string state = stateOf(c, sql, &message);
            EXPECT_EQ(state, "42501") << login << " may run " << sql << (state.empty() ? "" : ": " + message);
        }
    }
}

// The stock ledger is written by its trigger alone: no group writes it directly, the
// administrators' neither, whatever the statement.
TEST_F(RightsTest, NobodyWritesTheStockLedger) {
    // The consume call at the end of kPlant has to have left ledger rows. Then the update, delete
    // and truncate below are refused on a ledger that has something in it, not on an empty table.
    ASSERT_NE(db->value("select count(*) from stk_stocks.stock_move"), "0");
    // Covers all four ways of writing a table: insert, update, delete and truncate.
    const char* const refused[] = {
        "insert into stk_stocks.stock_move(id_stock_row, d_count, cause) values (150, 5, 'correction')",
        "update stk_stocks.stock_move set d_count = 0",
        "delete from stk_stocks.stock_move",
        "truncate table stk_stocks.stock_move",
    };
    // One login from each of velt_user, velt_limited, velt_observer and velt_admin.
    for (const char* login : {"velt_test", "vestra", "econom", "velt_admin_test"}) {
        Connection& c = as(login);
        for (const char* sql : refused) {
            std::string message;
            std::string state = stateOf(c, sql, &message);
            EXPECT_EQ(state, "42501") << login << " may run " << sql << (state.empty() ? "" : ": " + message);
        }
    }
}

// Whatever the screens read, a limited login may read too: every table and view.
TEST_F(RightsTest, EveryGroupReadsEveryTableAndView) {
    auto relations = db->rows(
        "select format('%I.%I', n.nspname, c.relname) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
        "where c.relkind in ('r', 'v') and n.nspname in ('public', 'cmn_department', 'hrms_staffpos', 'adm_role', "
        "'adm_user', 'cmn_contractor', 'cmn_msm', 'cmn_inventory_items', 'mnf_operation', 'mnf_proc_tech', 'mnf_app', "
        "'stk_stocks', 'stk_purchase', 'accounts_dep') order by 1");
    // Guards against the catalogue query finding almost nothing, for example after a schema
    // rename. In that case the loop below would pass without checking anything.
    ASSERT_GT(relations.size(), 25u);
    // The same four logins as the ledger test, one per group, each reading every relation found.
    for (const char* login : {"velt_test", "vestra", "econom", "velt_admin_test"})
        for (auto& r : relations) {
            std::string message;
            // SELECT privilege is checked before any row is read, so limit 1 keeps the read cheap
            // and still fails on an empty table the login may not read.
            EXPECT_EQ(stateOf(as(login), "select * from " + r[0] + " limit 1", &message), "")
                << login << " cannot read " << r[0] << ": " << message;
        }
}

// ---- tables added later (upgrades) follow the same split ----

struct LaterTableCase {
    // Becomes the test's name, with the same naming rule as the other parameter structs.
    const char* name;
    // Schema in which the test creates its table "added_later".
    const char* schema;
    // The login the statement runs as. Its rights on the new table can come only from what the
    // schema's defaults give that login's group.
    const char* login;
    // Only the first "%t" is replaced. Each case's text must contain one, or std::string::replace
    // is handed npos and throws std::out_of_range.
    const char* sql;  // "%t" stands for the new table
    // True: the statement must run without error. False: it must be refused with exactly 42501.
    bool allowed;
};

// Prints the schema, the login and the SQL, so a failure shows which schema's defaults were
// checked.
void PrintTo(const LaterTableCase& c, std::ostream* os) { *os << c.schema << ", " << c.login << ": " << c.sql; }

// Joins the plant fixture with a LaterTableCase parameter, one table created per case.
class LaterTables : public RightsTest, public ::testing::WithParamInterface<LaterTableCase> {};

// Nothing in the test grants on the new table, so whatever the login may do with it comes from the
// table's owner and the default privileges in force for the role that created it.
TEST_P(LaterTables, GetTheRightsOfTheirSchema) {
    const auto& c = GetParam();
    // created by the administrator who set up the database, as an upgrade would be
    const std::string table = std::string(c.schema) + ".added_later";
    // Created through the fixture's database handle, the administrator's, not through the login
    // under test.
    db->exec("create table " + table + " (id serial primary key, x integer)");
    std::string sql = c.sql;
    // Example: "insert into %t(x) values (1)" becomes "insert into mnf_app.added_later(x) values
    // (1)".
    sql.replace(sql.find("%t"), 2, table);
    std::string message;
    // The statement runs as the case's login, outside any transaction.
    std::string state = stateOf(as(c.login), sql, &message);
    // Same split as GroupRights: allowed means no error at all, refused means exactly 42501.
    if (c.allowed)
        EXPECT_EQ(state, "") << c.login << " is refused " << sql << ": " << message;
    else
        EXPECT_EQ(state, "42501") << c.login << " may run " << sql;
}

// Thirteen cases, each named "Schemas/LaterTables.GetTheRightsOfTheirSchema/<name>", covering
// writes, truncates, reads and sequence updates on a table that is new to each schema.
INSTANTIATE_TEST_SUITE_P(Schemas, LaterTables, ::testing::Values(
    LaterTableCase{"LimitedWritesARequestTable", "mnf_app", "vestra", "insert into %t(x) values (1)", true},
    LaterTableCase{"LimitedWritesAStockTable", "stk_stocks", "econom", "insert into %t(x) values (1)", true},
    LaterTableCase{"UserWritesAPurchaseTable", "stk_purchase", "velt_test", "insert into %t(x) values (1)", true},
    // only truncate_tables empties the order path: it restarts the keys with the rows
    LaterTableCase{"AdminCannotTruncateAPurchaseTable", "stk_purchase", "velt_admin_test", "truncate table %t", false},
    LaterTableCase{"UserCannotTruncateARequestTable", "mnf_app", "velt_test", "truncate table %t", false},
    LaterTableCase{"LimitedReadsAReferenceTable", "cmn_department", "vestra", "select * from %t", true},
    LaterTableCase{"LimitedCannotWriteAReferenceTable", "cmn_department", "vestra", "insert into %t(x) values (1)", false},
    LaterTableCase{"LimitedCannotWriteAShopFloorTable", "accounts_dep", "econom", "insert into %t(x) values (1)", false},
    LaterTableCase{"UserWritesAShopFloorTable", "accounts_dep", "velt_test", "insert into %t(x) values (1)", true},
    LaterTableCase{"AdminCannotTruncateAShopFloorTable", "accounts_dep", "velt_admin_test", "truncate table %t", false},
    LaterTableCase{"UserCannotSetANewSequence", "cmn_department", "velt_test", "select setval('%t_id_seq', 1)", false},
    LaterTableCase{"LimitedCannotSetANewSequence", "stk_stocks", "vestra", "select setval('%t_id_seq', 1)", false},
    LaterTableCase{"ObserverWritesAStockTable", "stk_stocks", "econom", "insert into %t(x) values (1)", true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- memberships ----

// The velt_* groups a role is a direct member of.
std::set<std::string> groupsOf(test::TestDatabase& db, const std::string& role) {
    // Ordered set, so the comparison with a MembershipCase does not depend on the order the
    // catalogue returns rows in.
    std::set<std::string> out;
    // Follows only direct rows of pg_auth_members, never memberships through other groups. So
    // econom yields {velt_observer}, not velt_limited as well. In C++ the pattern is written
    // 'velt\\_%'; the SQL receives 'velt\_%', where the backslash makes LIKE match a literal
    // underscore, so only names beginning "velt_" count.
    for (auto& r : db.rows("select g.rolname from pg_auth_members am join pg_roles g on g.oid = am.roleid "
                           "join pg_roles m on m.oid = am.member where m.rolname = '" + role +
                           "' and g.rolname like 'velt\\_%'"))
        out.insert(r[0]);
    // Empty for a role with no velt_ group, as the table below expects of velt_user and
    // velt_limited.
    return out;
}

struct MembershipCase {
    // Role name, matched case-sensitively against pg_roles.rolname.
    const char* role;
    // The exact set expected. It is compared with ==, so an extra group fails just as a missing
    // one does.
    std::set<std::string> groups;
};

// Lists the logins and also the groups themselves. velt_admin sits in velt_user, velt_observer
// sits in velt_limited, and velt_user and velt_limited sit in no velt_ group. No chain is
// therefore longer than two steps.
const MembershipCase kMemberships[] = {
    {"velt_test", {"velt_user"}},
    {"Vestra", {"velt_user"}},
    {"vestra", {"velt_limited"}},
    {"morion", {"velt_limited"}},
    {"calvex", {"velt_limited"}},
    {"econom", {"velt_observer"}},
    {"velt_admin_test", {"velt_admin"}},
    {"admin", {"velt_admin"}},  // the demo plant's logins
    {"master", {"velt_user"}},
    {"velt_admin", {"velt_user"}},
    {"velt_observer", {"velt_limited"}},
    {"velt_user", {}},
    {"velt_limited", {}},
};

TEST_F(RightsTest, EveryLoginBelongsToOneGroup) {
    // Each role's failure names the role, so several wrong memberships show up in one run.
    for (auto& c : kMemberships) EXPECT_EQ(groupsOf(*db, c.role), c.groups) << c.role;
    // The count must be exactly "4". A group that is missing, that can log in, that does not
    // inherit or that is a superuser all lower it.
    EXPECT_EQ(db->value("select count(*) from pg_roles where rolname in ('velt_user', 'velt_limited', 'velt_observer', "
                        "'velt_admin') and not rolcanlogin and rolinherit and not rolsuper"),
              "4")
        << "the group roles carry rights only, and pass them on";
    // Checks that no role at all has that name, login or not.
    EXPECT_EQ(db->value("select count(*) from pg_roles where rolname = 'sys'"), "0") << "no shared bootstrap login";
}

// The rows of a query on a connection, as text: reads inside that connection's transaction.
std::vector<std::vector<std::string>> rowsOn(Connection& c, const std::string& sql) {
    // Runs on the given connection, not on the fixture's handle. Inside that connection's open
    // transaction, this sees grants and role changes it has not committed.
    ResultPtr r = c.run(sql);
    std::vector<std::vector<std::string>> out;
    // PQntuples and PQnfields give the size of the result. A statement that returns no rows gives
    // an empty vector.
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        std::vector<std::string> row;
        // PQgetvalue yields text for every column type. For a NULL it yields an empty string, so
        // NULL and '' cannot be told apart here.
        for (int j = 0; j < PQnfields(r.get()); ++j) row.emplace_back(PQgetvalue(r.get(), i, j));
        out.push_back(std::move(row));
    }
    return out;
}

// Every right on the database's objects, every trigger keeping a reference, and the velt_*
// memberships of the roles above, one text each.
std::vector<std::string> rightsOn(Connection& c) {
    // One string per ACL entry, trigger, role setting or membership. This is the whole state the
    // drift test compares.
    std::vector<std::string> out;
    // Each branch tags its rows: "schema", "relation" and "column" carry aclitem text; "function"
    // says 'PUBLIC by default' when proacl is NULL, through the left lateral join; "default" shows
    // '-' for a default outside the fourteen schemas or a global one; "trigger" covers every
    // non-internal trigger with its arguments; "setting" covers role-wide settings (setdatabase 0)
    // of five logins; "member" covers velt_ memberships of the listed roles. The order by 1 makes
    // two snapshots comparable line by line.
    for (auto& r : rowsOn(c, R"SQL(
            with ours as (select oid, nspname from pg_namespace
                           where nspname in ('public', 'cmn_department', 'hrms_staffpos', 'adm_role', 'adm_user',
                                             'cmn_contractor', 'cmn_msm', 'cmn_inventory_items', 'mnf_operation',
                                             'mnf_proc_tech', 'mnf_app', 'stk_stocks', 'stk_purchase', 'accounts_dep'))
            select 'schema ' || ours.nspname || ' ' || a::text
              from ours join pg_namespace n on n.oid = ours.oid, unnest(n.nspacl) a
            union all
            select 'relation ' || c.oid::regclass::text || ' ' || a::text
              from pg_class c join ours on ours.oid = c.relnamespace, unnest(c.relacl) a
            union all
            select 'column ' || c.oid::regclass::text || '.' || t.attname || ' ' || a::text
              from pg_class c join ours on ours.oid = c.relnamespace
              join pg_attribute t on t.attrelid = c.oid, unnest(t.attacl) a
            union all
            select 'function ' || p.oid::regprocedure::text || ' ' || coalesce(a::text, 'PUBLIC by default')
              from pg_proc p join ours on ours.oid = p.pronamespace
              left join lateral unnest(p.proacl) a on true
            union all
            select 'default ' || coalesce(ours.nspname, '-') || ' ' || d.defaclobjtype::text || ' ' || a::text
              from pg_default_acl d left join ours on ours.oid = d.defaclnamespace, unnest(d.defaclacl) a
            union all
            select 'trigger ' || t.tgrelid::regclass::text || ' ' || t.tgname || ' ' || encode(t.tgargs, 'escape')
              from pg_trigger t where not t.tgisinternal
            union all
            select 'setting ' || r.rolname || ' ' || c
              from pg_db_role_setting s join pg_roles r on r.oid = s.setrole, unnest(s.setconfig) c
             where s.setdatabase = 0 and r.rolname in ('velt_test', 'morion', 'econom', 'velt_admin_test', 'admin')
            union all
            select 'member ' || m.rolname || ' of ' || g.rolname
              from pg_auth_members am join pg_roles g on g.oid = am.roleid join pg_roles m on m.oid = am.member
             where g.rolname like 'velt\_%'
               and m.rolname in ('velt_test', 'Vestra', 'vestra', 'morion', 'calvex', 'econom', 'velt_admin_test',
                                 'admin', 'master', 'sys', 'velt_admin', 'velt_user', 'velt_limited',
                                 'velt_observer')
            order by 1)SQL"))
        out.push_back(r[0]);
    // Holds only the first column, the tagged text, of each row.
    return out;
}

// Applying the role, reference, grant and demo-login files again, on a cluster and a database
// that have drifted, leaves what a fresh database has: installations re-run them, and a login
// an older installation put into another group leaves it. Role changes are transactional, so
// the check rolls back and the cluster stays as the other tests expect it.
TEST_F(RightsTest, ApplyingTheFilesAgainUndoesDrift) {
    // The connection uses the administrator's parameters, since the drift below needs rights over
    // roles, grants and triggers.
    Connection admin;
    admin.connect(db->adminParams());
    // Every change below, including role grants and ALTER ROLE, stays inside this transaction.
    // rightsOn reads on the same connection, so it sees them before they are committed.
    admin.begin();
    // Snapshot of the state the plant was set up with. Reapplying the files must bring this back
    // exactly.
    const auto fresh = rightsOn(admin);
    // Makes sure the snapshot actually holds the plant's rights. An empty or near-empty list would
    // make the final comparison trivial.
    ASSERT_GT(fresh.size(), 100u);
    // Drifts each kind of entry rightsOn lists: table, column, sequence and function grants
    // widened or revoked; default privileges added; two triggers dropped; memberships moved
    // between groups and logins; role settings reset or changed.
    admin.run("grant truncate on all tables in schema mnf_app to velt_user;"
              "grant insert on cmn_department.department to velt_limited;"
              "grant update on public.ver to velt_observer, velt_user;"
              "grant update on all sequences in schema stk_stocks to velt_limited;"
              "grant update on sequence accounts_dep.smena_id_seq to velt_user;"
              "alter default privileges in schema mnf_app grant update on sequences to velt_user;"
              "grant execute on function public.truncate_tables(text) to public;"
              "grant execute on function public.raise_build_stamp(integer, integer) to velt_user, velt_limited;"
              "revoke update (ok) on accounts_dep.smena from velt_limited;"
              "alter default privileges in schema cmn_msm grant insert on tables to velt_limited;"
              "drop trigger keep_w_id on accounts_dep.smena;"
              "drop trigger refuse_delete_in_use on cmn_department.department;"
              "grant velt_user to velt_limited; revoke velt_user from velt_admin; revoke velt_limited from velt_observer;"
              "grant velt_user to vestra; grant velt_admin to econom; grant velt_limited to admin;"
              "revoke velt_admin from admin; grant velt_admin to master; grant velt_observer to velt_user;"
              "alter role velt_test reset all; alter role morion set lock_timeout = '1h';"
              "alter role velt_admin_test reset statement_timeout;");
    // The vectors are sorted, so inequality means at least one line changed. Without this check, a
    // drift that rightsOn misses would let the test pass without proving anything.
    ASSERT_NE(rightsOn(admin), fresh);

    // The four scripts are applied in this order. ASSERT_NO_THROW stops at the first script that
    // throws, whether the error comes from reading it or from the server, and names that file.
    for (const char* file : {"sql/roles.sql", "sql/migrations/0001_plant/75_references.sql", "sql/grants.sql",
                             "sql/demo/00_logins.sql"})
        ASSERT_NO_THROW(admin.run(readFile(file))) << file;

    // Snapshot after the scripts, taken in the same transaction.
    const auto again = rightsOn(admin);
    // Sets are used so that each difference is reported once and on its own, instead of as one
    // vector mismatch.
    std::set<std::string> before(fresh.begin(), fresh.end()), after(again.begin(), again.end());
    // Anything the drift removed that the scripts did not restore, for example a dropped trigger.
    for (auto& s : before) EXPECT_TRUE(after.count(s)) << "lost: " << s;
    // Anything the drift added that the scripts left behind, for example a grant of velt_admin to
    // econom.
    for (auto& s : after) EXPECT_TRUE(before.count(s)) << "gained: " << s;
    // The rollback undoes the drift and the reapplied scripts together, so other tests see the
    // cluster unchanged.
    admin.rollback();
}

// The first value a query gives on a connection.
std::string valueOn(Connection& c, const std::string& sql) {
    // All rows are read, but only the first cell is used.
    auto rows = rowsOn(c, sql);
    // Returns an empty string both when there are no rows and when the first value is NULL, since
    // rowsOn turns NULL into "".
    return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
}

// A login sys that an older installation made, with the password every workstation held and
// the rights it had: the files take its login, password, groups and rights away, and once no
// database grants it anything it is dropped. Rolled back, as above.
TEST_F(RightsTest, TheBootstrapLoginAnOlderInstallationLeftGoes) {
    Connection admin;
    // Administrator parameters again: creating a role and reading pg_authid both need them.
    admin.connect(db->adminParams());
    // Everything up to the rollback, including the role creation and the scripts, happens in this
    // one transaction.
    admin.begin();
    // Gives sys the same four kinds of hold the scripts must remove: login with a password, usage
    // on a schema, select on two tables, execute on a function, and membership in velt_limited.
    admin.run("create role sys login password 'known-everywhere';"
              "grant usage on schema adm_user to sys; grant select on adm_user.users, public.ver to sys;"
              "grant execute on function public.raise_build_stamp(integer, integer) to sys;"
              "grant velt_limited to sys");

    // roles.sql is run alone first. At this point the grants on the schema, tables and function
    // still name sys.
    ASSERT_NO_THROW(admin.run(readFile("sql/roles.sql")));
    // this database still grants it something: kept, but nobody can log in as it
    EXPECT_EQ(valueOn(admin, "select rolcanlogin::text || ' ' || (rolpassword is null)::text from pg_authid "
                             "where rolname = 'sys'"),
              "false true");
    // Counts memberships in any group, not only velt_ ones. The role must be left in none.
    EXPECT_EQ(valueOn(admin, "select count(*) from pg_auth_members am join pg_roles r on r.oid = am.member "
                             "where r.rolname = 'sys'"),
              "0");

    // grants.sql and database.sql run next and must take sys's remaining rights away.
    ASSERT_NO_THROW(admin.run(readFile("sql/grants.sql")));
    // database.sql is run after grants.sql.
    ASSERT_NO_THROW(admin.run(readFile("sql/database.sql")));
    // All four checks must read false. A right that is left over, or that comes through PUBLIC,
    // shows up in the joined text, e.g. "false true false false".
    EXPECT_EQ(valueOn(admin, "select has_schema_privilege('sys', 'adm_user', 'usage')::text || ' ' || "
                             "has_table_privilege('sys', 'adm_user.users', 'select')::text || ' ' || "
                             "has_table_privilege('sys', 'public.ver', 'select')::text || ' ' || "
                             "has_function_privilege('sys', 'public.raise_build_stamp(integer, integer)', "
                             "'execute')::text"),
              "false false false false");

    // roles.sql runs a second time. Now that nothing in the database names sys, this pass must
    // drop the role that the first pass kept.
    ASSERT_NO_THROW(admin.run(readFile("sql/roles.sql")));
    // A count of zero means the role is gone from the cluster, not just unable to log in.
    EXPECT_EQ(valueOn(admin, "select count(*) from pg_roles where rolname = 'sys'"), "0");
    // Undoes the creation of sys and the three scripts, as the drift test does.
    admin.rollback();
}

// A lock waited for, a transaction left open and a statement running are cut after a while,
// for every login of the groups: each has the limits as its own settings (a group's settings
// are not inherited), and the plant's database has them for whoever connects without.
TEST_F(RightsTest, EveryLoginOfTheGroupsHasTheSessionLimits) {
    // Listed in name order because string_agg sorts by the whole "name=value" text. The values are
    // as stored in pg_db_role_setting, i.e. as ALTER ROLE wrote them.
    const std::string limits = "idle_in_transaction_session_timeout=60s lock_timeout=5s statement_timeout=120s";
    // Finds every role that can log in and is a direct member of some velt_ group, with its
    // role-wide settings joined in name order, or '' when it has none.
    auto logins = db->rows(
        "select r.rolname, coalesce((select string_agg(c, ' ' order by c) from pg_db_role_setting s, "
        "unnest(s.setconfig) c where s.setrole = r.oid and s.setdatabase = 0), '') "
        "from pg_roles r where r.rolcanlogin and exists (select 1 from pg_auth_members am join pg_roles g "
        "on g.oid = am.roleid where am.member = r.oid and g.rolname like 'velt\\_%') order by 1");
    // kMemberships names nine login roles: velt_test, Vestra, vestra, morion, calvex, econom,
    // velt_admin_test, admin and master.
    ASSERT_GE(logins.size(), 9u) << "the test logins and the demo plant's";
    // Each login's settings must equal the three limits exactly. A missing, extra or different
    // setting fails and names the login.
    for (auto& l : logins) EXPECT_EQ(l[1], limits) << l[0];

    // Checks live sessions as well as the catalogue, one login per group.
    for (const char* login : {"velt_test", "vestra", "econom", "velt_admin_test"})
        EXPECT_EQ(valueOn(as(login), "select current_setting('lock_timeout') || ' ' || "
                                     "current_setting('idle_in_transaction_session_timeout') || ' ' || "
                                     "current_setting('statement_timeout')"),
                  "5s 1min 2min")
            << login;

    // Reads the database-wide settings (setrole 0) of the current database, leaving out a
    // DateStyle entry. They must be exactly the same three limits, so a login without settings of
    // its own is still limited.
    EXPECT_EQ(db->value("select string_agg(c, ' ' order by c) from pg_db_role_setting s, unnest(s.setconfig) c "
                        "where s.setrole = 0 and s.setdatabase = (select oid from pg_database where datname = "
                        "current_database()) and c not like 'DateStyle=%'"),
              limits);
}

// A lock another session holds is waited for five seconds at most.
TEST_F(RightsTest, ALoginWaitsForALockAWhileAndNoLonger) {
    // An administrator session that holds the lock the login will wait for.
    Connection holder;
    // Connected with the administrator's parameters, separate from the login's connection.
    holder.connect(db->adminParams());
    // The row lock taken next lasts until this transaction ends.
    holder.begin();
    // FOR UPDATE on department 10 blocks any other session's update of that row.
    holder.run("select id from cmn_department.department where id = 10 for update");
    // velt_test's update of the same row waits on the lock. Its lock_timeout of 5s ends the wait,
    // so the test takes about five seconds.
    Connection& user = as("velt_test");
    std::string message;
    // 55P03 is PostgreSQL's lock_not_available. A 42501 here would mean a rights refusal instead
    // of a timeout.
    EXPECT_EQ(stateOf(user, "update cmn_department.department set s_caption = 'Цех' where id = 10", &message),
              "55P03")
        << message;
    // Releases the row lock, so later tests can write department 10.
    holder.rollback();
}

// The plant's database is open to the logins of the groups only, nobody makes temporary
// tables in it, and the cluster's own database postgres is closed to them.
TEST_F(RightsTest, OnlyTheGroupsConnect) {
    // Sorting by role name fixes the order of the joined text. The name 'public' stands for
    // PUBLIC: it may neither connect nor make temporary tables, and each of the four groups may
    // connect but not make temporary tables.
    EXPECT_EQ(db->value("select string_agg(r || ' ' || has_database_privilege(r, current_database(), 'CONNECT')::text "
                        "|| '/' || has_database_privilege(r, current_database(), 'TEMPORARY')::text, ', ' order by r) "
                        "from unnest(array['public', 'velt_admin', 'velt_limited', 'velt_observer', 'velt_user']) r"),
              "public false/false, velt_admin true/false, velt_limited true/false, velt_observer true/false, "
              "velt_user true/false");
    // The cluster's postgres database must not give CONNECT to PUBLIC either, so no plant login
    // inherits it that way.
    EXPECT_EQ(db->value("select has_database_privilege('public', 'postgres', 'CONNECT')::text"), "false");

    // Proper parameters for velt_test, so the only thing wrong with the attempt is the database
    // name.
    auto params = db->params("velt_test", "velt-test");
    // The structured binding is a reference into params, so setting value changes the parameters
    // in place.
    for (auto& [key, value] : params)
        if (key == "dbname") value = "postgres";
    // A fresh connection, not the fixture's, because this one is expected never to open.
    Connection c;
    try {
        // Expected to throw DbError. Reaching the next line means the connection opened.
        c.connect(params);
        // A non-fatal failure. The test reports it and goes on.
        ADD_FAILURE() << "a login of the plant reached the database postgres";
    } catch (const DbError& e) {
        // The server's refusal names the CONNECT privilege, which tells it apart from a failure
        // such as a wrong password or an unreachable host.
        EXPECT_NE(std::string(e.what()).find("CONNECT"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace velt
