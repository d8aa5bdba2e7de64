-- The brigade split tells which records it added.
--
-- A function's result type cannot be replaced in place: it is dropped and
-- made again (sql/grants.sql gives back its rights after the migration).
DROP FUNCTION accounts_dep.divide_between_person(integer);

-- Divides a shift record's output between its worker and the brigade listed
-- for it in accounts_dep.person_temp, and returns the ids of the records it
-- adds (their own INSERT's, so that the caller never guesses them from the
-- table).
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
CREATE FUNCTION accounts_dep.divide_between_person(record_id integer) RETURNS SETOF integer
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

    RETURN QUERY
    WITH added AS (
    INSERT INTO accounts_dep.smena
           (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, time, prize, color,
            ok, vvod, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use)
    SELECT rec.data, rec.smena, pt.id_person, rec.i_id, rec.o_id, rec.cena,
           kol_share, brak_share, rec.time, rec.prize, rec.color,
           'no', now(), rec.id_doc, rec.id_doc_item, 0, rec.id_gds_use, 0
      FROM accounts_dep.person_temp pt
     WHERE pt.id_smena = record_id
     ORDER BY pt.id
    RETURNING id)
    SELECT added.id FROM added ORDER BY added.id;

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

