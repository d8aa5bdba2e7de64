-- The plant in mid-flight: on top of the plant of 10_plant.sql, requests whose
-- lines stand in every state of their life cycle, the shift records that
-- moved them, the time sheet that follows from those records, finished goods
-- received and shipped, an open shipping request and two purchase requests.
--
-- Every row below is written the way the client writes it, and the stock
-- moves the way the client moves it, each movement in the ledger under its
-- document: a line taken into work reserves its material and paint, issue
-- keeps that reservation on the chosen warehouse, a shift record at the first
-- operation writes the material off against it (count and reserve alike), one
-- at a painting operation the paint, a receipt of finished goods makes or
-- grows the finished-goods stock row, a shipping row holds it back and
-- shipping takes it out.
--
-- Work dates lie in the current month and never after today. The scratch
-- tables name the new requests and their lines; they go with the transaction.

CREATE TEMP TABLE flight_doc  (doc text PRIMARY KEY, id integer NOT NULL) ON COMMIT DROP;
CREATE TEMP TABLE flight_note (note text PRIMARY KEY, id integer NOT NULL) ON COMMIT DROP;

-- A working day k days back, kept inside the current month.
CREATE FUNCTION pg_temp.flight_day(k integer) RETURNS date
LANGUAGE sql STABLE
AS $$ SELECT greatest(date_trunc('month', current_date)::date, current_date - k) $$;

-- Three more requests from sales.
WITH d AS (
    INSERT INTO mnf_app.app_doc (id_jur_person, id_person, d_mnf, d_out)
    SELECT jp.id, p.id, current_date + 7, current_date + 12
      FROM cmn_contractor.jur_person jp, cmn_contractor.person p
     WHERE jp.s_caption = 'ИП Громов А. В.' AND p.s_caption = 'Веселова Светлана Андреевна'
    RETURNING id)
INSERT INTO flight_doc SELECT 'Громов', id FROM d;

WITH d AS (
    INSERT INTO mnf_app.app_doc (id_jur_person, id_person, d_mnf, d_out)
    SELECT jp.id, p.id, current_date, current_date + 3
      FROM cmn_contractor.jur_person jp, cmn_contractor.person p
     WHERE jp.s_caption = 'ООО «ТД Север»' AND p.s_caption = 'Веселова Светлана Андреевна'
    RETURNING id)
INSERT INTO flight_doc SELECT 'Север, стеллажи', id FROM d;

WITH d AS (
    INSERT INTO mnf_app.app_doc (id_jur_person, id_person, d_mnf, d_out)
    SELECT jp.id, p.id, current_date - 3, current_date + 1
      FROM cmn_contractor.jur_person jp, cmn_contractor.person p
     WHERE jp.s_caption = 'ООО «СтройКомплект»' AND p.s_caption = 'Веселова Светлана Андреевна'
    RETURNING id)
INSERT INTO flight_doc SELECT 'СтройКомплект, опоры', id FROM d;

-- Their lines, entered as sales enter them (cost price before any receipt).
INSERT INTO mnf_app.app_spec (id_ii, cnt, id_app_doc, id_ral, id_gds, price, cost_price, master_id)
SELECT ii.id, v.cnt, fd.id, coalesce(ral.id, 0), pt.id_gds, v.price,
       (ii.cost_price * 1.2)::t_money, 0
  FROM (VALUES
        ( 1, 'Громов',               'Полка П-1',      30, NULL,                         650.00),
        ( 2, 'Громов',               'Кронштейн КР-1', 30, 'RAL 9005 Чёрный янтарь',     320.00),
        ( 3, 'Север, стеллажи',      'Стеллаж СТ-1',    4, 'RAL 7024 Графитовый серый', 4500.00),
        ( 4, 'Север, стеллажи',      'Полка П-1',      15, NULL,                         650.00),
        ( 5, 'СтройКомплект, опоры', 'Опора О-40',     25, 'RAL 7024 Графитовый серый',  410.00),
        ( 6, 'СтройКомплект, опоры', 'Полка П-1',      10, NULL,                         650.00)
       ) AS v(n, doc, product, cnt, paint, price)
  JOIN flight_doc fd ON fd.doc = v.doc
  JOIN cmn_inventory_items.inventory_items ii ON ii.marka = v.product
  JOIN mnf_proc_tech.proc_tech pt ON pt.id_inventory_items = ii.id
  LEFT JOIN cmn_inventory_items.inventory_items ral ON ral.marka = v.paint
 ORDER BY v.n;

-- Where each line is going: the state it ends in, how many days ago it was
-- taken into work, the finished-goods receipt that took it in and the
-- shipping request it stands on.
CREATE TEMP TABLE flight_line ON COMMIT DROP AS
SELECT s.id, s.id_app_doc, s.id_ii, s.id_ral, s.id_gds, s.cnt, s.price,
       v.state, v.taken, v.receipt, v.shipping
  FROM (VALUES
        ('Громов',               'Полка П-1',      1,  0, NULL,   NULL),
        ('Громов',               'Кронштейн КР-1', 2,  3, NULL,   NULL),
        ('Север, стеллажи',      'Стеллаж СТ-1',   3,  7, 'ГП-2', NULL),
        ('Север, стеллажи',      'Полка П-1',      3,  4, NULL,   NULL),
        ('СтройКомплект, опоры', 'Опора О-40',     4, 10, 'ГП-1', 'Отгрузка открытая'),
        ('СтройКомплект, опоры', 'Полка П-1',      5, 10, 'ГП-1', 'Отгрузка выполненная')
       ) AS v(doc, product, state, taken, receipt, shipping)
  JOIN flight_doc fd ON fd.doc = v.doc
  JOIN cmn_inventory_items.inventory_items ii ON ii.marka = v.product
  JOIN mnf_app.app_spec s ON s.id_app_doc = fd.id AND s.id_ii = ii.id;

-- Taking into work: the issue rows of material and paint, waiting at the
-- raw-materials warehouse (no outgoing document, no warehouse chosen yet),
-- priced at the item's stock price.
INSERT INTO stk_stocks.spec_out (id_gds, id_stock_out, cnt_gds, price, d_datetime, accept, id_app_doc, id_app_spec)
SELECT x.id_gds, 0, x.need, st.price, x.at, false, x.id_app_doc, x.id
  FROM (SELECT l.id, l.id_app_doc, l.id_gds AS id_gds, (ii.massa * l.cnt)::t_money AS need,
               1 AS kind, now() - make_interval(days => l.taken) AS at
          FROM flight_line l JOIN cmn_inventory_items.inventory_items ii ON ii.id = l.id_ii
         WHERE l.state >= 1
        UNION ALL
        SELECT l.id, l.id_app_doc, l.id_ral, (ii.ral_cons * l.cnt)::t_money,
               2, now() - make_interval(days => l.taken)
          FROM flight_line l JOIN cmn_inventory_items.inventory_items ii ON ii.id = l.id_ii
         WHERE l.state >= 1 AND l.id_ral > 0) x
  CROSS JOIN LATERAL (SELECT s.price FROM stk_stocks.stock s
                       WHERE s.id_ii = x.id_gds ORDER BY s.id LIMIT 1) st
 ORDER BY x.id, x.kind;

UPDATE mnf_app.app_spec s SET accept = true, state = 1
  FROM flight_line l WHERE l.id = s.id AND l.state >= 1;

-- Each issue row's quantity is reserved for its line; the stock covers it.
DO $$
DECLARE
    r record;
BEGIN
    FOR r IN
        SELECT so.id_app_spec, so.id_gds, so.cnt_gds
          FROM stk_stocks.spec_out so JOIN flight_line l ON l.id = so.id_app_spec
         WHERE so.id_stock_out = 0
         ORDER BY so.id
    LOOP
        IF stk_stocks.reserve('app_spec:' || r.id_app_spec, r.id_gds, 0, r.cnt_gds, 'material', 'take',
                              r.id_app_spec::bigint, r.id_app_spec::bigint) <> 0 THEN
            RAISE EXCEPTION 'demo: the stock does not cover line %', r.id_app_spec;
        END IF;
    END LOOP;
END
$$;

-- Issue to production: each issue row leaves from the warehouse that holds the
-- item, the line gets its operation rows and the cost of what was issued.
UPDATE stk_stocks.spec_out so
   SET id_stock = (SELECT s.id_stock FROM stk_stocks.stock s WHERE s.id_ii = so.id_gds ORDER BY s.id LIMIT 1),
       accept = true
  FROM flight_line l
 WHERE l.id = so.id_app_spec AND so.id_stock_out = 0 AND l.state >= 2;

-- The reservation of each issued row stays on (or moves to) its warehouse.
DO $$
DECLARE
    r record;
BEGIN
    FOR r IN
        SELECT so.id, so.id_app_spec, so.id_gds, so.id_stock
          FROM stk_stocks.spec_out so JOIN flight_line l ON l.id = so.id_app_spec
         WHERE so.id_stock_out = 0 AND l.state >= 2
         ORDER BY so.id
    LOOP
        IF NOT stk_stocks.move_reservation('app_spec:' || r.id_app_spec, r.id_gds, 0, r.id_stock, 'issue',
                                           r.id, r.id_app_spec::bigint) THEN
            RAISE EXCEPTION 'demo: issue row % cannot leave from warehouse %', r.id, r.id_stock;
        END IF;
    END LOOP;
END
$$;

INSERT INTO mnf_proc_tech.tp_operation (app_spec_id, tp_id, operation_id, done, cnt, orderby)
SELECT l.id, pt.id, o.id, 0, l.cnt, o.orderby
  FROM flight_line l
  JOIN mnf_proc_tech.proc_tech pt ON pt.id_inventory_items = l.id_ii
  JOIN mnf_operation.operation o ON o.id_proc_tech = pt.id
 WHERE l.state >= 2
 ORDER BY l.id, pt.id, o.orderby;

UPDATE mnf_app.app_spec s
   SET state = 2,
       gds_price = (SELECT sum(so.price * so.cnt_gds) FROM stk_stocks.spec_out so
                     WHERE so.id_app_spec = s.id AND so.id_stock_out = 0)
  FROM flight_line l WHERE l.id = s.id AND l.state >= 2;

-- The shift records: worker, operation of the line's process (by its place in
-- the process), pieces, defects, hours, days back and shift number.
INSERT INTO accounts_dep.smena
       (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod, ok, prize,
        id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use)
SELECT w.id, l.id_ii, o.id, o.price, v.kol_vo, v.brak, pg_temp.flight_day(v.days), v.shift, 0, v.hours,
       least(now(), pg_temp.flight_day(v.days) + time '16:40'), 'no', 0,
       l.id_app_doc, l.id, 0, pt.id_gds, 0
  FROM (VALUES
        ( 1, 'СтройКомплект, опоры', 'Полка П-1',      1, 'Сидоров',  10, 0, 2, 8, 1),
        ( 2, 'СтройКомплект, опоры', 'Полка П-1',      2, 'Смирнов',  10, 0, 3, 8, 1),
        ( 3, 'СтройКомплект, опоры', 'Опора О-40',     1, 'Сидоров',  25, 0, 3, 8, 1),
        ( 4, 'СтройКомплект, опоры', 'Опора О-40',     2, 'Иванов',   15, 0, 8, 8, 1),
        ( 5, 'СтройКомплект, опоры', 'Опора О-40',     2, 'Петров',   10, 0, 6, 7, 1),
        ( 6, 'СтройКомплект, опоры', 'Опора О-40',     3, 'Попов',    25, 1, 5, 7, 1),
        ( 7, 'Север, стеллажи',      'Стеллаж СТ-1',   1, 'Сидоров',   4, 0, 4, 6, 1),
        ( 8, 'Север, стеллажи',      'Стеллаж СТ-1',   2, 'Иванов',    4, 0, 8, 5, 1),
        ( 9, 'Север, стеллажи',      'Стеллаж СТ-1',   3, 'Попов',     4, 0, 3, 4, 1),
        (10, 'Север, стеллажи',      'Стеллаж СТ-1',   4, 'Васильев',  4, 0, 4, 4, 1),
        (11, 'Север, стеллажи',      'Полка П-1',      1, 'Сидоров',  15, 0, 3, 3, 1),
        (12, 'Север, стеллажи',      'Полка П-1',      2, 'Смирнов',  15, 1, 4, 3, 1),
        (13, 'Громов',               'Кронштейн КР-1', 1, 'Иванов',   18, 0, 8, 2, 1),
        (14, 'Громов',               'Кронштейн КР-1', 1, 'Петров',   12, 0, 6, 2, 2),
        (15, 'Громов',               'Кронштейн КР-1', 2, 'Попов',     8, 0, 4, 1, 1),
        (16, 'Громов',               'Кронштейн КР-1', 2, 'Попов',     4, 0, 2, 1, 4)
       ) AS v(n, doc, product, step, worker, kol_vo, brak, hours, days, shift)
  JOIN flight_doc fd ON fd.doc = v.doc
  JOIN cmn_inventory_items.inventory_items ii ON ii.marka = v.product
  JOIN flight_line l ON l.id_app_doc = fd.id AND l.id_ii = ii.id
  JOIN mnf_proc_tech.proc_tech pt ON pt.id_inventory_items = l.id_ii
  JOIN mnf_operation.operation o ON o.id_proc_tech = pt.id AND o.orderby = v.step
  JOIN cmn_contractor.person w ON w.s_second_name = v.worker
 ORDER BY pg_temp.flight_day(v.days), v.n;

-- Counters: each operation row counts its records; a line counts the pieces
-- of its first pending operation, or its whole quantity once nothing is
-- pending, and then it is finished.
UPDATE mnf_proc_tech.tp_operation t
   SET done = coalesce((SELECT sum(m.kol_vo) FROM accounts_dep.smena m
                         WHERE m.id_doc_item = t.app_spec_id AND m.o_id = t.operation_id), 0)
  FROM flight_line l WHERE l.id = t.app_spec_id;

UPDATE mnf_app.app_spec s
   SET done = coalesce((SELECT t.done FROM mnf_proc_tech.tp_operation t
                         WHERE t.app_spec_id = s.id AND t.cnt > t.done
                         ORDER BY t.orderby LIMIT 1), s.cnt),
       state = CASE WHEN EXISTS (SELECT 1 FROM mnf_proc_tech.tp_operation t
                                  WHERE t.app_spec_id = s.id AND t.cnt > t.done)
                    THEN 2 ELSE 3 END
  FROM flight_line l WHERE l.id = s.id AND l.state >= 2;

-- Write-offs, record by record against the line's reservation: the material
-- at the first operation, the paint at painting.
DO $$
DECLARE
    r record;
BEGIN
    FOR r IN
        SELECT m.id, m.id_doc_item, x.item, x.used
          FROM accounts_dep.smena m
          JOIN flight_line l ON l.id = m.id_doc_item
          JOIN mnf_operation.operation o ON o.id = m.o_id
          LEFT JOIN mnf_operation.operation_type ot ON ot.id = o.id_type
          JOIN cmn_inventory_items.inventory_items ii ON ii.id = m.i_id
          CROSS JOIN LATERAL (SELECT 1, m.id_gds_use, (ii.massa * m.kol_vo)::t_money WHERE o.orderby = 1
                              UNION ALL
                              SELECT 2, l.id_ral, (ii.ral_cons * m.kol_vo)::t_money
                               WHERE trim(ot.s_caption) = 'ПОКРАСКА' AND l.id_ral > 0) x(kind, item, used)
         ORDER BY m.id, x.kind
    LOOP
        PERFORM stk_stocks.consume('app_spec:' || r.id_doc_item, r.item, 0, r.used, 'shift', r.id, r.id_doc_item::bigint);
    END LOOP;
END
$$;

-- The time sheet of the month: each day cell holds the hours of that
-- worker's records of that shift and date.
INSERT INTO accounts_dep.h_tabel
       (w_id, smena, month, year,
        d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16,
        d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31)
SELECT m.w_id, m.smena, extract(month FROM m.data)::int, extract(year FROM m.data)::int,
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) =  1), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) =  2), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) =  3), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) =  4), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) =  5), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) =  6), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) =  7), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) =  8), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) =  9), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) = 10), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) = 11), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) = 12), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) = 13), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) = 14), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) = 15), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) = 16), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) = 17), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) = 18), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) = 19), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) = 20), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) = 21), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) = 22), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) = 23), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) = 24), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) = 25), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) = 26), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) = 27), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) = 28), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) = 29), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) = 30), 0),
       coalesce(sum(m.time) FILTER (WHERE extract(day FROM m.data) = 31), 0)
  FROM accounts_dep.smena m
 GROUP BY m.w_id, m.smena, extract(month FROM m.data), extract(year FROM m.data)
 ORDER BY m.w_id, m.smena;

-- Finished-goods receipts: orders from the shop into the finished-goods
-- warehouse, the lines marked with their labour cost and taken in.
WITH d AS (
    INSERT INTO stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department)
    SELECT pg_temp.flight_day(6), '0', shop.id, wh.id
      FROM cmn_department.department shop, cmn_department.department wh
     WHERE shop.s_caption = 'Цех №1' AND wh.s_caption = 'Склад готовой продукции'
    RETURNING id)
INSERT INTO flight_note SELECT 'ГП-1', id FROM d;

WITH d AS (
    INSERT INTO stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department)
    SELECT pg_temp.flight_day(2), '0', shop.id, wh.id
      FROM cmn_department.department shop, cmn_department.department wh
     WHERE shop.s_caption = 'Цех №1' AND wh.s_caption = 'Склад готовой продукции'
    RETURNING id)
INSERT INTO flight_note SELECT 'ГП-2', id FROM d;

UPDATE mnf_app.app_spec s
   SET accept_stock = 1,
       job_price = (SELECT sum(m.cena * m.kol_vo)::t_money FROM accounts_dep.smena m
                     WHERE m.i_id = s.id_ii AND m.id_doc_item = s.id)
  FROM flight_line l WHERE l.id = s.id AND l.receipt IS NOT NULL;

INSERT INTO stk_stocks.spec_in (id_gds, id_stock_in, id_msm, cnt_gds, price, id_app_spec, accept)
SELECT s.id_ii, n.id, 4, s.done, (s.job_price + s.gds_price)::t_money, s.id, true
  FROM flight_line l
  JOIN mnf_app.app_spec s ON s.id = l.id
  JOIN flight_note n ON n.note = l.receipt
 ORDER BY n.id, s.id;

-- Each received product and paint had no finished stock before: its row is
-- made with the quantity and the line's unit costs, under its receipt line.
DO $$
DECLARE
    r record;
BEGIN
    FOR r IN
        SELECT sp.id AS receipt_line, s.id, si.id_department, s.id_ii, s.id_ral, s.done, s.job_price, s.gds_price
          FROM flight_line l
          JOIN mnf_app.app_spec s ON s.id = l.id
          JOIN flight_note n ON n.note = l.receipt
          JOIN stk_stocks.stock_in si ON si.id = n.id
          JOIN stk_stocks.spec_in sp ON sp.id_stock_in = si.id AND sp.id_app_spec = s.id
         ORDER BY n.id, s.id
    LOOP
        PERFORM stk_stocks.set_move_cause('fg_receipt', r.receipt_line, r.id);
        INSERT INTO stk_stocks.stock (id_stock, id_ii, id_ral, count, price, job_price, gds_price)
        VALUES (r.id_department, r.id_ii, r.id_ral, r.done,
                round((r.job_price + r.gds_price) / r.done, 4),
                round(r.job_price / r.done, 4),
                round(r.gds_price / r.done, 4));
    END LOOP;
END
$$;

UPDATE cmn_inventory_items.inventory_items ii
   SET cost_price = s.price
  FROM stk_stocks.stock s
  JOIN cmn_department.department d ON d.id = s.id_stock
 WHERE d.s_caption = 'Склад готовой продукции' AND s.id_ii = ii.id;

UPDATE mnf_app.app_spec s SET accept_stock = 2, id_stock_in = n.id
  FROM flight_line l JOIN flight_note n ON n.note = l.receipt
 WHERE l.id = s.id;

UPDATE accounts_dep.smena m SET ok = 'ok'
  FROM flight_line l WHERE l.id = m.id_doc_item AND l.receipt IS NOT NULL;

-- Shipping requests of the construction customer: one already shipped, one
-- open and waiting to be picked.
WITH d AS (
    INSERT INTO stk_stocks.stock_out (id_person, id_jur_pers, id_accomp_doc, date_out)
    SELECT p.id, jp.id, '0', pg_temp.flight_day(5)
      FROM cmn_contractor.person p, cmn_contractor.jur_person jp
     WHERE p.s_caption = 'Веселова Светлана Андреевна' AND jp.s_caption = 'ООО «СтройКомплект»'
    RETURNING id)
INSERT INTO flight_note SELECT 'Отгрузка выполненная', id FROM d;

WITH d AS (
    INSERT INTO stk_stocks.stock_out (id_person, id_jur_pers, id_accomp_doc, date_out)
    SELECT p.id, jp.id, '0', current_date + 1
      FROM cmn_contractor.person p, cmn_contractor.jur_person jp
     WHERE p.s_caption = 'Веселова Светлана Андреевна' AND jp.s_caption = 'ООО «СтройКомплект»'
    RETURNING id)
INSERT INTO flight_note SELECT 'Отгрузка открытая', id FROM d;

-- A shipping row carries the customer in id_stock, as the line chooser hands it over.
INSERT INTO stk_stocks.spec_out (id_gds, id_stock_out, cnt_gds, price, id_app_spec, id_app_doc, id_stock)
SELECT s.id_ii, n.id, s.done - s.shipped, s.price, s.id, s.id_app_doc, ad.id_jur_person
  FROM flight_line l
  JOIN mnf_app.app_spec s ON s.id = l.id
  JOIN mnf_app.app_doc ad ON ad.id = s.id_app_doc
  JOIN flight_note n ON n.note = l.shipping
 ORDER BY n.id, s.id;

UPDATE mnf_app.app_spec s SET state = 4, shipped = s.shipped + so.cnt_gds
  FROM flight_line l
  JOIN flight_note n ON n.note = l.shipping
  JOIN stk_stocks.spec_out so ON so.id_stock_out = n.id
 WHERE l.id = s.id AND so.id_app_spec = s.id;

-- Each shipping row holds its quantity back on the finished-goods stock.
DO $$
DECLARE
    r record;
BEGIN
    FOR r IN
        SELECT so.id, so.id_app_spec, l.id_ii, l.id_ral, so.cnt_gds
          FROM flight_line l
          JOIN flight_note n ON n.note = l.shipping
          JOIN stk_stocks.spec_out so ON so.id_stock_out = n.id AND so.id_app_spec = l.id
         ORDER BY so.id
    LOOP
        IF stk_stocks.reserve('spec_out:' || r.id, r.id_ii, r.id_ral, r.cnt_gds, 'goods', 'hold',
                              r.id, r.id_app_spec::bigint) <> 0 THEN
            RAISE EXCEPTION 'demo: the finished goods do not cover shipping row %', r.id;
        END IF;
    END LOOP;
END
$$;

-- The shipped request: its row picked and shipped, the line done with.
UPDATE stk_stocks.spec_out so SET accept = true, so_state = 1
  FROM flight_note n WHERE n.note = 'Отгрузка выполненная' AND so.id_stock_out = n.id;

UPDATE mnf_app.app_spec s SET state = 5
  FROM flight_note n
  JOIN stk_stocks.spec_out so ON so.id_stock_out = n.id
 WHERE n.note = 'Отгрузка выполненная' AND so.id_app_spec = s.id
   AND s.done - s.shipped <= 0 AND s.accept = true;

DO $$
DECLARE
    r record;
BEGIN
    FOR r IN
        SELECT so.id, so.id_app_spec, so.id_gds, s.id_ral, so.cnt_gds
          FROM flight_note n
          JOIN stk_stocks.spec_out so ON so.id_stock_out = n.id
          JOIN mnf_app.app_spec s ON s.id = so.id_app_spec
         WHERE n.note = 'Отгрузка выполненная'
         ORDER BY so.id
    LOOP
        PERFORM stk_stocks.consume('spec_out:' || r.id, r.id_gds, r.id_ral, r.cnt_gds, 'ship', r.id, r.id_app_spec::bigint);
    END LOOP;
END
$$;

-- The supports for the trading house are short of angle steel: taking the
-- line into work raised a purchase request for what the free stock lacks,
-- with no contractor yet, wanted by the request's production date.
INSERT INTO stk_purchase.purchase_doc (id_person, d_in, id_app_doc, id_app_spec)
SELECT ad.id_person, ad.d_mnf, ad.id, s.id
  FROM mnf_app.app_doc ad
  JOIN cmn_contractor.jur_person jp ON jp.id = ad.id_jur_person
  JOIN mnf_app.app_spec s ON s.id_app_doc = ad.id
  JOIN cmn_inventory_items.inventory_items ii ON ii.id = s.id_ii
 WHERE jp.s_caption = 'ООО «ТД Север»' AND ii.marka = 'Опора О-40' AND s.state = 0;

INSERT INTO stk_purchase.purchase_spec (id_gds, cnt, id_purchase_doc, cnt_need)
SELECT s.id_gds, short.g, pd.id, short.g
  FROM stk_purchase.purchase_doc pd
  JOIN mnf_app.app_spec s ON s.id = pd.id_app_spec
  JOIN cmn_inventory_items.inventory_items ii ON ii.id = s.id_ii
  CROSS JOIN LATERAL (SELECT round((ii.massa * s.cnt)::t_money - f.free, 4) AS g
                        FROM stk_stocks.v_free_stock f WHERE f.id_ii = s.id_gds) short
 WHERE short.g > 0;

-- Paint bought by hand from the paint maker: the red one already in
-- purchasing, the black one still being drawn up.
WITH d AS (
    INSERT INTO stk_purchase.purchase_doc (id_jur_person, id_person, d_in)
    SELECT jp.id, p.id, current_date + 3
      FROM cmn_contractor.jur_person jp, cmn_contractor.person p
     WHERE jp.s_caption = 'АО «УралКраска»' AND p.s_caption = 'Новикова Елена Викторовна'
    RETURNING id)
INSERT INTO flight_note SELECT 'Краска', id FROM d;

INSERT INTO stk_purchase.purchase_spec (id_gds, cnt, id_purchase_doc, gds_price, cnt_need, state)
SELECT ii.id, v.cnt, n.id, v.price, v.cnt, v.state
  FROM (VALUES
        (1, 'RAL 3020 Транспортный красный', 10, 610.00, 1),
        (2, 'RAL 9005 Чёрный янтарь',         5, 520.00, 0)
       ) AS v(k, marka, cnt, price, state)
  JOIN cmn_inventory_items.inventory_items ii ON ii.marka = v.marka
  JOIN flight_note n ON n.note = 'Краска'
 ORDER BY v.k;
