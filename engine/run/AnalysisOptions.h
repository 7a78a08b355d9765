#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quelbrin {

// The panels a run computes beside the host and status tables. A run pays only for those asked.
enum Panel : unsigned {
    kPanelTime = 1U << 0,       // requests, bytes and status classes per time bucket; hour, weekday
    kPanelPaths = 1U << 1,      // "METHOD PATH": hits and bytes
    kPanelErrors = 1U << 2,     // "STATUS METHOD PATH" for statuses of 400 or more: hits
    kPanelReferrers = 1U << 3,  // referrer: hits
    kPanelAgents = 1U << 4,     // user agent: hits and bytes
    kPanelHostStatus = 1U << 5,  // per host: the counts of each status class
    kPanelAll = (1U << 6) - 1,
    // The panels keyed by fields of the line (request, referrer, agent).
    kPanelsKeyed = kPanelPaths | kPanelErrors | kPanelReferrers | kPanelAgents,
};

// The size of a time bucket. kAuto takes the finest of minute, hour and day that gives at most
// kMaxAutoBuckets buckets over the run.
enum class Bucket { kAuto, kMinute, kHour, kDay };
inline constexpr std::size_t kMaxAutoBuckets = 2000;

// A bound of the time filter. With an offset it is an instant; without one it is a wall-clock
// time compared with each line's own local time, as the log writes it.
struct TimeBound {
    std::int64_t nSeconds = 0;  // seconds since 1970-01-01 00:00 of the wall clock given
    std::optional<std::int32_t> nOffsetMinutes;  // east of UTC, when the bound gives one
};

// What a run computes and which lines it counts.
struct AnalysisOptions {
    unsigned nPanels = 0;  // Panel bits
    Bucket bucket = Bucket::kAuto;
    bool bKeepQuery = false;  // paths and errors keep the query string

    // The filter: a line is counted only when it matches every kind given, and one value of
    // each kind. An empty list or an absent bound matches every line.
    std::optional<TimeBound> since;        // inclusive
    std::optional<TimeBound> until;        // exclusive
    std::vector<std::string> vecHosts;     // exact host text or an IPv4/IPv6 CIDR block
    std::vector<std::string> vecStatuses;  // a code ("404") or a class ("5xx")

    bool HasFilter() const { return since || until || !vecHosts.empty() || !vecStatuses.empty(); }
};

}  // namespace quelbrin
