-- Records of a received line stay as received.
--
-- Once a request line's products are in the finished-goods warehouse
-- (app_spec.accept_stock 2) its shift records were counted into the receipt:
-- its pieces, their labour cost. A record added, split off, changed or
-- deleted afterwards would return the line to production with its pieces still
-- in stock, and the next receipt would take them in again. The client refuses
-- this on the locked line; the server refuses it for everybody else too.
--
-- The receipt's own closing of the records (ok set, nothing else changed) is
-- what a received line's records may still undergo.
--
-- The line is read FOR SHARE: a record written while the line is being
-- received waits for the receipt and then sees the line received, and a
-- receipt waits for a record being written and then closes it too.
-- SECURITY DEFINER: that lock needs UPDATE on mnf_app.app_spec, which not
-- every login that writes shift records holds.
CREATE OR REPLACE FUNCTION accounts_dep.keep_received_records() RETURNS trigger
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    line     numeric;
    received boolean;
BEGIN
    IF TG_OP = 'UPDATE' AND (to_jsonb(NEW) - 'ok') = (to_jsonb(OLD) - 'ok') THEN
        RETURN NEW;
    END IF;
    FOR line IN
        SELECT DISTINCT l
          FROM unnest(ARRAY[CASE WHEN TG_OP <> 'INSERT' THEN OLD.id_doc_item END,
                            CASE WHEN TG_OP <> 'DELETE' THEN NEW.id_doc_item END]) AS l
         WHERE l IS NOT NULL
         ORDER BY l
    LOOP
        SELECT coalesce(s.accept_stock, 0) = 2 INTO received
          FROM mnf_app.app_spec s
         WHERE s.id = line
           FOR SHARE;
        IF received THEN
            RAISE EXCEPTION 'Продукция строки уже принята на склад ГП: её работы изменить нельзя!'
                  USING DETAIL = format('accounts_dep.smena.id_doc_item = %s', line);
        END IF;
    END LOOP;
    IF TG_OP = 'DELETE' THEN
        RETURN OLD;
    END IF;
    RETURN NEW;
END
$$;

REVOKE ALL ON FUNCTION accounts_dep.keep_received_records() FROM PUBLIC;

DROP TRIGGER IF EXISTS smena_keep_received ON accounts_dep.smena;
CREATE TRIGGER smena_keep_received
    BEFORE INSERT OR UPDATE OR DELETE ON accounts_dep.smena
    FOR EACH ROW EXECUTE FUNCTION accounts_dep.keep_received_records();
