-- Cluster-wide roles. Roles are shared by every database of a cluster, so this
-- file runs again for each new database and must leave existing roles alone.
--
-- Four group roles mirror what the client lets each login do; every login is
-- a member of exactly one of them (sql/grants.sql grants the rights):
--   velt_user     the screens' work in full
--   velt_limited  the logins kept out of the reference data and out of changes
--                 to the shift journal: the order path only
--   velt_observer the login that only looks at the shift journal; on the
--                 server it has velt_limited's rights, as a member of it
--   velt_admin    velt_user, clearing the database and raising the build stamp
-- Every client connects with the person's own login: there is no shared
-- bootstrap login. A login sys, which older installations created with a
-- password every workstation held, loses its login here and is dropped as
-- soon as no database grants it anything (sql/grants.sql takes that away).

DO $$
DECLARE
    name text;
BEGIN
    FOREACH name IN ARRAY ARRAY['velt_user', 'velt_limited', 'velt_observer', 'velt_admin'] LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = name) THEN
            BEGIN
                EXECUTE format('CREATE ROLE %I NOLOGIN', name);
            EXCEPTION WHEN duplicate_object OR unique_violation THEN
                -- another installation created it at the same moment
                NULL;
            END;
        END IF;
    END LOOP;

    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'sys') THEN
        ALTER ROLE sys NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE PASSWORD NULL;
        BEGIN
            DROP ROLE sys;
        EXCEPTION WHEN dependent_objects_still_exist THEN
            -- a database still grants it something; without a login it is harmless
            NULL;
        END;
    END IF;
END
$$;

-- The group roles only carry rights; nobody logs in as them.
ALTER ROLE velt_user     NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE INHERIT;
ALTER ROLE velt_limited  NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE INHERIT;
ALTER ROLE velt_observer NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE INHERIT;
ALTER ROLE velt_admin    NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE INHERIT;

-- The groups among themselves: the administrator does all the screens do, the
-- observer all the limited logins do, and nothing else is nested.
-- Memberships an older installation made are undone.
DO $$
DECLARE
    m record;
BEGIN
    FOR m IN
        SELECT g.rolname AS grp, r.rolname AS member
          FROM pg_auth_members am
          JOIN pg_roles g ON g.oid = am.roleid
          JOIN pg_roles r ON r.oid = am.member
         WHERE g.rolname IN ('velt_user', 'velt_limited', 'velt_observer', 'velt_admin')
           AND r.rolname IN ('velt_user', 'velt_limited', 'velt_observer', 'velt_admin', 'sys')
           AND (g.rolname, r.rolname) NOT IN (('velt_user', 'velt_admin'), ('velt_limited', 'velt_observer'))
    LOOP
        EXECUTE format('REVOKE %I FROM %I', m.grp, m.member);
    END LOOP;

    FOR m IN
        SELECT * FROM (VALUES ('velt_user', 'velt_admin'), ('velt_limited', 'velt_observer')) AS v(grp, member)
         WHERE NOT EXISTS (SELECT 1
                             FROM pg_auth_members am
                             JOIN pg_roles g ON g.oid = am.roleid
                             JOIN pg_roles r ON r.oid = am.member
                            WHERE g.rolname = v.grp AND r.rolname = v.member)
    LOOP
        EXECUTE format('GRANT %I TO %I', m.grp, m.member);
    END LOOP;
END
$$;

-- Session limits of every login of the groups: a lock waited for, a
-- transaction left open and a statement running are each cut after a while,
-- so that one workstation cannot hold the others up. Settings of a role are
-- not inherited from its groups, so each login gets its own.
DO $$
DECLARE
    l record;
BEGIN
    FOR l IN
        SELECT DISTINCT r.rolname
          FROM pg_auth_members am
          JOIN pg_roles g ON g.oid = am.roleid
          JOIN pg_roles r ON r.oid = am.member
         WHERE g.rolname IN ('velt_user', 'velt_limited', 'velt_observer', 'velt_admin')
           AND r.rolcanlogin
    LOOP
        EXECUTE format('ALTER ROLE %I SET lock_timeout = %L', l.rolname, '5s');
        EXECUTE format('ALTER ROLE %I SET idle_in_transaction_session_timeout = %L', l.rolname, '60s');
        EXECUTE format('ALTER ROLE %I SET statement_timeout = %L', l.rolname, '120s');
    END LOOP;
END
$$;
