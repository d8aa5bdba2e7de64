-- Schemas and the domain types the client's statements cast to
-- (now()::t_date, 'true'::t_boolean, amount::t_money, ...).

CREATE SCHEMA cmn_department;
CREATE SCHEMA hrms_staffpos;
CREATE SCHEMA adm_role;
CREATE SCHEMA adm_user;
CREATE SCHEMA cmn_contractor;
CREATE SCHEMA cmn_msm;
CREATE SCHEMA cmn_inventory_items;
CREATE SCHEMA mnf_operation;
CREATE SCHEMA mnf_proc_tech;
CREATE SCHEMA mnf_app;
CREATE SCHEMA stk_stocks;
CREATE SCHEMA stk_purchase;
CREATE SCHEMA accounts_dep;

CREATE DOMAIN public.t_id       AS numeric(15,0);
CREATE DOMAIN public.t_integer  AS integer;
CREATE DOMAIN public.t_float    AS double precision;
CREATE DOMAIN public.t_money    AS numeric(15,4);
CREATE DOMAIN public.t_code     AS text;
CREATE DOMAIN public.t_date     AS date;
CREATE DOMAIN public.t_datetime AS timestamp without time zone;
-- A cast to a domain goes through its base type's casts, so the explicit
-- int4 -> bool cast makes 1::t_boolean and 0::t_boolean work as well.
CREATE DOMAIN public.t_boolean  AS boolean;

-- Values the tables refuse, said in the person's language: a CHECK constraint
-- calls one of these, which raises the constraint's own message instead of
-- answering false (a plain CHECK only names the constraint). NULL passes, as
-- in any CHECK. Immutable, as CHECK expressions must be; everybody may call
-- them, since every insert of the table does.
CREATE OR REPLACE FUNCTION public.not_negative(value numeric, message text) RETURNS boolean
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
    IF value < 0 THEN
        RAISE EXCEPTION '%', message USING ERRCODE = 'check_violation', DETAIL = format('Указано: %s', value);
    END IF;
    RETURN true;
END
$$;

CREATE OR REPLACE FUNCTION public.within(value numeric, low numeric, high numeric, message text) RETURNS boolean
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
    IF value < low OR value > high THEN
        RAISE EXCEPTION '%', message USING ERRCODE = 'check_violation', DETAIL = format('Указано: %s', value);
    END IF;
    RETURN true;
END
$$;
