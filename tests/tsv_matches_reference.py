#!/usr/bin/env python3
"""tsv_matches_reference.py PROGRAM.tsv REFERENCE.tsv: exits 0 when the report command's TSV
records (`--report --tsv`, every row) hold the same panels as the independent reference
(tests/reference/panels.py, same options), otherwise prints the differences and exits 1.

The two write some records differently, so both are brought to one form first: every field is
decoded to the log's bytes (each by its own escapes), the program's `path` and `error` keys are
split into their fields, the program's `time` records lose the offset in minutes (its start
already ends with the offset), and the reference's `hoststatus` records lose the hits (the
program's `host` records hold them). Then the records must be equal as multisets. The program's
order is checked on its own: panel rows by hits, highest first, and time rows by instant."""

import collections
import datetime
import re
import sys

TSV_ESCAPES = {b"\\\\": b"\\", b"\\t": b"\t", b"\\n": b"\n", b"\\r": b"\r", b"\\0": b"\0"}
COMPARED = {b"requests", b"malformed", b"lines", b"bytes", b"filtered", b"bucket", b"notime",
            b"time", b"hour", b"weekday", b"path", b"error", b"referrer", b"agent",
            b"hoststatus"}


def unescape(field):
    """Both writers' escapes: the reference writes only the five letter escapes, the program also
    \\xhh, which the reference leaves as the bytes themselves."""
    return re.sub(rb"\\(x[0-9a-f]{2}|[\\tnr0])",
                  lambda m: bytes.fromhex(m.group(0)[2:].decode()) if m.group(1).startswith(b"x")
                  else TSV_ESCAPES[m.group(0)], field)


def read(path):
    with open(path, "rb") as f:
        return [line.split(b"\t") for line in f.read().split(b"\n")[:-1]]


def program_records(rows):
    out = []
    hits = {}
    for kind, *fields in rows:
        if kind == b"host":
            hits[fields[0]] = fields[1]
    for kind, *fields in rows:
        if kind not in COMPARED:
            continue
        if kind == b"time":
            fields = fields[:1] + fields[2:]
        elif kind == b"path":
            fields = fields[0].split(b" ", 1) + fields[1:]
        elif kind == b"error":
            fields = fields[0].split(b" ", 2) + fields[1:]
        elif kind == b"hoststatus":
            fields = [fields[0], hits.get(fields[0], b"?")] + fields[1:]
        out.append(tuple([kind] + [unescape(f) for f in fields]))
    return out


def reference_records(rows):
    return [tuple([kind] + [unescape(f) for f in fields]) for kind, *fields in rows
            if kind in COMPARED]


def instant(start):
    return datetime.datetime.fromisoformat(start.decode()).timestamp()


def check_order(rows):
    """The program's own order: each panel's rows by their hits, highest first; time rows by
    instant, equal instants by offset."""
    problems = []
    hits_field = {b"path": 1, b"error": 1, b"referrer": 1, b"agent": 1}
    last = {}
    hosts = {r[1]: int(r[2]) for r in rows if r[0] == b"host"}
    previous_time = None
    for kind, *fields in rows:
        if kind in hits_field:
            n = int(fields[hits_field[kind]])
        elif kind == b"hoststatus":
            n = hosts[fields[0]]
        elif kind == b"time":
            key = (instant(fields[0]), int(fields[1]))
            if previous_time is not None and key <= previous_time:
                problems.append("time rows out of order at %r" % fields[0])
            previous_time = key
            continue
        else:
            continue
        if kind in last and n > last[kind]:
            problems.append("%s rows not by hits: %d after %d" % (kind.decode(), n, last[kind]))
        last[kind] = n
    return problems


def main(program_path, reference_path):
    program_rows = read(program_path)
    program = collections.Counter(program_records(program_rows))
    reference = collections.Counter(reference_records(read(reference_path)))
    problems = check_order(program_rows)
    only_program = program - reference
    only_reference = reference - program
    for record in sorted(only_program)[:20]:
        problems.append("only in the program:   %r" % (record,))
    for record in sorted(only_reference)[:20]:
        problems.append("only in the reference: %r" % (record,))
    if only_program or only_reference:
        problems.append("%d records only in the program, %d only in the reference" %
                        (sum(only_program.values()), sum(only_reference.values())))
    for p in problems[:60]:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
