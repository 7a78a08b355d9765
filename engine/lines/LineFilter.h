#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lines/LogTime.h"
#include "engine/run/AnalysisOptions.h"

namespace quelbrin {

// The command line's and the window's readings of the filter values.
//
// An ISO 8601 date or date-time: YYYY-MM-DD, YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS, optionally
// followed by Z, +HH:MM, +HHMM, -HH:MM or -HHMM (a date alone means its midnight). The date must
// exist (years 0001 to 9999), the time be at most 23:59:59, the offset at most 23:59.
bool ParseTimeBound(std::string_view text, TimeBound& bound);
// Any text is a host to match exactly, except an address followed by "/" and something other
// than a prefix length of its family (0-32 for IPv4, 0-128 for IPv6).
bool IsValidHostFilter(std::string_view text);
// A status code in decimal digits ("404", at most ten digits) or a class "1xx" to "5xx" (the
// x's in either case).
bool IsValidStatusFilter(std::string_view text);

// Which well-formed lines a run counts: those that match every kind of filter given, and one
// value of each kind (AND across kinds, OR within one). Built once per run and then only read,
// so both cores may ask it at once.
class CLineFilter {
public:
    CLineFilter() = default;
    // Values that are not valid (see above) match no line.
    explicit CLineFilter(const AnalysisOptions& options);

    bool IsActive() const noexcept { return m_bActive; }
    bool NeedsTime() const noexcept { return m_since.has_value() || m_until.has_value(); }
    // pTime is the line's time, or nullptr when it cannot be read: such a line matches no time
    // bound.
    bool Matches(std::string_view host, std::int32_t nStatus, const LogTime* pTime) const noexcept {
        return TimeMatches(pTime) && MatchesBesidesTime(host, nStatus);
    }
    // The two halves of Matches: the time bounds, and the host and status values.
    bool TimeMatches(const LogTime* pTime) const noexcept;
    bool MatchesBesidesTime(std::string_view host, std::int32_t nStatus) const noexcept;
    // Whether the time bounds give every second of the minute that starts at `minute` the same
    // answer: no bound falls within it.
    bool TimeMatchesWholeMinute(const LogTime& minute) const noexcept;

private:
    struct HostBlock {
        int nFamily = 0;  // AF_INET or AF_INET6
        std::array<unsigned char, 16> network{};
        unsigned nPrefix = 0;  // bits
    };
    struct StatusRange {
        std::int64_t nLow = 0;
        std::int64_t nHigh = -1;
    };
    bool HostMatches(std::string_view host) const noexcept;

    bool m_bActive = false;
    std::optional<TimeBound> m_since;
    std::optional<TimeBound> m_until;
    bool m_bHosts = false;
    std::vector<std::string> m_vecExactHosts;
    std::vector<HostBlock> m_vecHostBlocks;
    bool m_bBlocksV4 = false;
    bool m_bBlocksV6 = false;
    std::vector<StatusRange> m_vecStatuses;
};

}  // namespace quelbrin
