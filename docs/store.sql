-- Quelbrin's database of saved runs: schema version 1.
--
-- A file is ours when its application_id is 0x514C4252 ("QLBR", 1363952210) and its schema is
-- the user_version (1 here). The program refuses any other file, and a higher user_version,
-- without writing to it. See docs/store.md for the queries and the migration path.
--
-- Every table of a run is keyed by run_id; the merge of runs is a sum per key. Log text (hosts,
-- paths, referrers, agents, names) is stored as TEXT holding the log's bytes unchanged, which
-- need not be UTF-8; compare it with = or GLOB, which compare bytes.

PRAGMA application_id = 1363952210;
PRAGMA user_version = 1;


-- One row per saved run: the totals of one analysis of one or more logs.
--   label        what --label gave (a server's name, say); '' when none
--   saved_at     when it was saved, UTC (ISO 8601)
--   version      the version of the program that saved it
--   lines        lines read = requests + malformed + filtered
--   requests     well-formed lines counted; malformed: malformed lines; filtered: lines the
--                run's filter left out (see run_filter)
--   bytes, bytes_hi  the exact traffic (sum of the non-negative sizes): bytes_hi * 2^64 + bytes,
--                bytes being the low 64 bits read as a signed integer. Any sum below 2^63
--                (9.2 EB) is stored as itself in bytes with bytes_hi = 0, so SUM(bytes) is
--                exact in practice; the pair is exact always.
--   panels       the panels the run computed, as bits: 1 time, 2 paths, 4 errors,
--                8 referrers, 16 agents, 32 hoststatus; a panel's table is filled only when
--                its bit is set
--   keep_query   1 when paths and errors kept the query string
--   no_time      lines whose time could not be read (time panel)
--   first_*, last_*  the run's earliest and latest line time: local wall-clock seconds since
--                1970 and the offset east of UTC in minutes (instant = local - offset * 60)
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

-- The filter of a run, one row per value: kind 'since' or 'until' (ISO 8601, with an offset
-- when one was given), 'host' (text or CIDR block) or 'status' (a code or a class such as 5xx).
CREATE TABLE run_filter (
    run_id INTEGER NOT NULL,
    kind   TEXT    NOT NULL,
    value  TEXT    NOT NULL
);
CREATE INDEX run_filter_run ON run_filter (run_id);

-- The logs a run read, in order (position from 0).
--   name         as given on the command line ('-' for standard input), file system bytes
--   file_size    bytes read from the file (compressed or not); modified: its mtime, Unix
--                seconds, NULL when it was not a regular file
--   text_size    bytes of text after decompression
--   fingerprint  XXH3-128 of the text (16 bytes): with text_size, what recognises the same log
--                however named or compressed
--   first_time, last_time  the time of its first and last line that have one, as written
--                (ISO 8601 with offset), and the same as numbers (see run)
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

-- Per run and host: hits, exact bytes (as in run, negative sizes included, as the host table
-- counts them), and with the hoststatus panel the counts per status class (else NULL).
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

-- Per run and status code: requests.
CREATE TABLE status (
    run_id INTEGER NOT NULL,
    status INTEGER NOT NULL,
    hits   INTEGER NOT NULL,
    PRIMARY KEY (run_id, status)
) WITHOUT ROWID;

-- The time panel: per run, minute and offset, the requests, exact bytes and status classes.
-- start is the minute's local wall-clock seconds since 1970, offset the log's offset in minutes;
-- hours, days and the hour-of-day and weekday profiles are all sums of these rows.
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

-- The paths panel: per run and request ("METHOD PATH"): hits and exact bytes.
CREATE TABLE path (
    run_id   INTEGER NOT NULL,
    request  TEXT    NOT NULL,
    hits     INTEGER NOT NULL,
    bytes    INTEGER NOT NULL,
    bytes_hi INTEGER NOT NULL,
    PRIMARY KEY (run_id, request)
) WITHOUT ROWID;

-- The errors panel: per run and "STATUS METHOD PATH" of statuses 400 and above: hits.
CREATE TABLE error (
    run_id  INTEGER NOT NULL,
    request TEXT    NOT NULL,
    hits    INTEGER NOT NULL,
    PRIMARY KEY (run_id, request)
) WITHOUT ROWID;

-- The referrers panel: per run and referrer: hits.
CREATE TABLE referrer (
    run_id   INTEGER NOT NULL,
    referrer TEXT    NOT NULL,
    hits     INTEGER NOT NULL,
    PRIMARY KEY (run_id, referrer)
) WITHOUT ROWID;

-- The agents panel: per run and user agent: hits and exact bytes.
CREATE TABLE agent (
    run_id   INTEGER NOT NULL,
    agent    TEXT    NOT NULL,
    hits     INTEGER NOT NULL,
    bytes    INTEGER NOT NULL,
    bytes_hi INTEGER NOT NULL,
    PRIMARY KEY (run_id, agent)
) WITHOUT ROWID;

-- The malformed lines of a run, as runs of consecutive line numbers (numbered within the run,
-- from 1): first_line, and how many follow it.
CREATE TABLE malformed (
    run_id     INTEGER NOT NULL,
    first_line INTEGER NOT NULL,
    count      INTEGER NOT NULL,
    PRIMARY KEY (run_id, first_line)
) WITHOUT ROWID;
