-- Cluster-wide roles. Roles are shared by every database of a cluster, so this
-- file runs again for each new database and must leave existing roles alone.
-- Passwords are not set here: the installation sets sys's password itself.
--
-- Three group roles mirror what the client lets each login do; every login is
-- a member of exactly one of them (sql/schema/99_grants.sql grants the rights):
--   velt_user     the screens' work in full
--   velt_limited  the logins kept out of the reference data and out of changes
--                 to the shift journal: the order path only
--   velt_admin    velt_user, and clearing the database
-- sys, the bootstrap login, is in none of them.

DO $$
DECLARE
    name text;
BEGIN
    FOREACH name IN ARRAY ARRAY['velt_user', 'velt_limited', 'velt_admin'] LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = name) THEN
            BEGIN
                EXECUTE format('CREATE ROLE %I NOLOGIN', name);
            EXCEPTION WHEN duplicate_object OR unique_violation THEN
                -- another installation created it at the same moment
                NULL;
            END;
        END IF;
    END LOOP;

    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'sys') THEN
        BEGIN
            CREATE ROLE sys LOGIN;
        EXCEPTION WHEN duplicate_object OR unique_violation THEN
            NULL;
        END;
    END IF;
END
$$;

-- The group roles only carry rights; nobody logs in as them.
ALTER ROLE velt_user    NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE INHERIT;
ALTER ROLE velt_limited NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE INHERIT;
ALTER ROLE velt_admin   NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE INHERIT;

-- sys only looks up the user and raises the build stamp before the real
-- login; its password is on every workstation, so it inherits nothing.
ALTER ROLE sys LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE;

-- The groups among themselves: the administrator does all the screens do, and
-- nothing else is nested. Memberships an older installation made are undone.
DO $$
DECLARE
    m record;
BEGIN
    FOR m IN
        SELECT g.rolname AS grp, r.rolname AS member
          FROM pg_auth_members am
          JOIN pg_roles g ON g.oid = am.roleid
          JOIN pg_roles r ON r.oid = am.member
         WHERE g.rolname IN ('velt_user', 'velt_limited', 'velt_admin')
           AND r.rolname IN ('velt_user', 'velt_limited', 'velt_admin', 'sys')
           AND NOT (g.rolname = 'velt_user' AND r.rolname = 'velt_admin')
    LOOP
        EXECUTE format('REVOKE %I FROM %I', m.grp, m.member);
    END LOOP;

    IF NOT EXISTS (SELECT 1
                     FROM pg_auth_members am
                     JOIN pg_roles g ON g.oid = am.roleid
                     JOIN pg_roles r ON r.oid = am.member
                    WHERE g.rolname = 'velt_user' AND r.rolname = 'velt_admin') THEN
        GRANT velt_user TO velt_admin;
    END IF;
END
$$;
