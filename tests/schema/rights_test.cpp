// What the server lets each login do. Every login belongs to one group role: velt_user
// (the screens' work), velt_limited (the logins the client keeps out of the reference data
// and the shift journal: only the order path), velt_admin (velt_user and clearing the
// database); the bootstrap login sys only looks up the user and raises the build stamp.
// What the client keeps from a login, the server refuses with SQLSTATE 42501.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <libpq-fe.h>

#include "data/connection.h"
#include "data/db_error.h"
#include "data/installation_config.h"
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

// The password of a test login; sys has the one of the cluster's installation file, as on
// every workstation.
std::string passwordOf(const std::string& login) {
    if (login != "sys") return "velt-test";
    auto conf = InstallationConfig::loadFile(test::TestCluster::instance().root() +
                                             "/config/velt-erp/installation.conf");
    if (!conf || conf->bootstrapPassword.empty()) throw std::runtime_error("no bootstrap password for sys");
    return conf->bootstrapPassword;
}

// The SQLSTATE a text ends in, "" when it went through; the message goes to *message.
std::string stateOf(Connection& c, const std::string& sql, std::string* message = nullptr) {
    try {
        c.run(sql);
        return {};
    } catch (const DbError& e) {
        if (message) *message = e.what();
        return e.sqlState().empty() ? "(no state)" : e.sqlState();
    }
}

std::string readFile(const std::string& relative) {
    std::ifstream in(std::string(VELT_SOURCE_DIR) + "/" + relative);
    if (!in) throw std::runtime_error("cannot read " + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RightsTest : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db->exec(kPlant);
    }
    // One connection per login, kept for the test.
    Connection& as(const std::string& login) {
        auto& c = logins_[login];
        if (!c) {
            c = std::make_unique<Connection>();
            c->connect(db->params(login, passwordOf(login)));
        }
        return *c;
    }

private:
    std::map<std::string, std::unique_ptr<Connection>> logins_;
};

// ---- each group: what it may do and what it is refused ----

struct RightCase {
    const char* name;
    const char* login;
    const char* sql;
    bool allowed;  // false: refused with 42501
};

void PrintTo(const RightCase& c, std::ostream* os) { *os << c.login << ": " << c.sql; }

class GroupRights : public RightsTest, public ::testing::WithParamInterface<RightCase> {};

TEST_P(GroupRights, ServerAllowsOrRefusesAsTheClientDoes) {
    const auto& c = GetParam();
    std::string message;
    std::string state = stateOf(as(c.login), c.sql, &message);
    if (c.allowed)
        EXPECT_EQ(state, "") << c.login << " is refused " << c.sql << ": " << message;
    else
        EXPECT_EQ(state, "42501") << c.login << " may run " << c.sql << (state.empty() ? "" : ": " + message);
}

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
    RightCase{"User_RaisesTheBuildStamp", "velt_test", "select public.raise_build_stamp(20240101, 0)", true},
    RightCase{"User_ReadsTheVersionRow", "velt_test", "select d, t, delim from ver", true},
    RightCase{"UserWithCapitalV_AddsADepartment", "Vestra",
              "insert into cmn_department.department(s_caption, id_parent, type) values ('Цех 3', 0, -1)", true},
    RightCase{"User_CannotTruncate", "velt_test", "truncate table accounts_dep.smena", false},
    RightCase{"User_CannotTruncateAnOrderTable", "velt_test", "truncate table mnf_app.app_spec", false},
    RightCase{"User_CannotClearASchema", "velt_test", "SELECT truncate_tables('mnf_app')", false},
    RightCase{"User_CannotWriteTheVersionRow", "velt_test", "update ver set d = 29991231", false},
    RightCase{"User_CannotChangeTheSeparator", "Vestra", "update ver set delim = ','", false},

    // velt_limited: the order path, and only cost_price and ok beyond it
    RightCase{"Limited_EntersARequest", "vestra",
              "INSERT INTO mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out)VALUES(50, 40, '10.04.2024', "
              "'15.04.2024')", true},
    RightCase{"Limited_AcceptsAReceiptIntoStock", "econom",
              "select stk_stocks.set_move_cause('receipt', 170, null); "
              "UPDATE stk_stocks.stock SET count=count+5, price=10 WHERE id_stock=11 AND id_ii=70", true},
    RightCase{"Limited_ReservesStock", "vestra",
              "select stk_stocks.reserve('app_spec:130', 70, 0, 5, 'material', 'take', 130, 130)", true},
    RightCase{"Limited_ReadsTheStockLedger", "econom", "select * from stk_stocks.stock_move", true},
    RightCase{"Limited_PricesTheItemOfAReceipt", "morion",
              "UPDATE cmn_inventory_items.inventory_items set cost_price = 10.5 WHERE id=70", true},
    RightCase{"Limited_MarksShiftRecordsAccepted", "calvex",
              "UPDATE accounts_dep.smena SET ok='ok' where id_doc_item=130", true},
    RightCase{"Limited_LaysOutTheOperationsOfALine", "vestra",
              "INSERT INTO mnf_proc_tech.tp_operation(app_spec_id, tp_id, operation_id, done, cnt, orderby)VALUES("
              "130, 90, 100, 0, 10, 1)", true},
    RightCase{"Limited_ReadsTheShiftJournal", "econom",
              "select s.*, p.s_caption from accounts_dep.smena s, cmn_contractor.person p where p.id = s.w_id", true},
    RightCase{"Limited_RaisesTheBuildStamp", "econom", "select public.raise_build_stamp(20240101, 0)", true},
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

    // velt_admin: velt_user, and clearing the database
    RightCase{"Admin_ClearsASchema", "velt_admin_test", "SELECT truncate_tables('mnf_app')", true},
    RightCase{"Admin_EmptiesTheShiftJournal", "velt_admin_test",
              "truncate table mnf_proc_tech.tp_operation;truncate table accounts_dep.smena;truncate table "
              "accounts_dep.h_tabel;truncate table accounts_dep.person_temp", true},
    RightCase{"Admin_SetsTheSeparator", "velt_admin_test", "update ver set delim = ','", true},
    RightCase{"Admin_AddsADepartment", "velt_admin_test",
              "insert into cmn_department.department(s_caption, id_parent, type) values ('Цех 2', 0, -1)", true},
    RightCase{"Admin_CannotTruncateReferenceData", "velt_admin_test", "truncate table cmn_department.department",
              false},

    // sys: the user lookup and the build stamp before the real login, nothing else
    RightCase{"Sys_ReadsTheVersionRow", "sys", "select * from ver", true},
    RightCase{"Sys_LooksUpTheUser", "sys", "select * from adm_user.users u where s_name = 'ivanov'", true},
    RightCase{"Sys_RaisesTheBuildStamp", "sys", "select public.raise_build_stamp(20240101, 0)", true},
    RightCase{"Sys_CannotWriteTheVersionRow", "sys", "update ver set d = d, t = t", false},
    RightCase{"Sys_CannotChangeTheSeparator", "sys", "update ver set delim = ','", false},
    RightCase{"Sys_CannotDeleteTheVersionRow", "sys", "delete from ver", false},
    RightCase{"Sys_CannotReadPersons", "sys", "select * from cmn_contractor.person", false},
    RightCase{"Sys_CannotReadRequests", "sys", "select * from mnf_app.app_doc", false},
    RightCase{"Sys_CannotAddAUser", "sys", "insert into adm_user.users(s_name) values ('intruder')", false},
    RightCase{"Sys_CannotClearASchema", "sys", "select truncate_tables('mnf_app')", false},
    RightCase{"Sys_CannotDivideABrigadesOutput", "sys", "select accounts_dep.divide_between_person(230)", false},
    RightCase{"Sys_CannotNameAStockCause", "sys", "select stk_stocks.set_move_cause('correction', null, null)", false},
    RightCase{"Sys_CannotReserveStock", "sys",
              "select stk_stocks.reserve('app_spec:130', 70, 0, 5, 'material', 'take', 130, 130)", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the order path as the client writes it ----

// Every statement form a limited login can reach from its windows (finished goods, production
// requests and the reserve, the raw-materials warehouse, material issue, purchases, sales
// requests, shipping), with the plant's values. Each must be allowed to every limited login.
struct Screen {
    const char* name;
    std::vector<std::string> statements;
};

void PrintTo(const Screen& c, std::ostream* os) { *os << c.name; }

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

class OrderPath : public RightsTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(OrderPath, EveryLimitedLoginMayWriteIt) {
    for (const char* login : {"vestra", "morion", "calvex", "econom"}) {
        Connection& c = as(login);
        for (auto& sql : GetParam().statements) {
            // each statement on the plant as it was
            c.begin();
            std::string message;
            EXPECT_EQ(stateOf(c, sql, &message), "") << login << " is refused " << sql << ": " << message;
            c.rollback();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, OrderPath, ::testing::ValuesIn(kOrderPath),
                         [](const auto& info) { return std::string(info.param.name); });

// What a limited login's windows never send, by table: refused whatever the statement.
TEST_F(RightsTest, LimitedLoginWritesNoReferenceDataAndNoShiftJournal) {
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
    for (const char* login : {"vestra", "econom"}) {
        Connection& c = as(login);
        for (const char* sql : refused) {
            std::string message;
            std::string state = stateOf(c, sql, &message);
            EXPECT_EQ(state, "42501") << login << " may run " << sql << (state.empty() ? "" : ": " + message);
        }
    }
}

// The stock ledger is written by its trigger alone: no group writes it directly, the
// administrators' neither, whatever the statement.
TEST_F(RightsTest, NobodyWritesTheStockLedger) {
    ASSERT_NE(db->value("select count(*) from stk_stocks.stock_move"), "0");
    const char* const refused[] = {
        "insert into stk_stocks.stock_move(id_stock_row, d_count, cause) values (150, 5, 'correction')",
        "update stk_stocks.stock_move set d_count = 0",
        "delete from stk_stocks.stock_move",
        "truncate table stk_stocks.stock_move",
    };
    for (const char* login : {"velt_test", "vestra", "econom", "sys"}) {
        Connection& c = as(login);
        for (const char* sql : refused) {
            std::string message;
            std::string state = stateOf(c, sql, &message);
            EXPECT_EQ(state, "42501") << login << " may run " << sql << (state.empty() ? "" : ": " + message);
        }
    }
    for (const char* sql : {refused[0], refused[1], refused[2]}) {
        std::string message;
        std::string state = stateOf(as("velt_admin_test"), sql, &message);
        EXPECT_EQ(state, "42501") << "velt_admin_test may run " << sql << (state.empty() ? "" : ": " + message);
    }
}

// Whatever the screens read, a limited login may read too: every table and view.
TEST_F(RightsTest, EveryGroupReadsEveryTableAndView) {
    auto relations = db->rows(
        "select format('%I.%I', n.nspname, c.relname) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
        "where c.relkind in ('r', 'v') and n.nspname in ('public', 'cmn_department', 'hrms_staffpos', 'adm_role', "
        "'adm_user', 'cmn_contractor', 'cmn_msm', 'cmn_inventory_items', 'mnf_operation', 'mnf_proc_tech', 'mnf_app', "
        "'stk_stocks', 'stk_purchase', 'accounts_dep') order by 1");
    ASSERT_GT(relations.size(), 25u);
    for (const char* login : {"velt_test", "vestra", "econom", "velt_admin_test"})
        for (auto& r : relations) {
            std::string message;
            EXPECT_EQ(stateOf(as(login), "select * from " + r[0] + " limit 1", &message), "")
                << login << " cannot read " << r[0] << ": " << message;
        }
}

// ---- tables added later (upgrades) follow the same split ----

struct LaterTableCase {
    const char* name;
    const char* schema;
    const char* login;
    const char* sql;  // "%t" stands for the new table
    bool allowed;
};

void PrintTo(const LaterTableCase& c, std::ostream* os) { *os << c.schema << ", " << c.login << ": " << c.sql; }

class LaterTables : public RightsTest, public ::testing::WithParamInterface<LaterTableCase> {};

TEST_P(LaterTables, GetTheRightsOfTheirSchema) {
    const auto& c = GetParam();
    // created by the administrator who set up the database, as an upgrade would be
    const std::string table = std::string(c.schema) + ".added_later";
    db->exec("create table " + table + " (id serial primary key, x integer)");
    std::string sql = c.sql;
    sql.replace(sql.find("%t"), 2, table);
    std::string message;
    std::string state = stateOf(as(c.login), sql, &message);
    if (c.allowed)
        EXPECT_EQ(state, "") << c.login << " is refused " << sql << ": " << message;
    else
        EXPECT_EQ(state, "42501") << c.login << " may run " << sql;
}

INSTANTIATE_TEST_SUITE_P(Schemas, LaterTables, ::testing::Values(
    LaterTableCase{"LimitedWritesARequestTable", "mnf_app", "vestra", "insert into %t(x) values (1)", true},
    LaterTableCase{"LimitedWritesAStockTable", "stk_stocks", "econom", "insert into %t(x) values (1)", true},
    LaterTableCase{"UserWritesAPurchaseTable", "stk_purchase", "velt_test", "insert into %t(x) values (1)", true},
    LaterTableCase{"AdminTruncatesAPurchaseTable", "stk_purchase", "velt_admin_test", "truncate table %t", true},
    LaterTableCase{"UserCannotTruncateARequestTable", "mnf_app", "velt_test", "truncate table %t", false},
    LaterTableCase{"LimitedReadsAReferenceTable", "cmn_department", "vestra", "select * from %t", true},
    LaterTableCase{"LimitedCannotWriteAReferenceTable", "cmn_department", "vestra", "insert into %t(x) values (1)", false},
    LaterTableCase{"LimitedCannotWriteAShopFloorTable", "accounts_dep", "econom", "insert into %t(x) values (1)", false},
    LaterTableCase{"UserWritesAShopFloorTable", "accounts_dep", "velt_test", "insert into %t(x) values (1)", true},
    LaterTableCase{"AdminCannotTruncateAShopFloorTable", "accounts_dep", "velt_admin_test", "truncate table %t", false},
    LaterTableCase{"SysCannotReadANewUsersTable", "adm_user", "sys", "select * from %t", false},
    LaterTableCase{"SysCannotReadANewPublicTable", "public", "sys", "select * from %t", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- memberships ----

// The velt_* groups a role is a direct member of.
std::set<std::string> groupsOf(test::TestDatabase& db, const std::string& role) {
    std::set<std::string> out;
    for (auto& r : db.rows("select g.rolname from pg_auth_members am join pg_roles g on g.oid = am.roleid "
                           "join pg_roles m on m.oid = am.member where m.rolname = '" + role +
                           "' and g.rolname like 'velt\\_%'"))
        out.insert(r[0]);
    return out;
}

struct MembershipCase {
    const char* role;
    std::set<std::string> groups;
};

const MembershipCase kMemberships[] = {
    {"velt_test", {"velt_user"}},
    {"Vestra", {"velt_user"}},
    {"vestra", {"velt_limited"}},
    {"morion", {"velt_limited"}},
    {"calvex", {"velt_limited"}},
    {"econom", {"velt_limited"}},
    {"velt_admin_test", {"velt_admin"}},
    {"admin", {"velt_admin"}},  // the demo plant's logins
    {"master", {"velt_user"}},
    {"sys", {}},
    {"velt_admin", {"velt_user"}},
    {"velt_user", {}},
    {"velt_limited", {}},
};

TEST_F(RightsTest, EveryLoginBelongsToOneGroup) {
    for (auto& c : kMemberships) EXPECT_EQ(groupsOf(*db, c.role), c.groups) << c.role;
    EXPECT_EQ(db->value("select count(*) from pg_roles where rolname in ('velt_user', 'velt_limited', 'velt_admin') "
                        "and not rolcanlogin and rolinherit and not rolsuper"),
              "3")
        << "the group roles carry rights only, and pass them on";
}

// The rows of a query on a connection, as text: reads inside that connection's transaction.
std::vector<std::vector<std::string>> rowsOn(Connection& c, const std::string& sql) {
    ResultPtr r = c.run(sql);
    std::vector<std::vector<std::string>> out;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        std::vector<std::string> row;
        for (int j = 0; j < PQnfields(r.get()); ++j) row.emplace_back(PQgetvalue(r.get(), i, j));
        out.push_back(std::move(row));
    }
    return out;
}

// Every right on the database's objects, every trigger keeping a reference, and the velt_*
// memberships of the roles above, one text each.
std::vector<std::string> rightsOn(Connection& c) {
    std::vector<std::string> out;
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
            select 'member ' || m.rolname || ' of ' || g.rolname
              from pg_auth_members am join pg_roles g on g.oid = am.roleid join pg_roles m on m.oid = am.member
             where g.rolname like 'velt\_%'
               and m.rolname in ('velt_test', 'Vestra', 'vestra', 'morion', 'calvex', 'econom', 'velt_admin_test',
                                 'admin', 'master', 'sys', 'velt_admin', 'velt_user', 'velt_limited')
            order by 1)SQL"))
        out.push_back(r[0]);
    return out;
}

// Applying the role, reference, grant and demo-login files again, on a cluster and a database
// that have drifted, leaves what a fresh database has: installations re-run them, and a login
// an older installation put into another group leaves it. Role changes are transactional, so
// the check rolls back and the cluster stays as the other tests expect it.
TEST_F(RightsTest, ApplyingTheFilesAgainUndoesDrift) {
    Connection admin;
    admin.connect(db->adminParams());
    admin.begin();
    const auto fresh = rightsOn(admin);
    ASSERT_GT(fresh.size(), 100u);
    admin.run("grant truncate on all tables in schema mnf_app to velt_user;"
              "grant insert on cmn_department.department to velt_limited;"
              "grant update on public.ver to sys, velt_user;"
              "grant select on cmn_contractor.person to sys;"
              "grant execute on function public.truncate_tables(text) to public;"
              "revoke update (ok) on accounts_dep.smena from velt_limited;"
              "alter default privileges in schema cmn_msm grant insert on tables to velt_limited;"
              "drop trigger keep_w_id on accounts_dep.smena;"
              "grant velt_user to velt_limited; grant velt_limited to sys; revoke velt_user from velt_admin;"
              "grant velt_user to vestra; grant velt_admin to econom; grant velt_limited to admin;"
              "revoke velt_admin from admin; grant velt_admin to master;");
    ASSERT_NE(rightsOn(admin), fresh);

    for (const char* file : {"sql/roles.sql", "sql/schema/75_references.sql", "sql/schema/99_grants.sql",
                             "sql/demo/00_logins.sql"})
        ASSERT_NO_THROW(admin.run(readFile(file))) << file;

    const auto again = rightsOn(admin);
    std::set<std::string> before(fresh.begin(), fresh.end()), after(again.begin(), again.end());
    for (auto& s : before) EXPECT_TRUE(after.count(s)) << "lost: " << s;
    for (auto& s : after) EXPECT_TRUE(before.count(s)) << "gained: " << s;
    admin.rollback();
}

} // namespace
} // namespace velt
