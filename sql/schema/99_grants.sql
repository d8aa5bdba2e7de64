-- Rights of the group roles (sql/roles.sql), mirroring what the client lets
-- each login do:
--
--   velt_user     reads and writes every table (ver: read only), uses every
--                 sequence; no TRUNCATE anywhere.
--   velt_limited  reads everything; writes only the order path: the schemas
--                 mnf_app, stk_stocks, stk_purchase and the operation rows of
--                 request lines (mnf_proc_tech.tp_operation, written at issue);
--                 of the reference data and the shift journal only
--                 inventory_items.cost_price (accepting a receipt prices the
--                 item) and smena.ok (receiving finished goods marks shift
--                 records accepted).
--   velt_admin    velt_user, and clearing the database: TRUNCATE on what the
--                 clean-database command empties, truncate_tables, and the
--                 decimal separator in ver.
--   sys           the bootstrap login, whose password every workstation holds:
--                 reads users and ver, and raises the build stamp through
--                 raise_build_stamp; nothing else.
--
-- Every right is first taken away and then granted, so running this file
-- again, on a database of any age, leaves exactly these rights.

REVOKE CREATE ON SCHEMA public FROM PUBLIC;

DO $$
DECLARE
    all_schemas  text[] := ARRAY['public', 'cmn_department', 'hrms_staffpos', 'adm_role', 'adm_user',
                                 'cmn_contractor', 'cmn_msm', 'cmn_inventory_items', 'mnf_operation',
                                 'mnf_proc_tech', 'mnf_app', 'stk_stocks', 'stk_purchase', 'accounts_dep'];
    -- the order path, where a limited login writes and whose new tables follow suit
    order_path   text[] := ARRAY['mnf_app', 'stk_stocks', 'stk_purchase'];
    order_tables regclass[] := ARRAY['mnf_proc_tech.tp_operation'];
    -- emptied by the clean-database command besides the order path
    cleared      regclass[] := ARRAY['mnf_proc_tech.tp_operation', 'accounts_dep.smena',
                                     'accounts_dep.h_tabel', 'accounts_dep.person_temp'];
    -- read by every group and written by nobody: the stock ledger, which its
    -- trigger alone writes, and where it began
    read_only    regclass[] := ARRAY['stk_stocks.stock_move', 'stk_stocks.ledger_start'];
    grantees     text := 'velt_user, velt_limited, velt_admin, sys';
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
        EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT USAGE, SELECT, UPDATE ON SEQUENCES TO velt_user', s);
        EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT SELECT ON TABLES TO velt_limited', s);
        IF s = ANY (order_path) THEN
            EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT INSERT, UPDATE, DELETE ON TABLES TO velt_limited', s);
            EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT USAGE, SELECT, UPDATE ON SEQUENCES TO velt_limited', s);
            -- truncate_tables empties every table of these schemas
            EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT TRUNCATE ON TABLES TO velt_admin', s);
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
            EXECUTE format('GRANT USAGE, SELECT, UPDATE ON SEQUENCE %s TO velt_user', r.rel);
            -- the key sequence of an order-path table
            IF on_path OR EXISTS (SELECT 1 FROM pg_catalog.pg_depend d
                                   WHERE d.classid = 'pg_catalog.pg_class'::regclass
                                     AND d.objid = r.rel
                                     AND d.refclassid = 'pg_catalog.pg_class'::regclass
                                     AND d.refobjid = ANY (order_tables::oid[])
                                     AND d.deptype IN ('a', 'i')) THEN
                EXECUTE format('GRANT USAGE, SELECT, UPDATE ON SEQUENCE %s TO velt_limited', r.rel);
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
            IF on_path OR r.rel = ANY (cleared) THEN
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

-- The bootstrap login. PUBLIC keeps its usage of schema public.
GRANT USAGE ON SCHEMA adm_user TO sys;
GRANT SELECT ON adm_user.users TO sys;
GRANT SELECT ON public.ver TO sys;

-- Routines are not for everybody. truncate_tables stays SECURITY INVOKER: it
-- empties only what its caller may empty anyway.
REVOKE ALL ON FUNCTION public.truncate_tables(text) FROM PUBLIC, velt_user, velt_limited, velt_admin, sys;
REVOKE ALL ON FUNCTION accounts_dep.divide_between_person(integer) FROM PUBLIC, velt_user, velt_limited, velt_admin, sys;
REVOKE ALL ON FUNCTION public.raise_build_stamp(integer, integer) FROM PUBLIC, velt_user, velt_limited, velt_admin, sys;
REVOKE ALL ON FUNCTION public.keep_reference() FROM PUBLIC, velt_user, velt_limited, velt_admin, sys;

GRANT EXECUTE ON FUNCTION public.truncate_tables(text) TO velt_admin;
-- the shift record editor's brigade split, out of the limited logins' reach
GRANT EXECUTE ON FUNCTION accounts_dep.divide_between_person(integer) TO velt_user;
GRANT EXECUTE ON FUNCTION public.raise_build_stamp(integer, integer) TO sys, velt_user, velt_limited;

-- The stock ledger: a cause before any change of stock, the routines the
-- actions move stock with, and the books check, for every group that works the
-- order path.
DO $$
DECLARE
    f regprocedure;
BEGIN
    FOREACH f IN ARRAY ARRAY[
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
        'stk_stocks.check_books()']::regprocedure[]
    LOOP
        EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC, velt_user, velt_limited, velt_admin, sys', f);
        EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO velt_user, velt_limited', f);
    END LOOP;
    -- trigger functions only
    REVOKE ALL ON FUNCTION stk_stocks.write_stock_move() FROM PUBLIC, velt_user, velt_limited, velt_admin, sys;
    REVOKE ALL ON FUNCTION stk_stocks.keep_stock_move() FROM PUBLIC, velt_user, velt_limited, velt_admin, sys;
END
$$;
