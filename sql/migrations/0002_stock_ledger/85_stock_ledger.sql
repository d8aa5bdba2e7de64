-- The stock movement ledger.
--
-- Stock rows (stk_stocks.stock) stay the running sums; every change of a row's
-- count or reserve is one movement here, written by the trigger on the stock
-- table in the same transaction, with the cause the writer named beforehand
-- (set_move_cause). A change without a cause is refused, the administrator's
-- too. Movements are never changed or deleted: an undo writes the opposite
-- movement and names the one it undoes.
--
-- The file can be applied again, and to a database that kept stock before the
-- ledger: a stock row without any movement gets its 'opening' one.

CREATE TABLE IF NOT EXISTS stk_stocks.stock_move (
    id            bigserial PRIMARY KEY,
    d_datetime    timestamp NOT NULL DEFAULT now(),
    id_stock_row  integer NOT NULL,
    id_stock      numeric(15,0),
    id_ii         numeric(15,0),
    id_ral        numeric(15,0),
    d_count       numeric(28,6) NOT NULL DEFAULT 0,
    d_reserve     numeric(28,6) NOT NULL DEFAULT 0,
    count_after   numeric(28,6),
    reserve_after numeric(28,6),
    price         numeric(28,6),
    cause         text NOT NULL,
    id_doc        bigint,
    id_app_spec   bigint,
    reservation   text,
    reverses      bigint REFERENCES stk_stocks.stock_move (id),
    login         text NOT NULL DEFAULT session_user,
    CONSTRAINT stock_move_cause_check CHECK (cause IN ('opening', 'receipt', 'take', 'issue', 'shift', 'undo',
                                                       'clear', 'fg_receipt', 'hold', 'ship', 'correction')),
    CONSTRAINT stock_move_reservation_check CHECK (reservation ~ '^(app_spec|spec_out):[0-9]+$')
);

CREATE INDEX IF NOT EXISTS stock_move_row_idx         ON stk_stocks.stock_move (id_stock_row, id);
CREATE INDEX IF NOT EXISTS stock_move_item_idx        ON stk_stocks.stock_move (id_ii, d_datetime, id);
CREATE INDEX IF NOT EXISTS stock_move_cause_doc_idx   ON stk_stocks.stock_move (cause, id_doc);
CREATE INDEX IF NOT EXISTS stock_move_reservation_idx ON stk_stocks.stock_move (reservation, id_stock_row);
-- a movement is undone once
CREATE UNIQUE INDEX IF NOT EXISTS stock_move_reverses_key
    ON stk_stocks.stock_move (reverses) WHERE reverses IS NOT NULL;

-- ---------------------------------------------------------------- the cause --

-- Names the cause of the stock changes that follow in this transaction: the
-- settings are transaction-local, so a cause never outlives its document.
CREATE OR REPLACE FUNCTION stk_stocks.set_move_cause(p_cause text, p_doc bigint, p_line bigint,
                                                     p_reservation text DEFAULT NULL) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF p_cause IS NULL OR p_cause NOT IN ('opening', 'receipt', 'take', 'issue', 'shift', 'undo', 'clear',
                                          'fg_receipt', 'hold', 'ship', 'correction') THEN
        RAISE EXCEPTION 'Неизвестное основание движения ТМЦ: %', coalesce(p_cause, 'не задано')
              USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF p_reservation IS NOT NULL AND p_reservation !~ '^(app_spec|spec_out):[0-9]+$' THEN
        RAISE EXCEPTION 'Неверное имя резерва: % (ожидается app_spec:<id> или spec_out:<id>)', p_reservation
              USING ERRCODE = 'invalid_parameter_value';
    END IF;
    PERFORM pg_catalog.set_config('velt.move_cause', p_cause, true);
    PERFORM pg_catalog.set_config('velt.move_doc', coalesce(p_doc::text, ''), true);
    PERFORM pg_catalog.set_config('velt.move_line', coalesce(p_line::text, ''), true);
    PERFORM pg_catalog.set_config('velt.move_reservation', coalesce(p_reservation, ''), true);
    PERFORM pg_catalog.set_config('velt.move_reverses', '', true);
END
$$;

-- The cause as it stands, and putting it back: a routine names its own cause
-- and leaves the caller's as it found it.
CREATE OR REPLACE FUNCTION stk_stocks.move_settings() RETURNS text[]
LANGUAGE sql STABLE AS $$
    SELECT ARRAY[coalesce(current_setting('velt.move_cause', true), ''),
                 coalesce(current_setting('velt.move_doc', true), ''),
                 coalesce(current_setting('velt.move_line', true), ''),
                 coalesce(current_setting('velt.move_reservation', true), ''),
                 coalesce(current_setting('velt.move_reverses', true), '')]
$$;

CREATE OR REPLACE FUNCTION stk_stocks.restore_move_settings(p_saved text[]) RETURNS void
LANGUAGE sql AS $$
    SELECT pg_catalog.set_config('velt.move_cause', p_saved[1], true),
           pg_catalog.set_config('velt.move_doc', p_saved[2], true),
           pg_catalog.set_config('velt.move_line', p_saved[3], true),
           pg_catalog.set_config('velt.move_reservation', p_saved[4], true),
           pg_catalog.set_config('velt.move_reverses', p_saved[5], true)
$$;

-- ---------------------------------------------------------------- the trigger --

-- SECURITY DEFINER: nobody else may write the ledger.
CREATE OR REPLACE FUNCTION stk_stocks.write_stock_move() RETURNS trigger
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    refusal   constant text := 'Остаток ТМЦ меняется только документом: движение без основания запрещено.';
    dc        numeric;
    dr        numeric;
    v_cause   text := nullif(current_setting('velt.move_cause', true), '');
    v_reverses bigint := nullif(current_setting('velt.move_reverses', true), '')::bigint;
    original  stk_stocks.stock_move%ROWTYPE;
BEGIN
    IF TG_OP = 'DELETE' THEN
        IF coalesce(OLD.count, 0) <> 0 OR coalesce(OLD.reserve, 0) <> 0 THEN
            RAISE EXCEPTION '%', refusal USING ERRCODE = 'restrict_violation',
                  DETAIL = format('Строка остатка %s хранит количество %s и резерв %s.',
                                  OLD.id, trim_scale(coalesce(OLD.count, 0)), trim_scale(coalesce(OLD.reserve, 0)));
        END IF;
        RETURN OLD;
    END IF;

    IF TG_OP = 'INSERT' THEN
        dc := coalesce(NEW.count, 0);
        dr := coalesce(NEW.reserve, 0);
    ELSE
        -- a row holding stock stays with its warehouse, item and paint: its
        -- movements name them
        IF (NEW.id, NEW.id_stock, NEW.id_ii, NEW.id_ral) IS DISTINCT FROM (OLD.id, OLD.id_stock, OLD.id_ii, OLD.id_ral)
           AND (coalesce(OLD.count, 0) <> 0 OR coalesce(OLD.reserve, 0) <> 0) THEN
            RAISE EXCEPTION '%', refusal USING ERRCODE = 'restrict_violation',
                  DETAIL = format('Строка остатка %s не переносится на другой склад, ТМЦ или краску.', OLD.id);
        END IF;
        dc := coalesce(NEW.count, 0) - coalesce(OLD.count, 0);
        dr := coalesce(NEW.reserve, 0) - coalesce(OLD.reserve, 0);
    END IF;
    IF dc = 0 AND dr = 0 THEN
        RETURN NULL;  -- the price alone, or nothing, changed
    END IF;
    IF v_cause IS NULL THEN
        RAISE EXCEPTION '%', refusal USING ERRCODE = 'restrict_violation',
              DETAIL = format('Строка остатка %s: количество %s, резерв %s.', NEW.id, trim_scale(dc), trim_scale(dr));
    END IF;
    IF v_reverses IS NOT NULL THEN
        -- an undo is the exact opposite of what it undoes
        SELECT * INTO original FROM stk_stocks.stock_move WHERE id = v_reverses;
        IF NOT FOUND OR original.id_stock_row <> NEW.id OR original.d_count <> -dc OR original.d_reserve <> -dr THEN
            RAISE EXCEPTION 'Отмена движения ТМЦ % не совпадает с ним', v_reverses
                  USING ERRCODE = 'restrict_violation';
        END IF;
    END IF;

    INSERT INTO stk_stocks.stock_move (id_stock_row, id_stock, id_ii, id_ral, d_count, d_reserve,
                                       count_after, reserve_after, price, cause, id_doc, id_app_spec,
                                       reservation, reverses)
    VALUES (NEW.id, NEW.id_stock, NEW.id_ii, NEW.id_ral, dc, dr,
            NEW.count, NEW.reserve, NEW.price, v_cause,
            nullif(current_setting('velt.move_doc', true), '')::bigint,
            nullif(current_setting('velt.move_line', true), '')::bigint,
            nullif(current_setting('velt.move_reservation', true), ''),
            v_reverses);
    RETURN NULL;
END
$$;

CREATE OR REPLACE TRIGGER stock_move_write
    AFTER INSERT OR UPDATE OR DELETE ON stk_stocks.stock
    FOR EACH ROW EXECUTE FUNCTION stk_stocks.write_stock_move();

-- Movements are never changed or deleted (emptying the whole schema, the
-- clean-database command, still empties the ledger with the stock rows).
CREATE OR REPLACE FUNCTION stk_stocks.keep_stock_move() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'Движение ТМЦ не изменяется и не удаляется: его отменяет обратное движение'
          USING ERRCODE = 'restrict_violation';
END
$$;

CREATE OR REPLACE TRIGGER stock_move_keep
    BEFORE UPDATE OR DELETE ON stk_stocks.stock_move
    FOR EACH ROW EXECUTE FUNCTION stk_stocks.keep_stock_move();

-- Stock rows that were there before the ledger, written as they stand.
INSERT INTO stk_stocks.stock_move (id_stock_row, id_stock, id_ii, id_ral, d_count, d_reserve,
                                   count_after, reserve_after, price, cause)
SELECT s.id, s.id_stock, s.id_ii, s.id_ral, coalesce(s.count, 0), coalesce(s.reserve, 0),
       s.count, s.reserve, s.price, 'opening'
  FROM stk_stocks.stock s
 WHERE (coalesce(s.count, 0) <> 0 OR coalesce(s.reserve, 0) <> 0)
   AND NOT EXISTS (SELECT 1 FROM stk_stocks.stock_move m WHERE m.id_stock_row = s.id)
 ORDER BY s.id;

-- Where the ledger began in this database: receipt lines and issue or shipping
-- rows up to these ids moved stock before it, and their stock is in the
-- opening movements. A database made with the ledger begins at 0.
CREATE TABLE IF NOT EXISTS stk_stocks.ledger_start (
    id            serial PRIMARY KEY,
    d_datetime    timestamp NOT NULL DEFAULT now(),
    last_spec_in  bigint NOT NULL DEFAULT 0,
    last_spec_out bigint NOT NULL DEFAULT 0
);

INSERT INTO stk_stocks.ledger_start (last_spec_in, last_spec_out)
SELECT coalesce((SELECT max(id) FROM stk_stocks.spec_in), 0), coalesce((SELECT max(id) FROM stk_stocks.spec_out), 0)
 WHERE NOT EXISTS (SELECT 1 FROM stk_stocks.ledger_start);

-- ---------------------------------------------------------------- routines --
--
-- Each locks the stock rows it touches FOR UPDATE, in id order, before reading
-- them, so that two documents moving one item take turns and each sees what
-- the one before left.

-- The warehouses of a kind, in the sequence an order takes them: 'material'
-- takes raw materials (department type 2), blanks (1), finished goods (0),
-- then any other; 'goods' takes finished goods, blanks, raw materials, other.
CREATE OR REPLACE FUNCTION stk_stocks.warehouse_rank(p_order text, p_type numeric) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE p_order
           WHEN 'material' THEN CASE p_type WHEN 2 THEN 0 WHEN 1 THEN 1 WHEN 0 THEN 2 ELSE 3 END
           WHEN 'goods'    THEN CASE p_type WHEN 0 THEN 0 WHEN 1 THEN 1 WHEN 2 THEN 2 ELSE 3 END
           END
$$;

-- Reserves p_qty of (item, paint) for p_reservation on definite rows, by the
-- warehouse order p_order, within a kind the largest free quantity first (then
-- the lower row id), split over rows when one does not cover. Returns what it
-- could not reserve; the caller decides whether a shortage is refused.
CREATE OR REPLACE FUNCTION stk_stocks.reserve(p_reservation text, p_item numeric, p_paint numeric, p_qty numeric,
                                              p_order text, p_cause text, p_doc bigint, p_line bigint)
RETURNS numeric
LANGUAGE plpgsql AS $$
DECLARE
    saved text[] := stk_stocks.move_settings();
    left_ numeric := coalesce(p_qty, 0);
    take  numeric;
    r     record;
BEGIN
    IF p_order IS NULL OR p_order NOT IN ('material', 'goods') THEN
        RAISE EXCEPTION 'Неизвестный порядок складов: % (material или goods)', coalesce(p_order, 'не задан')
              USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF left_ < 0 THEN
        RAISE EXCEPTION 'Резервируемое количество не может быть отрицательным: %', left_
              USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF left_ = 0 THEN
        RETURN 0;
    END IF;
    PERFORM stk_stocks.set_move_cause(p_cause, p_doc, p_line, p_reservation);

    PERFORM 1 FROM stk_stocks.stock s
     WHERE s.id_ii = p_item AND coalesce(s.id_ral, 0) = coalesce(p_paint, 0)
     ORDER BY s.id FOR UPDATE;
    FOR r IN
        SELECT s.id, coalesce(s.count, 0) - coalesce(s.reserve, 0) AS free
          FROM stk_stocks.stock s
          LEFT JOIN cmn_department.department d ON d.id = s.id_stock
         WHERE s.id_ii = p_item AND coalesce(s.id_ral, 0) = coalesce(p_paint, 0)
           AND coalesce(s.count, 0) - coalesce(s.reserve, 0) > 0
         ORDER BY stk_stocks.warehouse_rank(p_order, d.type), 2 DESC, s.id
    LOOP
        EXIT WHEN left_ <= 0;
        take := least(r.free, left_);
        UPDATE stk_stocks.stock SET reserve = coalesce(reserve, 0) + take WHERE id = r.id;
        left_ := left_ - take;
    END LOOP;

    PERFORM stk_stocks.restore_move_settings(saved);
    RETURN left_;
END
$$;

-- What p_reservation holds on each row of (item, paint): the rows in the order
-- a consumption takes them, the largest hold first. Rows are locked by the
-- caller.
CREATE OR REPLACE FUNCTION stk_stocks.reservation_rows(p_reservation text, p_item numeric, p_paint numeric)
RETURNS TABLE (id_stock_row integer, held numeric)
LANGUAGE sql STABLE AS $$
    SELECT m.id_stock_row, sum(m.d_reserve)
      FROM stk_stocks.stock_move m
      JOIN stk_stocks.stock s ON s.id = m.id_stock_row
     WHERE m.reservation = p_reservation
       AND s.id_ii = p_item AND coalesce(s.id_ral, 0) = coalesce(p_paint, 0)
     GROUP BY m.id_stock_row
    HAVING sum(m.d_reserve) > 0
     ORDER BY 2 DESC, 1
$$;

-- Writes p_qty of (item, paint) off stock against p_reservation: from the rows
-- holding it, largest hold first, count and reserve alike; what exceeds the
-- reservation falls on count only, on the row that held the most of it, or,
-- when it holds nothing, on the first row by the 'material' order.
CREATE OR REPLACE FUNCTION stk_stocks.consume(p_reservation text, p_item numeric, p_paint numeric, p_qty numeric,
                                              p_cause text, p_doc bigint, p_line bigint)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    saved  text[] := stk_stocks.move_settings();
    left_  numeric := coalesce(p_qty, 0);
    take   numeric;
    first_ integer;
    r      record;
BEGIN
    IF left_ < 0 THEN
        RAISE EXCEPTION 'Списываемое количество не может быть отрицательным: %', left_
              USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF left_ = 0 THEN
        RETURN;
    END IF;
    PERFORM stk_stocks.set_move_cause(p_cause, p_doc, p_line, p_reservation);

    PERFORM 1 FROM stk_stocks.stock s
     WHERE s.id_ii = p_item AND coalesce(s.id_ral, 0) = coalesce(p_paint, 0)
     ORDER BY s.id FOR UPDATE;

    FOR r IN SELECT * FROM stk_stocks.reservation_rows(p_reservation, p_item, p_paint) h
              ORDER BY h.held DESC, h.id_stock_row LOOP
        first_ := coalesce(first_, r.id_stock_row);
        EXIT WHEN left_ <= 0;
        take := least(r.held, left_);
        UPDATE stk_stocks.stock SET count = coalesce(count, 0) - take, reserve = coalesce(reserve, 0) - take
         WHERE id = r.id_stock_row;
        left_ := left_ - take;
    END LOOP;

    IF left_ > 0 THEN
        IF first_ IS NULL THEN
            SELECT s.id INTO first_
              FROM stk_stocks.stock s
              LEFT JOIN cmn_department.department d ON d.id = s.id_stock
             WHERE s.id_ii = p_item AND coalesce(s.id_ral, 0) = coalesce(p_paint, 0)
             ORDER BY stk_stocks.warehouse_rank('material', d.type),
                      coalesce(s.count, 0) - coalesce(s.reserve, 0) DESC, s.id
             LIMIT 1;
            IF first_ IS NULL THEN
                RAISE EXCEPTION 'Нет ТМЦ на складе'
                      USING ERRCODE = 'no_data_found',
                            DETAIL = format('ТМЦ %s, краска %s: нет ни одной строки остатка.', p_item, coalesce(p_paint, 0));
            END IF;
        END IF;
        UPDATE stk_stocks.stock SET count = coalesce(count, 0) - left_ WHERE id = first_;
    END IF;

    PERFORM stk_stocks.restore_move_settings(saved);
END
$$;

-- Moves what remains of p_reservation of (item, paint) onto the row of
-- warehouse p_warehouse: released on the other rows, reserved there. False,
-- with nothing written, when the warehouse has no row of it or its free
-- quantity does not cover what must move there.
CREATE OR REPLACE FUNCTION stk_stocks.move_reservation(p_reservation text, p_item numeric, p_paint numeric,
                                                       p_warehouse numeric, p_cause text, p_doc bigint, p_line bigint)
RETURNS boolean
LANGUAGE plpgsql AS $$
DECLARE
    saved  text[] := stk_stocks.move_settings();
    target stk_stocks.stock%ROWTYPE;
    moving numeric;
    r      record;
BEGIN
    PERFORM 1 FROM stk_stocks.stock s
     WHERE s.id_ii = p_item AND coalesce(s.id_ral, 0) = coalesce(p_paint, 0)
     ORDER BY s.id FOR UPDATE;

    SELECT * INTO target FROM stk_stocks.stock s
     WHERE s.id_stock = p_warehouse AND s.id_ii = p_item AND coalesce(s.id_ral, 0) = coalesce(p_paint, 0)
     ORDER BY s.id LIMIT 1;
    IF NOT FOUND THEN
        RETURN false;
    END IF;
    SELECT coalesce(sum(h.held), 0) INTO moving
      FROM stk_stocks.reservation_rows(p_reservation, p_item, p_paint) h
     WHERE h.id_stock_row <> target.id;
    IF moving = 0 THEN
        RETURN true;
    END IF;
    IF coalesce(target.count, 0) - coalesce(target.reserve, 0) < moving THEN
        RETURN false;
    END IF;

    PERFORM stk_stocks.set_move_cause(p_cause, p_doc, p_line, p_reservation);
    FOR r IN SELECT * FROM stk_stocks.reservation_rows(p_reservation, p_item, p_paint) h
              WHERE h.id_stock_row <> target.id ORDER BY h.id_stock_row LOOP
        UPDATE stk_stocks.stock SET reserve = coalesce(reserve, 0) - r.held WHERE id = r.id_stock_row;
    END LOOP;
    UPDATE stk_stocks.stock SET reserve = coalesce(reserve, 0) + moving WHERE id = target.id;

    PERFORM stk_stocks.restore_move_settings(saved);
    RETURN true;
END
$$;

-- Undoes every movement of (p_cause, p_doc) not undone yet, newest first: the
-- same row moves back by exactly what was recorded, whatever changed since,
-- under the cause p_undo_cause and the document p_doc, with the original's line
-- and reservation. Returns how many movements it undid.
CREATE OR REPLACE FUNCTION stk_stocks.reverse(p_cause text, p_doc bigint, p_undo_cause text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    saved text[] := stk_stocks.move_settings();
    done_ integer := 0;
    m     record;
BEGIN
    PERFORM 1 FROM stk_stocks.stock s
     WHERE s.id IN (SELECT o.id_stock_row FROM stk_stocks.stock_move o WHERE o.cause = p_cause AND o.id_doc = p_doc)
     ORDER BY s.id FOR UPDATE;

    -- read after the locks: an undo of the same document that went first is seen
    FOR m IN
        SELECT o.* FROM stk_stocks.stock_move o
         WHERE o.cause = p_cause AND o.id_doc = p_doc
           AND NOT EXISTS (SELECT 1 FROM stk_stocks.stock_move u WHERE u.reverses = o.id)
         ORDER BY o.id DESC
    LOOP
        PERFORM stk_stocks.set_move_cause(p_undo_cause, p_doc, m.id_app_spec, m.reservation);
        PERFORM pg_catalog.set_config('velt.move_reverses', m.id::text, true);
        UPDATE stk_stocks.stock SET count = coalesce(count, 0) - m.d_count, reserve = coalesce(reserve, 0) - m.d_reserve
         WHERE id = m.id_stock_row;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Движение ТМЦ % не отменить: строки остатка % больше нет', m.id, m.id_stock_row
                  USING ERRCODE = 'no_data_found';
        END IF;
        done_ := done_ + 1;
    END LOOP;

    PERFORM stk_stocks.restore_move_settings(saved);
    RETURN done_;
END
$$;

-- What p_reservation still holds of (item, paint), over all its rows.
CREATE OR REPLACE FUNCTION stk_stocks.reservation_left(p_reservation text, p_item numeric, p_paint numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce(sum(m.d_reserve), 0)
      FROM stk_stocks.stock_move m
     WHERE m.reservation = p_reservation
       AND m.id_ii = p_item AND coalesce(m.id_ral, 0) = coalesce(p_paint, 0)
$$;
