#!/usr/bin/env bash
# tests/reference/goaccess-compare.sh [LOG...]: GoAccess (Debian package goaccess, see
# tools/install-deps) against panels.py on every real log in shared/data/real (or the logs
# given): requests per day and the top paths. Prints per log the numbers on both sides and
# every difference; README.md beside this script says why each one arises. Informative: exits
# 0 whatever the differences, 1 only when a tool fails.
#
# GoAccess runs with the Combined (NASA: Common) format and Apache's date and time formats, and
# with -q (query strings dropped, as panels.py does by default), --no-ip-validation (otherwise
# it refuses NASA's DNS host names and the scan logs' quote-wrapped hosts), --num-tests=0 (it
# otherwise gives up on a log whose first ten lines fail) and --max-items large enough for
# every row.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
python=${PYTHON:-python3}
if [[ $# -eq 0 ]]; then
    set -- "$here"/../../../shared/data/real/*.log
fi
command -v goaccess >/dev/null || { echo "goaccess is not installed (tools/install-deps)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for log in "$@"; do
    format=COMBINED
    [[ $(basename "$log") == nasa-* ]] && format=COMMON
    if ! goaccess "$log" --log-format=$format --date-format='%d/%b/%Y' --time-format='%H:%M:%S' \
        -q --no-ip-validation --num-tests=0 --max-items=1000000 --no-progress \
        -o "$tmp/goaccess.json" 2>"$tmp/goaccess.err"; then
        cat "$tmp/goaccess.err" >&2
        exit 1
    fi
    "$python" "$here/panels.py" --panels time,paths --bucket day "$log" >"$tmp/panels.tsv" || exit 1
    "$python" - "$log" "$tmp/goaccess.json" "$tmp/panels.tsv" <<'EOF' || exit 1
import collections
import json
import os
import sys

log, goaccess_json, panels_tsv = sys.argv[1:]
# GoAccess writes request bytes into its JSON strings as they are, valid UTF-8 or not.
ga = json.loads(open(goaccess_json, "rb").read().decode("utf-8", "surrogateescape"))
general = ga["general"]

ours_days = collections.Counter()
ours_paths = {}
counts = {}
for raw in open(panels_tsv, "rb").read().split(b"\n"):
    f = raw.split(b"\t")
    if f[0] == b"time":  # per local date, whatever the offset (GoAccess ignores it)
        ours_days[f[1][:10].decode().replace("-", "")] += int(f[2])
    elif f[0] == b"path":
        unescape = lambda b: b.replace(b"\\\\", b"\\").decode("utf-8", "surrogateescape")
        ours_paths[(unescape(f[1]), unescape(f[2]))] = int(f[3])
    elif f[0] in (b"lines", b"requests", b"malformed", b"bytes"):
        counts[f[0].decode()] = int(f[1])

ga_days = collections.Counter({r["data"]: r["hits"]["count"] for r in ga["visitors"]["data"]})
# GoAccess files each request under one of three panels; a path's hits are their sum, over
# every protocol it was asked with.
ga_paths = collections.Counter()
for panel in ("requests", "static_requests", "not_found"):
    for r in ga[panel]["data"]:
        ga_paths[(r.get("method", ""), r["data"])] += r["hits"]["count"]

name = os.path.basename(log)
print("%s: lines %d, requests %d, malformed %d | GoAccess total %d, valid %d, failed %d"
      % (name, counts["lines"], counts["requests"], counts["malformed"],
         general["total_requests"], general["valid_requests"], general["failed_requests"]))
unread = sum(v for (method, _), v in ga_paths.items() if method == "---")
print("  bytes: ours %d, GoAccess bandwidth %d; requests GoAccess could not split (method ---): %d"
      % (counts["bytes"], general["bandwidth"], unread))
day_diff = sorted(d for d in set(ours_days) | set(ga_days) if ours_days[d] != ga_days[d])
print("  days: %d ours, %d GoAccess, %d differ%s" % (
    len(ours_days), len(ga_days), len(day_diff),
    "".join(" [%s: %d vs %d]" % (d, ours_days[d], ga_days[d]) for d in day_diff[:6])))


def top(paths, n=10):
    return sorted(paths.items(), key=lambda kv: (-kv[1], kv[0]))[:n]


same = sum(1 for k, v in ours_paths.items() if ga_paths.get(k) == v)
print("  paths: %d ours, %d GoAccess, %d with equal hits; top 10 %s" % (
    len(ours_paths), len(ga_paths), same,
    "equal" if top(ours_paths) == top(ga_paths) else "differ"))
if top(ours_paths) != top(ga_paths):
    for (ok, ov), (gk, gv) in zip(top(ours_paths), top(ga_paths)):
        mark = " " if (ok, ov) == (gk, gv) else "*"
        print("   %s ours %6d %-40.40s GoAccess %6d %-40.40s" % (mark, ov, " ".join(ok), gv,
                                                               " ".join(gk)))
only_ours = [(k, v) for k, v in top(ours_paths, 1000000) if ga_paths.get(k) != v]
for k, v in only_ours[:3]:
    print("   e.g. ours %r %d, GoAccess %d" % (" ".join(k)[:70], v, ga_paths.get(k, 0)))
EOF
done
