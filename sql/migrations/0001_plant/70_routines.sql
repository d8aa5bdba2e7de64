-- Server routines the client calls.

-- Empties every table of one schema (the "clean database" command) and
-- starts their keys again at 1. Only the schemas the command names may be
-- emptied: the function runs as its owner, whom nothing else would stop.
-- All tables go in one TRUNCATE, so references between them inside the
-- schema need no CASCADE, and nothing outside the schema is touched.
-- RESTART IDENTITY restarts the sequences the tables own within the
-- transaction (a setval would stay when a later statement of the clean-up
-- fails, and every insert after would meet a duplicate key); it needs
-- ownership of the sequences, hence SECURITY DEFINER, and nobody needs UPDATE
-- on a sequence.
CREATE OR REPLACE FUNCTION public.truncate_tables(schema_name text) RETURNS void
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    tables text;
BEGIN
    IF schema_name IS NULL OR schema_name NOT IN ('mnf_app', 'stk_stocks', 'stk_purchase') THEN
        RAISE EXCEPTION 'Схема % не очищается: очистка базы очищает только mnf_app, stk_stocks и stk_purchase',
                        coalesce(schema_name, 'NULL')
              USING ERRCODE = 'insufficient_privilege';
    END IF;

    SELECT string_agg(format('%I.%I', n.nspname, c.relname), ', ' ORDER BY c.relname)
      INTO tables
      FROM pg_catalog.pg_class c
      JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
     WHERE n.nspname = schema_name
       AND c.relkind IN ('r', 'p');

    IF tables IS NULL THEN
        RETURN;
    END IF;

    EXECUTE 'TRUNCATE TABLE ' || tables || ' RESTART IDENTITY';
END
$$;

-- Divides a shift record's output between its worker and the brigade listed
-- for it in accounts_dep.person_temp.
--
-- With n = brigade size + 1, every brigade member gets trunc(x / n) of the
-- pieces and of the defects as a new shift record of his own; the record's
-- worker keeps the rest, so the parts add up exactly to the original. Each
-- member's time-sheet day is brought up to date, then the list is emptied.
-- The line and operation counters already hold the whole quantity and stay
-- as they are.
--
-- Every person_temp row counts as one share, even when a person is listed
-- twice: the list is what the master entered, and the records it produces
-- can be corrected one by one in the journal.
CREATE OR REPLACE FUNCTION accounts_dep.divide_between_person(record_id integer) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    rec         accounts_dep.smena%ROWTYPE;
    members     integer;
    kol_share   numeric;
    brak_share  integer;
    member      integer;
    day_column  text;
    sheet_month integer;
    sheet_year  integer;
    sheet_row   integer;
    hours       integer;
BEGIN
    -- a second call for the same record waits here and then finds the list empty
    SELECT * INTO rec FROM accounts_dep.smena WHERE id = record_id FOR UPDATE;
    IF NOT FOUND THEN
        RETURN;
    END IF;

    SELECT count(*) INTO members FROM accounts_dep.person_temp WHERE id_smena = record_id;
    IF members = 0 THEN
        RETURN;
    END IF;

    kol_share  := trunc(coalesce(rec.kol_vo, 0) / (members + 1));
    brak_share := trunc(coalesce(rec.brak, 0)::numeric / (members + 1));

    UPDATE accounts_dep.smena
       SET kol_vo = coalesce(kol_vo, 0) - members * kol_share,
           brak   = coalesce(brak, 0) - members * brak_share
     WHERE id = record_id;

    INSERT INTO accounts_dep.smena
           (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, time, prize, color,
            ok, vvod, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use)
    SELECT rec.data, rec.smena, pt.id_person, rec.i_id, rec.o_id, rec.cena,
           kol_share, brak_share, rec.time, rec.prize, rec.color,
           'no', now(), rec.id_doc, rec.id_doc_item, 0, rec.id_gds_use, 0
      FROM accounts_dep.person_temp pt
     WHERE pt.id_smena = record_id
     ORDER BY pt.id;

    -- Keep the time sheet in step: a member's day cell is the sum of the
    -- hours of all his records of that date and shift. The row is locked
    -- before the sum is read: another master's record of the same worker,
    -- saved meanwhile, holds that lock until it commits, and the sum, a
    -- statement of its own, then counts it. Members in the order of their ids,
    -- so that two splits of one brigade take turns instead of deadlocking.
    IF rec.data IS NOT NULL AND rec.smena IS NOT NULL THEN
        day_column := 'd' || extract(day FROM rec.data)::integer;
        sheet_month := extract(month FROM rec.data)::integer;
        sheet_year := extract(year FROM rec.data)::integer;
        FOR member IN
            SELECT DISTINCT pt.id_person
              FROM accounts_dep.person_temp pt
             WHERE pt.id_smena = record_id AND pt.id_person IS NOT NULL
             ORDER BY pt.id_person
        LOOP
            INSERT INTO accounts_dep.h_tabel (w_id, smena, month, year)
            VALUES (member, rec.smena, sheet_month, sheet_year)
            ON CONFLICT (w_id, smena, month, year) DO NOTHING;

            SELECT h.id INTO sheet_row
              FROM accounts_dep.h_tabel h
             WHERE h.w_id = member AND h.smena = rec.smena AND h.month = sheet_month AND h.year = sheet_year
               FOR UPDATE;

            SELECT coalesce(sum(s.time), 0) INTO hours
              FROM accounts_dep.smena s
             WHERE s.w_id = member AND s.smena = rec.smena AND s.data = rec.data;

            EXECUTE format('UPDATE accounts_dep.h_tabel SET %I = $1 WHERE id = $2', day_column)
            USING hours, sheet_row;
        END LOOP;
    END IF;

    DELETE FROM accounts_dep.person_temp WHERE id_smena = record_id;
END
$$;

-- The mark of a shift record received into the finished-goods warehouse
-- (accounts_dep.smena.ok). A record is entered 'no' (the editor and the
-- brigade split write it so). It becomes 'ok' only as the receipt makes it:
-- when its request line is received (accept_stock 2, set by the receipt in
-- the same transaction), and goes back to 'no' only when the line is no
-- longer received. No other value is taken: the journal treats 'ok' as final
-- and lists records by this mark, so a login that may only write the mark
-- must not set it to whatever it likes.
CREATE OR REPLACE FUNCTION accounts_dep.keep_acceptance() RETURNS trigger
LANGUAGE plpgsql
-- share-locks the request line, which the writers of the mark need not be able to lock
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    received boolean;
BEGIN
    IF TG_OP = 'INSERT' THEN
        IF NEW.ok IS DISTINCT FROM 'no' THEN
            RAISE EXCEPTION 'Запись смены вносится непринятой (отметка «no»), а не с отметкой «%»',
                            coalesce(NEW.ok::text, 'NULL')
                  USING ERRCODE = 'check_violation';
        END IF;
        RETURN NEW;
    END IF;
    IF NEW.ok IS NOT DISTINCT FROM OLD.ok THEN
        RETURN NEW;
    END IF;
    IF NEW.ok IS NULL OR NEW.ok NOT IN ('ok', 'no') THEN
        RAISE EXCEPTION 'Недопустимая отметка приёмки записи смены: «%»', coalesce(NEW.ok::text, 'NULL')
              USING ERRCODE = 'check_violation';
    END IF;

    -- locked until the end of the transaction, so that the line's reception
    -- cannot change under the mark; the receipt holds the line already
    SELECT a.accept_stock = 2 INTO received
      FROM mnf_app.app_spec a
     WHERE a.id = NEW.id_doc_item
       FOR SHARE;
    received := coalesce(received, false);

    IF NEW.ok = 'ok' AND NOT received THEN
        RAISE EXCEPTION 'Запись смены отмечается принятой только приходом её строки заявки на склад ГП'
              USING ERRCODE = 'check_violation',
                    DETAIL = format('Запись %s, строка заявки %s', NEW.id, coalesce(NEW.id_doc_item::text, 'не указана'));
    END IF;
    IF NEW.ok = 'no' AND received THEN
        RAISE EXCEPTION 'Строка заявки записи смены принята на склад ГП: отметку приёмки снять нельзя'
              USING ERRCODE = 'check_violation',
                    DETAIL = format('Запись %s, строка заявки %s', NEW.id, NEW.id_doc_item);
    END IF;
    RETURN NEW;
END
$$;

CREATE OR REPLACE TRIGGER keep_acceptance BEFORE INSERT OR UPDATE OF ok ON accounts_dep.smena
    FOR EACH ROW EXECUTE FUNCTION accounts_dep.keep_acceptance();

-- Raises the build stamp of the version row to the connecting client's build
-- (yyyymmdd, seconds since midnight) when that build is newer, and says
-- whether it did. The administration's client calls it on login. The stamp
-- only grows, and never past the server's present moment: a stamp from the
-- future would lock every real client out. That moment is the server's
-- clock in the time zone the server is configured with, whatever the
-- session set (SET TIME ZONE, PGTZ, options at connection): a session's zone
-- would move localtimestamp by up to a week. The separator (delim) stays
-- the administrator's.
CREATE OR REPLACE FUNCTION public.raise_build_stamp(p_d integer, p_t integer) RETURNS boolean
LANGUAGE plpgsql
SECURITY DEFINER
-- pg_temp last, so that a caller's temporary table can never stand in for ver
SET search_path = pg_catalog, public, pg_temp
-- zone names are read as the server's own, not through a session's abbreviations
SET timezone_abbreviations = 'Default'
AS $$
DECLARE
    build_day   date;
    server_zone text;
    stored      record;
BEGIN
    IF p_d IS NULL OR p_t IS NULL THEN
        RAISE EXCEPTION 'Штамп сборки не задан (дата %, время %)', p_d, p_t
              USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF p_t < 0 OR p_t > 86399 THEN
        RAISE EXCEPTION 'Время сборки % вне суток (0..86399 с)', p_t
              USING ERRCODE = 'invalid_parameter_value';
    END IF;
    BEGIN
        -- make_date takes negative years as BC: keep to four-digit years
        IF p_d NOT BETWEEN 10000101 AND 99991231 THEN
            RAISE EXCEPTION USING ERRCODE = 'datetime_field_overflow';
        END IF;
        build_day := make_date(p_d / 10000, p_d / 100 % 100, p_d % 100);
    EXCEPTION WHEN data_exception THEN
        RAISE EXCEPTION 'Дата сборки % не является датой ГГГГММДД', p_d
              USING ERRCODE = 'invalid_parameter_value';
    END;
    -- The zone of the configuration files (the last setting that applies, as
    -- the server reads them); the server's built-in zone when they set none.
    SELECT f.setting INTO server_zone
      FROM pg_catalog.pg_file_settings f
     WHERE lower(f.name) = 'timezone' AND f.applied
     ORDER BY f.seqno DESC
     LIMIT 1;
    IF server_zone IS NULL THEN
        SELECT s.boot_val INTO server_zone FROM pg_catalog.pg_settings s WHERE s.name = 'TimeZone';
    END IF;
    IF build_day + make_interval(secs => p_t) > (now() AT TIME ZONE server_zone) THEN
        RAISE EXCEPTION 'Штамп сборки % % позже текущего времени сервера', p_d, p_t
              USING ERRCODE = 'invalid_parameter_value';
    END IF;

    -- clients starting at once queue here, and each compares with the stamp
    -- the one before it left
    SELECT v.id, v.d, v.t INTO stored FROM public.ver v ORDER BY v.id LIMIT 1 FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Строка версии (ver) отсутствует' USING ERRCODE = 'no_data_found';
    END IF;
    IF (p_d, p_t) <= (coalesce(stored.d, 0), coalesce(stored.t, 0)) THEN
        RETURN false;
    END IF;
    UPDATE public.ver SET d = p_d, t = p_t WHERE id = stored.id;
    RETURN true;
END
$$;
