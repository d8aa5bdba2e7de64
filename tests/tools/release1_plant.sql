-- The demo plant as VELT.ERP's first release loaded it (sql/demo/10_plant.sql and
-- 20_flight.sql of that release), frozen: a database of that release, with stock kept
-- before the ledger, is what an upgrade must carry over intact. Its logins are left out.

-- A small demo plant: a sheet-metal shop making brackets, shelving, fences
-- and supports, with its warehouses, people, suppliers, customers,
-- nomenclature, technological processes, stock, two requests from sales and
-- a receipt order half accepted.
-- Rows refer to each other by name, so no key is written by hand.

UPDATE public.ver SET delim = '.';

-- Departments and warehouses, as a small tree under the enterprise.
INSERT INTO cmn_department.department (s_caption, s_description, id_parent, type, s_type)
VALUES ('ООО «Вельт»', 'Предприятие', 0, -1, '');

INSERT INTO cmn_department.department (s_caption, s_description, id_parent, type, s_type)
SELECT v.s_caption, v.s_description, p.id, v.type, v.s_type
  FROM (VALUES
        ( 1, 'Администрация',           'Дирекция, бухгалтерия, отдел продаж', 'ООО «Вельт»', -1, ''),
        ( 2, 'Цех №1',                  'Заготовительно-сварочный цех',        'ООО «Вельт»', -1, ''),
        ( 3, 'Склад сырья',             'Металлопрокат и краски',              'ООО «Вельт»',  2, 'Склад сырья'),
        ( 4, 'Склад готовой продукции', 'Готовые изделия к отгрузке',          'ООО «Вельт»',  0, 'Склад ГП')
       ) AS v(n, s_caption, s_description, parent, type, s_type)
  JOIN cmn_department.department p ON p.s_caption = v.parent
 ORDER BY v.n;

INSERT INTO cmn_department.department (s_caption, s_description, id_parent, type, s_type)
SELECT v.s_caption, v.s_description, p.id, v.type, v.s_type
  FROM (VALUES
        ( 1, 'Склад заготовок',  'Межоперационный склад цеха', 'Цех №1',  1, 'Склад заготовок'),
        ( 2, 'Участок покраски', 'Порошковая окраска',         'Цех №1', -1, '')
       ) AS v(n, s_caption, s_description, parent, type, s_type)
  JOIN cmn_department.department p ON p.s_caption = v.parent
 ORDER BY v.n;

-- Staff positions.
INSERT INTO hrms_staffpos.staffpos (s_caption, s_description, id_department, d_begin)
SELECT v.s_caption, v.s_description, d.id, date '2024-01-09'
  FROM (VALUES
        ( 1, 'Генеральный директор',      'Руководство предприятием',        'Администрация'),
        ( 2, 'Экономист',                 'Себестоимость, табель, отчёты',   'Администрация'),
        ( 3, 'Менеджер по продажам',      'Заявки покупателей и отгрузка',   'Администрация'),
        ( 4, 'Начальник цеха',            'Руководство производством',       'Цех №1'),
        ( 5, 'Мастер участка',            'Сменные задания и учёт выработки', 'Цех №1'),
        ( 6, 'Резчик металла',            'Резка проката',                   'Цех №1'),
        ( 7, 'Оператор листогиба',        'Гибка листовых деталей',          'Цех №1'),
        ( 8, 'Электросварщик',            'Сварка металлоконструкций',       'Цех №1'),
        ( 9, 'Маляр порошковой окраски',  'Окраска изделий',                 'Участок покраски'),
        (10, 'Слесарь-сборщик',           'Сборка и упаковка изделий',       'Цех №1'),
        (11, 'Кладовщик',                 'Приём и выдача ТМЦ',              'Склад сырья')
       ) AS v(n, s_caption, s_description, department)
  JOIN cmn_department.department d ON d.s_caption = v.department
 ORDER BY v.n;

-- Roles.
INSERT INTO adm_role.roles (s_name, s_caption, d_begin, b_active) VALUES
    ('admin',  'Администратор', date '2024-01-09', true),
    ('master', 'Мастер',        date '2024-01-09', true),
    ('sales',  'Продажи',       date '2024-01-09', true),
    ('econom', 'Экономист',     date '2024-01-09', true),
    ('store',  'Кладовщик',     date '2024-01-09', true),
    ('worker', 'Рабочий',       date '2024-01-09', true);

-- Persons: office staff, the shop's masters and workers, the storekeeper.
INSERT INTO cmn_contractor.person
       (s_caption, s_second_name, s_first_name, s_third_name, id_staffpos, id_department, id_role, s_code)
SELECT v.last || ' ' || v.first || ' ' || v.middle, v.last, v.first, v.middle,
       s.id, d.id, r.id, v.code
  FROM (VALUES
        ( 1, 'Соколов',  'Андрей',     'Викторович',  'Генеральный директор',     'Администрация',    'admin',  '0001'),
        ( 2, 'Кузнецов', 'Игорь',      'Петрович',    'Мастер участка',           'Цех №1',           'master', '0002'),
        ( 3, 'Веселова', 'Светлана',   'Андреевна',   'Менеджер по продажам',     'Администрация',    'sales',  '0003'),
        ( 4, 'Орлова',   'Марина',     'Сергеевна',   'Экономист',                'Администрация',    'econom', '0004'),
        ( 5, 'Морозов',  'Константин', 'Юрьевич',     'Начальник цеха',           'Цех №1',           'master', '0005'),
        ( 6, 'Иванов',   'Иван',       'Иванович',    'Электросварщик',           'Цех №1',           'worker', '0101'),
        ( 7, 'Петров',   'Сергей',     'Николаевич',  'Электросварщик',           'Цех №1',           'worker', '0102'),
        ( 8, 'Сидоров',  'Алексей',    'Михайлович',  'Резчик металла',           'Цех №1',           'worker', '0103'),
        ( 9, 'Смирнов',  'Дмитрий',    'Олегович',    'Оператор листогиба',       'Цех №1',           'worker', '0104'),
        (10, 'Попов',    'Николай',    'Васильевич',  'Маляр порошковой окраски', 'Участок покраски', 'worker', '0105'),
        (11, 'Васильев', 'Павел',      'Андреевич',   'Слесарь-сборщик',          'Цех №1',           'worker', '0106'),
        (12, 'Новикова', 'Елена',      'Викторовна',  'Кладовщик',                'Склад сырья',      'store',  '0201')
       ) AS v(n, last, first, middle, staffpos, department, role, code)
  JOIN hrms_staffpos.staffpos s ON s.s_caption = v.staffpos
  JOIN cmn_department.department d ON d.s_caption = v.department
  JOIN adm_role.roles r ON r.s_name = v.role
 ORDER BY v.n;

-- The demo logins and who they are.
INSERT INTO adm_user.users (s_name, s_caption, d_registered, b_active, id_person)
SELECT v.login, p.s_caption, date '2024-01-09', true, p.id
  FROM (VALUES
        ( 1, 'admin',  'Соколов Андрей Викторович'),
        ( 2, 'master', 'Кузнецов Игорь Петрович'),
        ( 3, 'vestra', 'Веселова Светлана Андреевна'),
        ( 4, 'econom', 'Орлова Марина Сергеевна')
       ) AS v(n, login, person)
  JOIN cmn_contractor.person p ON p.s_caption = v.person
 ORDER BY v.n;

-- Suppliers and customers.
INSERT INTO cmn_contractor.jur_person (s_caption, s_full_caption, s_inn, s_ogrn) VALUES
    ('ООО «МеталлСнаб»',      'Общество с ограниченной ответственностью «МеталлСнаб»',      '6658412375',   '1126658019843'),
    ('АО «УралКраска»',       'Акционерное общество «УралКраска»',                          '6671098234',   '1196658045120'),
    ('ООО «СтройКомплект»',   'Общество с ограниченной ответственностью «СтройКомплект»',   '7729564810',   '1157746391028'),
    ('ООО «ТД Север»',        'Общество с ограниченной ответственностью «Торговый дом Север»', '7810432965', '1187847120394'),
    ('ИП Громов А. В.',       'Индивидуальный предприниматель Громов Алексей Викторович',   '667102345678', '318665800012345');

-- Nomenclature groups, each kept in its warehouse.
INSERT INTO cmn_inventory_items.nomenclature (s_caption, id_department)
SELECT v.s_caption, d.id
  FROM (VALUES
        ( 1, 'Металлопрокат',           'Склад сырья'),
        ( 2, 'Лакокрасочные материалы', 'Склад сырья'),
        ( 3, 'Заготовки',               'Склад заготовок'),
        ( 4, 'Металлоконструкции',      'Склад готовой продукции')
       ) AS v(n, s_caption, department)
  JOIN cmn_department.department d ON d.s_caption = v.department
 ORDER BY v.n;

-- Inventory items. massa is the material one unit of the item consumes,
-- ral_cons the paint; an item is painted exactly when ral_cons > 0.
INSERT INTO cmn_inventory_items.inventory_items
       (marka, id_nom, id_type, massa, massa_kg, width, thick, ral, ral_cons, id_msm, cost_price)
SELECT v.marka, n.id, v.id_type, v.massa, v.massa_kg, v.width, v.thick,
       v.ral_cons > 0, v.ral_cons, m.id, v.cost_price
  FROM (VALUES
        -- bought materials
        ( 1, 'Лист г/к 2 мм Ст3',              'Металлопрокат',           0,  0,     1,    0,    2,    0,    'кг',  78.50),
        ( 2, 'Лист оцинкованный 0,7 мм',       'Металлопрокат',           0,  0,     5.5,  0,    0.7,  0,    'м2', 610.00),
        ( 3, 'Труба профильная 40х20х2',       'Металлопрокат',           0,  0,     1.7,  6000, 2,    0,    'м',  142.00),
        ( 4, 'Труба профильная 20х20х1,5',     'Металлопрокат',           0,  0,     0.82, 6000, 1.5,  0,    'м',   88.00),
        ( 5, 'Уголок 40х40х4',                 'Металлопрокат',           0,  0,     2.42, 6000, 4,    0,    'м',  195.00),
        -- paints
        ( 6, 'RAL 9005 Чёрный янтарь',         'Лакокрасочные материалы', 3,  0,     1,    0,    0,    0,    'кг', 520.00),
        ( 7, 'RAL 7024 Графитовый серый',      'Лакокрасочные материалы', 3,  0,     1,    0,    0,    0,    'кг', 540.00),
        ( 8, 'RAL 3020 Транспортный красный',  'Лакокрасочные материалы', 3,  0,     1,    0,    0,    0,    'кг', 610.00),
        -- blanks made in the shop
        ( 9, 'Заготовка кронштейна КР-1',      'Заготовки',               1,  0.9,   0.9,  250,  2,    0,    'шт',  95.00),
        (10, 'Рамка сварная Р-40',             'Заготовки',               1,  4.8,   8.2,  1200, 2,    0,    'шт',   0),
        -- products
        (11, 'Кронштейн КР-1',                 'Металлоконструкции',      2,  1,     0.9,  250,  2,    0.05, 'шт',   0),
        (12, 'Стеллаж СТ-1',                   'Металлоконструкции',      2,  14.5,  12,   1800, 1.5,  0.45, 'шт',   0),
        (13, 'Ограждение О-2',                 'Металлоконструкции',      2,  1,     9,    1200, 2,    0.3,  'шт',   0),
        (14, 'Полка П-1',                      'Металлоконструкции',      2,  0.48,  2.7,  800,  0.7,  0,    'шт',   0),
        (15, 'Опора О-40',                     'Металлоконструкции',      2,  1.2,   2.9,  1200, 4,    0.08, 'шт',   0)
       ) AS v(n, marka, nom, id_type, massa, massa_kg, width, thick, ral_cons, unit, cost_price)
  JOIN cmn_inventory_items.nomenclature n ON n.s_caption = v.nom
  JOIN cmn_msm.msm m ON m.s_identification = v.unit
 ORDER BY v.n;

-- Operation types; the shift records write off paint at "ПОКРАСКА".
INSERT INTO mnf_operation.operation_type (s_caption, s_description) VALUES
    ('РЕЗКА',    'Резка проката в размер'),
    ('ГИБКА',    'Гибка на листогибочном прессе'),
    ('СВАРКА',   'Полуавтоматическая сварка'),
    ('ПОКРАСКА', 'Порошковая окраска и полимеризация'),
    ('СБОРКА',   'Слесарная сборка'),
    ('УПАКОВКА', 'Упаковка готовых изделий');

-- Technological processes: the product and the material it is made from.
INSERT INTO mnf_proc_tech.proc_tech (s_caption, id_inventory_items, id_gds)
SELECT v.s_caption, p.id, g.id
  FROM (VALUES
        ( 1, 'ТП Заготовка кронштейна КР-1', 'Заготовка кронштейна КР-1', 'Лист г/к 2 мм Ст3'),
        ( 2, 'ТП Рамка сварная Р-40',        'Рамка сварная Р-40',        'Труба профильная 40х20х2'),
        ( 3, 'ТП Кронштейн КР-1',            'Кронштейн КР-1',            'Заготовка кронштейна КР-1'),
        ( 4, 'ТП Стеллаж СТ-1',              'Стеллаж СТ-1',              'Труба профильная 20х20х1,5'),
        ( 5, 'ТП Ограждение О-2',            'Ограждение О-2',            'Рамка сварная Р-40'),
        ( 6, 'ТП Полка П-1',                 'Полка П-1',                 'Лист оцинкованный 0,7 мм'),
        ( 7, 'ТП Опора О-40',                'Опора О-40',                'Уголок 40х40х4')
       ) AS v(n, s_caption, product, material)
  JOIN cmn_inventory_items.inventory_items p ON p.marka = v.product
  JOIN cmn_inventory_items.inventory_items g ON g.marka = v.material
 ORDER BY v.n;

-- Their priced steps; the last step of each process yields its item
-- (state 0), the earlier ones yield blanks (state 1).
INSERT INTO mnf_operation.operation (id_type, id_state, price, id_inventory_items, id_proc_tech, orderby)
SELECT ot.id,
       CASE WHEN v.orderby = max(v.orderby) OVER (PARTITION BY v.process) THEN 0 ELSE 1 END,
       v.price, pt.id_inventory_items, pt.id, v.orderby
  FROM (VALUES
        ( 1, 'ТП Заготовка кронштейна КР-1', 1, 'РЕЗКА',     12.50),
        ( 2, 'ТП Заготовка кронштейна КР-1', 2, 'ГИБКА',      8.00),
        ( 3, 'ТП Рамка сварная Р-40',        1, 'РЕЗКА',     18.00),
        ( 4, 'ТП Рамка сварная Р-40',        2, 'СВАРКА',    45.00),
        ( 5, 'ТП Кронштейн КР-1',            1, 'СВАРКА',    15.00),
        ( 6, 'ТП Кронштейн КР-1',            2, 'ПОКРАСКА',   6.00),
        ( 7, 'ТП Кронштейн КР-1',            3, 'СБОРКА',     4.00),
        ( 8, 'ТП Стеллаж СТ-1',              1, 'РЕЗКА',     40.00),
        ( 9, 'ТП Стеллаж СТ-1',              2, 'СВАРКА',   120.00),
        (10, 'ТП Стеллаж СТ-1',              3, 'ПОКРАСКА',  60.00),
        (11, 'ТП Стеллаж СТ-1',              4, 'СБОРКА',    35.00),
        (12, 'ТП Ограждение О-2',            1, 'СВАРКА',    30.00),
        (13, 'ТП Ограждение О-2',            2, 'ПОКРАСКА',  40.00),
        (14, 'ТП Ограждение О-2',            3, 'УПАКОВКА',  10.00),
        (15, 'ТП Полка П-1',                 1, 'РЕЗКА',      6.00),
        (16, 'ТП Полка П-1',                 2, 'ГИБКА',      9.00),
        (17, 'ТП Опора О-40',                1, 'РЕЗКА',      5.00),
        (18, 'ТП Опора О-40',                2, 'СВАРКА',    14.00),
        (19, 'ТП Опора О-40',                3, 'ПОКРАСКА',   7.00)
       ) AS v(n, process, orderby, operation, price)
  JOIN mnf_proc_tech.proc_tech pt ON pt.s_caption = v.process
  JOIN mnf_operation.operation_type ot ON ot.s_caption = v.operation
 ORDER BY v.n;

-- Stock: materials and paints in the raw-materials warehouse, a few blanks
-- in the blanks warehouse (the requests in flight reserve and write off some of it later).
INSERT INTO stk_stocks.stock (id_stock, id_ii, id_ral, count, reserve, price)
SELECT d.id, ii.id, 0, v.count, 0, ii.cost_price
  FROM (VALUES
        ( 1, 'Лист г/к 2 мм Ст3',             'Склад сырья',     850),
        ( 2, 'Лист оцинкованный 0,7 мм',      'Склад сырья',     120),
        ( 3, 'Труба профильная 40х20х2',      'Склад сырья',     300),
        ( 4, 'Труба профильная 20х20х1,5',    'Склад сырья',     260),
        ( 5, 'Уголок 40х40х4',                'Склад сырья',      90),
        ( 6, 'RAL 9005 Чёрный янтарь',        'Склад сырья',      25),
        ( 7, 'RAL 7024 Графитовый серый',     'Склад сырья',      18),
        ( 8, 'RAL 3020 Транспортный красный', 'Склад сырья',       6),
        ( 9, 'Заготовка кронштейна КР-1',     'Склад заготовок',  40)
       ) AS v(n, marka, warehouse, count)
  JOIN cmn_inventory_items.inventory_items ii ON ii.marka = v.marka
  JOIN cmn_department.department d ON d.s_caption = v.warehouse
 ORDER BY v.n;

-- One request from sales, still being drawn up, to take into work.
INSERT INTO mnf_app.app_doc (id_jur_person, id_person, d_mnf, d_out)
SELECT jp.id, p.id, current_date + 14, current_date + 21
  FROM cmn_contractor.jur_person jp, cmn_contractor.person p
 WHERE jp.s_caption = 'ООО «СтройКомплект»' AND p.s_caption = 'Веселова Светлана Андреевна';

INSERT INTO mnf_app.app_spec (id_ii, cnt, id_app_doc, id_ral, id_gds, price, cost_price, master_id)
SELECT ii.id, v.cnt, ad.id, coalesce(ral.id, 0), pt.id_gds, v.price,
       (ii.cost_price * 1.2)::t_money, 0
  FROM (VALUES
        ( 1, 'Стеллаж СТ-1',   10, 'RAL 7024 Графитовый серый', 4500.00),
        ( 2, 'Кронштейн КР-1', 50, 'RAL 9005 Чёрный янтарь',     320.00),
        ( 3, 'Полка П-1',      20, NULL,                          650.00)
       ) AS v(n, product, cnt, paint, price)
  JOIN cmn_inventory_items.inventory_items ii ON ii.marka = v.product
  JOIN mnf_proc_tech.proc_tech pt ON pt.id_inventory_items = ii.id
  LEFT JOIN cmn_inventory_items.inventory_items ral ON ral.marka = v.paint
  CROSS JOIN (SELECT max(id) AS id FROM mnf_app.app_doc) ad
 ORDER BY v.n;

-- A second request: its support is short both of angle steel and of red paint,
-- so taking it into work raises purchase requests.
INSERT INTO mnf_app.app_doc (id_jur_person, id_person, d_mnf, d_out)
SELECT jp.id, p.id, current_date + 10, current_date + 15
  FROM cmn_contractor.jur_person jp, cmn_contractor.person p
 WHERE jp.s_caption = 'ООО «ТД Север»' AND p.s_caption = 'Веселова Светлана Андреевна';

INSERT INTO mnf_app.app_spec (id_ii, cnt, id_app_doc, id_ral, id_gds, price, cost_price, master_id)
SELECT ii.id, v.cnt, ad.id, coalesce(ral.id, 0), pt.id_gds, v.price,
       (ii.cost_price * 1.2)::t_money, 0
  FROM (VALUES
        ( 1, 'Опора О-40', 100, 'RAL 3020 Транспортный красный', 410.00)
       ) AS v(n, product, cnt, paint, price)
  JOIN cmn_inventory_items.inventory_items ii ON ii.marka = v.product
  JOIN mnf_proc_tech.proc_tech pt ON pt.id_inventory_items = ii.id
  LEFT JOIN cmn_inventory_items.inventory_items ral ON ral.marka = v.paint
  CROSS JOIN (SELECT max(id) AS id FROM mnf_app.app_doc) ad
 ORDER BY v.n;

-- A receipt order from the metal supplier: the sheet steel is already in stock,
-- the angle steel has arrived but is not yet accepted.
INSERT INTO stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department)
SELECT current_date - 2, '1487', jp.id, d.id
  FROM cmn_contractor.jur_person jp, cmn_department.department d
 WHERE jp.s_caption = 'ООО «МеталлСнаб»' AND d.s_caption = 'Склад сырья';

INSERT INTO stk_stocks.spec_in (id_stock_in, id_gds, id_msm, cnt_gds, price, accept)
SELECT si.id, ii.id, ii.id_msm, v.cnt, v.price, v.accept
  FROM (VALUES
        ( 1, 'Лист г/к 2 мм Ст3', 200, 78.50, true),
        ( 2, 'Уголок 40х40х4',     60, 195.00, false)
       ) AS v(n, marka, cnt, price, accept)
  JOIN cmn_inventory_items.inventory_items ii ON ii.marka = v.marka
  CROSS JOIN (SELECT max(id) AS id FROM stk_stocks.stock_in) si
 ORDER BY v.n;

-- The plant in mid-flight: on top of the plant of 10_plant.sql, requests whose
-- lines stand in every state of their life cycle, the shift records that
-- moved them, the time sheet that follows from those records, finished goods
-- received and shipped, an open shipping request and two purchase requests.
--
-- Every row below is written the way the client writes it, and the stock
-- moves the way the client moves it: a line taken into work reserves its
-- material and paint on every stock row of the item, a shift record at the
-- first operation writes the material off (count and reserve alike), one at a
-- painting operation writes the paint off, a receipt of finished goods makes
-- or grows the finished-goods stock row, a shipping row holds it back and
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

UPDATE stk_stocks.stock s SET reserve = s.reserve + r.need
  FROM (SELECT so.id_gds, sum(so.cnt_gds) AS need
          FROM stk_stocks.spec_out so JOIN flight_line l ON l.id = so.id_app_spec
         WHERE so.id_stock_out = 0
         GROUP BY so.id_gds) r
 WHERE s.id_ii = r.id_gds;

-- Issue to production: each issue row leaves from the warehouse that holds the
-- item, the line gets its operation rows and the cost of what was issued.
UPDATE stk_stocks.spec_out so
   SET id_stock = (SELECT s.id_stock FROM stk_stocks.stock s WHERE s.id_ii = so.id_gds ORDER BY s.id LIMIT 1),
       accept = true
  FROM flight_line l
 WHERE l.id = so.id_app_spec AND so.id_stock_out = 0 AND l.state >= 2;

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

-- Write-offs: the material at the first operation, the paint at painting.
UPDATE stk_stocks.stock s SET count = s.count - u.used, reserve = s.reserve - u.used
  FROM (SELECT x.id_ii, sum(x.used) AS used
          FROM (SELECT m.id_gds_use AS id_ii, (ii.massa * m.kol_vo)::t_money AS used
                  FROM accounts_dep.smena m
                  JOIN flight_line l ON l.id = m.id_doc_item
                  JOIN mnf_operation.operation o ON o.id = m.o_id
                  JOIN cmn_inventory_items.inventory_items ii ON ii.id = m.i_id
                 WHERE o.orderby = 1
                UNION ALL
                SELECT l.id_ral, (ii.ral_cons * m.kol_vo)::t_money
                  FROM accounts_dep.smena m
                  JOIN flight_line l ON l.id = m.id_doc_item
                  JOIN mnf_operation.operation o ON o.id = m.o_id
                  JOIN mnf_operation.operation_type ot ON ot.id = o.id_type
                  JOIN cmn_inventory_items.inventory_items ii ON ii.id = m.i_id
                 WHERE trim(ot.s_caption) = 'ПОКРАСКА') x
         GROUP BY x.id_ii) u
 WHERE s.id_ii = u.id_ii;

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
-- made with the quantity and the line's unit costs.
INSERT INTO stk_stocks.stock (id_stock, id_ii, id_ral, count, price, job_price, gds_price)
SELECT si.id_department, s.id_ii, s.id_ral, s.done,
       round((s.job_price + s.gds_price) / s.done, 4),
       round(s.job_price / s.done, 4),
       round(s.gds_price / s.done, 4)
  FROM flight_line l
  JOIN mnf_app.app_spec s ON s.id = l.id
  JOIN flight_note n ON n.note = l.receipt
  JOIN stk_stocks.stock_in si ON si.id = n.id
 ORDER BY n.id, s.id;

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

UPDATE stk_stocks.stock st SET reserve = st.reserve + so.cnt_gds
  FROM flight_line l
  JOIN flight_note n ON n.note = l.shipping
  JOIN stk_stocks.spec_out so ON so.id_stock_out = n.id AND so.id_app_spec = l.id
 WHERE st.id_ii = l.id_ii AND st.id_ral = l.id_ral;

-- The shipped request: its row picked and shipped, the line done with.
UPDATE stk_stocks.spec_out so SET accept = true, so_state = 1
  FROM flight_note n WHERE n.note = 'Отгрузка выполненная' AND so.id_stock_out = n.id;

UPDATE mnf_app.app_spec s SET state = 5
  FROM flight_note n
  JOIN stk_stocks.spec_out so ON so.id_stock_out = n.id
 WHERE n.note = 'Отгрузка выполненная' AND so.id_app_spec = s.id
   AND s.done - s.shipped <= 0 AND s.accept = true;

UPDATE stk_stocks.stock st SET count = st.count - so.cnt_gds, reserve = st.reserve - so.cnt_gds
  FROM flight_note n
  JOIN stk_stocks.spec_out so ON so.id_stock_out = n.id
  JOIN mnf_app.app_spec s ON s.id = so.id_app_spec
 WHERE n.note = 'Отгрузка выполненная' AND st.id_ii = so.id_gds AND st.id_ral = s.id_ral;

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
