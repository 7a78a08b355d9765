#!/usr/bin/env python3
"""Reference computation of the panels of an Apache access log, for checking the report command.

    panels.py [--panels LIST] [--bucket auto|minute|hour|day] [--keep-query]
              [--since T] [--until T] [--host H]... [--status S]...
              [--order canonical|natural] LOG...

Written from the log format itself (Apache's Common and Combined Log Formats as mod_log_config
writes them) and from the panel rules of this project, independently of the C++ code, in plain
Python without third-party modules. It prints the TSV records that `quelbrin --report --tsv`
prints for the same options, as raw integers:

    lines N, requests N, malformed N, bytes N, filtered N (only with a filter)
    bucket minute|hour|day, notime N,
    time START REQUESTS BYTES 2XX 3XX 4XX 5XX OTHER     (START: 2012-10-10T13:00:00+08:00)
    hour 0..23 N, weekday 1..7 N                        (all of them, zeros included)
    path METHOD PATH HITS BYTES
    error STATUS METHOD PATH HITS
    referrer REFERRER HITS
    agent AGENT HITS BYTES
    hoststatus HOST HITS 2XX 3XX 4XX 5XX OTHER

Text fields are escaped as the report's TSV escapes them (backslash, TAB, LF, CR and NUL as \\,
\t, \n, \r and \0; every other byte as it is). --order canonical (the default) prints the records
sorted as byte strings (the order of `LC_ALL=C sort`), so that a test compares them with the
program's records sorted the same way; --order natural prints them by record type, time rows by
instant (equal instants by offset), profiles by hour and weekday, table rows by key.

LOG is a file, or - for standard input; gzip files (also of several members) are recognised by
their first bytes. Several logs are read as one text, as the report command reads them.
"""

import argparse
import datetime
import gzip
import os
import re
import socket
import sys

# A line longer than this (bytes before its line feed) is one malformed line.
MAX_LINE = 16 * 1024 * 1024
INT_MIN = -(2**31)
INT_MAX = 2**31 - 1
SPACES = b" \t\n\v\f\r"  # what C's isspace() skips in the "C" locale
MONTHS = {m.encode(): i + 1 for i, m in enumerate(
    ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"])}
BUCKETS = {"minute": 60, "hour": 3600, "day": 86400}
MAX_AUTO_BUCKETS = 2000
PANELS = ["time", "paths", "errors", "referrers", "agents", "hoststatus"]
EPOCH_ORDINAL = datetime.date(1970, 1, 1).toordinal()


class UsageError(Exception):
    pass


# ---- reading ----------------------------------------------------------------------------------

def open_log(path):
    raw = sys.stdin.buffer if path == "-" else open(path, "rb")
    head = raw.peek(4)[:4] if hasattr(raw, "peek") else b""
    if head[:2] == b"\x1f\x8b":
        return gzip.GzipFile(fileobj=raw, mode="rb")
    if head == b"\x28\xb5\x2f\xfd":
        raise UsageError("%s: zstd data (the standard library has no zstd; zstd -dc it)" % path)
    return raw


def chunks(paths, size=1 << 20):
    for path in paths:
        stream = open_log(path)
        while True:
            block = stream.read(size)
            if not block:
                break
            yield block


def lines(paths):
    """The lines of the logs read as one text: bytes without the line feed (and without a
    carriage return right before it), or None for a line longer than MAX_LINE. A last line
    without a line feed counts too."""
    pending = []
    pending_len = 0
    overlong = False
    for block in chunks(paths):
        start = 0
        while True:
            lf = block.find(b"\n", start)
            if lf < 0:
                piece = block[start:]
                if not overlong:
                    pending.append(piece)
                    pending_len += len(piece)
                    if pending_len > MAX_LINE:
                        overlong, pending, pending_len = True, [], 0
                break
            piece = block[start:lf]
            start = lf + 1
            if overlong or pending_len + len(piece) > MAX_LINE:
                yield None
            else:
                pending.append(piece)
                line = b"".join(pending)
                yield line[:-1] if line.endswith(b"\r") else line
            overlong, pending, pending_len = False, [], 0
    if overlong:
        yield None
    elif pending_len:
        yield b"".join(pending)


# ---- one line -----------------------------------------------------------------------------

def atoi(text):
    """C's atoi, saturating at the signed 32-bit limits: leading white space, a sign, digits up
    to the first other byte; no digits give 0."""
    i, n = 0, len(text)
    while i < n and text[i] in SPACES:
        i += 1
    negative = False
    if i < n and text[i] in b"+-":
        negative = text[i] == 0x2D
        i += 1
    j = i
    while j < n and 0x30 <= text[j] <= 0x39:
        j += 1
    digits = text[i:j].lstrip(b"0")
    if len(digits) > 11:
        value = INT_MAX + 1  # beyond the range whatever the rest
    else:
        value = int(digits) if digits else 0
    value = -value if negative else value
    return max(INT_MIN, min(INT_MAX, value))


def closing_quote(line, start):
    """The first double quote at or after start that no backslash escapes (one preceded by an
    even number of backslashes, as Apache writes \\" for a quote and \\\\ for a backslash)."""
    while True:
        q = line.find(b'"', start)
        if q < 0:
            return -1
        k = q
        while k > start and line[k - 1] == 0x5C:
            k -= 1
        if (q - k) % 2 == 0:
            return q
        start = q + 1


def split_line(line):
    """The delimiters of a log line, located, not validated, or None for a malformed line:
    (host end, [ , ], opening quote, closing quote, space before status, space before size)."""
    s1 = line.find(b" ")
    lb = line.find(b"[")
    rb = line.find(b"]")
    if s1 < 0 or lb < 0 or rb < 0:
        return None
    q1 = line.find(b'"', rb)
    if q1 < 0:
        return None
    q2 = closing_quote(line, q1 + 1)
    if q2 < 0:
        return None
    s2 = line.find(b" ", q2)
    if s2 < 0:
        return None
    s3 = line.find(b" ", s2 + 1)
    if s3 < 0:
        return None
    return s1, lb, rb, q1, q2, s2, s3


def days_in_month(year, month):
    if month == 2:
        leap = year % 4 == 0 and (year % 100 != 0 or year % 400 == 0)
        return 29 if leap else 28
    return 30 if month in (4, 6, 9, 11) else 31


def parse_time(text):
    """`dd/Mon/yyyy:HH:MM:SS +hhmm` to (local seconds since 1970-01-01 as if UTC, offset in
    minutes), or None. Every field has its exact width and range; the month is Apache's English
    abbreviation, case as written."""
    if len(text) != 26 or text[2:3] != b"/" or text[6:7] != b"/" or text[11:12] != b":" \
            or text[14:15] != b":" or text[17:18] != b":" or text[20:21] != b" " \
            or text[21:22] not in (b"+", b"-"):
        return None
    fields = (text[0:2], text[7:11], text[12:14], text[15:17], text[18:20], text[22:24],
              text[24:26])
    if not all(len(f) and all(0x30 <= c <= 0x39 for c in f) for f in fields):
        return None
    day, year, hour, minute, second, off_h, off_m = (int(f) for f in fields)
    month = MONTHS.get(text[3:6])
    if month is None or year < 1 or not 1 <= day <= days_in_month(year, month) \
            or hour > 23 or minute > 59 or second > 59 or off_h > 23 or off_m > 59:
        return None
    offset = (off_h * 60 + off_m) * (-1 if text[21:22] == b"-" else 1)
    days = datetime.date(year, month, day).toordinal() - EPOCH_ORDINAL
    return days * 86400 + hour * 3600 + minute * 60 + second, offset


def quoted_after(line, pos):
    """The text of a quoted field starting at pos, and the position of its closing quote; or
    (None, -1) when pos holds no quote or the field is not closed."""
    if line[pos:pos + 1] != b'"':
        return None, -1
    end = closing_quote(line, pos + 1)
    if end < 0:
        return None, -1
    return line[pos + 1:end], end


def referrer_agent(line, s3):
    """The Combined format's ` "referrer" "agent"` after the size field; "-" for an absent or
    unquoted field (a quoted empty field stays empty)."""
    s4 = line.find(b" ", s3 + 1)
    if s4 < 0:
        return b"-", b"-"
    referrer, end = quoted_after(line, s4 + 1)
    if referrer is None:
        return b"-", b"-"
    agent = None
    if line[end + 1:end + 2] == b" ":
        agent, _ = quoted_after(line, end + 2)
    return referrer, b"-" if agent is None else agent


def method_path(request, keep_query):
    sp = request.find(b" ")
    if sp < 0:
        method, path = b"", request
    else:
        method, rest = request[:sp], request[sp + 1:]
        sp2 = rest.find(b" ")
        path = rest if sp2 < 0 else rest[:sp2]
    if not keep_query:
        q = path.find(b"?")
        if q >= 0:
            path = path[:q]
    return method, path


def status_class(status):
    """0..4 for 2xx, 3xx, 4xx, 5xx, other (1xx, 0, negatives and 600 up included)."""
    return status // 100 - 2 if 200 <= status <= 599 else 4


# ---- filters ------------------------------------------------------------------------------

FILTER_TIME = re.compile(r"([0-9]{4})-([0-9]{2})-([0-9]{2})"
                         r"(?:T([0-9]{2}):([0-9]{2})(?::([0-9]{2}))?)?"
                         r"(Z|[+-][0-9]{2}:?[0-9]{2})?")


def parse_filter_time(text):
    """`YYYY-MM-DD`, `YYYY-MM-DDTHH:MM` or `YYYY-MM-DDTHH:MM:SS`, then optionally `Z`, `+HH:MM`,
    `+HHMM` or `-...`. Returns (seconds since 1970 of the naive date-time, offset minutes or
    None)."""
    m = FILTER_TIME.fullmatch(text)
    if m is None:
        raise UsageError("not an ISO 8601 date or date-time: %r" % text)
    y, mo, d, hh, mi, ss, zone = m.groups()
    try:
        when = datetime.datetime(int(y), int(mo), int(d), int(hh or 0), int(mi or 0), int(ss or 0))
    except ValueError:
        raise UsageError("no such date or time: %r" % text) from None
    offset = None
    if zone == "Z":
        offset = 0
    elif zone:
        digits = zone[1:].replace(":", "")
        if len(digits) != 4 or int(digits[:2]) > 23 or int(digits[2:]) > 59:
            raise UsageError("bad offset in %r" % text)
        offset = (int(digits[:2]) * 60 + int(digits[2:])) * (-1 if zone[0] == "-" else 1)
    days = when.date().toordinal() - EPOCH_ORDINAL
    return days * 86400 + when.hour * 3600 + when.minute * 60 + when.second, offset


def parse_host_filter(text):
    """Exact host text, or a CIDR block `a.b.c.d/n` or `x::/n`: ("text", bytes) or
    (family, network as int, prefix length, address bits)."""
    raw = os.fsencode(text)
    if "/" in text:
        address, _, length = text.rpartition("/")
        for family, bits in ((socket.AF_INET, 32), (socket.AF_INET6, 128)):
            try:
                packed = socket.inet_pton(family, address)
            except (OSError, ValueError):
                continue
            if not length.isascii() or not length.isdigit() or int(length) > bits:
                raise UsageError("bad prefix length in %r" % text)
            n = int(length)
            mask = ((1 << n) - 1) << (bits - n)
            return family, int.from_bytes(packed, "big") & mask, mask, bits
    return "text", raw


def host_matches(host, filters, cache):
    for f in filters:
        if f[0] == "text":
            if host == f[1]:
                return True
            continue
        family, network, mask, _ = f
        key = (host, family)
        value = cache.get(key, False)
        if value is False:
            value = None
            try:
                text = host.decode("ascii")
                if "\x00" not in text:
                    value = int.from_bytes(socket.inet_pton(family, text), "big")
            except (UnicodeDecodeError, OSError, ValueError):
                value = None
            if len(cache) < 1000000:
                cache[key] = value
        if value is not None and value & mask == network:
            return True
    return False


def parse_status_filter(text):
    """A code (`404`) or a class (`1xx`..`5xx`): the range of statuses it matches."""
    if len(text) == 3 and text[0] in "12345" and text[1:].lower() == "xx":
        low = int(text[0]) * 100
        return low, low + 99
    if text.isascii() and text.isdigit() and len(text) <= 10:
        return int(text), int(text)
    raise UsageError("not a status code or class: %r" % text)


class LineFilter:
    def __init__(self, args):
        self.since = parse_filter_time(args.since) if args.since else None
        self.until = parse_filter_time(args.until) if args.until else None
        self.hosts = [parse_host_filter(h) for h in args.host or []]
        self.statuses = [parse_status_filter(s) for s in args.status or []]
        self.active = bool(self.since or self.until or self.hosts or self.statuses)
        self.cache = {}

    @staticmethod
    def _at_or_after(when, bound):
        """when: (local seconds, offset minutes); bound: (seconds, offset or None)."""
        seconds, offset = bound
        if offset is None:
            return when[0] >= seconds  # naive: the line's own wall-clock time
        return when[0] - when[1] * 60 >= seconds - offset * 60

    def matches(self, when, host, status):
        if self.since or self.until:
            if when is None:
                return False
            if self.since and not self._at_or_after(when, self.since):
                return False
            if self.until and self._at_or_after(when, self.until):
                return False
        if self.hosts and not host_matches(host, self.hosts, self.cache):
            return False
        if self.statuses and not any(lo <= status <= hi for lo, hi in self.statuses):
            return False
        return True


# ---- the run ------------------------------------------------------------------------------

class Panels:
    def __init__(self, args):
        self.asked = set(PANELS if args.panels == "all" else args.panels.split(","))
        unknown = self.asked - set(PANELS)
        if unknown:
            raise UsageError("unknown panel: %s" % ",".join(sorted(unknown)))
        self.keep_query = args.keep_query
        self.filter = LineFilter(args)
        self.bucket = args.bucket
        self.need_time = "time" in self.asked or bool(self.filter.since or self.filter.until)
        self.lines = self.requests = self.malformed = self.filtered = self.bytes = 0
        self.notime = 0
        self.minutes = {}   # (local minute start, offset) -> [requests, bytes, 5 classes]
        self.hours = [0] * 24
        self.weekdays = [0] * 7
        self.paths = {}     # (method, path) -> [hits, bytes]
        self.errors = {}    # (status, method, path) -> hits
        self.referrers = {}
        self.agents = {}    # agent -> [hits, bytes]
        self.hoststatus = {}  # host -> [hits, 5 classes]

    def add(self, line):
        self.lines += 1
        where = None if line is None else split_line(line)
        if where is None:
            self.malformed += 1
            return
        s1, lb, rb, q1, q2, s2, s3 = where
        status = atoi(line[s2 + 1:s3])
        size = atoi(line[s3 + 1:])
        host = line[:s1]
        when = parse_time(line[lb + 1:rb]) if self.need_time and lb < rb else None
        if self.filter.active and not self.filter.matches(when, host, status):
            self.filtered += 1
            return
        self.requests += 1
        nbytes = max(size, 0)
        self.bytes += nbytes
        cls = status_class(status)
        if "time" in self.asked:
            if when is None:
                self.notime += 1
            else:
                # Kept per minute (every bucket is whole minutes, every offset too) and folded
                # into buckets at the end, when the span has decided the automatic size.
                local = when[0]
                row = self.minutes.setdefault((local - local % 60, when[1]), [0] * 7)
                row[0] += 1
                row[1] += nbytes
                row[2 + cls] += 1
                self.hours[local // 3600 % 24] += 1
                self.weekdays[(local // 86400 + 3) % 7] += 1  # 1970-01-01 was a Thursday
        if self.asked & {"paths", "errors"}:
            method, path = method_path(line[q1 + 1:q2], self.keep_query)
            if "paths" in self.asked:
                row = self.paths.setdefault((method, path), [0, 0])
                row[0] += 1
                row[1] += nbytes
            if "errors" in self.asked and status >= 400:
                key = (status, method, path)
                self.errors[key] = self.errors.get(key, 0) + 1
        if self.asked & {"referrers", "agents"}:
            referrer, agent = referrer_agent(line, s3)
            if "referrers" in self.asked:
                self.referrers[referrer] = self.referrers.get(referrer, 0) + 1
            if "agents" in self.asked:
                row = self.agents.setdefault(agent, [0, 0])
                row[0] += 1
                row[1] += nbytes
        if "hoststatus" in self.asked:
            row = self.hoststatus.setdefault(host, [0, 0, 0, 0, 0, 0])
            row[0] += 1
            row[1 + cls] += 1

    def bucket_size(self):
        if self.bucket != "auto":
            return BUCKETS[self.bucket]
        # The finest size whose buckets over the span of readable times number at most 2000:
        # per offset, from the bucket of the earliest local time to that of the latest, summed
        # over the offsets (each offset has buckets of its own).
        spans = {}
        for local, offset in self.minutes:
            low, high = spans.get(offset, (local, local))
            spans[offset] = (min(low, local), max(high, local))
        for size in (60, 3600, 86400):
            count = sum(high // size - low // size + 1 for low, high in spans.values())
            if count <= MAX_AUTO_BUCKETS:
                return size
        return 86400

    def time_rows(self, size):
        buckets = {}
        for (local, offset), row in self.minutes.items():
            key = (local - local % size, offset)
            acc = buckets.setdefault(key, [0] * 7)
            for i, v in enumerate(row):
                acc[i] += v
        # By instant (local start minus offset), equal instants by offset.
        return sorted(buckets.items(), key=lambda kv: (kv[0][0] - kv[0][1] * 60, kv[0][1]))

    def records(self):
        out = []

        def rec(*fields):
            out.append(b"\t".join(f if isinstance(f, bytes) else str(f).encode() for f in fields))

        rec("requests", self.requests)
        rec("malformed", self.malformed)
        rec("lines", self.lines)
        rec("bytes", self.bytes)
        if self.filter.active:
            rec("filtered", self.filtered)
        if "time" in self.asked:
            size = self.bucket_size()
            rec("bucket", {60: "minute", 3600: "hour", 86400: "day"}[size])
            rec("notime", self.notime)
            for (start, offset), row in self.time_rows(size):
                rec("time", iso(start, offset), *row)
            for h, n in enumerate(self.hours):
                rec("hour", h, n)
            for d, n in enumerate(self.weekdays):
                rec("weekday", d + 1, n)
        for (method, path), (hits, nbytes) in sorted(self.paths.items()):
            rec("path", esc(method), esc(path), hits, nbytes)
        for (status, method, path), hits in sorted(self.errors.items()):
            rec("error", status, esc(method), esc(path), hits)
        for referrer, hits in sorted(self.referrers.items()):
            rec("referrer", esc(referrer), hits)
        for agent, (hits, nbytes) in sorted(self.agents.items()):
            rec("agent", esc(agent), hits, nbytes)
        for host, row in sorted(self.hoststatus.items()):
            rec("hoststatus", esc(host), *row)
        return out


def iso(local, offset):
    days, second = divmod(local, 86400)
    date = datetime.date.fromordinal(days + EPOCH_ORDINAL)
    sign = "-" if offset < 0 else "+"
    return "%04d-%02d-%02dT%02d:%02d:%02d%s%02d:%02d" % (
        date.year, date.month, date.day, second // 3600, second // 60 % 60, second % 60, sign,
        abs(offset) // 60, abs(offset) % 60)


ESCAPES = {0x5C: b"\\\\", 0x09: b"\\t", 0x0A: b"\\n", 0x0D: b"\\r", 0x00: b"\\0"}


def esc(field):
    if not any(c in field for c in b"\\\t\n\r\x00"):
        return field
    return b"".join(ESCAPES.get(c, bytes((c,))) for c in field)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--panels", default="all")
    parser.add_argument("--bucket", choices=["auto", "minute", "hour", "day"], default="auto")
    parser.add_argument("--keep-query", action="store_true")
    parser.add_argument("--since")
    parser.add_argument("--until")
    parser.add_argument("--host", action="append")
    parser.add_argument("--status", action="append")
    parser.add_argument("--order", choices=["canonical", "natural"], default="canonical")
    parser.add_argument("logs", nargs="+")
    args = parser.parse_args(argv)
    try:
        panels = Panels(args)
    except UsageError as e:
        parser.error(str(e))
    try:
        for line in lines(args.logs):
            panels.add(line)
    except UsageError as e:
        parser.error(str(e))
    except OSError as e:
        print("panels.py: %s" % e, file=sys.stderr)
        return 1
    records = panels.records()
    if args.order == "canonical":
        records.sort()
    out = sys.stdout.buffer
    for r in records:
        out.write(r + b"\n")
    out.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
