-- Open lists follow what other workstations save.
--
-- After every statement that changes a table the windows list, the server
-- notifies the channel velt_change with the table's name (schema.table) and,
-- when the statement touched no more than 100 rows with an id, their ids:
--
--   mnf_app.app_spec:17,18
--   stk_stocks.stock            (more rows, a truncate, or a table without id)
--
-- PostgreSQL delivers a notification when the transaction commits (nothing
-- of a rolled-back one), to every session that listens; the client listens
-- from its event loop and re-reads the lists that read the table. The
-- payload stays far below the 8000 bytes a notification may carry.
--
-- Running it again (a database adopted before its migrations were recorded
-- gets them all once more) makes the same triggers anew.
--
-- The functions run with the rights of whoever changes the table: sending
-- a notification needs no right of its own, and a trigger's function is not
-- checked for EXECUTE when it fires, so every group's writes notify.

CREATE OR REPLACE FUNCTION public.velt_change_notice() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pg_catalog.pg_notify('velt_change', TG_TABLE_SCHEMA || '.' || TG_TABLE_NAME);
    RETURN NULL;
END;
$$;

-- The same with the ids of the changed rows, read from the statement's
-- transition table (changed_rows: the new rows of an insert or update, the
-- old ones of a delete).
CREATE OR REPLACE FUNCTION public.velt_change_notice_ids() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    touched integer;
    ids     text;
BEGIN
    SELECT count(*), string_agg(id::text, ',') INTO touched, ids
      FROM (SELECT id FROM changed_rows LIMIT 101) s;
    IF touched = 0 THEN
        RETURN NULL;  -- an update or delete that met no row changed nothing
    END IF;
    PERFORM pg_catalog.pg_notify('velt_change', TG_TABLE_SCHEMA || '.' || TG_TABLE_NAME
                                 || CASE WHEN touched <= 100 THEN ':' || ids ELSE '' END);
    RETURN NULL;
END;
$$;

DO $$
DECLARE
    -- what the windows list: requests and their lines, operations, the shift
    -- journal and time sheet, stock, receipts, issues and shipping rows,
    -- purchases and the reference tables (the stock ledger is read through
    -- the stock rows, which change with it)
    listed text[] := ARRAY[
        'mnf_app.app_doc', 'mnf_app.app_spec',
        'mnf_operation.operation', 'mnf_operation.operation_type', 'mnf_operation.operation_state',
        'mnf_proc_tech.proc_tech', 'mnf_proc_tech.tp_operation',
        'accounts_dep.smena', 'accounts_dep.h_tabel', 'accounts_dep.person_temp',
        'stk_stocks.stock', 'stk_stocks.stock_in', 'stk_stocks.spec_in',
        'stk_stocks.stock_out', 'stk_stocks.spec_out',
        'stk_purchase.purchase_doc', 'stk_purchase.purchase_spec',
        'cmn_department.department', 'hrms_staffpos.staffpos',
        'cmn_contractor.jur_person', 'cmn_contractor.person', 'cmn_msm.msm',
        'cmn_inventory_items.ii_type', 'cmn_inventory_items.inventory_items',
        'cmn_inventory_items.nomenclature', 'adm_role.roles', 'adm_user.users'];
    t       text;
    has_id  boolean;
    stem    text;
BEGIN
    FOREACH t IN ARRAY listed LOOP
        SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_attribute
                        WHERE attrelid = t::regclass AND attname = 'id' AND NOT attisdropped)
          INTO has_id;
        stem := 'velt_change_' || split_part(t, '.', 2);
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON %s', stem, t);
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON %s', stem || '_ins', t);
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON %s', stem || '_upd', t);
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON %s', stem || '_del', t);
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON %s', stem || '_trunc', t);
        IF has_id THEN
            EXECUTE format('CREATE TRIGGER %I AFTER INSERT ON %s REFERENCING NEW TABLE AS changed_rows '
                           'FOR EACH STATEMENT EXECUTE FUNCTION public.velt_change_notice_ids()', stem || '_ins', t);
            EXECUTE format('CREATE TRIGGER %I AFTER UPDATE ON %s REFERENCING NEW TABLE AS changed_rows '
                           'FOR EACH STATEMENT EXECUTE FUNCTION public.velt_change_notice_ids()', stem || '_upd', t);
            EXECUTE format('CREATE TRIGGER %I AFTER DELETE ON %s REFERENCING OLD TABLE AS changed_rows '
                           'FOR EACH STATEMENT EXECUTE FUNCTION public.velt_change_notice_ids()', stem || '_del', t);
        ELSE
            EXECUTE format('CREATE TRIGGER %I AFTER INSERT OR UPDATE OR DELETE ON %s '
                           'FOR EACH STATEMENT EXECUTE FUNCTION public.velt_change_notice()', stem, t);
        END IF;
        EXECUTE format('CREATE TRIGGER %I AFTER TRUNCATE ON %s '
                       'FOR EACH STATEMENT EXECUTE FUNCTION public.velt_change_notice()', stem || '_trunc', t);
    END LOOP;
END;
$$;
