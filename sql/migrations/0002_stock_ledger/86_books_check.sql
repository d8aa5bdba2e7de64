-- The books check: every bookkeeping rule that does not hold, one row each,
-- with a message naming the rows; no row when the books agree. `velt-db check`
-- prints it, and the scenario tests run it on every database they leave.
--
--   stock_moves     a stock row is the sum of its movements
--   operation_done  an operation row has done the pieces of its shift records
--   line_state      a line in production has an operation left to do; a
--                   finished line (state 3 and on) has none
--   time_sheet      a time-sheet day holds the hours of that worker's
--                   records of that shift and day
--   shipped         no line has more on shipping requests than it made
--   finished_goods  finished goods in stock are what came in (accepted
--                   receipt lines, opening stock and hand corrections) less
--                   what was shipped; documents from before the ledger
--                   began are in its opening stock
--   orphans         nothing names a request line or receipt order that is gone
-- The days of a month; 0 for a month that does not exist.
CREATE OR REPLACE FUNCTION stk_stocks.month_days(p_year integer, p_month integer) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_month BETWEEN 1 AND 12 AND p_year BETWEEN 1 AND 9999
                THEN extract(day FROM make_date(p_year, p_month, 1) + interval '1 month - 1 day')::integer
                ELSE 0 END
$$;

CREATE OR REPLACE FUNCTION stk_stocks.check_books() RETURNS TABLE (rule text, message text)
LANGUAGE sql STABLE AS $$
    -- ---- stock rows and their movements
    SELECT 'stock_moves',
           format('Строка остатка %s (склад %s, ТМЦ %s «%s», краска %s): количество %s и резерв %s, '
                  'а по движениям %s и %s',
                  s.id, s.id_stock, s.id_ii, coalesce(ii.marka, '?'), coalesce(s.id_ral, 0),
                  trim_scale(coalesce(s.count, 0)), trim_scale(coalesce(s.reserve, 0)),
                  trim_scale(coalesce(m.moved, 0)), trim_scale(coalesce(m.held, 0)))
      FROM stk_stocks.stock s
      LEFT JOIN (SELECT id_stock_row, sum(d_count) AS moved, sum(d_reserve) AS held
                   FROM stk_stocks.stock_move GROUP BY id_stock_row) m ON m.id_stock_row = s.id
      LEFT JOIN cmn_inventory_items.inventory_items ii ON ii.id = s.id_ii
     WHERE coalesce(s.count, 0) <> coalesce(m.moved, 0) OR coalesce(s.reserve, 0) <> coalesce(m.held, 0)
    UNION ALL
    SELECT 'stock_moves',
           format('Строки остатка %s нет, а её движения оставляют количество %s и резерв %s',
                  m.id_stock_row, trim_scale(m.moved), trim_scale(m.held))
      FROM (SELECT id_stock_row, sum(d_count) AS moved, sum(d_reserve) AS held
              FROM stk_stocks.stock_move GROUP BY id_stock_row) m
     WHERE NOT EXISTS (SELECT 1 FROM stk_stocks.stock s WHERE s.id = m.id_stock_row)
       AND (m.moved <> 0 OR m.held <> 0)

    -- ---- operation rows and shift records
    UNION ALL
    SELECT 'operation_done',
           format('Операция %s строки заявки %s (строка операций %s): сделано %s, а по записям смен %s',
                  t.operation_id, t.app_spec_id, t.id, coalesce(t.done, 0), trim_scale(coalesce(r.pieces, 0)))
      FROM mnf_proc_tech.tp_operation t
      LEFT JOIN (SELECT id_doc_item, o_id, sum(coalesce(kol_vo, 0)) AS pieces
                   FROM accounts_dep.smena GROUP BY id_doc_item, o_id) r
             ON r.id_doc_item = t.app_spec_id AND r.o_id = t.operation_id
     WHERE coalesce(t.done, 0) <> coalesce(r.pieces, 0)

    -- ---- the state of a line and its operation rows
    UNION ALL
    SELECT 'line_state',
           format('Строка заявки %s в производстве (состояние 2), но у неё не осталось невыполненных операций', l.id)
      FROM mnf_app.app_spec l
     WHERE l.state = 2
       AND NOT EXISTS (SELECT 1 FROM mnf_proc_tech.tp_operation t
                        WHERE t.app_spec_id = l.id AND coalesce(t.cnt, 0) > coalesce(t.done, 0))
    UNION ALL
    SELECT 'line_state',
           format('Строка заявки %s в состоянии %s, но операция %s (строка операций %s) не выполнена: сделано %s из %s',
                  l.id, l.state, t.operation_id, t.id, coalesce(t.done, 0), coalesce(t.cnt, 0))
      FROM mnf_app.app_spec l
      JOIN mnf_proc_tech.tp_operation t ON t.app_spec_id = l.id
     WHERE l.state >= 3 AND coalesce(t.cnt, 0) > coalesce(t.done, 0)

    -- ---- the time sheet and the hours of the shift records
    UNION ALL
    SELECT 'time_sheet',
           format('Табель: работник %s, смена %s, %s: %s ч, а по записям смен %s ч',
                  coalesce(c.w_id, r.w_id), coalesce(c.smena, r.smena),
                  to_char(coalesce(c.day, r.day), 'DD.MM.YYYY'), coalesce(c.hours, 0), coalesce(r.hours, 0))
      FROM (SELECT h.w_id, h.smena, make_date(h.year, h.month, d.n) AS day,
                   (to_jsonb(h) ->> ('d' || d.n))::integer AS hours
              FROM accounts_dep.h_tabel h
              CROSS JOIN generate_series(1, 31) AS d(n)
             WHERE d.n <= stk_stocks.month_days(h.year, h.month)) c
      FULL JOIN (SELECT s.w_id, s.smena, s.data AS day, sum(coalesce(s.time, 0)) AS hours
                   FROM accounts_dep.smena s
                  WHERE s.data IS NOT NULL AND s.smena IS NOT NULL AND s.w_id IS NOT NULL
                  GROUP BY s.w_id, s.smena, s.data) r
             ON r.w_id = c.w_id AND r.smena = c.smena AND r.day = c.day
     WHERE coalesce(c.hours, 0) <> coalesce(r.hours, 0)
    UNION ALL
    SELECT 'time_sheet',
           format('Табель: строка %s (работник %s, смена %s) за месяц %s.%s, которого нет, хранит часы',
                  h.id, h.w_id, h.smena, h.month, h.year)
      FROM accounts_dep.h_tabel h
     WHERE stk_stocks.month_days(h.year, h.month) = 0
       AND (h.d1 + h.d2 + h.d3 + h.d4 + h.d5 + h.d6 + h.d7 + h.d8 + h.d9 + h.d10 + h.d11 + h.d12 + h.d13 +
            h.d14 + h.d15 + h.d16 + h.d17 + h.d18 + h.d19 + h.d20 + h.d21 + h.d22 + h.d23 + h.d24 + h.d25 +
            h.d26 + h.d27 + h.d28 + h.d29 + h.d30 + h.d31) <> 0
    UNION ALL
    SELECT 'time_sheet',
           format('Табель: работник %s, смена %s: день %s месяца %s.%s, которого нет, хранит %s ч',
                  h.w_id, h.smena, d.n, h.month, h.year, (to_jsonb(h) ->> ('d' || d.n))::integer)
      FROM accounts_dep.h_tabel h
      CROSS JOIN generate_series(29, 31) AS d(n)
     WHERE stk_stocks.month_days(h.year, h.month) BETWEEN 1 AND d.n - 1
       AND (to_jsonb(h) ->> ('d' || d.n))::integer <> 0

    -- ---- shipping requests and what was made
    UNION ALL
    SELECT 'shipped',
           format('Строка заявки %s: в отгрузке %s, а сделано только %s',
                  l.id, trim_scale(coalesce(l.shipped, 0)), trim_scale(coalesce(l.done, 0)))
      FROM mnf_app.app_spec l
     WHERE coalesce(l.shipped, 0) > coalesce(l.done, 0)

    -- ---- finished goods: what came in less what was shipped
    UNION ALL
    SELECT 'finished_goods',
           format('Склад ГП: ТМЦ %s «%s», краска %s: на складе %s, а пришло %s и отгружено %s',
                  g.id_ii, coalesce(ii.marka, '?'), g.id_ral,
                  trim_scale(sum(g.held)), trim_scale(sum(g.came)), trim_scale(sum(g.gone)))
      FROM (SELECT s.id_ii, coalesce(s.id_ral, 0) AS id_ral, coalesce(s.count, 0) AS held, 0 AS came, 0 AS gone
              FROM stk_stocks.stock s
              JOIN cmn_department.department d ON d.id = s.id_stock
             WHERE d.type = 0
            UNION ALL
            -- accepted receipt lines into a finished-goods warehouse, in the paint of their line
            SELECT sp.id_gds, coalesce(l.id_ral, 0), 0, coalesce(sp.cnt_gds, 0), 0
              FROM stk_stocks.spec_in sp
              JOIN stk_stocks.stock_in si ON si.id = sp.id_stock_in
              JOIN cmn_department.department d ON d.id = si.id_department
              LEFT JOIN mnf_app.app_spec l ON l.id = sp.id_app_spec
             WHERE sp.accept AND d.type = 0
               AND sp.id > coalesce((SELECT max(b.last_spec_in) FROM stk_stocks.ledger_start b), 0)
            UNION ALL
            -- stock that was there before the ledger, and corrections by hand
            SELECT m.id_ii, coalesce(m.id_ral, 0), 0, m.d_count, 0
              FROM stk_stocks.stock_move m
              JOIN cmn_department.department d ON d.id = m.id_stock
             WHERE m.cause IN ('opening', 'correction') AND d.type = 0
            UNION ALL
            -- shipped shipping rows (issue rows carry no shipping request)
            SELECT so.id_gds, coalesce(l.id_ral, 0), 0, 0, coalesce(so.cnt_gds, 0)
              FROM stk_stocks.spec_out so
              LEFT JOIN mnf_app.app_spec l ON l.id = so.id_app_spec
             WHERE coalesce(so.id_stock_out, 0) <> 0 AND so.so_state = 1
               AND so.id > coalesce((SELECT max(b.last_spec_out) FROM stk_stocks.ledger_start b), 0)) g
      LEFT JOIN cmn_inventory_items.inventory_items ii ON ii.id = g.id_ii
     GROUP BY g.id_ii, ii.marka, g.id_ral
    HAVING sum(g.held) <> sum(g.came) - sum(g.gone)

    -- ---- rows naming what is gone
    UNION ALL
    SELECT 'orphans', format('%s %s ссылается на строку заявки %s, которой нет', r.what, r.id, r.line)
      FROM (SELECT 'Запись смены', s.id, s.id_doc_item FROM accounts_dep.smena s
            UNION ALL
            SELECT 'Строка операций', t.id, t.app_spec_id FROM mnf_proc_tech.tp_operation t
            UNION ALL
            SELECT CASE WHEN coalesce(so.id_stock_out, 0) = 0 THEN 'Строка выдачи' ELSE 'Строка отгрузки' END,
                   so.id, so.id_app_spec
              FROM stk_stocks.spec_out so) r(what, id, line)
     WHERE coalesce(r.line, 0) <> 0
       AND NOT EXISTS (SELECT 1 FROM mnf_app.app_spec l WHERE l.id = r.line)
    UNION ALL
    SELECT 'orphans', format('Строка приходного ордера %s ссылается на ордер %s, которого нет', sp.id, sp.id_stock_in)
      FROM stk_stocks.spec_in sp
     WHERE sp.id_stock_in IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM stk_stocks.stock_in si WHERE si.id = sp.id_stock_in)
$$;
