#!/usr/bin/env python3
"""json_matches_tsv.py REPORT.json REPORT.tsv: exits 0 when the JSON document is strictly valid
UTF-8 and JSON, and holds the same numbers and rows, in the same order, as the TSV records of the
same run (both written with every row); otherwise prints the first difference and exits 1.

Both outputs are decoded back to the log's bytes the way docs/json.md and docs/tsv.md tell a
reader to, so the comparison also checks that the two escapes agree on every text."""

import json
import re
import sys

TSV_ESCAPES = {b"\\\\": b"\\", b"\\t": b"\t", b"\\n": b"\n", b"\\r": b"\r", b"\\0": b"\0"}


def tsv_bytes(field):
    return re.sub(rb"\\(x[0-9a-f]{2}|[\\tnr0])",
                  lambda m: bytes.fromhex(m.group(0)[2:].decode()) if m.group(1).startswith(b"x")
                  else TSV_ESCAPES[m.group(0)], field)


def json_bytes(value):
    return re.sub(rb"\\(\\|x([0-9a-f]{2}))",
                  lambda m: b"\\" if m.group(2) is None else bytes.fromhex(m.group(2).decode()),
                  value.encode("utf-8"))


def records(path):
    out = {}
    with open(path, "rb") as f:
        for line in f.read().split(b"\n")[:-1]:
            kind, *fields = line.split(b"\t")
            out.setdefault(kind.decode(), []).append([tsv_bytes(x) for x in fields])
    return out


def text(n):
    return str(n).encode()


def main(json_path, tsv_path):
    with open(json_path, "rb") as f:
        raw = f.read()
    raw.decode("utf-8")  # strictly: a byte that is not UTF-8 raises
    doc = json.loads(raw)
    tsv = records(tsv_path)

    def same(name, got, want):
        if got != want:
            for i, (g, w) in enumerate(zip(got, want)):
                if g != w:
                    print("%s: row %d: json %r, tsv %r" % (name, i, g, w))
                    break
            else:
                print("%s: %d rows in json, %d in tsv" % (name, len(got), len(want)))
            sys.exit(1)

    for key in ("requests", "malformed", "lines", "bytes"):
        same(key, [[text(doc[key])]], tsv[key])
    same("bytes_text", [[doc["bytes_text"].encode()]], tsv["bytes"])
    same("filtered", [[text(doc["filtered"])]], tsv.get("filtered", [[b"0"]]))
    same("hosts", [[json_bytes(h["host"]), text(h["hits"]), text(h["bytes"])] for h in doc["hosts"]],
         [r[:3] for r in tsv.get("host", [])])
    same("statuses", [[text(s["status"]), text(s["count"])] for s in doc["statuses"]],
         [r[:2] for r in tsv.get("status", [])])
    same("malformed_lines", [[text(n)] for n in doc["malformed_lines"]], tsv.get("bad", []))
    classes = ("2xx", "3xx", "4xx", "5xx", "other")
    if "time" in doc:
        t = doc["time"]
        same("bucket", [[t["bucket"].encode()]], tsv["bucket"])
        same("notime", [[text(t["notime"])]], tsv["notime"])
        same("time", [[r["start"].encode(), text(r["offset"]), text(r["requests"]),
                       text(r["bytes"])] + [text(r[c]) for c in classes] for r in t["rows"]],
             tsv.get("time", []))
        same("hours", [[text(h), text(n)] for h, n in enumerate(t["hours"])], tsv["hour"])
        same("weekdays", [[text(d + 1), text(n)] for d, n in enumerate(t["weekdays"])],
             tsv["weekday"])
    elif "bucket" in tsv:
        same("time", [], tsv["bucket"])
    panels = [
        ("paths", "path", lambda r: [json_bytes(r["method"]) + b" " + json_bytes(r["path"]),
                                     text(r["hits"]), text(r["bytes"])]),
        ("errors", "error", lambda r: [text(r["status"]) + b" " + json_bytes(r["method"]) + b" " +
                                       json_bytes(r["path"]), text(r["hits"])]),
        ("referrers", "referrer", lambda r: [json_bytes(r["referrer"]), text(r["hits"])]),
        ("agents", "agent", lambda r: [json_bytes(r["agent"]), text(r["hits"]), text(r["bytes"])]),
        ("hoststatus", "hoststatus",
         lambda r: [json_bytes(r["host"])] + [text(r[c]) for c in classes]),
    ]
    for key, kind, row in panels:
        same(key, [row(r) for r in doc.get(key, [])], tsv.get(kind, []))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
