#pragma once

namespace velt::test {

// Two shipping requests of Иванов for ООО "Альфа" out of the finished-goods warehouse:
//   90  02.03.2026  row 100 Кронштейн 10 @ 75 (line 70, unpainted), row 101 Рама сварная
//       4 @ 300.5 painted Эмаль RAL 5005 (line 71); the bracket is held in two paints, so
//       it has two stock rows
//   91  06.03.2026  no rows
inline const char* const kShippingRequests = R"SQL(
insert into cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) values
    (10, 'Отдел продаж', '', 0, -1, ''), (11, 'Склад ГП', '', 0, 0, '');
insert into hrms_staffpos.staffpos(id, s_caption, s_description, id_department) values (20, 'Менеджер', '', 10);
insert into adm_role.roles(id, s_name, s_caption, b_active) values (30, 'sales', 'Продажи', true);
insert into cmn_contractor.person(id, s_caption, s_second_name, s_first_name, s_third_name,
    id_staffpos, id_department, id_role) values
    (40, 'Иванов Пётр Сергеевич', 'Иванов', 'Пётр', 'Сергеевич', 20, 10, 30);
insert into cmn_contractor.jur_person(id, s_caption, s_full_caption, s_ogrn, s_inn) values
    (50, 'Альфа', 'ООО "Альфа"', '', '');
insert into cmn_inventory_items.inventory_items
    (id, marka, id_nom, id_type, massa, massa_kg, width, thick, ral, ral_cons, id_msm, cost_price) values
    (102, 'Рама сварная', 0, 2, 2.5, 3.2, 1200, 0, true, 0.3, 4, 100),
    (104, 'Эмаль RAL 5005', 0, 3, 0, 1, 0, 0, false, 0, 3, 300),
    (105, 'Кронштейн', 0, 2, 0.4, 0.5, 150, 4, false, 0, 4, 50);
insert into mnf_app.app_doc(id, d_date, id_jur_person, id_person, d_mnf, d_out) values
    (60, '2026-01-15 10:00', 50, 40, '2026-02-10', '2026-02-20');
insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, done, shipped, id_ral, id_gds, price, cost_price,
    master_id, accept, accept_stock, state) values
    (70, 60, 105, 10, 10, 10, 0, 0, 75, 50, 0, true, 2, 4),
    (71, 60, 102, 4, 4, 4, 104, 0, 300.5, 100, 0, true, 2, 4);
select stk_stocks.set_move_cause('correction', null, null);
insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, reserve, price) values
    (11, 105, 0, 15, 10, 50), (11, 105, 104, 3, 0, 55), (11, 102, 104, 4, 4, 100);
insert into stk_stocks.stock_out(id, id_person, id_jur_pers, id_accomp_doc, date_out) values
    (90, 40, 50, '0', '2026-03-02'), (91, 40, 50, '0', '2026-03-06');
insert into stk_stocks.spec_out(id, id_gds, id_stock_out, cnt_gds, price, id_app_spec, id_app_doc, id_stock) values
    (100, 105, 90, 10, 75, 70, 60, 50),
    (101, 102, 90, 4, 300.5, 71, 60, 50);
select setval('stk_stocks.stock_out_id_seq', 199);
select setval('stk_stocks.spec_out_id_seq', 199);
)SQL";

} // namespace velt::test
