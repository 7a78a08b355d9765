// quelbrin-loggen: writes a realistic Apache access log, deterministically from a seed.
//
//   quelbrin-loggen [--format combined|common] [--seed N] [--hosts N] (--lines N | --bytes N)
//   quelbrin-loggen [--format combined|common] [--seed N] --unique-hosts N
//
// Traffic looks like a public web server's: a few heavy clients and a long tail of hosts seen
// once or twice, IPv4 and IPv6 addresses, mostly 200s with redirects, not-modified and errors,
// `-` sizes on 304s, and (combined) referrers and user agents. --hosts sets how many clients
// there are to pick from: a 1 GiB log shows about 99,000 of 100,000 and 230,000 of 250,000.
//
// --unique-hosts N writes N lines, each from a client of its own, in shuffled order, one in ten
// of them an IPv6 address: the worst case for the host table, as a scan or a botnet gives it.
//
// These option sets write exactly what they always wrote (benchmark figures were measured on
// that data). Any of the options below selects the site model instead, for the time, path,
// referrer and agent questions:
//
//   quelbrin-loggen [--format F] [--seed N] [--hosts N] [--paths N] [--start T] [--span D]
//                   [--offset +HHMM] [--dst T[,T...]] (--lines N | --bytes N)
//   quelbrin-loggen [--format F] [--seed N] [--start T] [--span D] [--offset +HHMM]
//                   [--dst T[,T...]] --scanner-paths N
//
// --start T (ISO 8601 date or date-time, 2024-03-01 or 2024-03-01T08:00:00, optionally with Z or
// an offset; default 2024-03-01T00:00:00) and --span D (a number with s, m, h, d, w or y, y being
// 365 days; default 30d) place the lines over that time with a day's rhythm (busy afternoons,
// quiet nights and weekends): timestamps rise with jitter, and about one line in 150 is logged a
// few seconds out of order, as Apache writes a slow request's start time when it ends.
// --offset +HHMM is the server's zone (default +0000). --dst T,... changes the offset by an hour
// at each T in turn: forward at the first (the local hour is skipped), back at the second (the
// hour repeats), and so on; a T without an offset is the wall-clock time just before that change.
// --paths N (default 20000) is the size of the site: paths drawn by Zipf popularity, pages,
// static assets, images, an API, downloads, links that always give 404 and scripts that fail
// with 500 now and then; some take a query string that varies per request (?id=...&page=...).
// Methods, statuses, sizes, referrers (the site's own pages, search engines, other sites, "-")
// and agents (browsers, crawlers, command-line tools, "-", now and then an empty "") follow
// shares seen on public servers; a client keeps its agent on most of its requests.
//
// --scanner-paths N writes N lines asking for N different paths, nearly all 404s, from six
// hosts, as a vulnerability scanner does: the memory worst case for a table of paths.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct Options {
    bool bCombined = true;
    std::uint64_t nSeed = 1;
    std::uint64_t nHosts = 100000;
    std::uint64_t nLines = 0;
    std::uint64_t nBytes = 0;
    std::uint64_t nUniqueHosts = 0;
    // The site model: chosen by any of its options, so that the classic option sets above
    // keep their output byte for byte.
    bool bSite = false;
    std::uint64_t nSitePaths = 20000;
    std::uint64_t nScannerPaths = 0;
    const char* pszStart = "2024-03-01T00:00:00";
    std::int64_t nSpan = std::int64_t{30} * 86400;  // seconds
    bool bSpanGiven = false;
    int nOffset = 0;  // minutes east of UTC
    const char* pszDst = nullptr;
};

[[noreturn]] void Usage() {
    std::fputs(
        "usage: quelbrin-loggen [--format combined|common] [--seed N] [--hosts N] "
        "(--lines N | --bytes N)\n"
        "       quelbrin-loggen [--format combined|common] [--seed N] --unique-hosts N\n",
        stderr);
    std::exit(2);
}

[[noreturn]] void SiteUsage(const char* pszWhy) {
    std::fprintf(stderr,
                 "quelbrin-loggen: %s\n"
                 "usage: quelbrin-loggen [--format combined|common] [--seed N] [--hosts N] "
                 "[--paths N]\n"
                 "         [--start T] [--span D] [--offset +HHMM] [--dst T[,T...]] "
                 "(--lines N | --bytes N)\n"
                 "       quelbrin-loggen [--format combined|common] [--seed N] [--start T] "
                 "[--span D]\n"
                 "         [--offset +HHMM] [--dst T[,T...]] --scanner-paths N\n"
                 "  T: 2024-03-01, 2024-03-01T08:00 or 2024-03-01T08:00:00, optionally with Z, "
                 "+HH:MM or +HHMM\n"
                 "  D: a number with s, m, h, d, w or y (365 days), e.g. 30d\n",
                 pszWhy);
    std::exit(2);
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct CivilDate {
    std::int64_t nYear;
    unsigned nMonth;  // 1-12
    unsigned nDay;    // 1-31
};

CivilDate CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// Reads exactly nDigits decimal digits at p.
bool ReadDigits(const char*& p, int nDigits, int& nValue) {
    nValue = 0;
    for (int i = 0; i < nDigits; ++i, ++p) {
        if (*p < '0' || *p > '9') return false;
        nValue = nValue * 10 + (*p - '0');
    }
    return true;
}

// "+HHMM", "+HH:MM", "-..." or "Z" at p, to minutes east of UTC; p moves past it.
bool ReadOffset(const char*& p, int& nMinutes) {
    if (*p == 'Z') {
        ++p;
        nMinutes = 0;
        return true;
    }
    if (*p != '+' && *p != '-') return false;
    const int nSign = *p++ == '-' ? -1 : 1;
    int hh = 0;
    int mm = 0;
    if (!ReadDigits(p, 2, hh)) return false;
    if (*p == ':') ++p;
    if (!ReadDigits(p, 2, mm) || hh > 23 || mm > 59) return false;
    nMinutes = nSign * (hh * 60 + mm);
    return true;
}

// An ISO 8601 date or date-time as an instant (seconds since the epoch). Without an offset the
// text is wall-clock time at nLocalOffset minutes east of UTC.
bool ParseTime(const char* psz, int nLocalOffset, std::int64_t& nInstant) {
    const char* p = psz;
    int y = 0;
    int mo = 0;
    int d = 0;
    int h = 0;
    int mi = 0;
    int s = 0;
    if (!ReadDigits(p, 4, y) || *p++ != '-' || !ReadDigits(p, 2, mo) || *p++ != '-' ||
        !ReadDigits(p, 2, d)) {
        return false;
    }
    if (*p == 'T') {
        ++p;
        if (!ReadDigits(p, 2, h) || *p++ != ':' || !ReadDigits(p, 2, mi)) return false;
        if (*p == ':' && (++p, !ReadDigits(p, 2, s))) return false;
    }
    int nOffset = nLocalOffset;
    if (*p != '\0' && !ReadOffset(p, nOffset)) return false;
    if (*p != '\0' || y < 1 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59) {
        return false;
    }
    const std::int64_t nDay = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    if (CivilFromDays(nDay).nDay != static_cast<unsigned>(d)) return false;  // 30 February
    nInstant = nDay * 86400 + std::int64_t{h} * 3600 + std::int64_t{mi} * 60 + s -
               std::int64_t{nOffset} * 60;
    return true;
}

std::uint64_t ParseCount(const char* psz) {
    char* pEnd = nullptr;
    const std::uint64_t n = std::strtoull(psz, &pEnd, 10);
    if (pEnd == psz || *pEnd != '\0' || n == 0) SiteUsage("expected a positive number");
    return n;
}

// "30d": a number of seconds, minutes, hours, days, weeks or 365-day years.
std::int64_t ParseSpan(const char* value) {
    char* pEnd = nullptr;
    const std::uint64_t n = std::strtoull(value, &pEnd, 10);
    std::uint64_t nUnit = 1;
    switch (*pEnd) {
        case '\0':
        case 's':
            break;
        case 'm':
            nUnit = 60;
            break;
        case 'h':
            nUnit = 3600;
            break;
        case 'd':
            nUnit = 86400;
            break;
        case 'w':
            nUnit = std::uint64_t{7} * 86400;
            break;
        case 'y':
            nUnit = std::uint64_t{365} * 86400;
            break;
        default:
            SiteUsage("bad --span");
    }
    if (pEnd == value || (*pEnd != '\0' && pEnd[1] != '\0') || n == 0 ||
        n > std::uint64_t{10000} * 366 * 86400 / nUnit) {
        SiteUsage("bad --span");
    }
    return static_cast<std::int64_t>(n * nUnit);
}

Options ParseArgs(int argc, char** argv) {
    Options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) Usage();
        const char* value = argv[++i];
        if (arg == "--format") {
            if (std::strcmp(value, "combined") != 0 && std::strcmp(value, "common") != 0) Usage();
            opt.bCombined = std::strcmp(value, "combined") == 0;
        } else if (arg == "--seed") {
            opt.nSeed = std::strtoull(value, nullptr, 10);
        } else if (arg == "--hosts") {
            opt.nHosts = std::strtoull(value, nullptr, 10);
        } else if (arg == "--lines") {
            opt.nLines = std::strtoull(value, nullptr, 10);
        } else if (arg == "--bytes") {
            opt.nBytes = std::strtoull(value, nullptr, 10);
        } else if (arg == "--unique-hosts") {
            opt.nUniqueHosts = std::strtoull(value, nullptr, 10);
        } else if (arg == "--paths") {
            opt.bSite = true;
            opt.nSitePaths = ParseCount(value);
        } else if (arg == "--scanner-paths") {
            opt.bSite = true;
            opt.nScannerPaths = ParseCount(value);
        } else if (arg == "--start") {
            opt.bSite = true;
            opt.pszStart = value;
        } else if (arg == "--span") {
            opt.bSite = true;
            opt.bSpanGiven = true;
            opt.nSpan = ParseSpan(value);
        } else if (arg == "--offset") {
            opt.bSite = true;
            const char* p = value;
            if (*p == 'Z' || !ReadOffset(p, opt.nOffset) || *p != '\0') {
                SiteUsage("bad --offset (+HHMM or -HHMM)");
            }
        } else if (arg == "--dst") {
            opt.bSite = true;
            opt.pszDst = value;
        } else {
            Usage();
        }
    }
    if (opt.bSite) {
        if (opt.nUniqueHosts != 0) SiteUsage("--unique-hosts does not mix with the site model");
        if (opt.nScannerPaths != 0) {
            if (opt.nLines != 0 || opt.nBytes != 0) {
                SiteUsage("--scanner-paths sets the number of lines itself");
            }
            if (opt.nScannerPaths > UINT32_MAX) SiteUsage("--scanner-paths too large");
            return opt;
        }
        if ((opt.nLines == 0) == (opt.nBytes == 0) || opt.nHosts == 0) {
            SiteUsage("give one of --lines N and --bytes N");
        }
        return opt;
    }
    if (opt.nUniqueHosts > 0) {
        if (opt.nLines != 0 || opt.nBytes != 0 || opt.nUniqueHosts > UINT32_MAX) Usage();
        return opt;
    }
    if ((opt.nLines == 0) == (opt.nBytes == 0) || opt.nHosts == 0) Usage();
    return opt;
}

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kPaths[] = {"/",
                                  "/index.html",
                                  "/favicon.ico",
                                  "/robots.txt",
                                  "/css/site.css",
                                  "/js/app.js",
                                  "/images/logo.png",
                                  "/blog/2019/05/tuning-apache.html",
                                  "/about/",
                                  "/feed.xml",
                                  "/downloads/release-2.4.1.tar.gz",
                                  "/search?q=access+log&page=2",
                                  "/wp-login.php",
                                  "/api/v1/items?id=1837",
                                  "/images/photos/IMG_2031.jpg",
                                  "/.env"};
constexpr const char* kMethods[] = {"GET", "GET", "GET", "GET", "GET", "GET", "POST", "HEAD"};
constexpr const char* kReferrers[] = {"-",
                                      "-",
                                      "-",
                                      "https://www.example.org/",
                                      "https://search.example.com/search?q=apache+logs",
                                      "http://blog.example.net/2019/05/",
                                      "https://www.example.org/about/"};
constexpr const char* kAgents[] = {
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/119.0 "
    "Safari/537.36",
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:120.0) Gecko/20100101 Firefox/120.0",
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
    "Gecko) Mobile/15E148",
    "Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)",
    "curl/7.88.1",
    "python-requests/2.31.0",
    "-"};

// The status mix of a busy public site.
int PickStatus(std::mt19937_64& rng) {
    const unsigned r = static_cast<unsigned>(rng() % 1000);
    if (r < 780) return 200;
    if (r < 860) return 304;
    if (r < 900) return 302;
    if (r < 915) return 301;
    if (r < 965) return 404;
    if (r < 975) return 403;
    if (r < 985) return 206;
    if (r < 995) return 500;
    return 503;
}

std::string HostName(std::uint64_t nIndex) {
    char sz[64];
    // Every seventh host speaks IPv6; the rest are spread over IPv4 space.
    if (nIndex % 7 == 3) {
        std::snprintf(
            sz, sizeof sz, "2001:db8:%x:%x::%x", static_cast<unsigned>(nIndex >> 16 & 0xffff),
            static_cast<unsigned>(nIndex & 0xffff), static_cast<unsigned>(nIndex % 251 + 1));
    } else {
        const std::uint64_t h = nIndex * 2654435761u;
        std::snprintf(sz, sizeof sz, "%u.%u.%u.%u", static_cast<unsigned>(h >> 24 & 0xff) % 223 + 1,
                      static_cast<unsigned>(h >> 16 & 0xff), static_cast<unsigned>(h >> 8 & 0xff),
                      static_cast<unsigned>(nIndex & 0xff));
    }
    return sz;
}

// Host number i of --unique-hosts: one in ten an IPv6 address carrying i, the others IPv4
// addresses that i times an odd constant spreads over the whole space. Multiplying by an odd
// number is a bijection modulo 2^32, so no two hosts share an address.
std::string UniqueHostName(std::uint32_t i) {
    char sz[64];
    if (i % 10 == 7) {
        std::snprintf(sz, sizeof sz, "2001:db8:%x:%x::%x", i >> 16, i & 0xffff, i % 4093 + 1);
    } else {
        const std::uint32_t a = i * 2654435761u;
        std::snprintf(sz, sizeof sz, "%u.%u.%u.%u", a >> 24, a >> 16 & 0xff, a >> 8 & 0xff,
                      a & 0xff);
    }
    return sz;
}

// The original model: a few paths, one calendar year of 28-day months, seconds that only
// advance. Kept exactly as it was: the data of earlier benchmark figures come from it.
int RunClassic(const Options& opt) {
    std::mt19937_64 rng(opt.nSeed);
    // Zipf-like popularity: a handful of heavy clients, then a long tail of one-off visitors.
    std::vector<std::string> vecHosts;
    vecHosts.reserve(opt.nHosts);
    for (std::uint64_t i = 0; i < opt.nHosts; ++i) vecHosts.push_back(HostName(i));
    std::vector<std::uint32_t> vecOrder;  // --unique-hosts: the hosts in the order of the lines
    if (opt.nUniqueHosts > 0) {
        vecOrder.resize(opt.nUniqueHosts);
        for (std::uint32_t i = 0; i < vecOrder.size(); ++i) vecOrder[i] = i;
        std::shuffle(vecOrder.begin(), vecOrder.end(), rng);
    }
    std::string strUnique;
    const auto pickHost = [&](std::uint64_t nLine) -> const std::string& {
        if (!vecOrder.empty()) return strUnique = UniqueHostName(vecOrder[nLine]);
        const double u = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
        const auto n = static_cast<double>(opt.nHosts);
        std::uint64_t idx = u < 0.3 ? static_cast<std::uint64_t>(u * 33.0) % opt.nHosts
                                    : static_cast<std::uint64_t>(std::pow(n, (u - 0.3) / 0.7)) - 1;
        return vecHosts[idx % opt.nHosts];
    };

    std::vector<char> out;
    out.reserve(1 << 20);
    std::uint64_t nWritten = 0;
    std::uint64_t nSecond = 0;
    char line[1024];
    const std::uint64_t nLines = opt.nUniqueHosts > 0 ? opt.nUniqueHosts : opt.nLines;
    for (std::uint64_t n = 0; nLines ? n < nLines : nWritten < opt.nBytes; ++n) {
        nSecond += rng() % 3;
        const unsigned day = static_cast<unsigned>(nSecond / 86400 % 28) + 1;
        const unsigned month = static_cast<unsigned>(nSecond / (std::uint64_t{86400} * 28) % 12);
        const int status = PickStatus(rng);
        const char* path = kPaths[rng() % std::size(kPaths)];
        const char* method = kMethods[rng() % std::size(kMethods)];
        char size[24] = "-";
        if (status != 304 && !(status == 302 && rng() % 2)) {
            std::snprintf(size, sizeof size, "%" PRIu64,
                          rng() % 50000 + (rng() % 50 == 0 ? 5000000 : 0));
        }
        int len = std::snprintf(
            line, sizeof line,
            "%s - %s [%02u/%s/2023:%02u:%02u:%02u +0000] \"%s %s HTTP/1.1\" %d %s",
            pickHost(n).c_str(), rng() % 40 == 0 ? "alice" : "-", day, kMonths[month],
            static_cast<unsigned>(nSecond / 3600 % 24), static_cast<unsigned>(nSecond / 60 % 60),
            static_cast<unsigned>(nSecond % 60), method, path, status, size);
        if (opt.bCombined) {
            len += std::snprintf(line + len, sizeof line - static_cast<std::size_t>(len),
                                 " \"%s\" \"%s\"", kReferrers[rng() % std::size(kReferrers)],
                                 kAgents[rng() % std::size(kAgents)]);
        }
        line[len++] = '\n';
        out.insert(out.end(), line, line + len);
        nWritten += static_cast<std::uint64_t>(len);
        if (out.size() >= (1 << 20) - sizeof line) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// ---- The site model ----------------------------------------------------------------------

// The server's clock: which instant a line at a given share of the log was received, and the
// zone offset in force then.
class CClock {
public:
    CClock(std::int64_t nStart, std::int64_t nSpan, int nOffset, std::vector<std::int64_t> vecDst)
        : m_nStart(nStart),
          m_nSpan(nSpan),
          m_nOffset(nOffset),
          m_vecDst(std::move(vecDst)),
          m_nSlices(static_cast<std::size_t>(
              std::min<std::int64_t>((nSpan + 3599) / 3600, std::int64_t{4} << 20))),
          m_dSlice(static_cast<double>(nSpan) / static_cast<double>(m_nSlices)) {
        // Requests come at the rate of the hour of the day they fall in: five times as many at
        // 14:30 as at 02:30, a quarter fewer on Saturdays and Sundays. The slices' cumulative
        // weights turn an even share of the log into that rhythm.
        m_vecCumulative.resize(m_nSlices + 1);
        double dSum = 0.0;
        for (std::size_t i = 0; i < m_nSlices; ++i) {
            m_vecCumulative[i] = dSum;
            const double dMid = static_cast<double>(nStart) +
                                (static_cast<double>(i) + 0.5) * m_dSlice +
                                static_cast<double>(nOffset) * 60.0;
            const double dDay = std::floor(dMid / 86400.0);
            const double dHour = (dMid - dDay * 86400.0) / 3600.0;
            const auto nDayNo = static_cast<std::int64_t>(dDay);
            const std::int64_t nWeekday = nDayNo + 3 - FloorDiv(nDayNo + 3, 7) * 7;  // Monday 0
            double dWeight = 1.0 + 0.7 * std::cos((dHour - 14.5) * (2.0 * std::numbers::pi / 24.0));
            if (nWeekday >= 5) dWeight *= 0.75;
            dSum += dWeight;
        }
        m_vecCumulative[m_nSlices] = dSum;
    }

    // The instant at share f (0 <= f < 1) of the log; f must not decrease from call to call.
    std::int64_t At(double f) {
        const double dTarget = f * m_vecCumulative[m_nSlices];
        while (m_nCursor + 1 < m_nSlices && m_vecCumulative[m_nCursor + 1] <= dTarget) {
            ++m_nCursor;
        }
        const double dLow = m_vecCumulative[m_nCursor];
        const double dWidth = m_vecCumulative[m_nCursor + 1] - dLow;
        const double dFrac = std::clamp((dTarget - dLow) / dWidth, 0.0, 1.0);
        const auto nOffset = static_cast<std::int64_t>(
            std::floor((static_cast<double>(m_nCursor) + dFrac) * m_dSlice));
        return m_nStart + std::clamp<std::int64_t>(nOffset, 0, m_nSpan - 1);
    }

    // Minutes east of UTC at instant t: the base offset, an hour more between the first and the
    // second change, and so on.
    int OffsetAt(std::int64_t t) const {
        const auto nChanges =
            std::upper_bound(m_vecDst.begin(), m_vecDst.end(), t) - m_vecDst.begin();
        return m_nOffset + (nChanges % 2 == 1 ? 60 : 0);
    }

    std::int64_t Start() const { return m_nStart; }

private:
    std::int64_t m_nStart;
    std::int64_t m_nSpan;
    int m_nOffset;
    std::vector<std::int64_t> m_vecDst;
    std::size_t m_nSlices;
    double m_dSlice;
    std::vector<double> m_vecCumulative;
    std::size_t m_nCursor = 0;
};

CClock MakeClock(const Options& opt) {
    std::vector<std::int64_t> vecDst;
    if (opt.pszDst != nullptr) {
        std::string strList = opt.pszDst;
        std::size_t nFrom = 0;
        while (nFrom <= strList.size()) {
            const std::size_t nComma = std::min(strList.find(',', nFrom), strList.size());
            const std::string strOne = strList.substr(nFrom, nComma - nFrom);
            // A wall-clock time is read in the offset that the change ends.
            const int nBefore = opt.nOffset + (vecDst.size() % 2 == 1 ? 60 : 0);
            std::int64_t t = 0;
            if (!ParseTime(strOne.c_str(), nBefore, t)) SiteUsage("bad --dst");
            if (!vecDst.empty() && t <= vecDst.back()) SiteUsage("--dst times must rise");
            vecDst.push_back(t);
            nFrom = nComma + 1;
        }
    }
    // A wall-clock start is read in the offset in force then (summer time after a change).
    std::int64_t nStart = 0;
    if (!ParseTime(opt.pszStart, opt.nOffset, nStart)) SiteUsage("bad --start");
    const auto nChanges = std::upper_bound(vecDst.begin(), vecDst.end(), nStart) - vecDst.begin();
    if (nChanges % 2 == 1) {
        ParseTime(opt.pszStart, opt.nOffset + 60, nStart);
    }
    // The log's last timestamp must still have a four-digit year.
    const std::int64_t nLast = nStart + opt.nSpan + std::int64_t{2} * 86400;
    if (CivilFromDays(FloorDiv(nLast, 86400)).nYear > 9999) SiteUsage("the span ends after 9999");
    return CClock(nStart, opt.nSpan, opt.nOffset, std::move(vecDst));
}

// Writes "dd/Mon/yyyy:HH:MM:SS +hhmm" (26 bytes and a NUL) for instant t at the given offset;
// the date part is worked out again only when the day changes.
class CTimeText {
public:
    const char* Format(std::int64_t t, int nOffset) {
        const std::int64_t nLocal = t + std::int64_t{nOffset} * 60;
        const std::int64_t nDay = FloorDiv(nLocal, 86400);
        if (nDay != m_nDay) {
            const CivilDate date = CivilFromDays(nDay);
            std::snprintf(m_sz, sizeof m_sz, "%02u/%s/%04d", date.nDay, kMonths[date.nMonth - 1],
                          static_cast<int>(date.nYear));
            m_nDay = nDay;
        }
        if (nOffset != m_nOffset) {
            const auto nAbs = static_cast<unsigned>(std::abs(nOffset));
            m_sz[20] = ' ';
            m_sz[21] = nOffset < 0 ? '-' : '+';
            Put2(m_sz + 21, m_sz[21], nAbs / 60);
            Put2(m_sz + 23, m_sz[23], nAbs % 60);
            m_sz[26] = '\0';
            m_nOffset = nOffset;
        }
        const auto nSecond = static_cast<unsigned>(nLocal - nDay * 86400);
        Put2(m_sz + 11, ':', nSecond / 3600);
        Put2(m_sz + 14, ':', nSecond / 60 % 60);
        Put2(m_sz + 17, ':', nSecond % 60);
        return m_sz;
    }

private:
    static void Put2(char* p, char cBefore, unsigned n) {
        p[0] = cBefore;
        p[1] = static_cast<char>('0' + n / 10);
        p[2] = static_cast<char>('0' + n % 10);
    }

    char m_sz[32] = {};
    std::int64_t m_nDay = INT64_MIN;
    int m_nOffset = INT32_MIN;
};

// Draws 0..n-1 with probability about 1/(k+1.5): Zipf's law with exponent 1, as page
// popularity and client activity follow it.
std::uint64_t PickZipf(std::mt19937_64& rng, std::uint64_t n) {
    const double u = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
    const auto k = static_cast<std::uint64_t>(std::pow(static_cast<double>(n) + 1.0, u)) - 1;
    return k < n ? k : n - 1;
}

// Index into a table of shares that sum to 1000, for r in 0..999.
template <std::size_t N>
std::size_t PickShare(unsigned r, const int (&anShares)[N]) {
    auto n = static_cast<int>(r);
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if ((n -= anShares[i]) < 0) return i;
    }
    return N - 1;
}

template <std::size_t N>
std::size_t PickWeighted(std::mt19937_64& rng, const int (&anShares)[N]) {
    return PickShare(static_cast<unsigned>(rng() % 1000), anShares);
}

constexpr const char* kWords[] = {
    "apache",   "archive", "backup",  "blue",    "camera",  "cloud",    "config",  "data",
    "debian",   "design",  "garden",  "guide",   "history", "install",  "kernel",  "linux",
    "logging",  "mirror",  "network", "notes",   "office",  "photo",    "printer", "python",
    "release",  "report",  "review",  "river",   "router",  "search",   "server",  "setup",
    "spring",   "storage", "summer",  "support", "theme",   "travel",   "tuning",  "update",
    "upgrade",  "video",   "weather", "winter",  "wiki",    "yellow",   "zone",    "account",
    "checkout", "cart",    "order",   "invoice", "profile", "settings", "news",    "events"};

enum class PathKind : std::uint8_t {
    kPage,    // HTML pages
    kQuery,   // a page that takes ?id=...&page=... per request
    kSearch,  // the site search: ?q=...&page=...
    kStatic,  // style sheets, scripts, fonts, robots.txt
    kImage,
    kApi,       // JSON API, POST-heavy
    kDownload,  // large files, ranges
    kFeed,
    kMissing,  // links that always give 404 (old pages, probes for software not installed)
    kFlaky,    // scripts that fail with 500 now and then
};

struct SitePath {
    std::string strPath;
    PathKind kind;
};

std::vector<SitePath> MakeSite(std::mt19937_64& rng, std::uint64_t nPaths) {
    // The most requested paths of any site, in a typical order; then the rest by kind.
    std::vector<SitePath> vec = {
        {"/", PathKind::kPage},
        {"/static/css/site.3f9a1c2e.css", PathKind::kStatic},
        {"/static/js/app.7be04d91.js", PathKind::kStatic},
        {"/favicon.ico", PathKind::kStatic},
        {"/images/logo.svg", PathKind::kImage},
        {"/robots.txt", PathKind::kStatic},
        {"/search", PathKind::kSearch},
        {"/products/view", PathKind::kQuery},
        {"/feed.xml", PathKind::kFeed},
        {"/apple-touch-icon.png", PathKind::kMissing},
        {"/wp-login.php", PathKind::kMissing},
        {"/about/", PathKind::kPage},
        {"/api/v1/session", PathKind::kApi},
        {"/.env", PathKind::kMissing},
        {"/cgi-bin/stats.cgi", PathKind::kFlaky},
        {"/sitemap.xml", PathKind::kFeed},
    };
    if (vec.size() > nPaths) vec.resize(nPaths);
    constexpr int kKinds[] = {290, 60, 0, 200, 250, 90, 20, 10, 50, 30};  // PathKind order
    constexpr const char* kExt[] = {".jpg", ".png", ".webp", ".gif", ".svg", ".jpg", ".png"};
    char sz[160];
    const auto word = [&] { return kWords[rng() % std::size(kWords)]; };
    for (std::uint64_t n = vec.size(); n < nPaths; ++n) {
        // The rank is part of every path, so that no two of them are the same.
        const auto kind = static_cast<PathKind>(PickWeighted(rng, kKinds));
        const auto r = static_cast<unsigned>(n);
        switch (kind) {
            case PathKind::kPage:
                switch (rng() % 4) {
                    case 0:
                        std::snprintf(sz, sizeof sz, "/blog/%u/%02u/%s-%s-%u.html",
                                      static_cast<unsigned>(2009 + rng() % 16),
                                      static_cast<unsigned>(1 + rng() % 12), word(), word(), r);
                        break;
                    case 1:
                        std::snprintf(sz, sizeof sz, "/docs/%s/%s-%u/", word(), word(), r);
                        break;
                    case 2:
                        std::snprintf(sz, sizeof sz, "/products/%s-%s-%u", word(), word(), r);
                        break;
                    default:
                        std::snprintf(sz, sizeof sz, "/%s/%s-%u.html", word(), word(), r);
                        break;
                }
                break;
            case PathKind::kQuery:
                std::snprintf(sz, sizeof sz, "/%s/list-%u.php", word(), r);
                break;
            case PathKind::kStatic:
                switch (rng() % 3) {
                    case 0:
                        std::snprintf(sz, sizeof sz, "/static/js/%s-%u.%08x.js", word(), r,
                                      static_cast<unsigned>(rng()));
                        break;
                    case 1:
                        std::snprintf(sz, sizeof sz, "/static/css/%s-%u.%08x.css", word(), r,
                                      static_cast<unsigned>(rng()));
                        break;
                    default:
                        std::snprintf(sz, sizeof sz, "/fonts/%s-%u.woff2", word(), r);
                        break;
                }
                break;
            case PathKind::kImage:
                std::snprintf(sz, sizeof sz, "/images/%s/%s-%u%s", word(), word(), r,
                              kExt[rng() % std::size(kExt)]);
                break;
            case PathKind::kApi:
                std::snprintf(sz, sizeof sz, "/api/v%u/%s/%u", static_cast<unsigned>(1 + rng() % 2),
                              word(), r);
                break;
            case PathKind::kDownload:
                std::snprintf(sz, sizeof sz, "/downloads/%s-%u.%u.%u%s", word(), r,
                              static_cast<unsigned>(rng() % 5), static_cast<unsigned>(rng() % 20),
                              rng() % 3 == 0 ? ".zip" : ".tar.gz");
                break;
            case PathKind::kFeed:
                std::snprintf(sz, sizeof sz, "/%s/feed-%u.xml", word(), r);
                break;
            case PathKind::kMissing:
                switch (rng() % 3) {
                    case 0:
                        std::snprintf(sz, sizeof sz, "/old/%s-%u.html", word(), r);
                        break;
                    case 1:
                        std::snprintf(sz, sizeof sz, "/%s-%u.php", word(), r);
                        break;
                    default:
                        std::snprintf(sz, sizeof sz, "/images/%s-%u.gif", word(), r);
                        break;
                }
                break;
            default:
                std::snprintf(sz, sizeof sz, "/cgi-bin/%s-%u.cgi", word(), r);
                break;
        }
        vec.push_back({sz, kind});
    }
    return vec;
}

constexpr const char* kBots[] = {
    "Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)",
    "Mozilla/5.0 (compatible; bingbot/2.0; +http://www.bing.com/bingbot.htm)",
    "Mozilla/5.0 (compatible; AhrefsBot/7.0; +http://ahrefs.com/robot/)",
    "Mozilla/5.0 (compatible; SemrushBot/7~bl; +http://www.semrush.com/bot.html)",
    "Mozilla/5.0 (compatible; YandexBot/3.0; +http://yandex.com/bots)",
    "Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; GPTBot/1.0; "
    "+https://openai.com/gptbot)",
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_5) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/13.1.1 Safari/605.1.15 (Applebot/0.1; +http://www.apple.com/go/applebot)",
    "facebookexternalhit/1.1 (+http://www.facebook.com/externalhit_uatext.php)",
    "Mozilla/5.0 (compatible; Baiduspider/2.0; +http://www.baidu.com/search/spider.html)",
    "Mozilla/5.0 (Linux; Android 7.0;) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36 "
    "(compatible; PetalBot;+https://webmaster.petalsearch.com/site/petalbot)",
    "DuckDuckBot/1.1; (+http://duckduckgo.com/duckduckbot.html)",
    "Mozilla/5.0 (compatible; MJ12bot/v1.4.8; http://mj12bot.com/)"};
constexpr const char* kTools[] = {"curl/7.88.1",        "curl/8.5.0",
                                  "Wget/1.21.3",        "python-requests/2.31.0",
                                  "Go-http-client/1.1", "Python-urllib/3.11",
                                  "okhttp/4.12.0",      "Java/17.0.9",
                                  "libwww-perl/6.72",   "Apache-HttpClient/4.5.14 (Java/17.0.9)",
                                  "axios/1.6.2"};

// Googlebot and bingbot lead, then the SEO crawlers.
constexpr int kBotShares[] = {350, 200, 100, 80, 60, 40, 40, 30, 30, 30, 20, 20};
static_assert(std::size(kBotShares) == std::size(kBots));

std::vector<std::string> MakeBrowsers() {
    std::vector<std::string> vec;
    char sz[256];
    constexpr const char* kChromeOs[] = {"Windows NT 10.0; Win64; x64",
                                         "Macintosh; Intel Mac OS X 10_15_7", "X11; Linux x86_64",
                                         "Linux; Android 10; K", "Windows NT 6.1; Win64; x64"};
    // Newest versions first: they have most of the users.
    for (unsigned v = 124; v >= 110; --v) {
        for (const char* os : kChromeOs) {
            std::snprintf(sz, sizeof sz,
                          "Mozilla/5.0 (%s) AppleWebKit/537.36 (KHTML, like Gecko) "
                          "Chrome/%u.0.0.0 %sSafari/537.36",
                          os, v, std::strstr(os, "Android") != nullptr ? "Mobile " : "");
            vec.emplace_back(sz);
        }
        std::snprintf(sz, sizeof sz,
                      "Mozilla/5.0 (iPhone; CPU iPhone OS 17_%u like Mac OS X) "
                      "AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.%u Mobile/15E148 "
                      "Safari/604.1",
                      (v - 110) % 5, (v - 110) % 5);
        vec.emplace_back(sz);
        std::snprintf(sz, sizeof sz,
                      "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:%u.0) Gecko/20100101 "
                      "Firefox/%u.0",
                      v, v);
        vec.emplace_back(sz);
        std::snprintf(sz, sizeof sz,
                      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
                      "Gecko) Chrome/%u.0.0.0 Safari/537.36 Edg/%u.0.0.0",
                      v, v);
        vec.emplace_back(sz);
    }
    return vec;
}

// What a client sends: one agent for most of its requests.
struct ClientAgent {
    const char* psz;
    bool bRobot;  // crawlers and tools: no referrer
};

ClientAgent AgentOf(const std::vector<std::string>& vecBrowsers, std::uint64_t nHash) {
    const unsigned r = static_cast<unsigned>(nHash % 1000);
    nHash /= 1000;
    if (r < 800) {
        // Zipf over the browsers, from the hash: a few builds carry most of the traffic.
        const double u = static_cast<double>(nHash % 1000003) / 1000003.0;
        const auto k = static_cast<std::size_t>(
            std::pow(static_cast<double>(vecBrowsers.size()) + 1.0, u) - 1.0);
        return {vecBrowsers[std::min(k, vecBrowsers.size() - 1)].c_str(), false};
    }
    if (r < 930) return {kBots[PickShare(static_cast<unsigned>(nHash % 1000), kBotShares)], true};
    if (r < 985) return {kTools[nHash % std::size(kTools)], true};
    if (r < 997) return {"-", true};
    return {"", true};
}

// Collects lines and writes them a megabyte at a time.
class COutput {
public:
    COutput() { m_vec.reserve(kFlushAt + kMaxLine); }
    static constexpr std::size_t kMaxLine = 4096;

    void Append(const char* p, std::size_t n) {
        m_vec.insert(m_vec.end(), p, p + n);
        m_nWritten += n;
        if (m_vec.size() >= kFlushAt) Flush();
    }
    std::uint64_t Written() const { return m_nWritten; }
    int Finish() {
        Flush();
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

private:
    static constexpr std::size_t kFlushAt = std::size_t{1} << 20;
    void Flush() {
        std::fwrite(m_vec.data(), 1, m_vec.size(), stdout);
        m_vec.clear();
    }
    std::vector<char> m_vec;
    std::uint64_t m_nWritten = 0;
};

std::uint64_t Mix(std::uint64_t x) {  // splitmix64's finaliser
    x += 0x9e3779b97f4a7c15u;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
    return x ^ (x >> 31);
}

constexpr const char* kMethodNames[] = {"GET", "HEAD", "POST", "PUT", "DELETE", "PATCH", "OPTIONS"};
constexpr int kPageMethods[] = {945, 35, 15, 0, 0, 0, 5};
constexpr int kAssetMethods[] = {975, 25, 0, 0, 0, 0, 0};
constexpr int kApiMethods[] = {600, 10, 250, 60, 40, 25, 15};
constexpr int kProbeMethods[] = {850, 30, 120, 0, 0, 0, 0};
constexpr const char* kOddRequests[] = {"PROPFIND / HTTP/1.1",
                                        "CONNECT www.example.com:443 HTTP/1.1", "TRACE / HTTP/1.1",
                                        "PRI * HTTP/2.0", "DEBUG /index.php HTTP/1.1"};

std::size_t PickMethod(std::mt19937_64& rng, PathKind kind) {
    switch (kind) {
        case PathKind::kPage:
        case PathKind::kQuery:
        case PathKind::kSearch:
            return PickWeighted(rng, kPageMethods);
        case PathKind::kApi:
            return PickWeighted(rng, kApiMethods);
        case PathKind::kMissing:
        case PathKind::kFlaky:
            return PickWeighted(rng, kProbeMethods);
        default:
            return PickWeighted(rng, kAssetMethods);
    }
}

int PickSiteStatus(std::mt19937_64& rng, PathKind kind, std::string_view method) {
    const unsigned r = static_cast<unsigned>(rng() % 1000);
    const bool bRead = method == "GET" || method == "HEAD";
    switch (kind) {
        case PathKind::kPage:
        case PathKind::kQuery:
        case PathKind::kSearch:
            if (method == "POST") return r < 600 ? 302 : r < 950 ? 200 : r < 980 ? 403 : 500;
            if (method == "OPTIONS") return 200;
            return r < 880   ? 200
                   : r < 940 ? 304
                   : r < 965 ? 301
                   : r < 975 ? 302
                   : r < 985 ? 404
                   : r < 990 ? 403
                   : r < 995 ? 500
                             : 503;
        case PathKind::kStatic:
        case PathKind::kImage:
            return r < 700 ? 200 : r < 975 ? 304 : r < 990 ? 404 : r < 995 ? 206 : 403;
        case PathKind::kFeed:
            return r < 600 ? 200 : 304;
        case PathKind::kApi:
            if (bRead) {
                return r < 850   ? 200
                       : r < 880 ? 304
                       : r < 920 ? 401
                       : r < 950 ? 404
                       : r < 980 ? 500
                       : r < 990 ? 502
                                 : 504;
            }
            if (r < 850) {
                return method == "POST"                            ? 201
                       : method == "DELETE" || method == "OPTIONS" ? 204
                                                                   : 200;
            }
            return r < 920 ? 400 : r < 960 ? 401 : r < 990 ? 500 : 502;
        case PathKind::kDownload:
            return r < 650 ? 200 : r < 930 ? 206 : r < 970 ? 304 : 404;
        case PathKind::kMissing:
            return r < 960 ? 404 : r < 985 ? 410 : 403;
        default:  // kFlaky
            return r < 800 ? 200 : r < 950 ? 500 : r < 980 ? 503 : 504;
    }
}

// The response size, or -1 for Apache's "-" (no body).
std::int64_t PickSiteSize(std::mt19937_64& rng, PathKind kind, int status, bool bHead) {
    if (bHead || status == 304 || status == 204 || (status == 302 && rng() % 2 == 0)) return -1;
    const auto draw = [&](std::uint64_t nLow, std::uint64_t nRange) {
        return static_cast<std::int64_t>(nLow + rng() % nRange);
    };
    switch (status) {
        case 200:
            break;
        case 201:
            return draw(80, 400);
        case 206:
            return static_cast<std::int64_t>(65536 * (1 + rng() % 64));
        case 301:
        case 302:
            return draw(230, 40);
        case 400:
            return draw(226, 20);
        case 401:
            return draw(381, 10);
        case 403:
            return draw(199, 30);
        case 404:
            return draw(196, 60);
        case 410:
            return draw(202, 20);
        case 500:
            return draw(531, 40);
        default:
            return draw(300, 120);
    }
    switch (kind) {
        case PathKind::kStatic:
            return draw(1500, 120000);
        case PathKind::kImage:
            return draw(2000, 250000) + (rng() % 100 == 0 ? 3000000 : 0);
        case PathKind::kApi:
            return draw(50, 6000);
        case PathKind::kDownload:
            return draw(500000, 60000000);
        case PathKind::kFeed:
            return draw(15000, 40000);
        case PathKind::kFlaky:
            return draw(200, 3000);
        default:
            return draw(4000, 60000);
    }
}

// The query string a request adds to its path ("" for none), written into sz.
const char* PickQuery(std::mt19937_64& rng, PathKind kind, char (&sz)[128]) {
    const auto word = [&] { return kWords[rng() % std::size(kWords)]; };
    switch (kind) {
        case PathKind::kQuery:
            if (rng() % 10 == 0) return "";
            std::snprintf(sz, sizeof sz, "?id=%" PRIu64 "&page=%u", PickZipf(rng, 50000) + 1,
                          rng() % 3 != 0 ? 1u : static_cast<unsigned>(2 + rng() % 9));
            return sz;
        case PathKind::kSearch:
            if (rng() % 5000 == 0) return "?q=\\\"><script>alert(1)</script>";  // Apache's \"
            std::snprintf(sz, sizeof sz, "?q=%s+%s&page=%u", word(), word(),
                          rng() % 4 != 0 ? 1u : static_cast<unsigned>(2 + rng() % 5));
            return sz;
        case PathKind::kApi:
            if (rng() % 10 >= 3) return "";
            std::snprintf(sz, sizeof sz, "?id=%" PRIu64, PickZipf(rng, 100000) + 1);
            return sz;
        case PathKind::kPage:
            if (rng() % 30 != 0) return "";
            return rng() % 2 == 0 ? "?utm_source=newsletter&utm_medium=email" : "?ref=home";
        case PathKind::kStatic:
        case PathKind::kImage:
            if (rng() % 5 != 0) return "";
            std::snprintf(sz, sizeof sz, "?v=%u", static_cast<unsigned>(1 + rng() % 5));
            return sz;
        default:
            return "";
    }
}

constexpr int kPageReferrers[] = {400, 300, 170, 40, 20, 10, 60};  // -, site, google, bing,
                                                                   // ddg, yandex, elsewhere
constexpr const char* kElsewhere[] = {"https://news.ycombinator.com/", "https://www.facebook.com/",
                                      "android-app://com.google.android.gm/",
                                      "https://t.co/Xq3vK9pLm2"};

// The referrer of a request, written into sz when it is built.
const char* PickReferrer(std::mt19937_64& rng, PathKind kind, const std::vector<SitePath>& vecSite,
                         const std::vector<std::uint32_t>& vecPages, char (&sz)[256]) {
    std::size_t nWhich = 0;  // index into kPageReferrers
    switch (kind) {
        case PathKind::kStatic:
        case PathKind::kImage:
            nWhich = rng() % 100 < 88 ? 1 : 0;
            break;
        case PathKind::kApi:
            nWhich = rng() % 100 < 70 ? 1 : 0;
            break;
        case PathKind::kMissing:
        case PathKind::kFlaky:
            nWhich = rng() % 100 < 30 ? 1 : 0;
            break;
        default:
            nWhich = PickWeighted(rng, kPageReferrers);
            break;
    }
    const auto word = [&] { return kWords[rng() % std::size(kWords)]; };
    switch (nWhich) {
        case 0:
            return "-";
        case 1:
            std::snprintf(sz, sizeof sz, "https://www.example.org%s",
                          vecSite[vecPages[PickZipf(rng, vecPages.size())]].strPath.c_str());
            return sz;
        case 2:
            return "https://www.google.com/";
        case 3:
            std::snprintf(sz, sizeof sz, "https://www.bing.com/search?q=%s+%s&form=QBLH", word(),
                          word());
            return sz;
        case 4:
            return "https://duckduckgo.com/";
        case 5:
            std::snprintf(sz, sizeof sz, "https://yandex.ru/search/?text=%s", word());
            return sz;
        default:
            break;
    }
    switch (rng() % std::size(kElsewhere)) {
        case 0: {
            const char* pszOne = word();
            std::snprintf(sz, sizeof sz, "https://github.com/%s/%s", pszOne, word());
            return sz;
        }
        case 1:
            std::snprintf(sz, sizeof sz, "https://www.reddit.com/r/%s/", word());
            return sz;
        default:
            return kElsewhere[rng() % std::size(kElsewhere)];
    }
}

// The share f of the log that line n stands at: by line number for --lines N, by the bytes
// written so far for --bytes N (a little before them, so that f never falls).
struct LogShare {
    double At(std::mt19937_64& rng, std::uint64_t n, const COutput& out) {
        const double u = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
        if (nLines != 0) return (static_cast<double>(n) + u) / static_cast<double>(nLines);
        const double dLast = static_cast<double>(out.Written() - nWrittenBefore);
        nWrittenBefore = out.Written();
        return (static_cast<double>(out.Written()) - u * dLast) / static_cast<double>(nBytes);
    }
    std::uint64_t nLines;
    std::uint64_t nBytes;
    std::uint64_t nWrittenBefore = 0;
};

// A slow request is logged after faster ones that came in later: about one line in 150 carries
// a time up to five seconds before the line above it.
std::int64_t Delay(std::mt19937_64& rng, std::int64_t t, std::int64_t nStart) {
    if (rng() % 150 != 0) return t;
    return std::max(nStart, t - static_cast<std::int64_t>(1 + rng() % 5));
}

int RunSite(const Options& opt) {
    std::mt19937_64 rng(opt.nSeed);
    CClock clock = MakeClock(opt);
    const std::vector<SitePath> vecSite = MakeSite(rng, opt.nSitePaths);
    std::vector<std::uint32_t> vecPages;  // the pages that link to others: internal referrers
    for (std::uint32_t i = 0; i < vecSite.size(); ++i) {
        if (vecSite[i].kind == PathKind::kPage) vecPages.push_back(i);
    }
    if (vecPages.empty()) vecPages.push_back(0);
    const std::vector<std::string> vecBrowsers = MakeBrowsers();
    std::vector<std::string> vecHosts;
    vecHosts.reserve(opt.nHosts);
    for (std::uint64_t i = 0; i < opt.nHosts; ++i) vecHosts.push_back(HostName(i));

    COutput out;
    CTimeText timeText;
    LogShare share{opt.nLines, opt.nBytes};
    char line[COutput::kMaxLine];
    char szQuery[128];
    char szReferrer[256];
    char szSize[24];
    for (std::uint64_t n = 0; opt.nLines != 0 ? n < opt.nLines : out.Written() < opt.nBytes; ++n) {
        const std::int64_t t = Delay(rng, clock.At(share.At(rng, n, out)), clock.Start());
        // The same Zipf-like pick of clients as the classic model.
        const double u = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
        const auto dHosts = static_cast<double>(opt.nHosts);
        const std::uint64_t nHost =
            (u < 0.3 ? static_cast<std::uint64_t>(u * 33.0)
                     : static_cast<std::uint64_t>(std::pow(dHosts, (u - 0.3) / 0.7)) - 1) %
            opt.nHosts;
        const std::uint64_t nClient = Mix(nHost ^ opt.nSeed << 32);
        // A client keeps its agent; one request in twenty comes from another program behind the
        // same address.
        const ClientAgent agent = AgentOf(vecBrowsers, rng() % 20 == 0 ? rng() : nClient);
        const char* pszProtocol = agent.bRobot || nClient % 5 < 3 ? "HTTP/1.1" : "HTTP/2.0";
        if (nClient % 50 == 7) pszProtocol = "HTTP/1.0";

        const SitePath& path = vecSite[PickZipf(rng, vecSite.size())];
        const char* pszMethod = kMethodNames[PickMethod(rng, path.kind)];
        int status = PickSiteStatus(rng, path.kind, pszMethod);
        const char* pszQuery = PickQuery(rng, path.kind, szQuery);
        std::int64_t nSize = PickSiteSize(rng, path.kind, status, pszMethod[0] == 'H');
        char szRequest[COutput::kMaxLine / 2];
        const std::uint64_t nOdd = rng() % 4000;
        if (nOdd == 0) {  // a connection that sent no request before it timed out
            std::strcpy(szRequest, "-");
            status = 408;
            nSize = -1;
        } else if (nOdd == 1) {  // a method the server does not serve
            std::strcpy(szRequest, kOddRequests[rng() % std::size(kOddRequests)]);
            status = 405;
            nSize = 225;
        } else {
            std::snprintf(szRequest, sizeof szRequest, "%s %s%s %s", pszMethod,
                          path.strPath.c_str(), pszQuery, pszProtocol);
        }
        if (nSize < 0) {
            std::strcpy(szSize, "-");
        } else {
            std::snprintf(szSize, sizeof szSize, "%" PRId64, nSize);
        }
        int len = std::snprintf(line, sizeof line, "%s - %s [%s] \"%s\" %d %s",
                                vecHosts[nHost].c_str(), rng() % 60 == 0 ? "alice" : "-",
                                timeText.Format(t, clock.OffsetAt(t)), szRequest, status, szSize);
        if (opt.bCombined) {
            const char* pszReferrer =
                agent.bRobot ? "-" : PickReferrer(rng, path.kind, vecSite, vecPages, szReferrer);
            len += std::snprintf(line + len, sizeof line - static_cast<std::size_t>(len),
                                 " \"%s\" \"%s\"", pszReferrer, agent.psz);
        }
        line[len++] = '\n';
        out.Append(line, static_cast<std::size_t>(len));
    }
    return out.Finish();
}

constexpr const char* kScanDirs[] = {"/",
                                     "/admin/",
                                     "/backup/",
                                     "/cgi-bin/",
                                     "/.git/",
                                     "/phpmyadmin/",
                                     "/wp-content/plugins/",
                                     "/api/",
                                     "/old/",
                                     "/test/",
                                     "/uploads/",
                                     "/includes/",
                                     "/vendor/phpunit/",
                                     "/config/",
                                     "/.well-known/"};
constexpr const char* kScanExts[] = {".php",    ".bak", ".zip", ".sql", ".env",  ".old",
                                     ".tar.gz", "~",    ".asp", ".jsp", ".conf", ".php.swp"};
constexpr const char* kScanHosts[] = {"198.51.100.23",   "203.0.113.77",  "192.0.2.145",
                                      "2001:db8:bad::6", "203.0.113.200", "198.51.100.9"};
constexpr const char* kScanAgents[] = {
    "Mozilla/5.00 (Nikto/2.5.0) (Evasions:None) (Test:000611)",
    "sqlmap/1.7.2#stable (https://sqlmap.org)",
    "Mozilla/5.0 zgrab/0.x",
    "-",
    "python-requests/2.31.0",
    ("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
     "Chrome/120.0.0.0 Safari/537.36")};
constexpr const char* kScanMethods[] = {"GET", "POST", "HEAD", "OPTIONS", "PROPFIND"};
constexpr int kScanMethodShares[] = {850, 80, 50, 10, 10};

// --scanner-paths N: N lines, each for a path of its own. Line n asks for a file named after
// n times an odd constant (a bijection modulo 2^32) in base 36, so no name repeats and the
// names come in no order; the directory, word and extension around it vary freely, since the
// number always sits between the last '-' and the extension, which starts with '.' or '~'.
int RunScanner(Options opt) {
    if (!opt.bSpanGiven) {
        opt.nSpan = std::max<std::int64_t>(60, static_cast<std::int64_t>(opt.nScannerPaths / 25));
    }
    std::mt19937_64 rng(opt.nSeed);
    CClock clock = MakeClock(opt);
    COutput out;
    CTimeText timeText;
    char line[COutput::kMaxLine];
    char szSize[24];
    for (std::uint64_t n = 0; n < opt.nScannerPaths; ++n) {
        const double u = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
        const std::int64_t t = Delay(
            rng, clock.At((static_cast<double>(n) + u) / static_cast<double>(opt.nScannerPaths)),
            clock.Start());
        char szName[16];
        char* p = szName + sizeof szName;
        *--p = '\0';
        std::uint32_t nName = static_cast<std::uint32_t>(n) * 2654435761u;
        do {
            *--p = "0123456789abcdefghijklmnopqrstuvwxyz"[nName % 36];
            nName /= 36;
        } while (nName != 0);
        const std::size_t nHost = PickZipf(rng, std::size(kScanHosts));
        const unsigned r = static_cast<unsigned>(rng() % 1000);
        const int status = r < 920 ? 404 : r < 960 ? 403 : r < 980 ? 200 : r < 990 ? 301 : 400;
        const std::uint64_t nSize = status == 200   ? 1000 + rng() % 20000
                                    : status == 301 ? 235
                                                    : 196 + rng() % 60;
        std::snprintf(szSize, sizeof szSize, "%" PRIu64, nSize);
        const char* pszMethod = kScanMethods[PickWeighted(rng, kScanMethodShares)];
        const char* pszDir = kScanDirs[rng() % std::size(kScanDirs)];
        const char* pszWord = kWords[rng() % std::size(kWords)];
        const char* pszExt = kScanExts[rng() % std::size(kScanExts)];
        const char* pszQuery = rng() % 20 == 0 ? "?cmd=id" : "";
        int len = std::snprintf(line, sizeof line, "%s - - [%s] \"%s %s%s-%s%s%s HTTP/1.1\" %d %s",
                                kScanHosts[nHost], timeText.Format(t, clock.OffsetAt(t)), pszMethod,
                                pszDir, pszWord, p, pszExt, pszQuery, status,
                                pszMethod[0] == 'H' ? "-" : szSize);
        if (opt.bCombined) {
            len += std::snprintf(line + len, sizeof line - static_cast<std::size_t>(len),
                                 " \"-\" \"%s\"", kScanAgents[nHost]);
        }
        line[len++] = '\n';
        out.Append(line, static_cast<std::size_t>(len));
    }
    return out.Finish();
}

}  // namespace

int main(int argc, char** argv) {
    const Options opt = ParseArgs(argc, argv);
    if (!opt.bSite) return RunClassic(opt);
    return opt.nScannerPaths != 0 ? RunScanner(opt) : RunSite(opt);
}
