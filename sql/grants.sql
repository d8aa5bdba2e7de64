-- Rights of the group roles (sql/roles.sql), mirroring what the client lets
-- each login do:
--
--   velt_user     reads and writes every table (ver: read only), takes keys
--                 from every sequence (never sets one); no TRUNCATE anywhere.
--   velt_limited  reads everything; writes only the order path: the schemas
--                 mnf_app, stk_stocks, stk_purchase and the operation rows of
--                 request lines (mnf_proc_tech.tp_operation, written at issue);
--                 of the reference data and the shift journal only
--                 inventory_items.cost_price (accepting a receipt prices the
--                 item) and smena.ok (receiving finished goods marks shift
--                 records accepted).
--   velt_observer the login that only looks at the shift journal: velt_limited's
--                 rights, as a member of it, and none of its own.
--   velt_admin    velt_user, and clearing the database: truncate_tables for
--                 the order path and TRUNCATE on the tables the clean-database
--                 command empties itself; the decimal separator in ver and
--                 raising the build stamp.
--
-- There is no bootstrap login any more: a role sys an older installation
-- left keeps no right here (sql/roles.sql drops it once no database holds
-- one). Every right is first taken away and then granted, so running this
-- file again, on a database of any age, leaves exactly these rights.
--
-- tools/velt-db runs it after the migrations at every create and every upgrade
-- that applied one (it is not numbered: it grants over every table there is).
-- A database stopped at an earlier migration has fewer tables and routines:
-- what is not there yet is passed over, and granted by the run after the
-- migration that makes it.

REVOKE CREATE ON SCHEMA public FROM PUBLIC;

DO $$
DECLARE
    all_schemas  text[] := ARRAY['public', 'cmn_department', 'hrms_staffpos', 'adm_role', 'adm_user',
                                 'cmn_contractor', 'cmn_msm', 'cmn_inventory_items', 'mnf_operation',
                                 'mnf_proc_tech', 'mnf_app', 'stk_stocks', 'stk_purchase', 'accounts_dep'];
    -- the order path, where a limited login writes and whose new tables follow suit
    order_path   text[] := ARRAY['mnf_app', 'stk_stocks', 'stk_purchase'];
    order_tables regclass[] := ARRAY['mnf_proc_tech.tp_operation'];
    -- emptied by the clean-database command itself (truncate_tables, running
    -- as the tables' owner, empties the order path)
    cleared      regclass[] := ARRAY['mnf_proc_tech.tp_operation', 'accounts_dep.smena',
                                     'accounts_dep.h_tabel', 'accounts_dep.person_temp'];
    -- read by every group and written by nobody: the stock ledger, which its
    -- trigger alone writes, and where it began; the record of the migrations,
    -- which the administrator's upgrade alone writes
    read_only    regclass[] := ARRAY(SELECT pg_catalog.to_regclass(t)
                                       FROM unnest(ARRAY['stk_stocks.stock_move', 'stk_stocks.ledger_start',
                                                         'public.schema_migration']) t
                                      WHERE pg_catalog.to_regclass(t) IS NOT NULL);
    grantees     text := 'velt_user, velt_limited, velt_observer, velt_admin'
                         || CASE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'sys')
                                 THEN ', sys' ELSE '' END;
    s            text;
    r            record;
    on_path      boolean;
BEGIN
    FOREACH s IN ARRAY all_schemas LOOP
        EXECUTE format('REVOKE ALL ON SCHEMA %I FROM %s', s, grantees);
        EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM PUBLIC, %s', s, grantees);
        EXECUTE format('REVOKE ALL ON ALL SEQUENCES IN SCHEMA %I FROM PUBLIC, %s', s, grantees);
        EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I REVOKE ALL ON TABLES FROM %s', s, grantees);
        EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I REVOKE ALL ON SEQUENCES FROM %s', s, grantees);

        EXECUTE format('GRANT USAGE ON SCHEMA %I TO velt_user, velt_limited', s);
        -- objects the administrator adds later (upgrades) get the same split
        EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO velt_user', s);
        -- nextval needs USAGE only; UPDATE would let anybody setval a key back
        EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT USAGE, SELECT ON SEQUENCES TO velt_user', s);
        EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT SELECT ON TABLES TO velt_limited', s);
        IF s = ANY (order_path) THEN
            EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT INSERT, UPDATE, DELETE ON TABLES TO velt_limited', s);
            EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT USAGE, SELECT ON SEQUENCES TO velt_limited', s);
        END IF;
    END LOOP;

    FOR r IN
        SELECT c.oid::regclass AS rel, n.nspname, c.relkind
          FROM pg_catalog.pg_class c
          JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
         WHERE n.nspname = ANY (all_schemas)
           AND c.relkind IN ('r', 'p', 'v', 'm', 'S')
         ORDER BY 1
    LOOP
        on_path := r.nspname = ANY (order_path);
        IF r.relkind IN ('v', 'm') THEN
            EXECUTE format('GRANT SELECT ON %s TO velt_user, velt_limited', r.rel);
        ELSIF r.relkind = 'S' THEN
            EXECUTE format('GRANT USAGE, SELECT ON SEQUENCE %s TO velt_user', r.rel);
            -- the key sequence of an order-path table
            IF on_path OR EXISTS (SELECT 1 FROM pg_catalog.pg_depend d
                                   WHERE d.classid = 'pg_catalog.pg_class'::regclass
                                     AND d.objid = r.rel
                                     AND d.refclassid = 'pg_catalog.pg_class'::regclass
                                     AND d.refobjid = ANY (order_tables::oid[])
                                     AND d.deptype IN ('a', 'i')) THEN
                EXECUTE format('GRANT USAGE, SELECT ON SEQUENCE %s TO velt_limited', r.rel);
            END IF;
        ELSE
            IF r.rel = 'public.ver'::regclass OR r.rel = ANY (read_only) THEN
                EXECUTE format('GRANT SELECT ON %s TO velt_user', r.rel);
            ELSE
                EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON %s TO velt_user', r.rel);
            END IF;
            IF (on_path OR r.rel = ANY (order_tables)) AND NOT r.rel = ANY (read_only) THEN
                EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON %s TO velt_limited', r.rel);
            ELSE
                EXECUTE format('GRANT SELECT ON %s TO velt_limited', r.rel);
            END IF;
            IF r.rel = ANY (cleared) THEN
                EXECUTE format('GRANT TRUNCATE ON %s TO velt_admin', r.rel);
            END IF;
        END IF;
    END LOOP;
END
$$;

-- The narrow rights of the order path in reference data and the shift journal.
GRANT UPDATE (cost_price) ON cmn_inventory_items.inventory_items TO velt_limited;
GRANT UPDATE (ok) ON accounts_dep.smena TO velt_limited;

-- The administrator may set the decimal separator.
GRANT UPDATE ON public.ver TO velt_admin;

-- Routines are not for everybody: whatever a group may call is granted below,
-- each routine's rights taken away first.
DO $$
DECLARE
    grantees text := 'PUBLIC, velt_user, velt_limited, velt_observer, velt_admin'
                     || CASE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'sys')
                             THEN ', sys' ELSE '' END;
    f        regprocedure;
BEGIN
    FOR f IN SELECT pg_catalog.to_regprocedure(t) FROM unnest(ARRAY['public.truncate_tables(text)', 'accounts_dep.divide_between_person(integer)',
                             'public.raise_build_stamp(integer, integer)', 'public.keep_reference()',
                             'public.refuse_delete_in_use()', 'accounts_dep.keep_acceptance()',
                             'stk_stocks.set_move_cause(text, bigint, bigint, text)', 'stk_stocks.move_settings()',
                             'stk_stocks.restore_move_settings(text[])', 'stk_stocks.warehouse_rank(text, numeric)',
                             'stk_stocks.reservation_rows(text, numeric, numeric)',
                             'stk_stocks.reserve(text, numeric, numeric, numeric, text, text, bigint, bigint)',
                             'stk_stocks.consume(text, numeric, numeric, numeric, text, bigint, bigint)',
                             'stk_stocks.move_reservation(text, numeric, numeric, numeric, text, bigint, bigint)',
                             'stk_stocks.reverse(text, bigint, text)', 'stk_stocks.reservation_left(text, numeric, numeric)',
                             'stk_stocks.month_days(integer, integer)', 'stk_stocks.check_books()',
                             'stk_stocks.write_stock_move()', 'stk_stocks.keep_stock_move()']) t
              WHERE pg_catalog.to_regprocedure(t) IS NOT NULL LOOP
        EXECUTE format('REVOKE ALL ON FUNCTION %s FROM %s', f, grantees);
    END LOOP;
END
$$;

-- truncate_tables runs as its owner and empties only the schemas of the
-- clean-database command.
GRANT EXECUTE ON FUNCTION public.truncate_tables(text) TO velt_admin;
-- the shift record editor's brigade split, out of the limited logins' reach
GRANT EXECUTE ON FUNCTION accounts_dep.divide_between_person(integer) TO velt_user;
-- the administration's client raises the stamp on login
GRANT EXECUTE ON FUNCTION public.raise_build_stamp(integer, integer) TO velt_admin;

-- Large objects are no part of the plant's data: nobody creates them (they
-- would fill the database beyond the reach of every table's rights).
REVOKE EXECUTE ON FUNCTION pg_catalog.lo_create(oid), pg_catalog.lo_creat(integer),
                           pg_catalog.lo_from_bytea(oid, bytea), pg_catalog.lo_import(text),
                           pg_catalog.lo_import(text, oid)
    FROM PUBLIC;

-- The stock ledger: a cause before any change of stock, the routines the
-- actions move stock with, and the books check, for every group that works the
-- order path (their rights were taken away with the others' above).
DO $$
DECLARE
    f regprocedure;
BEGIN
    FOR f IN SELECT pg_catalog.to_regprocedure(t) FROM unnest(ARRAY[
        'stk_stocks.set_move_cause(text, bigint, bigint, text)',
        'stk_stocks.move_settings()',
        'stk_stocks.restore_move_settings(text[])',
        'stk_stocks.warehouse_rank(text, numeric)',
        'stk_stocks.reservation_rows(text, numeric, numeric)',
        'stk_stocks.reserve(text, numeric, numeric, numeric, text, text, bigint, bigint)',
        'stk_stocks.consume(text, numeric, numeric, numeric, text, bigint, bigint)',
        'stk_stocks.move_reservation(text, numeric, numeric, numeric, text, bigint, bigint)',
        'stk_stocks.reverse(text, bigint, text)',
        'stk_stocks.reservation_left(text, numeric, numeric)',
        'stk_stocks.month_days(integer, integer)',
        'stk_stocks.check_books()']) t
     WHERE pg_catalog.to_regprocedure(t) IS NOT NULL
    LOOP
        EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO velt_user, velt_limited', f);
    END LOOP;
END
$$;
