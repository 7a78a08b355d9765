/*
 * Turns the textual filter values for time, host and status into compact forms and tests log lines
 * against them. The validity checks and the constructor share the same readers, so a value
 * accepted by one is understood alike by the other. The constructor sorts hosts into exact texts
 * and address blocks, and statuses into inclusive number ranges. After that the matching methods
 * are const and only read those lists, comparing times first by instant or wall clock, whichever
 * the bound calls for.
 */
#include "engine/lines/LineFilter.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cstring>

namespace quelbrin {
namespace {

bool IsDigits(std::string_view text) noexcept {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The value of a run of digits, saturating far above any prefix length or status.
std::int64_t DigitsValue(std::string_view text) noexcept {
    std::int64_t n = 0;
    for (const char c : text) {
        n = n * 10 + (c - '0');
        // Stopping here keeps n below 10^12, so a run of digits of any length cannot overflow.
        if (n > 99999999999) return n;
    }
    return n;
}

// The text of an address, NUL-terminated for inet_pton: false when it is too long to be one or
// holds a NUL (which would end it early).
bool AddressText(std::string_view text, char (&szText)[64]) noexcept {
    if (text.size() >= sizeof szText || text.find('\0') != std::string_view::npos) return false;
    std::memcpy(szText, text.data(), text.size());
    szText[text.size()] = '\0';
    return true;
}

// An IPv4 address fills only the first 4 of the 16 bytes, which is enough because IPv4 prefixes
// stop at 32 bits.
bool ParseAddress(std::string_view text, int nFamily, std::array<unsigned char, 16>& address) {
    char szText[64];
    return AddressText(text, szText) && inet_pton(nFamily, szText, address.data()) == 1;
}

enum class HostKind { kExact, kBlock, kInvalid };

// A host filter: exact text, or an address and a prefix length. A text whose part before the
// last "/" is an address is a block, valid only with a prefix length its family allows.
HostKind ReadHostFilter(std::string_view text, int& nFamily, std::array<unsigned char, 16>& network,
                        unsigned& nPrefix) {
    const std::size_t nSlash = text.rfind('/');
    if (nSlash == std::string_view::npos) return HostKind::kExact;
    const std::string_view address = text.substr(0, nSlash);
    const std::string_view length = text.substr(nSlash + 1);
    for (const auto& [family, nBits] : {std::pair{AF_INET, 32}, std::pair{AF_INET6, 128}}) {
        if (!ParseAddress(address, family, network)) continue;
        if (!IsDigits(length) || DigitsValue(length) > nBits) return HostKind::kInvalid;
        nFamily = family;
        nPrefix = static_cast<unsigned>(DigitsValue(length));
        return HostKind::kBlock;
    }
    return HostKind::kExact;
}

bool ReadStatusFilter(std::string_view text, std::int64_t& nLow, std::int64_t& nHigh) noexcept {
    if (text.size() == 3 && text[0] >= '1' && text[0] <= '5' &&
        (text[1] == 'x' || text[1] == 'X') && (text[2] == 'x' || text[2] == 'X')) {
        // "4xx" becomes the range 400 to 499.
        nLow = std::int64_t{text[0] - '0'} * 100;
        nHigh = nLow + 99;
        return true;
    }
    // Ten digits stay under the point where DigitsValue stops early, so the value is exact.
    if (!IsDigits(text) || text.size() > 10) return false;
    nLow = nHigh = DigitsValue(text);
    return true;
}

// Whether the first nBits bits of a and b agree.
bool SamePrefix(const unsigned char* a, const unsigned char* b, unsigned nBits) noexcept {
    const unsigned nBytes = nBits / 8;
    if (std::memcmp(a, b, nBytes) != 0) return false;
    // For a prefix of 20, two whole bytes are compared, nRest is 4 and the mask is 0xF0, the top
    // four bits of the third byte.
    const unsigned nRest = nBits % 8;
    // This return also keeps a 128-bit prefix from reading a seventeenth byte.
    if (nRest == 0) return true;
    const auto mask = static_cast<unsigned char>(0xFF00U >> nRest);
    return ((a[nBytes] ^ b[nBytes]) & mask) == 0;
}

// The caller must make sure that i + 1 lies inside text. The result is 0 to 99, or -1 when either
// character is not a digit.
int TwoDigitsAt(std::string_view text, std::size_t i) noexcept {
    if (text[i] < '0' || text[i] > '9' || text[i + 1] < '0' || text[i + 1] > '9') return -1;
    return (text[i] - '0') * 10 + (text[i + 1] - '0');
}

// Whether the line's time is at or after the bound: instants when the bound has an offset, the
// wall clocks otherwise.
bool AtOrAfter(const LogTime& time, const TimeBound& bound) noexcept {
    // A bound of 13:00 at +08:00 is the instant 05:00 UTC, so a line stamped 05:30 +0000 is after
    // it.
    if (bound.nOffsetMinutes)
        return time.Instant() >= bound.nSeconds - std::int64_t{*bound.nOffsetMinutes} * 60;
    return time.nLocalSeconds >= bound.nSeconds;
}

}  // namespace

// bound is written only once the whole text has been accepted, so a failure leaves it unchanged.
bool ParseTimeBound(std::string_view text, TimeBound& bound) {
    // YYYY-MM-DD
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return false;
    const int nCentury = TwoDigitsAt(text, 0);
    const int nYearInCentury = TwoDigitsAt(text, 2);
    const int nMonth = TwoDigitsAt(text, 5);
    const int nDay = TwoDigitsAt(text, 8);
    // -1 has every bit set, so the OR is negative as soon as one field failed.
    if ((nCentury | nYearInCentury | nMonth | nDay) < 0) return false;
    const int nYear = nCentury * 100 + nYearInCentury;
    // The month is checked before DaysInMonth is asked about it.
    if (nYear < 1 || nMonth < 1 || nMonth > 12 || nDay < 1 ||
        static_cast<unsigned>(nDay) > DaysInMonth(nYear, static_cast<unsigned>(nMonth)))
        return false;
    std::size_t i = 10;
    int nHour = 0;
    int nMinute = 0;
    int nSecond = 0;
    // THH:MM[:SS]
    if (i < text.size() && text[i] == 'T') {
        // "T" and HH:MM take six characters, so an hour without minutes is refused.
        if (text.size() < i + 6 || text[i + 3] != ':') return false;
        nHour = TwoDigitsAt(text, i + 1);
        nMinute = TwoDigitsAt(text, i + 4);
        i += 6;
        if (i < text.size() && text[i] == ':') {
            if (text.size() < i + 3) return false;
            nSecond = TwoDigitsAt(text, i + 1);
            i += 3;
        }
        if (nHour < 0 || nMinute < 0 || nSecond < 0 || nHour > 23 || nMinute > 59 || nSecond > 59)
            return false;
    }
    // Z, +HH:MM, +HHMM, -HH:MM, -HHMM
    std::optional<std::int32_t> offset;
    // Whatever is left must be a complete zone, which may also follow a date without a time.
    if (i < text.size()) {
        const std::string_view zone = text.substr(i);
        if (zone == "Z") {
            offset = 0;
        } else {
            if (zone[0] != '+' && zone[0] != '-') return false;
            // The minutes start at index 3 in "+0800" and at index 4 in "+08:00".
            std::size_t nMinutesAt = 3;
            if (zone.size() == 6 && zone[3] == ':') {
                nMinutesAt = 4;
            } else if (zone.size() != 5) {
                return false;
            }
            const int nOffsetHours = TwoDigitsAt(zone, 1);
            const int nOffsetMinutes = TwoDigitsAt(zone, nMinutesAt);
            if (nOffsetHours < 0 || nOffsetMinutes < 0 || nOffsetHours > 23 || nOffsetMinutes > 59)
                return false;
            const std::int32_t nOffset = nOffsetHours * 60 + nOffsetMinutes;
            offset = zone[0] == '-' ? -nOffset : nOffset;
        }
    }
    // The seconds stay in the bound's own wall clock; AtOrAfter subtracts the offset when it
    // compares.
    bound.nSeconds =
        DaysFromCivil(nYear, static_cast<unsigned>(nMonth), static_cast<unsigned>(nDay)) * 86400 +
        std::int64_t{nHour} * 3600 + std::int64_t{nMinute} * 60 + nSecond;
    bound.nOffsetMinutes = offset;
    return true;
}

bool IsValidHostFilter(std::string_view text) {
    int nFamily = 0;
    std::array<unsigned char, 16> network{};
    unsigned nPrefix = 0;
    return ReadHostFilter(text, nFamily, network, nPrefix) != HostKind::kInvalid;
}

bool IsValidStatusFilter(std::string_view text) {
    std::int64_t nLow = 0;
    std::int64_t nHigh = 0;
    return ReadStatusFilter(text, nLow, nHigh);
}

CLineFilter::CLineFilter(const AnalysisOptions& options)
    : m_bActive(options.HasFilter()),
      m_since(options.since),
      m_until(options.until),
      m_bHosts(!options.vecHosts.empty()) {
    for (const std::string& strHost : options.vecHosts) {
        HostBlock block;
        switch (ReadHostFilter(strHost, block.nFamily, block.network, block.nPrefix)) {
            case HostKind::kExact:
                m_vecExactHosts.push_back(strHost);
                break;
            case HostKind::kBlock:
                m_vecHostBlocks.push_back(block);
                (block.nFamily == AF_INET ? m_bBlocksV4 : m_bBlocksV6) = true;
                break;
            // Nothing is stored, but m_bHosts stays true, so a list of only invalid hosts matches
            // no line.
            case HostKind::kInvalid:
                break;
        }
    }
    for (const std::string& strStatus : options.vecStatuses) {
        StatusRange range;
        if (ReadStatusFilter(strStatus, range.nLow, range.nHigh)) m_vecStatuses.push_back(range);
    }
    // A status value that is not valid matches nothing, but the kind is still given.
    if (!options.vecStatuses.empty() && m_vecStatuses.empty()) m_vecStatuses.push_back({});
}

bool CLineFilter::HostMatches(std::string_view host) const noexcept {
    // Exact hosts are compared as text, so "::1" does not match another spelling of the same
    // address.
    for (const std::string& strExact : m_vecExactHosts) {
        if (host == strExact) return true;
    }
    if (m_vecHostBlocks.empty()) return false;
    char szText[64];
    if (!AddressText(host, szText)) return false;
    std::array<unsigned char, 16> v4{};
    std::array<unsigned char, 16> v6{};
    // The host is parsed once for all blocks, and only for families that some block uses.
    const bool bV4 = m_bBlocksV4 && inet_pton(AF_INET, szText, v4.data()) == 1;
    const bool bV6 = m_bBlocksV6 && !bV4 && inet_pton(AF_INET6, szText, v6.data()) == 1;
    if (!bV4 && !bV6) return false;
    for (const HostBlock& block : m_vecHostBlocks) {
        // The family flags matter: an unparsed address is all zeros and would otherwise match a
        // block with prefix 0.
        if (block.nFamily == AF_INET
                ? bV4 && SamePrefix(v4.data(), block.network.data(), block.nPrefix)
                : bV6 && SamePrefix(v6.data(), block.network.data(), block.nPrefix))
            return true;
    }
    return false;
}

bool CLineFilter::TimeMatches(const LogTime* pTime) const noexcept {
    if (!m_since && !m_until) return true;
    if (pTime == nullptr) return false;
    // The since bound is inclusive and the until bound exclusive, so adjoining ranges share no
    // line.
    return (!m_since || AtOrAfter(*pTime, *m_since)) && (!m_until || !AtOrAfter(*pTime, *m_until));
}

bool CLineFilter::TimeMatchesWholeMinute(const LogTime& minute) const noexcept {
    // With a bound at 13:00:30, 13:00:00 and 13:00:59 get different answers, so the result is
    // false. A bound at exactly 13:00:00 gives both the same answer.
    const LogTime last{minute.nLocalSeconds + 59, minute.nOffsetMinutes};
    // Each bound's answer only changes once as time goes on.
    return (!m_since || AtOrAfter(minute, *m_since) == AtOrAfter(last, *m_since)) &&
           (!m_until || AtOrAfter(minute, *m_until) == AtOrAfter(last, *m_until));
}

bool CLineFilter::MatchesBesidesTime(std::string_view host, std::int32_t nStatus) const noexcept {
    // The constructor's placeholder range, 0 to -1, makes this list non-empty yet contains no
    // status, so every line fails here.
    if (!m_vecStatuses.empty()) {
        bool bAny = false;
        for (const StatusRange& range : m_vecStatuses) {
            bAny = bAny || (nStatus >= range.nLow && nStatus <= range.nHigh);
        }
        if (!bAny) return false;
    }
    // Testing m_bHosts and not the lists keeps "no host given" apart from "no valid host given".
    return !m_bHosts || HostMatches(host);
}

}  // namespace quelbrin
