#pragma once

namespace velt::test {

// A small plant's purchasing: two suppliers, two buyers, bought items (sheet, tube, angle,
// paint), a product made of sheet, a request to production, and three purchase requests:
//   301  05.03.2026  raised by production for line 70, no contractor yet:
//        313 Лист 8 (need 8), no price, drafting
//   300  01.03.2026  Металлбаза, Иванов, delivery 10.03.2026:
//        310 Лист 10 (need 10) @ 5 drafting, 311 Труба 4 (need 4) @ 25 purchasing,
//        312 Эмаль 2 (need 2) @ 300 in stock
//   302  20.02.2026  Краски, Петров: 314 Эмаль 5 (need 5) @ 280 purchasing
// Receipt orders 160 (Металлбаза) and 161 (Краски) into Склад сырья, without lines.
inline const char* const kSupplyPlant = R"SQL(
insert into cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) values
    (10, 'Склад сырья', '', 0, 2, 'Склад сырья'),
    (14, 'Отдел снабжения', '', 0, -1, '');
insert into hrms_staffpos.staffpos(id, s_caption, s_description, id_department) values (20, 'Снабженец', '', 14);
insert into adm_role.roles(id, s_name, s_caption, b_active) values (30, 'supply', 'Снабжение', true);
insert into cmn_contractor.person(id, s_caption, s_second_name, s_first_name, s_third_name,
    id_staffpos, id_department, id_role) values
    (40, 'Иванов Пётр Сергеевич', 'Иванов', 'Пётр', 'Сергеевич', 20, 14, 30),
    (41, 'Петров Иван Ильич', 'Петров', 'Иван', 'Ильич', 20, 14, 30);
insert into cmn_contractor.jur_person(id, s_caption, s_full_caption, s_ogrn, s_inn) values
    (50, 'Металлбаза', 'ООО «Металлбаза»', '', ''),
    (51, 'Краски', 'АО «Краски»', '', '');
insert into cmn_inventory_items.inventory_items
    (id, marka, id_nom, id_type, massa, massa_kg, width, thick, ral, ral_cons, id_msm, cost_price) values
    (101, 'Лист 2 мм', 0, 0, 0, 15.7, 2000, 2, false, 0, 1, 4),
    (102, 'Труба 20х20', 0, 0, 0, 1.1, 6000, 1.5, false, 0, 2, 0),
    (103, 'Уголок 40х40', 0, 0, 0, 2.4, 6000, 4, false, 0, 2, 0),
    (104, 'Эмаль RAL 5005', 0, 3, 0, 1, 0, 0, false, 0, 3, 300),
    (105, 'Кронштейн', 0, 2, 0.4, 0.5, 150, 4, false, 0, 4, 50);
insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values (201, 'Кронштейн из листа', 105, 101);
insert into mnf_app.app_doc(id, d_date, id_jur_person, id_person, d_mnf, d_out) values
    (60, '2026-03-01 10:00', 50, 40, '2026-03-10', '2026-03-20');
insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, id_ral, id_gds, price, cost_price, master_id) values
    (70, 60, 105, 20, 0, 101, 75, 60, 0);
insert into stk_purchase.purchase_doc(id, d_date, id_jur_person, id_person, d_in, id_app_doc, id_app_spec) values
    (300, '2026-03-01 09:00', 50, 40, '2026-03-10', null, null),
    (301, '2026-03-05 11:00', null, 40, '2026-03-10', 60, 70),
    (302, '2026-02-20 15:00', 51, 41, '2026-02-25', null, null);
insert into stk_purchase.purchase_spec(id, id_purchase_doc, id_gds, id_item, cnt, cnt_need, gds_price, state) values
    (310, 300, 101, 101, 10, 10, 5, 0),
    (311, 300, 102, 102, 4, 4, 25, 1),
    (312, 300, 104, 104, 2, 2, 300, 2),
    (313, 301, 101, null, 8, 8, null, 0),
    (314, 302, 104, 104, 5, 5, 280, 1);
insert into stk_stocks.stock_in(id, date_in, id_accomp_doc, id_jur_pers, id_department) values
    (160, '2026-03-02', '123', 50, 10),
    (161, '2026-03-03', '124', 51, 10);
select setval('stk_purchase.purchase_doc_id_seq', 399);
select setval('stk_purchase.purchase_spec_id_seq', 399);
select setval('stk_stocks.spec_in_id_seq', 499);
)SQL";

} // namespace velt::test
