#!/usr/bin/env bash
# tests/reference/check-awk.sh [LOG...]: cross-checks panels.py with awk | sort | uniq one-liners
# on every real log in shared/data/real (or the logs given): requests per day, and requests per
# method and path (query dropped). Exits 1 on any disagreement.
#
# Per day, the one-liner and panels.py must agree on every log: awk takes the first
# `[dd/Mon/yyyy:HH:MM:SS +hhmm]` anywhere in the line, panels.py the text between the first `[`
# and the first `]`; in these logs the two are the same text.
#
# Per path, awk's whitespace fields ($6 the method with its opening quote, $7 the path) are
# right only for a request of three words whose last is the protocol. Where it is not, awk's
# fields are wrong, not panels.py's, so the paths are compared on the lines awk can split (the
# same lines handed to both), and the lines it cannot are counted and printed:
#   - nasa-aug95-20k (39 lines): HTTP/0.9-style requests without a protocol (`"GET /ksc.html"`),
#     whose $7 ends in `"`, so the top 10 of the whole log differ by one (`/` 419 against 420);
#   - attack-idn (25): TLS and SOCKS handshakes (escaped binary with spaces), `""`, `"t3 12.1.2"`
#     and `"MGLNDD_..."` sent to the HTTP port: no method, or not three words;
#   - xampp-gyudev (3): `"-"`, the request of a connection that timed out before sending one;
#   - scan-acunetix (175), scan-netsparker (136): attack payloads with backslashes and escaped
#     quotes (`\"`) in the path, which awk's splitting does not know, and one `GET  HTTP/1.1`
#     (two spaces: panels.py reads an empty path, awk the protocol);
#   - the other logs: none.
# panels.py reads those lines by the log format (the request is what lies between its quotes);
# its unit tests hold hand-checked cases of each kind.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
panels=("${PYTHON:-python3}" "$here/panels.py")
if [[ $# -eq 0 ]]; then
    set -- "$here"/../../../shared/data/real/*.log
fi
export LC_ALL=C
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

per_day='
BEGIN { split("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", m, " ")
        for (i = 1; i <= 12; i++) mon[m[i]] = sprintf("%02d", i) }
match($0, /\[[0-9][0-9]\/[A-Z][a-z][a-z]\/[0-9][0-9][0-9][0-9]:[0-9][0-9]:[0-9][0-9]:[0-9][0-9] [-+][0-9][0-9][0-9][0-9]\]/) {
    t = substr($0, RSTART + 1, RLENGTH - 2)
    n[substr(t, 8, 4) "-" mon[substr(t, 4, 3)] "-" substr(t, 1, 2) "T00:00:00" substr(t, 22, 3) ":" substr(t, 25, 2)]++ }
END { for (k in n) print k "\t" n[k] }'
splittable='$6 ~ /^"[^"\\]*$/ && $7 !~ /["\\]/ && $8 ~ /^HTTP\/[0-9.]*"$/'
per_path='{ m = $6; sub(/^"/, "", m); p = $7; sub(/\?.*/, "", p); print m "\t" p }'
# panels.py writes a backslash in a field as \\ (the report's TSV escaping); awk writes it raw.
unescape() { sed -e 's/\\\\/\\/g'; }

for log in "$@"; do
    name=$(basename "$log")
    awk "$per_day" "$log" | sort >"$tmp/awk-days"
    "${panels[@]}" --panels time --bucket day "$log" |
        awk -F'\t' '$1 == "time" { print $2 "\t" $3 }' | sort >"$tmp/py-days"
    days=$(wc -l <"$tmp/py-days")
    if cmp -s "$tmp/awk-days" "$tmp/py-days"; then
        day_result="$days days agree"
    else
        day_result="DAYS DIFFER"
        diff "$tmp/awk-days" "$tmp/py-days" | head -5
        failed=1
    fi

    awk "$splittable" "$log" >"$tmp/split.log"
    lines=$(awk 'END { print NR }' "$log")
    kept=$(wc -l <"$tmp/split.log")
    awk "$per_path" "$tmp/split.log" | sort | uniq -c |
        awk '{ c = $1; sub(/^ *[0-9]+ /, ""); print $0 "\t" c }' | sort >"$tmp/awk-paths"
    "${panels[@]}" --panels paths "$tmp/split.log" |
        awk -F'\t' '$1 == "path" { print $2 "\t" $3 "\t" $4 }' | unescape | sort >"$tmp/py-paths"
    if cmp -s "$tmp/awk-paths" "$tmp/py-paths"; then
        path_result="$(wc -l <"$tmp/py-paths") paths agree on $kept of $lines lines"
    else
        path_result="PATHS DIFFER on $kept of $lines lines"
        diff "$tmp/awk-paths" "$tmp/py-paths" | head -5
        failed=1
    fi
    # The top 10 of the whole log, as `sort | uniq -c | sort -rn | head` shows it: informative
    # only, the lines awk cannot split may change it.
    top_awk=$(awk "$per_path" "$log" | sort | uniq -c | sort -k1,1nr -k2 | head -10 |
        awk '{ print $1 }' | tr '\n' ' ')
    top_py=$("${panels[@]}" --panels paths "$log" | awk -F'\t' '$1 == "path" { print $4 }' |
        sort -nr | head -10 | tr '\n' ' ')
    [[ "$top_awk" == "$top_py" ]] && top="top-10 counts equal" || top="top-10 counts differ"
    printf '%-22s %-16s %s; %s\n' "$name" "$day_result" "$path_result" "$top"
done
exit $failed
