-- The program's logins: who may sign in, in which group, and since when.
--
-- A person who signs in is a PostgreSQL login role, a member of exactly one
-- of the group roles of sql/roles.sql, with a row of adm_user.users in the
-- plant's database naming the person. The routines below are the only way the
-- administration (velt_admin, from the client's "Пользователи программы" or
-- from tools/velt-db user ...) makes and keeps them:
--
--   login_add(login, person_id, grp, password [, caption])
--   login_set_password(login, password)
--   login_lock(login)        no more sign-ins, its sessions cut, row closed today
--   login_unlock(login)
--   login_set_group(login, grp)
--   login_list()             the logins of this database with their group and
--                            last sign-in
--   login_groups()           the groups a login may be put in, by their Russian name
--   note_login()             every login records its own sign-in (the client
--                            calls it at login); PostgreSQL keeps no such date
--
-- They run as their owner, the cluster's superuser who applies the schema:
-- making roles needs it. Nothing a caller passes is ever pasted into a
-- statement: names are checked against a strict pattern and always quoted
-- with %I, passwords with %L.
--
-- Passwords. The client sends a password as a bind parameter; the server
-- hashes it (SCRAM-SHA-256) when the role's password is set inside the
-- routine. The routines switch off statement logging for their own run and
-- turn any failure of the statement that carries the password into a message
-- without it (the statement would otherwise stand in the error's context).
-- What remains: a server configured with log_statement = 'all' or
-- log_min_duration_statement logs the calling statement before the routine
-- starts, and with it the bind parameters (log_parameter_max_length); psql
-- callers (tools/velt-db) switch those off for their session at connect
-- time, the client cannot (they are the superuser's settings). The password
-- passes the connection, so it should be encrypted (sslmode) off the local
-- machine.
--
-- The last administrator. Counting is done on this database's own rows: a
-- login counts as an administrator while its adm_user.users row is active,
-- its role may log in and it is a member of velt_admin. No routine leaves a
-- database without one. All changes take the users table's lock first, so
-- two administrators locking each other at the same moment are served one
-- after the other, and the second is refused.

ALTER TABLE adm_user.users ADD COLUMN IF NOT EXISTS d_last_login timestamptz;

-- The groups of the program, in the order the client offers them.
CREATE OR REPLACE FUNCTION adm_user.login_groups()
RETURNS TABLE (grp text, caption text, ord integer)
LANGUAGE sql
IMMUTABLE
SET search_path = pg_catalog, pg_temp
AS $$
    VALUES ('velt_user', 'Полные права', 1),
           ('velt_limited', 'Ограниченные', 2),
           ('velt_observer', 'Наблюдатель', 3),
           ('velt_admin', 'Администрирование', 4)
$$;

-- Refuses anybody but the administration, whatever grants a later change
-- might add: the routines below act with the superuser's power.
CREATE OR REPLACE FUNCTION adm_user.login_require_admin() RETURNS void
LANGUAGE plpgsql
STABLE
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = session_user AND rolsuper)
       AND NOT pg_catalog.pg_has_role(session_user, 'velt_admin', 'MEMBER') THEN
        RAISE EXCEPTION 'Недостаточно прав: пользователями программы управляет администратор.'
              USING ERRCODE = 'insufficient_privilege';
    END IF;
END
$$;

-- A name a login of the program may carry: lower-case latin letters, digits
-- and "_", at most 30 characters (adm_user.users.s_name), and none of the
-- server's own names.
CREATE OR REPLACE FUNCTION adm_user.login_check_name(login text) RETURNS void
LANGUAGE plpgsql
STABLE
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF login IS NULL OR login !~ '^[a-z_][a-z0-9_]{0,29}$' THEN
        RAISE EXCEPTION 'Недопустимое имя входа: только строчные латинские буквы, цифры и «_», не более 30 знаков, первой — буква или «_».'
              USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF login IN ('postgres', 'public', 'none', 'sys', 'template0', 'template1')
       OR login LIKE 'pg\_%' OR login LIKE 'velt\_%'
       OR EXISTS (SELECT 1 FROM pg_catalog.pg_get_keywords() k WHERE k.word = login AND k.catcode IN ('R', 'T')) THEN
        RAISE EXCEPTION 'Имя входа «%» занято сервером базы данных: выберите другое.', login
              USING ERRCODE = 'reserved_name';
    END IF;
END
$$;

CREATE OR REPLACE FUNCTION adm_user.login_check_group(grp text) RETURNS void
LANGUAGE plpgsql
STABLE
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF grp IS NULL OR NOT EXISTS (SELECT 1 FROM adm_user.login_groups() g WHERE g.grp = login_check_group.grp) THEN
        RAISE EXCEPTION 'Нет такой группы прав: %. Допустимы velt_user, velt_limited, velt_observer, velt_admin.',
                        coalesce(grp, 'не указана')
              USING ERRCODE = 'invalid_parameter_value';
    END IF;
END
$$;

-- The group of a login of the program (the first, should it hold several).
CREATE OR REPLACE FUNCTION adm_user.login_group_of(login text) RETURNS text
LANGUAGE sql
STABLE
SET search_path = pg_catalog, pg_temp
AS $$
    SELECT g.grp
      FROM adm_user.login_groups() g
      JOIN pg_catalog.pg_roles gr ON gr.rolname = g.grp
      JOIN pg_catalog.pg_auth_members am ON am.roleid = gr.oid
      JOIN pg_catalog.pg_roles r ON r.oid = am.member
     WHERE r.rolname = login
     ORDER BY g.ord DESC
     LIMIT 1
$$;

-- An existing login the routines may change: a valid name, a role that is no
-- superuser and belongs to one of the groups. Returns its group.
CREATE OR REPLACE FUNCTION adm_user.login_existing(login text) RETURNS text
LANGUAGE plpgsql
STABLE
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    grp text;
BEGIN
    PERFORM adm_user.login_check_name(login);
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = login) THEN
        RAISE EXCEPTION 'Логин «%» не найден.', login USING ERRCODE = 'undefined_object';
    END IF;
    grp := adm_user.login_group_of(login);
    IF grp IS NULL OR EXISTS (SELECT 1 FROM pg_catalog.pg_roles
                               WHERE rolname = login AND (rolsuper OR rolcreaterole OR rolreplication OR rolbypassrls)) THEN
        RAISE EXCEPTION 'Логин «%» не является пользователем программы.', login
              USING ERRCODE = 'insufficient_privilege';
    END IF;
    RETURN grp;
END
$$;

-- Refuses a change that would leave this database without an active
-- administrator other than `login`.
CREATE OR REPLACE FUNCTION adm_user.login_keep_an_admin(login text) RETURNS void
LANGUAGE plpgsql
STABLE
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF NOT EXISTS (SELECT 1
                     FROM adm_user.users u
                     JOIN pg_catalog.pg_roles r ON r.rolname = u.s_name
                     JOIN pg_catalog.pg_auth_members am ON am.member = r.oid
                     JOIN pg_catalog.pg_roles g ON g.oid = am.roleid AND g.rolname = 'velt_admin'
                    WHERE u.b_active AND r.rolcanlogin AND u.s_name <> login) THEN
        RAISE EXCEPTION 'Логин «%» — последний действующий администратор: сначала назначьте другого.', login
              USING ERRCODE = 'object_not_in_prerequisite_state';
    END IF;
END
$$;

CREATE OR REPLACE FUNCTION adm_user.login_put_password(login text, password text) RETURNS void
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF password IS NULL OR char_length(password) < 8 THEN
        RAISE EXCEPTION 'Пароль должен быть не короче 8 знаков.' USING ERRCODE = 'invalid_password';
    END IF;
    BEGIN
        EXECUTE format('ALTER ROLE %I PASSWORD %L', login, password);
    EXCEPTION WHEN OTHERS THEN
        -- the failed statement, password and all, would be the error's context
        RAISE EXCEPTION 'Пароль не принят сервером базы данных.' USING ERRCODE = 'invalid_password';
    END;
END
$$;

-- Session limits every login of the groups carries (sql/roles.sql): settings
-- of a role are not inherited from its groups.
CREATE OR REPLACE FUNCTION adm_user.login_put_limits(login text) RETURNS void
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    EXECUTE format('ALTER ROLE %I SET lock_timeout = %L', login, '5s');
    EXECUTE format('ALTER ROLE %I SET idle_in_transaction_session_timeout = %L', login, '60s');
    EXECUTE format('ALTER ROLE %I SET statement_timeout = %L', login, '120s');
END
$$;

CREATE OR REPLACE FUNCTION adm_user.login_add(login text, person_id integer, grp text, password text,
                                              caption text DEFAULT NULL) RETURNS void
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
SET password_encryption = 'scram-sha-256'
SET log_statement = 'none'
SET log_min_error_statement = 'panic'
AS $$
DECLARE
    who text;
BEGIN
    PERFORM adm_user.login_require_admin();
    PERFORM adm_user.login_check_name(login);
    PERFORM adm_user.login_check_group(grp);
    IF coalesce(person_id, 0) <> 0 THEN
        SELECT btrim(p.s_caption) INTO who FROM cmn_contractor.person p WHERE p.id = person_id FOR KEY SHARE;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Сотрудник № % не найден.', person_id USING ERRCODE = 'foreign_key_violation';
        END IF;
    ELSE
        who := nullif(btrim(caption), '');
        IF who IS NULL THEN
            RAISE EXCEPTION 'Укажите сотрудника, который будет входить под этим логином.'
                  USING ERRCODE = 'invalid_parameter_value';
        END IF;
    END IF;

    LOCK TABLE adm_user.users IN SHARE ROW EXCLUSIVE MODE;
    IF EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = login)
       OR EXISTS (SELECT 1 FROM adm_user.users u WHERE u.s_name = login) THEN
        RAISE EXCEPTION 'Логин «%» уже есть.', login USING ERRCODE = 'duplicate_object';
    END IF;

    EXECUTE format('CREATE ROLE %I LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS INHERIT IN ROLE %I',
                   login, grp);
    PERFORM adm_user.login_put_password(login, password);
    PERFORM adm_user.login_put_limits(login);
    INSERT INTO adm_user.users (s_name, s_caption, d_registered, b_active, id_person)
    VALUES (login, who, current_date, true, coalesce(person_id, 0));
END
$$;

CREATE OR REPLACE FUNCTION adm_user.login_set_password(login text, password text) RETURNS void
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
SET password_encryption = 'scram-sha-256'
SET log_statement = 'none'
SET log_min_error_statement = 'panic'
AS $$
BEGIN
    PERFORM adm_user.login_require_admin();
    PERFORM adm_user.login_existing(login);
    PERFORM adm_user.login_put_password(login, password);
END
$$;

CREATE OR REPLACE FUNCTION adm_user.login_lock(login text) RETURNS void
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    grp text;
BEGIN
    PERFORM adm_user.login_require_admin();
    grp := adm_user.login_existing(login);
    LOCK TABLE adm_user.users IN SHARE ROW EXCLUSIVE MODE;
    IF grp = 'velt_admin' THEN
        PERFORM adm_user.login_keep_an_admin(login);
    END IF;
    EXECUTE format('ALTER ROLE %I NOLOGIN', login);
    UPDATE adm_user.users u SET b_active = false, d_closed = current_date
     WHERE u.s_name = login AND u.b_active IS DISTINCT FROM false;
    -- Last, as it cannot be undone: the sessions the login has open now end
    -- (the caller's own stays, so that its transaction can commit).
    PERFORM pg_catalog.pg_terminate_backend(a.pid, 5000)
       FROM pg_catalog.pg_stat_activity a
      WHERE a.usename = login AND a.pid <> pg_catalog.pg_backend_pid();
END
$$;

CREATE OR REPLACE FUNCTION adm_user.login_unlock(login text) RETURNS void
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    PERFORM adm_user.login_require_admin();
    PERFORM adm_user.login_existing(login);
    LOCK TABLE adm_user.users IN SHARE ROW EXCLUSIVE MODE;
    EXECUTE format('ALTER ROLE %I LOGIN', login);
    UPDATE adm_user.users u SET b_active = true, d_closed = NULL
     WHERE u.s_name = login AND (u.b_active IS DISTINCT FROM true OR u.d_closed IS NOT NULL);
END
$$;

CREATE OR REPLACE FUNCTION adm_user.login_set_group(login text, grp text) RETURNS void
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    held text;
BEGIN
    PERFORM adm_user.login_require_admin();
    PERFORM adm_user.login_check_group(grp);
    held := adm_user.login_existing(login);
    LOCK TABLE adm_user.users IN SHARE ROW EXCLUSIVE MODE;
    IF grp <> 'velt_admin' AND held = 'velt_admin' THEN
        PERFORM adm_user.login_keep_an_admin(login);
    END IF;
    -- exactly one group afterwards
    FOR held IN SELECT g.grp FROM adm_user.login_groups() g
                 WHERE g.grp <> login_set_group.grp
                   AND EXISTS (SELECT 1 FROM pg_catalog.pg_auth_members am
                                 JOIN pg_catalog.pg_roles gr ON gr.oid = am.roleid
                                 JOIN pg_catalog.pg_roles r ON r.oid = am.member
                                WHERE gr.rolname = g.grp AND r.rolname = login) LOOP
        EXECUTE format('REVOKE %I FROM %I', held, login);
    END LOOP;
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_auth_members am
                     JOIN pg_catalog.pg_roles gr ON gr.oid = am.roleid
                     JOIN pg_catalog.pg_roles r ON r.oid = am.member
                    WHERE gr.rolname = grp AND r.rolname = login) THEN
        EXECUTE format('GRANT %I TO %I', grp, login);
    END IF;
END
$$;

-- The logins of this database (its adm_user.users rows), with the person's
-- name as the person list shows it now.
CREATE OR REPLACE FUNCTION adm_user.login_list()
RETURNS TABLE (id bigint, login text, person text, id_person bigint, grp text, grp_caption text, active boolean,
               d_registered date, d_closed date, last_login timestamptz)
LANGUAGE plpgsql
STABLE
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    PERFORM adm_user.login_require_admin();
    RETURN QUERY
    SELECT u.id::bigint, u.s_name::text, coalesce(p.s_caption, u.s_caption)::text, u.id_person::bigint,
           g.grp, g.caption, coalesce(u.b_active, false) AND coalesce(r.rolcanlogin, false),
           u.d_registered, u.d_closed, u.d_last_login
      FROM adm_user.users u
      LEFT JOIN pg_catalog.pg_roles r ON r.rolname = u.s_name
      LEFT JOIN adm_user.login_groups() g ON g.grp = adm_user.login_group_of(u.s_name::text)
      LEFT JOIN cmn_contractor.person p ON p.id = u.id_person
     ORDER BY u.s_name;
END
$$;

-- A login records its own sign-in, and only its own.
CREATE OR REPLACE FUNCTION adm_user.note_login() RETURNS void
LANGUAGE sql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
    UPDATE adm_user.users SET d_last_login = now() WHERE s_name = session_user::text
$$;

DO $$
DECLARE
    f regprocedure;
BEGIN
    FOREACH f IN ARRAY ARRAY[
        'adm_user.login_groups()', 'adm_user.login_require_admin()', 'adm_user.login_check_name(text)',
        'adm_user.login_check_group(text)', 'adm_user.login_group_of(text)', 'adm_user.login_existing(text)',
        'adm_user.login_keep_an_admin(text)', 'adm_user.login_put_password(text, text)',
        'adm_user.login_put_limits(text)', 'adm_user.login_add(text, integer, text, text, text)',
        'adm_user.login_set_password(text, text)', 'adm_user.login_lock(text)', 'adm_user.login_unlock(text)',
        'adm_user.login_set_group(text, text)', 'adm_user.login_list()', 'adm_user.note_login()']::regprocedure[]
    LOOP
        EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', f);
    END LOOP;
END
$$;

GRANT EXECUTE ON FUNCTION adm_user.login_groups(), adm_user.login_add(text, integer, text, text, text),
                          adm_user.login_set_password(text, text), adm_user.login_lock(text),
                          adm_user.login_unlock(text), adm_user.login_set_group(text, text),
                          adm_user.login_list()
    TO velt_admin;
GRANT EXECUTE ON FUNCTION adm_user.note_login() TO velt_user, velt_limited, velt_observer, velt_admin;
