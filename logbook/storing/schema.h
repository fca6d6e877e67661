// The store's schema as numbered migrations, from version 1 on. A store at
// version n gets the steps above n, in order, in one transaction; the
// version it reached is kept in schema_version. Written in the SQL that
// SQLite and PostgreSQL share; the PostgreSQL back end maps INTEGER PRIMARY
// KEY to a 64-bit identity column, INTEGER to BIGINT, BLOB to BYTEA, and
// gives TEXT the "C" collation so that text sorts byte by byte on both.
#pragma once

namespace logbook {

struct Migration {
    int version;
    const char* sql;
};

inline constexpr Migration kMigrations[] = {
    {1, R"sql(
CREATE TABLE machines (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE
);
CREATE TABLE tests (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    unit TEXT NOT NULL,
    UNIQUE (name, unit)
);
-- The setups runs were made on, each stored once: a machine's runs mostly
-- share one.
CREATE TABLE setups (
    id INTEGER PRIMARY KEY,
    digest TEXT NOT NULL UNIQUE,
    setup TEXT NOT NULL
);
CREATE TABLE runs (
    id INTEGER PRIMARY KEY,
    identity TEXT NOT NULL UNIQUE,
    machine_id INTEGER NOT NULL REFERENCES machines (id),
    program TEXT NOT NULL,
    version TEXT NOT NULL,
    bits INTEGER NOT NULL,
    start_utc TEXT NOT NULL,
    start_local TEXT NOT NULL,
    start_key TEXT NOT NULL,
    end_utc TEXT NOT NULL,
    end_local TEXT NOT NULL,
    sort_time TEXT NOT NULL,
    state TEXT NOT NULL,
    error TEXT NOT NULL,
    source_kind TEXT NOT NULL,
    source_file TEXT NOT NULL,
    source_line INTEGER NOT NULL,
    signature_hash TEXT NOT NULL,
    command_line TEXT NOT NULL,
    settings TEXT NOT NULL,
    setup_id INTEGER NOT NULL REFERENCES setups (id),
    -- The run's tests in order, 12 bytes each: the tests row id as a 32-bit
    -- and the value as a 64-bit IEEE number, both little-endian; a NaN
    -- value is a test that did not run. One row a run, not one a result,
    -- keeps an import of millions of results fast.
    results BLOB NOT NULL,
    imported_at TEXT NOT NULL
);
-- Identities of text blocks whose run is stored as its record.
CREATE TABLE aliases (
    identity TEXT PRIMARY KEY,
    run_id INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE
);
-- The indexes the queries need, and no more: every one costs the import.
-- list: newest first, of everything, of a program, of a machine (and a
-- program); the record matching: a program's runs near a start time, and
-- runs of the same values.
CREATE INDEX runs_by_time ON runs (sort_time, id);
CREATE INDEX runs_by_program ON runs (program, sort_time, id);
CREATE INDEX runs_by_machine_program ON runs (machine_id, program, sort_time, id);
CREATE INDEX runs_by_signature ON runs (signature_hash);
CREATE INDEX aliases_by_run ON aliases (run_id);
)sql"},
    // A machine's runs newest first without a sort, whatever the program:
    // compare and list read a machine's runs that way. A program's runs
    // come from the time index, filtered; one index fewer also makes the
    // import cheaper.
    {2, R"sql(
DROP INDEX runs_by_program;
DROP INDEX runs_by_machine_program;
CREATE INDEX runs_by_machine ON runs (machine_id, sort_time, id);
)sql"},
    // The window system a run was timed through: x11 or wayland. Every run
    // stored before there was a Wayland back end was timed on X11.
    {3, R"sql(
ALTER TABLE runs ADD COLUMN backend TEXT NOT NULL DEFAULT 'x11';
)sql"},
};

// The first schema that keeps the back end; a store read as it is, at an
// older version, gives its runs as X11 runs.
inline constexpr int kBackendSchema = 3;

}  // namespace logbook
