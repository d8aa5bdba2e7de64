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

-- Deleting a reference row that other rows still name is refused, whoever
-- deletes it, with the message the row's list window gives. A row trigger
-- BEFORE DELETE runs once the delete holds the row's lock, so a write naming
-- the row either committed before (and is counted: each count is a statement
-- of its own) or waits for the delete and is then refused by keep_reference.
--
-- Used as
--   BEFORE DELETE ON <parent> FOR EACH ROW EXECUTE FUNCTION
--   public.refuse_delete_in_use('<what>', '<message>', '<child>', '<column>', '<place>', ...)
-- With <what>, the message is "<what> используется (<places>), удаление
-- невозможно!", naming each place that uses the row once, in the order given;
-- otherwise <message> is said as it stands. A table's rows naming themselves
-- (a department its own parent) do not count.
CREATE OR REPLACE FUNCTION public.refuse_delete_in_use() RETURNS trigger
LANGUAGE plpgsql
-- the counts must see every table, whoever deletes
SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    what    text := TG_ARGV[0];
    places  text[] := '{}';
    i       integer := 2;
    child   regclass;
    col     text;
    place   text;
    used    boolean;
BEGIN
    WHILE i + 2 < TG_NARGS LOOP
        child := TG_ARGV[i]::regclass;
        col := TG_ARGV[i + 1];
        place := TG_ARGV[i + 2];
        i := i + 3;
        CONTINUE WHEN place = ANY (places);
        -- the key as a literal, so that it takes the type of the child's column
        EXECUTE format('SELECT EXISTS (SELECT 1 FROM %s WHERE %I = %L%s)', child, col, OLD.id,
                       CASE WHEN child = TG_RELID THEN format(' AND id <> %L', OLD.id) ELSE '' END)
           INTO used;
        IF used THEN
            IF what = '' THEN
                RAISE EXCEPTION '%', TG_ARGV[1]
                      USING ERRCODE = 'foreign_key_violation',
                            DETAIL = format('%s.%s = %s', child, col, OLD.id);
            END IF;
            places := places || place;
        END IF;
    END LOOP;
    IF cardinality(places) > 0 THEN
        RAISE EXCEPTION '% используется (%), удаление невозможно!', what, array_to_string(places, ', ')
              USING ERRCODE = 'foreign_key_violation';
    END IF;
    RETURN OLD;
END
$$;

-- Each reference: child table, its column, the parent table, the place the
-- parent's list window names when it refuses a delete (empty where no window
-- deletes the parent), and whether writes of the column keep it under lock.
-- Grouped by parent, in the order its window lists the places.
--
-- Not kept, only counted before a delete: stk_stocks.stock_in.id_jur_pers (a
-- contractor on raw-material receipts, the producing department on
-- finished-goods receipts) and stk_stocks.spec_out.id_stock (a warehouse on
-- issue rows, the customer's contractor on shipping rows), which do not name
-- one table, and the product and material of a shift record, which the shift
-- journal never lets the person choose apart from its line.
DO $$
DECLARE
    r    record;
    p    record;
    -- per parent, the arguments naming its uses, in the list's order
    uses jsonb := '{}';
BEGIN
    FOR r IN
        SELECT * FROM (VALUES
        ('cmn_department.department',           'id_parent',          'cmn_department.department',           'подразделения',          true),
        ('hrms_staffpos.staffpos',              'id_department',      'cmn_department.department',           'должности',              true),
        ('cmn_contractor.person',               'id_department',      'cmn_department.department',           'персонал',               true),
        ('cmn_inventory_items.nomenclature',    'id_department',      'cmn_department.department',           'номенклатура',           true),
        ('stk_stocks.stock',                    'id_stock',           'cmn_department.department',           'склад',                  true),
        ('stk_stocks.stock_in',                 'id_department',      'cmn_department.department',           'склад',                  true),
        ('stk_stocks.stock_out',                'id_department',      'cmn_department.department',           'склад',                  true),
        ('stk_stocks.spec_out',                 'id_stock',           'cmn_department.department',           'склад',                  false),
        ('cmn_contractor.person',               'id_staffpos',        'hrms_staffpos.staffpos',              'сотрудники',             true),
        ('cmn_contractor.person',               'id_role',            'adm_role.roles',                      'сотрудники',             true),
        ('mnf_app.app_doc',                     'id_person',          'cmn_contractor.person',               'заявки',                 true),
        ('accounts_dep.smena',                  'w_id',               'cmn_contractor.person',               'журнал смен',            true),
        ('accounts_dep.person_temp',            'id_person',          'cmn_contractor.person',               'журнал смен',            true),
        ('accounts_dep.h_tabel',                'w_id',               'cmn_contractor.person',               'табель',                 true),
        ('adm_user.users',                      'id_person',          'cmn_contractor.person',               'пользователи программы', true),
        ('stk_purchase.purchase_doc',           'id_person',          'cmn_contractor.person',               'заявки на закупку',      true),
        ('stk_stocks.stock_out',                'id_person',          'cmn_contractor.person',               'заявки на отгрузку',     true),
        ('mnf_app.app_doc',                     'id_jur_person',      'cmn_contractor.jur_person',           'заявки',                 true),
        ('stk_stocks.stock_in',                 'id_jur_pers',        'cmn_contractor.jur_person',           'приходные ордера',       false),
        ('stk_purchase.purchase_doc',           'id_jur_person',      'cmn_contractor.jur_person',           'заявки на закупку',      true),
        ('stk_stocks.stock_out',                'id_jur_pers',        'cmn_contractor.jur_person',           'заявки на отгрузку',     true),
        ('cmn_inventory_items.inventory_items', 'id_nom',             'cmn_inventory_items.nomenclature',    'ТМЦ',                    true),
        ('mnf_proc_tech.proc_tech',             'id_inventory_items', 'cmn_inventory_items.inventory_items', 'техпроцессы',            true),
        ('mnf_proc_tech.proc_tech',             'id_gds',             'cmn_inventory_items.inventory_items', 'техпроцессы',            true),
        ('mnf_operation.operation',             'id_inventory_items', 'cmn_inventory_items.inventory_items', 'техпроцессы',            true),
        ('mnf_app.app_spec',                    'id_ii',              'cmn_inventory_items.inventory_items', 'заявки',                 true),
        ('mnf_app.app_spec',                    'id_gds',             'cmn_inventory_items.inventory_items', 'заявки',                 true),
        ('mnf_app.app_spec',                    'id_ral',             'cmn_inventory_items.inventory_items', 'заявки',                 true),
        ('stk_stocks.stock',                    'id_ii',              'cmn_inventory_items.inventory_items', 'складские остатки',      true),
        ('stk_stocks.stock',                    'id_ral',             'cmn_inventory_items.inventory_items', 'складские остатки',      true),
        ('stk_stocks.spec_in',                  'id_gds',             'cmn_inventory_items.inventory_items', 'приходные ордера',       true),
        ('stk_stocks.spec_out',                 'id_gds',             'cmn_inventory_items.inventory_items', 'выдача и отгрузка',      true),
        ('stk_purchase.purchase_spec',          'id_gds',             'cmn_inventory_items.inventory_items', 'закупки',                true),
        ('stk_purchase.purchase_spec',          'id_item',            'cmn_inventory_items.inventory_items', 'закупки',                true),
        ('accounts_dep.smena',                  'i_id',               'cmn_inventory_items.inventory_items', 'журнал смен',            false),
        ('accounts_dep.smena',                  'id_gds_use',         'cmn_inventory_items.inventory_items', 'журнал смен',            false),
        ('cmn_inventory_items.inventory_items', 'id_type',            'cmn_inventory_items.ii_type',         '',                       true),
        ('cmn_inventory_items.inventory_items', 'id_msm',             'cmn_msm.msm',                         '',                       true),
        ('mnf_operation.operation',             'id_type',            'mnf_operation.operation_type',        'техпроцессы',            true),
        ('accounts_dep.smena',                  'o_id',               'mnf_operation.operation',             '',                       true)
        ) AS v(child, col, parent, place, kept)  -- a plain VALUES list is read in its order
    LOOP
        PERFORM r.parent::regclass;  -- a misspelt parent fails here, not at the first write
        IF r.kept THEN
            -- a trigger per column, named after it, so that running this again replaces it
            EXECUTE format('CREATE OR REPLACE TRIGGER %I BEFORE INSERT OR UPDATE OF %I ON %s '
                           'FOR EACH ROW EXECUTE FUNCTION public.keep_reference(%L, %L)',
                           'keep_' || r.col, r.col, r.child::regclass, r.parent, r.col);
        END IF;
        IF r.place <> '' THEN
            uses := jsonb_set(uses, ARRAY[r.parent],
                              coalesce(uses -> r.parent, '[]') || jsonb_build_array(r.child, r.col, r.place));
        END IF;
    END LOOP;

    -- The parents whose list windows refuse to delete a row in use, with
    -- what each says: "<what> используется (...)" or a message of its own.
    FOR p IN
        SELECT * FROM (VALUES
            ('cmn_department.department', '',
             'Подразделение используется (подразделения, должности, персонал, номенклатура или склад), '
             'удаление невозможно!'),
            ('hrms_staffpos.staffpos', '', 'Должность занята сотрудниками, удаление невозможно!'),
            ('adm_role.roles', '', 'Роль назначена сотрудникам, удаление невозможно!'),
            ('cmn_contractor.person', 'Работник', ''),
            ('cmn_contractor.jur_person', 'Контрагент', ''),
            ('cmn_inventory_items.nomenclature', 'Вид номенклатуры', ''),
            ('cmn_inventory_items.inventory_items', 'ТМЦ', ''),
            ('mnf_operation.operation_type', 'Операция', '')
        ) AS v(parent, what, message)
    LOOP
        IF uses -> p.parent IS NULL THEN
            RAISE EXCEPTION 'no uses listed for %', p.parent;
        END IF;
        EXECUTE format('CREATE OR REPLACE TRIGGER refuse_delete_in_use BEFORE DELETE ON %s '
                       'FOR EACH ROW EXECUTE FUNCTION public.refuse_delete_in_use(%L, %L, %s)',
                       p.parent::regclass, p.what, p.message,
                       (SELECT string_agg(format('%L', a), ', ' ORDER BY i)
                          FROM jsonb_array_elements_text(uses -> p.parent) WITH ORDINALITY AS e(a, i)));
    END LOOP;
END
$$;
