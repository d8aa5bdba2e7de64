#pragma once
#include <string>
#include <vector>

namespace velt::test {

// A small plant's raw-materials warehouse: two raw-materials warehouses, a blanks and a
// finished-goods warehouse, two suppliers, bought items, a blank and a paint, a purchase
// line being bought, and receipt orders:
//   160  02.03.2026  doc 123  Металлбаза  Склад сырья      line 170 Лист 10 @ 5 (bought for
//        purchase line 210), line 171 Труба 4 @ 25 entered by hand; both not accepted
//   161  05.03.2026  doc 77   Краски      Склад сырья №2   line 172 Эмаль 3 @ 300, accepted
//   162  01.03.2026  doc 5    Металлбаза  Склад заготовок  no lines
//   163  04.03.2026  doc 9    Краски      Склад ГП         (finished goods: not listed)
// Stock: Лист 40 @ 4 in Склад сырья, Эмаль 3 @ 300 in Склад сырья №2 (1 reserved),
// Заготовка 6 @ 20 in Склад заготовок and 2 @ 9 in Склад ГП (not listed).
inline const char* const kStockPlant = R"SQL(
insert into cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) values
    (10, 'Склад сырья', '', 0, 2, 'Склад сырья'),
    (11, 'Склад сырья №2', '', 0, 2, 'Склад сырья'),
    (12, 'Склад заготовок', '', 0, 1, 'Склад заготовок'),
    (13, 'Склад ГП', '', 0, 0, 'Склад ГП'),
    (14, 'Цех №1', '', 0, -1, '');
insert into cmn_contractor.jur_person(id, s_caption, s_full_caption, s_ogrn, s_inn) values
    (50, 'Металлбаза', 'ООО «Металлбаза»', '', ''),
    (51, 'Краски', 'АО «Краски»', '', '');
insert into cmn_inventory_items.inventory_items
    (id, marka, id_nom, id_type, massa, massa_kg, width, thick, ral, ral_cons, id_msm, cost_price) values
    (101, 'Лист 2 мм', 0, 0, 0, 15.7, 2000, 2, false, 0, 1, 4),
    (102, 'Труба 20х20', 0, 0, 0, 1.1, 6000, 1.5, false, 0, 2, 0),
    (103, 'Заготовка рамы', 0, 1, 1.5, 2, 600, 0, false, 0, 4, 0),
    (104, 'Эмаль RAL 5005', 0, 3, 0, 1, 0, 0, false, 0, 3, 300);
insert into stk_purchase.purchase_doc(id, id_jur_person, id_person, d_in) values (200, 50, 0, '2026-03-01');
insert into stk_purchase.purchase_spec(id, id_purchase_doc, id_gds, id_item, cnt, cnt_need, gds_price, state)
    values (210, 200, 101, 101, 10, 10, 5, 2);
insert into stk_stocks.stock_in(id, date_in, id_accomp_doc, id_jur_pers, id_department) values
    (160, '2026-03-02', '123', 50, 10),
    (161, '2026-03-05', '77', 51, 11),
    (162, '2026-03-01', '5', 50, 12),
    (163, '2026-03-04', '9', 51, 13);
insert into stk_stocks.spec_in(id, id_stock_in, id_gds, id_msm, cnt_gds, price, accept, id_purchase_spec) values
    (170, 160, 101, 1, 10, 5, false, 210),
    (171, 160, 102, 2, 4, 25, false, null),
    (172, 161, 104, 3, 3, 300, true, null);
select stk_stocks.set_move_cause('correction', null, null);
insert into stk_stocks.stock(id, id_stock, id_ii, id_ral, count, reserve, price) values
    (180, 10, 101, 0, 40, 0, 4),
    (181, 11, 104, 0, 3, 1, 300),
    (182, 12, 103, 0, 6, 0, 20),
    (183, 13, 103, 0, 2, 0, 9);
select setval('stk_stocks.stocks_id_seq', 199);
select setval('stk_stocks.spec_in_id_seq', 199);
select setval('stk_stocks.stock_id_seq', 199);
)SQL";

} // namespace velt::test
