/*
 * Turns one run's statistics into sorted, TAB-separated records for comparison with a reference
 * script's output. ReferenceRecords walks the counters, the time panel, the keyed tables and the
 * host classes in turn, and its local helper joins the fields of each record. Names from the log
 * pass through EscapeReferenceField and byte sums through Text before they are joined. Sorting
 * comes last, so the order in which the sections are built does not matter.
 */
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tables/LogStatistics.h"
#include "engine/util/DecimalText.h"

namespace quelbrin {

// The statistics and panels as the records of tests/reference/panels.py (TAB between fields,
// text fields with backslash, TAB, LF, CR and NUL escaped), sorted as byte strings: what that
// script prints for the same options.
inline std::string EscapeReferenceField(std::string_view field) {
    // The backslash is doubled too, or two inputs could come out alike: a TAB becomes \t, but a
    // backslash followed by the letter t becomes \\t.
    std::string text;
    for (const char c : field) {
        switch (c) {
            case '\\':
                text += "\\\\";
                break;
            case '\t':
                text += "\\t";
                break;
            case '\n':
                text += "\\n";
                break;
            case '\r':
                text += "\\r";
                break;
            case '\0':
                text += "\\0";
                break;
            default:
                text += c;
        }
    }
    return text;
}

inline std::string Text(const CExactSum& sum) {
    return std::string(std::string_view(CDecimalText(sum.Value())));
}

inline std::vector<std::string> ReferenceRecords(const CLogStatistics& stats) {
    std::vector<std::string> records;
    const auto rec = [&](std::initializer_list<std::string> fields) {
        std::string record;
        for (const std::string& field : fields) {
            // The first field must not be empty, or its TAB would be lost; the literal names
            // passed below ensure that. A later empty field keeps its TAB.
            if (!record.empty()) record += '\t';
            record += field;
        }
        records.push_back(record);
    };
    using std::to_string;
    const std::int64_t nMalformed = static_cast<std::int64_t>(stats.m_listBadLines.size());
    rec({"requests", to_string(stats.m_nRequests)});
    rec({"malformed", to_string(nMalformed)});
    rec({"lines",
         to_string(stats.m_nRequests + nMalformed + static_cast<std::int64_t>(stats.m_nFiltered))});
    rec({"bytes", Text(stats.m_nTotalBytes)});
    const AnalysisOptions& options = stats.GetAnalysisOptions();
    // Filtered lines count in the "lines" record above in any case; only their own record depends
    // on a filter being set.
    if (options.HasFilter()) rec({"filtered", to_string(stats.m_nFiltered)});
    const CPanels& panels = stats.m_panels;
    if (panels.IsAsked(kPanelTime)) {
        const CTimePanel& time = panels.m_time;
        // An automatic width is resolved first, so that the "bucket" record names the same width
        // the rows are built with.
        const Bucket bucket = options.bucket == Bucket::kAuto ? time.AutoBucket() : options.bucket;
        rec({"bucket", bucket == Bucket::kMinute ? "minute"
                       : bucket == Bucket::kHour ? "hour"
                                                 : "day"});
        rec({"notime", to_string(time.NoTime())});
        for (const TimeRow& row : time.Rows(bucket)) {
            rec({"time", FormatIsoTime(row.nStart, row.nOffsetMinutes), to_string(row.nRequests),
                 Text(row.nBytes), to_string(row.classes[0]), to_string(row.classes[1]),
                 to_string(row.classes[2]), to_string(row.classes[3]), to_string(row.classes[4])});
        }
        // Hours and weekdays with no requests get a record too. Hours are written from 0 to 23,
        // weekdays from 1 to 7.
        for (std::size_t h = 0; h < 24; ++h)
            rec({"hour", to_string(h), to_string(time.Hours()[h])});
        for (std::size_t d = 0; d < 7; ++d)
            rec({"weekday", to_string(d + 1), to_string(time.Weekdays()[d])});
    }
    // "METHOD PATH": the method holds no space.
    const auto split = [](std::string_view key) {
        // Only the first space splits, so "GET /a b" gives "GET" and "/a b". A key needs a space:
        // npos + 1 wraps to 0 and would put the whole key in both fields.
        const std::size_t n = key.find(' ');
        return std::pair{EscapeReferenceField(key.substr(0, n)),
                         EscapeReferenceField(key.substr(n + 1))};
    };
    for (const auto& entry : panels.m_tablePaths.SortedEntries()) {
        const auto [method, path] = split(entry.host);
        rec({"path", method, path, to_string(entry.counts.nHits), Text(entry.counts.nBytes)});
    }
    for (const auto& entry : panels.m_tableErrors.SortedEntries()) {
        // This key has one more word in front: "404 GET /x" is cut at 3, and split takes "GET /x".
        const std::size_t n = entry.host.find(' ');
        const auto [method, path] = split(entry.host.substr(n + 1));
        rec({"error", std::string(entry.host.substr(0, n)), method, path,
             to_string(entry.counts.nHits)});
    }
    for (const auto& entry : panels.m_tableReferrers.SortedEntries())
        rec({"referrer", EscapeReferenceField(entry.host), to_string(entry.counts.nHits)});
    for (const auto& entry : panels.m_tableAgents.SortedEntries()) {
        rec({"agent", EscapeReferenceField(entry.host), to_string(entry.counts.nHits),
             Text(entry.counts.nBytes)});
    }
    if (panels.IsAsked(kPanelHostStatus)) {
        // The same index n must serve EntryAt and HostClasses, so the hosts are walked in table
        // order and not in a sorted one.
        for (std::uint32_t n = 0; n < stats.m_mapHosts.size(); ++n) {
            const auto entry = stats.m_mapHosts.EntryAt(n);
            const ClassCounts& classes = panels.HostClasses(n);
            rec({"hoststatus", EscapeReferenceField(entry.host), to_string(entry.counts.nHits),
                 to_string(classes[0]), to_string(classes[1]), to_string(classes[2]),
                 to_string(classes[3]), to_string(classes[4])});
        }
    }
    // The sort compares text, not numbers: the record of hour 10 comes before that of hour 2.
    std::sort(records.begin(), records.end());
    return records;
}

}  // namespace quelbrin
