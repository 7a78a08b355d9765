#!/usr/bin/env python3
"""Hand-checked cases for panels.py: every expected record below was worked out by hand from the
log lines beside it, not by running the script.

    python3 -m unittest tests/reference/test_panels.py
"""

import gzip
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PANELS = os.path.join(HERE, "panels.py")


def line(ts, status="200", size="100", host="10.0.0.1", request="GET / HTTP/1.1", tail=""):
    return '%s - - [%s] "%s" %s %s%s' % (host, ts, request, status, size, tail)


def run(text, *options, files=None, expect_rc=0):
    """Runs panels.py over text (a str or bytes log) and returns its records as lists of str
    fields, in natural order."""
    with tempfile.TemporaryDirectory() as tmp:
        paths = []
        for i, content in enumerate(files or [text]):
            path = os.path.join(tmp, "log%d" % i)
            data = content.encode() if isinstance(content, str) else content
            with open(path, "wb") as f:
                f.write(data)
            paths.append(path)
        proc = subprocess.run([sys.executable, PANELS, "--order", "natural", *options, *paths],
                              capture_output=True)
    if proc.returncode != expect_rc:
        raise AssertionError("exit %d: %s" % (proc.returncode, proc.stderr.decode()))
    return [r.split("\t") for r in proc.stdout.decode("utf-8", "surrogateescape").splitlines()]


def kind(records, name):
    return [r[1:] for r in records if r[0] == name]


def value(records, name):
    (row,) = kind(records, name)
    return int(row[0])


class TimeBuckets(unittest.TestCase):
    def test_daylight_saving_end_gives_two_buckets_for_the_repeated_hour_ordered_by_instant(self):
        log = "\n".join([
            line("27/Oct/2024:02:30:00 +0200", "200", "10"),  # 00:30Z
            line("27/Oct/2024:02:10:00 +0100", "404", "20"),  # 01:10Z, the hour again
            line("27/Oct/2024:02:50:00 +0200", "301", "30"),  # 00:50Z
            line("27/Oct/2024:01:59:59 +0200", "500", "40"),  # 23:59:59Z the day before
            line("27/Oct/2024:03:05:00 +0100", "199", "-"),   # 02:05Z
        ]) + "\n"
        records = run(log, "--panels", "time", "--bucket", "hour")
        self.assertEqual(kind(records, "time"), [
            ["2024-10-27T01:00:00+02:00", "1", "40", "0", "0", "0", "1", "0"],
            ["2024-10-27T02:00:00+02:00", "2", "40", "1", "1", "0", "0", "0"],
            ["2024-10-27T02:00:00+01:00", "1", "20", "0", "0", "1", "0", "0"],
            ["2024-10-27T03:00:00+01:00", "1", "0", "0", "0", "0", "0", "1"],
        ])
        # Day buckets: one per offset, the +02:00 day starting at an earlier instant.
        records = run(log, "--panels", "time", "--bucket", "day")
        self.assertEqual([r[:2] for r in kind(records, "time")],
                         [["2024-10-27T00:00:00+02:00", "3"], ["2024-10-27T00:00:00+01:00", "2"]])

    def test_equal_instants_are_ordered_by_offset(self):
        log = line("10/Oct/2012:13:00:00 +0800") + "\n" + line("10/Oct/2012:06:00:00 +0100") + \
            "\n" + line("10/Oct/2012:00:00:00 -0500") + "\n"
        records = run(log, "--panels", "time", "--bucket", "hour")
        self.assertEqual([r[0] for r in kind(records, "time")],
                         ["2012-10-10T00:00:00-05:00", "2012-10-10T06:00:00+01:00",
                          "2012-10-10T13:00:00+08:00"])

    def test_midnight_starts_a_new_minute_hour_and_day_and_a_new_weekday(self):
        log = line("03/Mar/2024:23:59:59 +0000") + "\n" + line("04/Mar/2024:00:00:00 +0000") + "\n"
        for bucket, starts in [
                ("minute", ["2024-03-03T23:59:00+00:00", "2024-03-04T00:00:00+00:00"]),
                ("hour", ["2024-03-03T23:00:00+00:00", "2024-03-04T00:00:00+00:00"]),
                ("day", ["2024-03-03T00:00:00+00:00", "2024-03-04T00:00:00+00:00"])]:
            with self.subTest(bucket=bucket):
                records = run(log, "--panels", "time", "--bucket", bucket)
                self.assertEqual([r[0] for r in kind(records, "time")], starts)
        # 3 March 2024 was a Sunday (7), 4 March a Monday (1).
        self.assertEqual(kind(records, "weekday"), [["1", "1"]] + [[str(d), "0"] for d in
                                                                      range(2, 7)] + [["7", "1"]])
        hours = kind(records, "hour")
        self.assertEqual((hours[0], hours[23]), (["0", "1"], ["23", "1"]))
        self.assertEqual(sum(int(n) for _, n in hours), 2)

    def test_years_leap_days_and_unreadable_times(self):
        log = "\n".join([
            line("31/Dec/1999:23:59:59 +0000"),
            line("01/Jan/2000:00:00:00 +0000"),
            line("29/Feb/2024:12:00:00 +0000"),
            line("29/Feb/2023:12:00:00 +0000"),   # no such day
            line("29/Feb/1900:12:00:00 +0000"),   # 1900 was no leap year
            line("31/Apr/2024:12:00:00 +0000"),   # no such day
            line("01/jan/2031:00:00:00 +0000"),   # month written in the wrong case
            line("01/Jan/2031:24:00:00 +0000"),   # hour out of range
            line("01/Jan/2031:00:00:00 +2400"),   # offset out of range
            line("1/Jan/2031:00:00:00 +0000"),    # one-digit day
            line("01/Jan/2031:00:00:00"),         # no offset
            "10.0.0.1 - - ]x[ \"GET / HTTP/1.1\" 200 5",  # ] before [: well-formed, no time
            line("01/Jan/2031:00:00:00 +0000"),
        ]) + "\n"
        records = run(log, "--panels", "time", "--bucket", "day")
        self.assertEqual(value(records, "requests"), 13)
        self.assertEqual(value(records, "notime"), 9)
        self.assertEqual([r[:2] for r in kind(records, "time")], [
            ["1999-12-31T00:00:00+00:00", "1"], ["2000-01-01T00:00:00+00:00", "1"],
            ["2024-02-29T00:00:00+00:00", "1"], ["2031-01-01T00:00:00+00:00", "1"]])
        # Over 31 years even days are more than 2000 buckets: the automatic size stops at days.
        self.assertEqual(kind(run(log, "--panels", "time"), "bucket"), [["day"]])

    def test_automatic_size_is_the_finest_with_at_most_2000_buckets(self):
        first = line("01/Jan/2024:00:00:00 +0000")
        for last, expected in [("01/Jan/2024:00:00:59 +0000", "minute"),
                               ("02/Jan/2024:09:19:59 +0000", "minute"),  # minutes 0..1999
                               ("02/Jan/2024:09:20:00 +0000", "hour"),    # minute 2000
                               ("24/Mar/2024:07:59:59 +0000", "hour"),    # hours 0..1999
                               ("24/Mar/2024:08:00:00 +0000", "day")]:
            with self.subTest(last=last):
                records = run(first + "\n" + line(last) + "\n", "--panels", "time")
                self.assertEqual(kind(records, "bucket"), [[expected]])
        # Each offset spans buckets of its own: 1001 minutes at +0000 and 1000 at +0100 are
        # 2001 buckets.
        log = "\n".join([line("01/Jan/2024:00:00:00 +0000"), line("01/Jan/2024:16:40:59 +0000"),
                         line("01/Jan/2024:00:00:00 +0100"), line("01/Jan/2024:16:39:00 +0100")])
        self.assertEqual(kind(run(log, "--panels", "time"), "bucket"), [["hour"]])


class Filters(unittest.TestCase):
    LOG = "\n".join([
        line("01/Jan/2024:01:59:59 +0000", host="a"),
        line("01/Jan/2024:02:00:00 +0000", host="b"),
        line("01/Jan/2024:02:59:59 +0000", host="c"),
        line("01/Jan/2024:03:00:00 +0000", host="d"),
        line("not a time", host="e"),
        "malformed line",
    ]) + "\n"

    def hosts(self, *options):
        records = run(self.LOG, "--panels", "hoststatus", *options)
        return [r[0] for r in kind(records, "hoststatus")], value(records, "filtered")

    def test_since_inclusive_until_exclusive_naive_and_with_offsets(self):
        for options, hosts in [
                (["--since", "2024-01-01T02:00", "--until", "2024-01-01T03:00"], ["b", "c"]),
                (["--since", "2024-01-01T02:00:00", "--until", "2024-01-01T02:59:59"], ["b"]),
                (["--until", "2024-01-01T03:00:00+01:00"], ["a"]),    # 02:00Z
                (["--until", "2024-01-01T03:00+0100"], ["a"]),
                (["--since", "2024-01-01T01:00-01:00"], ["b", "c", "d"]),  # from 02:00Z
                (["--since", "2024-01-01T03:00Z"], ["d"]),
                (["--since", "2024-01-01"], ["a", "b", "c", "d"]),
                (["--until", "2024-01-01"], []),
                (["--since", "2024-01-02"], [])]:
            with self.subTest(options=options):
                got, filtered = self.hosts(*options)
                self.assertEqual(got, hosts)
                # e has no readable time: never inside a time window. The malformed line stays
                # malformed and is not filtered.
                self.assertEqual(filtered, 5 - len(hosts))

    def test_malformed_stays_malformed_and_lines_count_everything(self):
        records = run(self.LOG, "--panels", "time", "--host", "zzz")
        self.assertEqual([value(records, k) for k in ("lines", "requests", "malformed",
                                                      "filtered")], [6, 0, 1, 5])

    def test_offset_filter_compares_instants_across_a_daylight_saving_change(self):
        log = line("27/Oct/2024:02:30:00 +0200", host="x") + "\n" + \
            line("27/Oct/2024:02:10:00 +0100", host="y") + "\n"
        # Naive: both wall-clock times are at or after 02:15 only for x.
        self.assertEqual([r[0] for r in kind(run(log, "--panels", "hoststatus", "--since",
                                                 "2024-10-27T02:15"), "hoststatus")], ["x"])
        # Instants: 00:30Z and 01:10Z; from 01:00Z on only y.
        self.assertEqual([r[0] for r in kind(run(log, "--panels", "hoststatus", "--since",
                                                 "2024-10-27T01:00Z"), "hoststatus")], ["y"])

    def test_cidr_edges(self):
        hosts = ["10.0.0.0", "10.0.0.3", "10.0.0.4", "9.255.255.255", "10.0.0.01", "10.0.0.3x",
                 "::ffff:10.0.0.1", "2001:db8::", "2001:db8:ffff:ffff:ffff:ffff:ffff:ffff",
                 "2001:db9::", "2001:DB8::1", "fe80::1%eth0", "www.example.com", ""]
        log = "\n".join(line("01/Jan/2024:00:00:00 +0000", host=h) for h in hosts) + "\n"
        for blocks, expected in [
                (["10.0.0.0/30"], ["10.0.0.0", "10.0.0.3"]),
                (["10.0.0.3/32"], ["10.0.0.3"]),
                (["10.0.0.2/31"], ["10.0.0.3"]),            # host bits set: the block holding it
                (["0.0.0.0/0"], ["10.0.0.0", "10.0.0.3", "10.0.0.4", "9.255.255.255"]),
                (["10.0.0.0/8"], ["10.0.0.0", "10.0.0.3", "10.0.0.4"]),  # mapped one not folded
                (["::ffff:10.0.0.0/104"], ["::ffff:10.0.0.1"]),
                (["2001:db8::/32"], ["2001:DB8::1", "2001:db8::",
                                     "2001:db8:ffff:ffff:ffff:ffff:ffff:ffff"]),
                (["2001:db8::/128"], ["2001:db8::"]),
                (["::/0"], ["2001:DB8::1", "2001:db8::", "2001:db8:ffff:ffff:ffff:ffff:ffff:ffff",
                            "2001:db9::", "::ffff:10.0.0.1"]),
                (["www.example.com", "10.0.0.4/32"], ["10.0.0.4", "www.example.com"]),
                (["10.0.0.01"], ["10.0.0.01"]),              # exact text
                ([""], [""])]:
            with self.subTest(blocks=blocks):
                options = [a for b in blocks for a in ("--host", b)]
                records = run(log, "--panels", "hoststatus", *options)
                self.assertEqual([r[0] for r in kind(records, "hoststatus")], sorted(expected))
        for bad in ["10.0.0.0/33", "2001:db8::/129", "10.0.0.0/x", "10.0.0.0/"]:
            with self.subTest(bad=bad):
                run(log, "--host", bad, expect_rc=2)

    def test_status_codes_and_classes(self):
        statuses = ["199", "200", "299", "300", "399", "400", "404", "499", "500", "501", "599",
                    "600", "0", "abc", "-1", "99999999999"]
        log = "\n".join(line("01/Jan/2024:00:00:00 +0000", status=s, host="h" + s)
                        for s in statuses) + "\n"
        for options, expected in [
                (["--status", "4xx"], ["400", "404", "499"]),
                (["--status", "4xx", "--status", "500"], ["400", "404", "499", "500"]),
                (["--status", "1xx"], ["199"]),
                (["--status", "0"], ["0", "abc"]),        # atoi of "abc" is 0
                (["--status", "2147483647"], ["99999999999"])]:
            with self.subTest(options=options):
                records = run(log, "--panels", "hoststatus", *options)
                self.assertEqual(sorted(r[0][1:] for r in kind(records, "hoststatus")),
                                 sorted(expected))
        for bad in ["4x", "6xx", "x", "-1", "40 4"]:
            with self.subTest(bad=bad):
                run(log, "--status", bad, expect_rc=2)
        # The classes of the panels: 2xx 3xx 4xx 5xx other.
        records = run(log, "--panels", "hoststatus")
        classes = {r[0][1:]: r[2:] for r in kind(records, "hoststatus")}
        for status, column in [("199", 4), ("200", 0), ("299", 0), ("300", 1), ("399", 1),
                               ("499", 2), ("599", 3), ("600", 4), ("abc", 4), ("-1", 4),
                               ("99999999999", 4)]:
            with self.subTest(status=status):
                self.assertEqual(classes[status], ["1" if i == column else "0" for i in range(5)])

    def test_bad_times_are_usage_errors(self):
        for bad in ["2024-1-01", "2024-02-30", "2024-01-01T24:00", "2024-01-01 10:00",
                    "2024-01-01T10:00+2400", "2024-01-01T10", "yesterday"]:
            with self.subTest(bad=bad):
                run(self.LOG, "--since", bad, expect_rc=2)


class Fields(unittest.TestCase):
    def test_request_referrer_agent_and_sizes(self):
        ts = "01/Jan/2024:00:00:00 +0000"
        log = "\n".join([
            line(ts, request=r'GET /a\"b?x=1 HTTP/1.1', size="-", tail=' "-" "A"'),
            line(ts, request="-", status="408", size="-"),
            line(ts, request="GET /only", size="-5", tail=' "" "B'),   # unclosed agent
            line(ts, request="GET  /two-spaces HTTP/1.1", size="99999999999",
                 tail=' "http://r/" ""'),
            line(ts, request="POST /a\tb?q HTTP/1.1", status="500", size="7",
                 tail=' "-"  "C"'),                                    # two spaces: no agent
            line(ts, request=r"GET /c\\", status="404", size="3", tail=" - \"D\""),
        ]) + "\n"
        records = run(log)
        self.assertEqual(kind(records, "path"), [
            ["", "-", "1", "0"],
            ["GET", "", "1", "2147483647"],
            ["GET", r'/a\\"b', "1", "0"],
            ["GET", r"/c\\\\", "1", "3"],
            ["GET", "/only", "1", "0"],
            ["POST", r"/a\tb", "1", "7"]])
        self.assertEqual(kind(records, "error"), [["404", "GET", r"/c\\\\", "1"],
                                                  ["408", "", "-", "1"],
                                                  ["500", "POST", r"/a\tb", "1"]])
        self.assertEqual(kind(records, "referrer"), [["", "1"], ["-", "4"], ["http://r/", "1"]])
        self.assertEqual(kind(records, "agent"), [["", "1", "2147483647"], ["-", "4", "10"],
                                                  ["A", "1", "0"]])
        self.assertEqual(value(records, "bytes"), 2147483647 + 10)
        kept = run(log, "--panels", "paths", "--keep-query")
        self.assertIn(["GET", r'/a\\"b?x=1', "1", "0"], kind(kept, "path"))
        self.assertIn(["POST", r"/a\tb?q", "1", "7"], kind(kept, "path"))

    def test_line_rules_gzip_and_several_logs(self):
        ts = "[01/Jan/2024:00:00:00 +0000]"
        text = "\n".join([
            'h1 - - %s "GET / HTTP/1.1" 200 5' % ts,
            'h2 - - %s "GET / HTTP/1.1" 200' % ts,            # no space after the status
            'h3 - - %s "GET / HTTP/1.1 200 5' % ts,           # one quote
            'h4 - - %s "GET /\\" 200 5' % ts,                 # the quote is escaped
            'h5 - - %s "GET /\\\\" 200 5' % ts,               # the backslash is escaped
            'h6 - - %s "GET / HTTP/1.1" 200 5\r' % ts,        # CR LF
            "",
            'h7 - - %s "GET / HTTP/1.1" 200 5' % ts,          # no final line feed
        ])
        records = run(text, "--panels", "hoststatus")
        self.assertEqual([value(records, k) for k in ("lines", "requests", "malformed")],
                         [8, 4, 4])
        self.assertEqual([r[0] for r in kind(records, "hoststatus")], ["h1", "h5", "h6", "h7"])
        two_members = gzip.compress(text.encode()) + gzip.compress(b'\nh8 - - [x] "-" 1 2')
        self.assertEqual(run(two_members, "--panels", "hoststatus")[:3],
                         [["requests", "5"], ["malformed", "4"], ["lines", "9"]])
        # Several logs are one text: a log without a final line feed runs into the next.
        records = run(None, "--panels", "hoststatus", files=[text, "x\n"])
        self.assertEqual(value(records, "lines"), 8)
        self.assertIn(["h7", "1", "1", "0", "0", "0", "0"], kind(records, "hoststatus"))
        self.assertEqual(kind(records, "hoststatus")[-1][0], "h7")

    def test_overlong_line_is_one_malformed_line(self):
        limit = 16 * 1024 * 1024
        head = b'h - - [x] "GET / HTTP/1.1" 200 5 "-" "'
        fits = head + b"a" * (limit - len(head) - 1) + b'"'
        self.assertEqual(len(fits), limit)
        log = fits + b"\n" + fits + b"a\n" + b'g - - [x] "-" 200 5\n'
        records = run(log, "--panels", "hoststatus")
        self.assertEqual([value(records, k) for k in ("lines", "requests", "malformed")],
                         [3, 2, 1])


if __name__ == "__main__":
    unittest.main()
