-- The plant's database itself: who may connect to it, and the settings every
-- session in it starts with. CREATE DATABASE ... TEMPLATE copies neither, so
-- this runs on every database made (tools/velt-db create, and each test
-- database copied from the template); it may run again at any time.

DO $$
DECLARE
    db text := current_database();
BEGIN
    -- Only the logins of the group roles connect, and nobody makes temporary
    -- tables, which could stand in for the plant's own tables.
    EXECUTE format('REVOKE CONNECT, TEMPORARY ON DATABASE %I FROM PUBLIC', db);
    EXECUTE format('GRANT CONNECT ON DATABASE %I TO velt_user, velt_limited, velt_observer, velt_admin', db);
    IF EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'sys') THEN
        EXECUTE format('REVOKE ALL ON DATABASE %I FROM sys', db);
    END IF;

    -- Dates are written day.month.year by the client.
    EXECUTE format('ALTER DATABASE %I SET DateStyle = %L', db, 'ISO, DMY');
    -- The session limits of sql/roles.sql, for whoever connects without them:
    -- no session holds locks or waits on them for ever. Administrative tools
    -- that must run longer switch them off for their own sessions.
    EXECUTE format('ALTER DATABASE %I SET lock_timeout = %L', db, '5s');
    EXECUTE format('ALTER DATABASE %I SET idle_in_transaction_session_timeout = %L', db, '60s');
    EXECUTE format('ALTER DATABASE %I SET statement_timeout = %L', db, '120s');
END
$$;
