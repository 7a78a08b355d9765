#pragma once

#include <cstdint>

namespace quelbrin {

// The file is ours when its application_id is this ("QLBR").
inline constexpr std::int32_t kStoreApplicationId = 0x514C4252;
// The layout this program reads and writes. A file with a higher user_version was written by a
// newer program and is refused; a lower one is migrated (see docs/store.md).
inline constexpr std::int32_t kStoreSchemaVersion = 1;

// The tables of version 1, as docs/store.sql documents them (a test holds the two equal).
inline constexpr const char* kStoreSchemaSql = R"SQL(
CREATE TABLE run (
    run_id      INTEGER PRIMARY KEY,
    label       TEXT    NOT NULL,
    saved_at    TEXT    NOT NULL,
    version     TEXT    NOT NULL,
    lines       INTEGER NOT NULL,
    requests    INTEGER NOT NULL,
    malformed   INTEGER NOT NULL,
    filtered    INTEGER NOT NULL,
    bytes       INTEGER NOT NULL,
    bytes_hi    INTEGER NOT NULL,
    panels      INTEGER NOT NULL,
    keep_query  INTEGER NOT NULL,
    no_time     INTEGER NOT NULL,
    first_local INTEGER,
    first_offset INTEGER,
    last_local  INTEGER,
    last_offset INTEGER
);
CREATE INDEX run_label ON run (label);
CREATE TABLE run_filter (
    run_id INTEGER NOT NULL,
    kind   TEXT    NOT NULL,
    value  TEXT    NOT NULL
);
CREATE INDEX run_filter_run ON run_filter (run_id);
CREATE TABLE log (
    run_id       INTEGER NOT NULL,
    position     INTEGER NOT NULL,
    name         TEXT    NOT NULL,
    file_size    INTEGER NOT NULL,
    modified     INTEGER,
    text_size    INTEGER NOT NULL,
    fingerprint  BLOB    NOT NULL,
    first_time   TEXT,
    last_time    TEXT,
    first_local  INTEGER,
    first_offset INTEGER,
    last_local   INTEGER,
    last_offset  INTEGER,
    PRIMARY KEY (run_id, position)
) WITHOUT ROWID;
CREATE INDEX log_fingerprint ON log (fingerprint);
CREATE TABLE host (
    run_id   INTEGER NOT NULL,
    host     TEXT    NOT NULL,
    hits     INTEGER NOT NULL,
    bytes    INTEGER NOT NULL,
    bytes_hi INTEGER NOT NULL,
    c2xx     INTEGER,
    c3xx     INTEGER,
    c4xx     INTEGER,
    c5xx     INTEGER,
    c_other  INTEGER,
    PRIMARY KEY (run_id, host)
) WITHOUT ROWID;
CREATE TABLE status (
    run_id INTEGER NOT NULL,
    status INTEGER NOT NULL,
    hits   INTEGER NOT NULL,
    PRIMARY KEY (run_id, status)
) WITHOUT ROWID;
CREATE TABLE minute (
    run_id   INTEGER NOT NULL,
    start    INTEGER NOT NULL,
    offset   INTEGER NOT NULL,
    requests INTEGER NOT NULL,
    bytes    INTEGER NOT NULL,
    bytes_hi INTEGER NOT NULL,
    c2xx     INTEGER NOT NULL,
    c3xx     INTEGER NOT NULL,
    c4xx     INTEGER NOT NULL,
    c5xx     INTEGER NOT NULL,
    c_other  INTEGER NOT NULL,
    PRIMARY KEY (run_id, start, offset)
) WITHOUT ROWID;
CREATE TABLE path (
    run_id   INTEGER NOT NULL,
    request  TEXT    NOT NULL,
    hits     INTEGER NOT NULL,
    bytes    INTEGER NOT NULL,
    bytes_hi INTEGER NOT NULL,
    PRIMARY KEY (run_id, request)
) WITHOUT ROWID;
CREATE TABLE error (
    run_id  INTEGER NOT NULL,
    request TEXT    NOT NULL,
    hits    INTEGER NOT NULL,
    PRIMARY KEY (run_id, request)
) WITHOUT ROWID;
CREATE TABLE referrer (
    run_id   INTEGER NOT NULL,
    referrer TEXT    NOT NULL,
    hits     INTEGER NOT NULL,
    PRIMARY KEY (run_id, referrer)
) WITHOUT ROWID;
CREATE TABLE agent (
    run_id   INTEGER NOT NULL,
    agent    TEXT    NOT NULL,
    hits     INTEGER NOT NULL,
    bytes    INTEGER NOT NULL,
    bytes_hi INTEGER NOT NULL,
    PRIMARY KEY (run_id, agent)
) WITHOUT ROWID;
CREATE TABLE malformed (
    run_id     INTEGER NOT NULL,
    first_line INTEGER NOT NULL,
    count      INTEGER NOT NULL,
    PRIMARY KEY (run_id, first_line)
) WITHOUT ROWID;
)SQL";

}  // namespace quelbrin
