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
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Options {
    bool bCombined = true;
    std::uint64_t nSeed = 1;
    std::uint64_t nHosts = 100000;
    std::uint64_t nLines = 0;
    std::uint64_t nBytes = 0;
    std::uint64_t nUniqueHosts = 0;
};

[[noreturn]] void Usage() {
    std::fputs(
        "usage: quelbrin-loggen [--format combined|common] [--seed N] [--hosts N] "
        "(--lines N | --bytes N)\n"
        "       quelbrin-loggen [--format combined|common] [--seed N] --unique-hosts N\n",
        stderr);
    std::exit(2);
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
        } else {
            Usage();
        }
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

}  // namespace

int main(int argc, char** argv) {
    const Options opt = ParseArgs(argc, argv);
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
