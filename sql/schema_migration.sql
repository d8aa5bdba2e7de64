-- The record of the migrations applied to this database (sql/migrations): made
-- by the transaction of the first one, or by adopting a database made before
-- the record, and written in the transaction of each migration. Only the
-- administrator writes it; sql/grants.sql lets every group read it (the client
-- checks the version at login). It may run again at any time.
CREATE TABLE IF NOT EXISTS public.schema_migration (
    version    integer PRIMARY KEY,
    name       text NOT NULL,
    checksum   text NOT NULL,
    applied_at timestamptz NOT NULL DEFAULT now(),
    applied_by text NOT NULL DEFAULT current_user
);
