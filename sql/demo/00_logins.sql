-- Demo logins. Roles belong to the whole cluster, so they may exist already
-- from another demo database; the passwords, groups and session limits are
-- set again every time, and a login that an older demo put into another group
-- leaves it.

-- verifiers must be SCRAM whatever the server's default is
SET LOCAL password_encryption = 'scram-sha-256';

DO $$
DECLARE
    l record;
    m record;
BEGIN
    FOR l IN
        SELECT * FROM (VALUES
            ('admin',  'velt_admin'),    -- everything, clearing the database too
            ('master', 'velt_user'),     -- a shop master: all the screens
            ('vestra', 'velt_limited'),  -- no reference data, no changes to the shift journal
            ('econom', 'velt_observer')  -- looks at the shift journal only
        ) AS v(login, grp)
    LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = l.login) THEN
            BEGIN
                EXECUTE format('CREATE ROLE %I LOGIN', l.login);
            EXCEPTION WHEN duplicate_object OR unique_violation THEN
                NULL;
            END;
        END IF;

        EXECUTE format('ALTER ROLE %I LOGIN NOSUPERUSER PASSWORD %L', l.login, l.login || '-demo');
        -- the session limits sql/roles.sql gives every login of the groups
        EXECUTE format('ALTER ROLE %I SET lock_timeout = %L', l.login, '5s');
        EXECUTE format('ALTER ROLE %I SET idle_in_transaction_session_timeout = %L', l.login, '60s');
        EXECUTE format('ALTER ROLE %I SET statement_timeout = %L', l.login, '120s');

        FOR m IN
            SELECT g.rolname AS grp
              FROM pg_auth_members am
              JOIN pg_roles g ON g.oid = am.roleid
              JOIN pg_roles r ON r.oid = am.member
             WHERE r.rolname = l.login
               AND g.rolname IN ('velt_user', 'velt_limited', 'velt_observer', 'velt_admin')
               AND g.rolname <> l.grp
        LOOP
            EXECUTE format('REVOKE %I FROM %I', m.grp, l.login);
        END LOOP;

        IF NOT EXISTS (SELECT 1
                         FROM pg_auth_members am
                         JOIN pg_roles g ON g.oid = am.roleid
                         JOIN pg_roles r ON r.oid = am.member
                        WHERE g.rolname = l.grp AND r.rolname = l.login) THEN
            EXECUTE format('GRANT %I TO %I', l.grp, l.login);
        END IF;
    END LOOP;
END
$$;
