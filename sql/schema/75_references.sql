-- References kept under lock.
--
-- The tables carry no foreign keys (0 stands for "none" in many references),
-- so nothing stops one workstation from deleting a department while another
-- saves a position in it. The client's delete locks the parent row FOR UPDATE,
-- checks that nothing uses it and deletes it; the trigger below makes every
-- write of a reference take a KEY SHARE lock on the row it names. The two
-- locks conflict, so either the delete waits for the new row and then sees
-- it, or the write waits for the delete and is then refused.
--
-- Used as
--   BEFORE INSERT OR UPDATE OF <column> ON <child> FOR EACH ROW
--   EXECUTE FUNCTION public.keep_reference('<parent table>', '<column>')
-- The parent's key is its column id. NULL and 0 name nothing; a row may name
-- itself (a department the client makes its own parent).
--
-- SECURITY DEFINER: a row lock needs UPDATE on the parent, which the limited
-- logins do not hold on the reference tables they refer to.
CREATE OR REPLACE FUNCTION public.keep_reference() RETURNS trigger
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    parent    regclass := TG_ARGV[0]::regclass;
    col       text := TG_ARGV[1];
    new_value text := to_jsonb(NEW) ->> col;
    found_key boolean;
BEGIN
    IF new_value IS NULL OR new_value::numeric = 0 THEN
        RETURN NEW;
    END IF;
    -- a row keeps the reference it already had, even to a row gone meanwhile
    IF TG_OP = 'UPDATE' AND (to_jsonb(OLD) ->> col)::numeric IS NOT DISTINCT FROM new_value::numeric THEN
        RETURN NEW;
    END IF;
    IF parent = TG_RELID AND new_value::numeric = (to_jsonb(NEW) ->> 'id')::numeric THEN
        RETURN NEW;
    END IF;

    BEGIN
        -- the value as a literal, so that it takes the type of the parent's
        -- key and the key's index serves the lookup
        EXECUTE format('SELECT true FROM %s WHERE id = %L FOR KEY SHARE', parent, new_value) INTO found_key;
    EXCEPTION WHEN invalid_text_representation OR numeric_value_out_of_range THEN
        -- no key of that type can hold the value
        found_key := NULL;
    END;
    IF found_key IS NULL THEN
        RAISE EXCEPTION 'Связанная запись удалена другим пользователем (%, id %)', TG_ARGV[0], new_value
              USING ERRCODE = 'foreign_key_violation',
                    DETAIL = format('%I.%I.%I = %s', TG_TABLE_SCHEMA, TG_TABLE_NAME, col, new_value);
    END IF;
    RETURN NEW;
END
$$;

-- Each reference: child table, its column, the parent table. Left out on
-- purpose: stk_stocks.stock_in.id_jur_pers (a contractor on raw-material
-- receipts, the producing department on finished-goods receipts) and
-- stk_stocks.spec_out.id_stock (a warehouse on issue rows, the customer's
-- contractor on shipping rows): neither names one table.
DO $$
DECLARE
    r record;
BEGIN
    FOR r IN
        SELECT * FROM (VALUES
            ('cmn_department.department',            'id_parent',          'cmn_department.department'),
            ('hrms_staffpos.staffpos',               'id_department',      'cmn_department.department'),
            ('cmn_contractor.person',                'id_department',      'cmn_department.department'),
            ('cmn_contractor.person',                'id_staffpos',        'hrms_staffpos.staffpos'),
            ('cmn_contractor.person',                'id_role',            'adm_role.roles'),
            ('adm_user.users',                       'id_person',          'cmn_contractor.person'),
            ('cmn_inventory_items.nomenclature',     'id_department',      'cmn_department.department'),
            ('cmn_inventory_items.inventory_items',  'id_nom',             'cmn_inventory_items.nomenclature'),
            ('cmn_inventory_items.inventory_items',  'id_type',            'cmn_inventory_items.ii_type'),
            ('cmn_inventory_items.inventory_items',  'id_msm',             'cmn_msm.msm'),
            ('mnf_operation.operation',              'id_type',            'mnf_operation.operation_type'),
            ('mnf_operation.operation',              'id_inventory_items', 'cmn_inventory_items.inventory_items'),
            ('mnf_proc_tech.proc_tech',              'id_inventory_items', 'cmn_inventory_items.inventory_items'),
            ('mnf_proc_tech.proc_tech',              'id_gds',             'cmn_inventory_items.inventory_items'),
            ('mnf_app.app_doc',                      'id_jur_person',      'cmn_contractor.jur_person'),
            ('mnf_app.app_doc',                      'id_person',          'cmn_contractor.person'),
            ('mnf_app.app_spec',                     'id_ii',              'cmn_inventory_items.inventory_items'),
            ('mnf_app.app_spec',                     'id_ral',             'cmn_inventory_items.inventory_items'),
            ('mnf_app.app_spec',                     'id_gds',             'cmn_inventory_items.inventory_items'),
            ('stk_stocks.stock',                     'id_stock',           'cmn_department.department'),
            ('stk_stocks.stock',                     'id_ii',              'cmn_inventory_items.inventory_items'),
            ('stk_stocks.stock',                     'id_ral',             'cmn_inventory_items.inventory_items'),
            ('stk_stocks.stock_in',                  'id_department',      'cmn_department.department'),
            ('stk_stocks.spec_in',                   'id_gds',             'cmn_inventory_items.inventory_items'),
            ('stk_stocks.stock_out',                 'id_person',          'cmn_contractor.person'),
            ('stk_stocks.stock_out',                 'id_jur_pers',        'cmn_contractor.jur_person'),
            ('stk_stocks.stock_out',                 'id_department',      'cmn_department.department'),
            ('stk_stocks.spec_out',                  'id_gds',             'cmn_inventory_items.inventory_items'),
            ('stk_purchase.purchase_doc',            'id_jur_person',      'cmn_contractor.jur_person'),
            ('stk_purchase.purchase_doc',            'id_person',          'cmn_contractor.person'),
            ('stk_purchase.purchase_spec',           'id_gds',             'cmn_inventory_items.inventory_items'),
            ('stk_purchase.purchase_spec',           'id_item',            'cmn_inventory_items.inventory_items'),
            ('accounts_dep.smena',                   'w_id',               'cmn_contractor.person'),
            ('accounts_dep.smena',                   'o_id',               'mnf_operation.operation'),
            ('accounts_dep.person_temp',             'id_person',          'cmn_contractor.person'),
            ('accounts_dep.h_tabel',                 'w_id',               'cmn_contractor.person')
        ) AS v(child, col, parent)
    LOOP
        PERFORM r.parent::regclass;  -- a misspelt parent fails here, not at the first write
        -- a trigger per column, named after it, so that running this again replaces it
        EXECUTE format('CREATE OR REPLACE TRIGGER %I BEFORE INSERT OR UPDATE OF %I ON %s '
                       'FOR EACH ROW EXECUTE FUNCTION public.keep_reference(%L, %L)',
                       'keep_' || r.col, r.col, r.child::regclass, r.parent, r.col);
    END LOOP;
END
$$;
