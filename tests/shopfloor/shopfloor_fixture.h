#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "data/data_module.h"
#include "reference/person_list.h"
#include "shopfloor/shift_journal.h"
#include "shopfloor/shift_record.h"
#include "tests/support/app_fixture.h"

namespace velt::test {

using Rows = std::vector<std::string>;

// What the shift record editor is given for a new record.
struct Entry {
    int line = 70;
    std::string worker = "Иванов Пётр Сергеевич";
    std::string quantity = "4";
    std::string hours = "8";
    std::string defects = "0";
};

// A plant with one request line in production: the frame "Рама сварная" (2.5 of sheet and 0.3 of
// paint a piece), made from "Лист 2 мм" by cutting (1), welding (2) and painting (3), 10 pieces
// ordered on request 60, painted "Эмаль RAL 5005". The sheet lies in two raw-materials
// warehouses (row 1: 100 in "Склад сырья", row 2: 50 in "Склад сырья №2"), the paint in one
// (row 3: 20); the line holds its 25 of sheet reserved on row 1 and its 3 of paint on row 3, as
// taking it into work left them. Four workers. The journal's day is Thursday, 5 March 2026.
class ShopfloorData : public AppTest {
protected:
    static constexpr int kLine = 70;
    static DateTime day() { return DateTime::fromYmd(2026, 3, 5); }

    void SetUp() override {
        AppTest::SetUp();
        db->exec("insert into cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) values"
                 " (10, 'Цех №1', '', 0, -1, ''), (11, 'Склад сырья', '', 0, 2, 'Склад сырья'),"
                 " (19, 'Склад сырья №2', '', 0, 2, 'Склад сырья');"
                 "insert into hrms_staffpos.staffpos(id, s_caption, s_description, id_department) values"
                 " (20, 'Слесарь', '', 10);"
                 "insert into adm_role.roles(id, s_name, s_caption, b_active) values (30, 'worker', 'Рабочий', true);"
                 "insert into cmn_contractor.person(id, s_caption, s_second_name, s_first_name, s_third_name,"
                 " id_staffpos, id_department, id_role) values"
                 " (40, 'Иванов Пётр Сергеевич', 'Иванов', 'Пётр', 'Сергеевич', 20, 10, 30),"
                 " (41, 'Петров Иван Ильич', 'Петров', 'Иван', 'Ильич', 20, 10, 30),"
                 " (42, 'Сидорова Анна Ивановна', 'Сидорова', 'Анна', 'Ивановна', 20, 10, 30),"
                 " (43, 'Козлов Олег Петрович', 'Козлов', 'Олег', 'Петрович', 20, 10, 30);"
                 "insert into cmn_inventory_items.nomenclature(id, s_caption, id_department) values (5, 'Металл', 11);"
                 "insert into cmn_inventory_items.inventory_items"
                 " (id, marka, id_nom, id_type, massa, massa_kg, width, thick, ral, ral_cons, id_msm, cost_price) values"
                 " (101, 'Лист 2 мм', 5, 0, 0, 15.7, 2000, 2, false, 0, 1, 120),"
                 " (102, 'Рама сварная', 5, 2, 2.5, 3.2, 1200, 0, true, 0.3, 4, 0),"
                 " (104, 'Эмаль RAL 5005', 5, 3, 0, 1, 0, 0, false, 0, 3, 300);"
                 "insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values"
                 " (201, 'Рама из листа', 102, 101);"
                 "insert into mnf_operation.operation_type(id, s_caption, s_description) values"
                 " (301, 'Резка', ''), (302, 'Сварка', ''), (303, 'ПОКРАСКА', '');"
                 "insert into mnf_operation.operation(id, id_type, id_state, price, id_inventory_items, id_proc_tech,"
                 " orderby) values (401, 301, 1, 12.5, 102, 201, 1), (402, 302, 1, 30, 102, 201, 2),"
                 " (403, 303, 0, 7.5, 102, 201, 3);"
                 "insert into cmn_contractor.jur_person(id, s_caption, s_full_caption, s_ogrn, s_inn) values"
                 " (50, 'Ромашка', 'ООО Ромашка', '1027700000000', '7700000000');"
                 "insert into mnf_app.app_doc(id, d_date, id_jur_person, id_person, d_mnf, d_out) values"
                 " (60, '2026-03-02 10:00', 50, 40, '2026-03-20', '2026-03-25');"
                 "insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, done, id_ral, id_gds, price, state, accept)"
                 " values (70, 60, 102, 10, 0, 104, 101, 1500, 2, true);"
                 "insert into mnf_proc_tech.tp_operation(app_spec_id, tp_id, operation_id, orderby, cnt, done) values"
                 " (70, 201, 401, 1, 10, 0), (70, 201, 402, 2, 10, 0), (70, 201, 403, 3, 10, 0);"
                 "select stk_stocks.set_move_cause('correction', null, null);"
                 "insert into stk_stocks.stock(id, id_stock, id_ii, count, reserve, price) values"
                 " (1, 11, 101, 100, 0, 120), (2, 19, 101, 50, 0, 120), (3, 11, 104, 20, 0, 300);"
                 "select stk_stocks.reserve('app_spec:70', 101, 0, 25, 'material', 'take', 70, 70);"
                 "select stk_stocks.reserve('app_spec:70', 104, 0, 3, 'material', 'take', 70, 70)");
    }

    // Logged in as the login window leaves the session (app/login.cpp): the ordinary test
    // login, shift 1, the lists' OK set.
    void logIn(const std::string& login = "velt_test") {
        connectAsUser(login);
        TForm45& j = journal();
        j.LoginName = login;
        j.CurrentShift = 1;
        for (int shift = 1; shift <= 4; ++shift) forms->DataModule6->smena(shift).setParam("OK", std::string("ta"));
    }

    TForm45& journal() { return *forms->Form45; }
    TForm11& editor() { return *forms->Form11; }
    TForm5& persons() { return *forms->Form5; }

    // "Табель" of the main menu; `body` acts in the journal, moved to the fixture's day.
    void inJournal(const std::function<void()>& body, bool moveToDay = true) {
        whenShown("TForm1", [&] { forms->Form1->N27.click(); });
        whenShown("TForm45", [&] {
            if (moveToDay) journal().DateT.chooseDate(day());
            body();
        });
        forms->Form1->showModal();
    }

    // Picks a person in the worker chooser the editor opened with `button`.
    void chooseWorker(ui::Button& button, const std::string& name) {
        whenShown("TForm5", [&] {
            ASSERT_TRUE(persons().DBGrid1.findRow("s_caption", name)) << name;
            persons().Button2.click();
        });
        button.click();
    }

    // In the editor of a new record: product, line, worker, quantity, hours, defects, "Запись".
    void fillIn(const Entry& e) {
        TForm11& f = editor();
        f.LCB_id_doc.chooseKey("102");
        f.LCB_id_doc_item.chooseKey(std::to_string(e.line));
        chooseWorker(f.Button3, e.worker);
        f.Edit3.replaceText(e.quantity);
        f.Edit6.replaceText(e.hours);
        f.Edit4.replaceText(e.defects);
    }

    // "Добавить" in the journal; `body` acts in the editor.
    void addRecord(const std::function<void()>& body) {
        whenShown("TForm11", body);
        journal().Button1.click();
    }

    // A record written straight into the table, as another client's editor leaves it; with ok
    // "ok", received as the finished-goods receipt leaves it (its line 70 received too).
    long long insertRecord(int worker, int operation, const std::string& pieces, int hours, int shift = 1,
                           const std::string& date = "2026-03-05", const std::string& ok = "no", int line = kLine) {
        long long id = std::stoll(db->value(
            "insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod, ok,"
            " prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values(" +
            std::to_string(worker) + ", 102, " + std::to_string(operation) + ", 12.5, " + pieces + ", 0, '" + date +
            "', " + std::to_string(shift) + ", 0, " + std::to_string(hours) + ", now(), 'no', 0, 60, " +
            std::to_string(line) + ", 0, 101, 0) returning id"));
        if (ok == "ok")
            db->exec("update mnf_app.app_spec set accept_stock = 2 where id = " + std::to_string(line) + ";"
                     "update accounts_dep.smena set ok = 'ok' where id = " + std::to_string(id));
        else if (ok != "no")
            throw std::logic_error("a shift record is entered 'no' or received 'ok', not '" + ok + "'");
        return id;
    }

    // The time sheet, one text a row: "w_id|smena|month|year|" and the days that hold hours.
    Rows timeSheet() {
        Rows out;
        std::string days;
        for (int d = 1; d <= 31; ++d)
            days += std::string(days.empty() ? "" : " || ") + "case when d" + std::to_string(d) + " <> 0 then 'd" +
                    std::to_string(d) + "=' || d" + std::to_string(d) + " || ' ' else '' end";
        for (auto& r : db->rows("select w_id || '|' || smena || '|' || month || '|' || year || '|' || rtrim(" + days +
                                ") from accounts_dep.h_tabel order by w_id, smena, year, month"))
            out.push_back(r[0]);
        return out;
    }

    // The counters of the line and its operation rows: "done state | 401:done 402:done 403:done".
    std::string counters() {
        std::string out = db->value("select done::numeric(15,2) || ' ' || state from mnf_app.app_spec where id=70") + " |";
        for (auto& r : db->rows("select operation_id || ':' || done from mnf_proc_tech.tp_operation"
                                " where app_spec_id=70 order by orderby"))
            out += " " + r[0];
        return out;
    }

    // Stock rows: "id:count/reserve", by id.
    Rows stock() {
        Rows out;
        for (auto& r : db->rows("select id || ':' || count::numeric(15,2) || '/' || reserve::numeric(15,2)"
                                " from stk_stocks.stock order by id"))
            out.push_back(r[0]);
        return out;
    }

    // The records: "worker pieces/defects hours shift".
    Rows records() {
        Rows out;
        for (auto& r : db->rows("select w_id || ' ' || kol_vo::numeric(15,2) || '/' || brak || ' ' || time || 'h ' ||"
                                " smena from accounts_dep.smena order by id"))
            out.push_back(r[0]);
        return out;
    }

    // Statements sent that start with `head`.
    Rows sentStarting(const std::string& head) const {
        Rows out;
        for (auto& s : statements)
            if (s.text.rfind(head, 0) == 0) out.push_back(s.text);
        return out;
    }

    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (auto& m : driver.messages)
            if (m.icon == ui::Icon::Stop) out.push_back(m.text);
        return out;
    }
};

} // namespace velt::test
