/*
 * Writes the results of a log run in three forms: captioned tables for a reader, tab-separated
 * records for scripts, and one JSON object. MakePanelReport comes first and gathers the asked
 * panels from the statistics, partly as pointers into them, so the statistics must outlive the
 * report. Each of the three writers then appends to one string in output order and hands it to the
 * ReportWriter callback, with what is left at the end. Keyed panels take their order from
 * RowOrderByHits in every form, while host status rows follow the order of the form's host list,
 * whose item data leads to the class counts.
 */
#include "report/PanelPrinter.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/lines/LineNumberList.h"
#include "engine/tables/LogStatistics.h"
#include "engine/util/DecimalText.h"
#include "report/FormSnapshot.h"
#include "report/ListCtrlEx.h"
#include "report/PrinterParts.h"
#include "report/ReportTexts.h"
#include "report/TableRefill.h"
#include "report/TextLanguage.h"
#include "report/Utf8.h"
#include "res/Strings.h"

namespace quelbrin {
namespace {

using print::AppendRecord;
using print::AppendTable;
using print::FlushIfFull;

constexpr std::int64_t kSecondsPerDay = 86400;
// The longest bar, in terminal columns.
constexpr unsigned kBarColumns = 40;
// Bars are measured in eighths of a column, since the partial blocks have that resolution: 40
// columns make 320 steps.
constexpr unsigned kBarEighths = kBarColumns * 8;

// Wall-clock seconds split into the date and the time of day.
struct LocalTime {
    CivilDate date;
    unsigned nHour;
    unsigned nMinute;
    unsigned nSecond;
};

// Floor division keeps the time of day in 0 to 86399 for negative seconds too: -1 is 23:59:59 of
// the day before, where plain division would give a negative remainder. Second 45296 of a day
// becomes 45296 / 3600 = 12, 754 % 60 = 34 and 45296 % 60 = 56, so 12:34:56.
LocalTime SplitTime(std::int64_t nSeconds) noexcept {
    const auto nSecondOfDay = static_cast<unsigned>(FloorMod(nSeconds, kSecondsPerDay));
    return {CivilFromDays(FloorDiv(nSeconds, kSecondsPerDay)), nSecondOfDay / 3600,
            nSecondOfDay / 60 % 60, nSecondOfDay % 60};
}

// Gives year, month and day padded with zeros, as in "2024-03-05", so that dates with four-digit
// years also sort correctly as text.
std::string FormatDate(const CivilDate& date) {
    char sz[32];
    const int n = std::snprintf(sz, sizeof sz, "%04lld-%02u-%02u",
                                static_cast<long long>(date.nYear), date.nMonth, date.nDay);
    // snprintf returns a negative number on an error; max turns that into an empty text instead of
    // a huge length.
    return {sz, static_cast<std::size_t>(std::max(n, 0))};
}

// "+08:00", "-05:00", "+00:00".
std::string FormatOffset(std::int32_t nOffsetMinutes) {
    // The sign is printed on its own, so the division works on the magnitude: -330 minutes is 330,
    // then 5 and 30, printed as "-05:30". Widening to 64 bits before negating keeps the smallest
    // 32-bit value from overflowing.
    const std::int64_t nMagnitude =
        nOffsetMinutes < 0 ? -std::int64_t{nOffsetMinutes} : std::int64_t{nOffsetMinutes};
    char sz[32];
    const int n = std::snprintf(sz, sizeof sz, "%c%02lld:%02lld", nOffsetMinutes < 0 ? '-' : '+',
                                static_cast<long long>(nMagnitude / 60),
                                static_cast<long long>(nMagnitude % 60));
    return {sz, static_cast<std::size_t>(std::max(n, 0))};
}

// A time row's start as a reader sees it: the date, the time to the minute unless the bucket is
// a day, and the offset.
std::string FormatRowStart(const TimeRow& row, Bucket bucket) {
    // The start already counts local wall-clock seconds, so the offset is only printed and not
    // added here.
    const LocalTime time = SplitTime(row.nStart);
    std::string text = FormatDate(time.date);
    // Hour buckets show minutes as well, so an hour row reads like "07:00".
    if (bucket != Bucket::kDay) {
        char sz[16];
        const int n = std::snprintf(sz, sizeof sz, " %02u:%02u", time.nHour, time.nMinute);
        text.append(sz, static_cast<std::size_t>(std::max(n, 0)));
    }
    text += ' ';
    text += FormatOffset(row.nOffsetMinutes);
    return text;
}

// A bar of `n` against the largest value `nMax`: kBarColumns full blocks for nMax, in eighths of
// a column (U+2588 and the partial blocks U+2589 to U+258F); a count above zero shows at least
// an eighth.
std::string Bar(std::uint64_t n, std::uint64_t nMax) {
    // An empty bar for zero also keeps the division below from dividing by zero when every row is
    // zero.
    if (n == 0 || nMax == 0) return {};
    // The product is formed in 128 bits because a large count times 320 can exceed 64 bits. For n
    // = 1 and nMax = 3 this is 320 / 3 = 106 eighths: 13 full blocks and a rest of 2. Callers pass
    // the maximum of the same rows as nMax, which keeps the bar within kBarColumns.
    auto nEighths = static_cast<unsigned>(static_cast<unsigned __int128>(n) * kBarEighths / nMax);
    nEighths = std::max(nEighths, 1U);
    std::string bar;
    // Each block character takes three bytes in UTF-8; the one added leaves room for the partial
    // block.
    bar.reserve(std::size_t{nEighths / 8 + 1} * 3);
    for (unsigned i = 0; i < nEighths / 8; ++i) bar += "\xE2\x96\x88";
    if (const unsigned nRest = nEighths % 8; nRest != 0) {
        // U+258F is one eighth, U+2589 seven.
        bar += "\xE2\x96";
        // Only the last byte differs between the partial blocks, and it falls as the block gets
        // wider: a rest of 2 gives 0x8E, which is U+258E, two eighths.
        bar += static_cast<char>(0x90 - nRest);
    }
    return bar;
}

// Joins the localized caption with a localized count text, which is a different one when the table
// is cut. In that text %1 becomes the number of rows and %2 the number shown.
std::string RowsCaption(std::string_view caption, std::size_t nRows, std::size_t nShown) {
    std::string text(Localized(caption));
    std::string counts = Localized(nShown < nRows ? res::kRowsTop : res::kRowsAll);
    // Replaces the first occurrence only, and a text without the placeholder stays as it is, so a
    // translation may leave out either number. The inserted number holds no "%", so the second
    // call can't hit what the first one put in.
    const auto replace = [&counts](std::string_view placeholder, std::size_t n) {
        const std::size_t at = counts.find(placeholder);
        if (at != std::string::npos)
            counts.replace(at, placeholder.size(), FormatDecimal(std::uint64_t{n}));
    };
    replace("%1", nRows);
    replace("%2", nShown);
    return text + counts;
}

// The number of rows to print under the limit nTop, where 0 means no limit: 5 rows with a limit of
// 10 give 5, and with a limit of 0 also 5.
std::size_t Shown(std::size_t nRows, std::size_t nTop) {
    return nTop == 0 ? nRows : std::min(nRows, nTop);
}

// A panel table's key split at its first nFields - 1 spaces: "GET /a b" in two is "GET" and
// "/a b". Fields that a key has no space for stay empty.
template <std::size_t nFields>
std::array<std::string_view, nFields> SplitKey(std::string_view key) {
    std::array<std::string_view, nFields> fields{};
    // With nFields = 1 the loop doesn't run and the whole key is the single field, which keeps the
    // spaces in referrers and agents. With three fields "404 GET /a b" gives "404", "GET" and "/a
    // b".
    for (std::size_t i = 0; i + 1 < nFields; ++i) {
        const std::size_t at = key.find(' ');
        fields[i] = key.substr(0, at);
        // Without a space the whole key has just become the current field, so nothing is left for
        // the later ones.
        key = at == std::string_view::npos ? std::string_view() : key.substr(at + 1);
    }
    fields[nFields - 1] = key;
    // The fields are views into the key's bytes, so they are valid only as long as those are.
    return fields;
}

// The time bounds of the filter as ISO 8601: with their offset when they give one.
std::string FormatBound(const TimeBound& bound) {
    // A bound without an offset is printed without one, rather than with a "+00:00" that was not
    // given.
    return bound.nOffsetMinutes ? FormatIsoTime(bound.nSeconds, *bound.nOffsetMinutes)
                                : FormatIsoLocalTime(bound.nSeconds);
}

// ---- the human report ------------------------------------------------------------------------

void AppendFilter(std::string& out, const PanelReport& panels) {
    const AnalysisOptions& options = panels.options;
    out += '\n';
    out += Localized(res::kFilterCaption);
    out += '\n';
    // Values pass through EscapeForTerminal because they can hold text from outside the program;
    // labels come from the resources and are printed directly.
    const auto line = [&out](const char* pszLabel, std::string_view value) {
        out += Localized(pszLabel);
        out += ' ';
        out += EscapeForTerminal(value);
        out += '\n';
    };
    // Several hosts or statuses are alternatives, so they are joined on one line by the localized
    // "or" text.
    const auto join = [](const std::vector<std::string>& values) {
        std::string text;
        for (const std::string& value : values) {
            if (!text.empty()) text += Localized(res::kFilterOr);
            text += value;
        }
        return text;
    };
    if (options.since) line(res::kFilterSince, FormatBound(*options.since));
    if (options.until) line(res::kFilterUntil, FormatBound(*options.until));
    if (!options.vecHosts.empty()) line(res::kFilterHosts, join(options.vecHosts));
    if (!options.vecStatuses.empty()) line(res::kFilterStatuses, join(options.vecStatuses));
    // This line is printed even when the count is zero, since the caller appends this section only
    // when there is a filter.
    line(res::kFilteredLines, FormatDecimal(panels.nFiltered));
    for (const std::string& strNote : panels.vecFilterNotes) line(res::kFilterNote, strNote);
}

// Any bucket other than day and hour gets the minute caption. MakePanelReport replaces kAuto by
// the bucket chosen for the data before the caption is picked.
std::string_view TimeCaption(Bucket bucket) {
    switch (bucket) {
        case Bucket::kDay:
            return Localized(res::kTimeCaptionDay);
        case Bucket::kHour:
            return Localized(res::kTimeCaptionHour);
        default:
            return Localized(res::kTimeCaptionMinute);
    }
}

// Appends the five status class columns after those the list already has. The order here must
// match the order in which the callers fill the cells: 2xx, 3xx, 4xx, 5xx, other.
void InsertClassColumns(CListCtrlEx& list) {
    for (const char* heading : {"2xx", "3xx", "4xx", "5xx", res::kHeadingClassOther})
        list.InsertColumn(list.GetColumnCount(), heading, LVCFMT_RIGHT, SORT_INT);
}

// Appends three tables and a line between them: the time rows, the count of lines without a time,
// then the profiles by hour and by weekday.
void AppendTimePanel(std::string& out, const PanelReport& panels, const ReportWriter& write) {
    const TimeSeries& time = panels.time;
    {
        // The block frees the row table, which can be long, before the profiles are built.
        CListCtrlEx list;
        list.InsertColumn(0, res::kHeadingTime, LVCFMT_LEFT, SORT_TEXT);
        list.InsertColumn(1, res::kHeadingHits, LVCFMT_RIGHT, SORT_INT);
        list.InsertColumn(2, res::kHeadingBytes, LVCFMT_RIGHT, SORT_INT);
        InsertClassColumns(list);
        list.InsertColumn(list.GetColumnCount(), "", LVCFMT_LEFT, SORT_TEXT);
        // The largest count must be known before the first row is made, because every bar is
        // scaled against it.
        std::uint64_t nMax = 0;
        for (const TimeRow& row : time.vecRows) nMax = std::max(nMax, row.nRequests);
        CRowStore rows;
        // The cell count is taken from the finished columns, 1 + 2 + 5 + 1 = 9, and must equal the
        // number of cells given for each row below.
        rows.SetCellCount(static_cast<std::size_t>(list.GetColumnCount()));
        rows.Reserve(time.vecRows.size());
        for (const TimeRow& row : time.vecRows) {
            const std::string start = FormatRowStart(row, time.bucket);
            const CDecimalText requests(row.nRequests);
            const CDecimalText bytes(row.nBytes.Value());
            const CDecimalText c2(row.classes[kClass2xx]), c3(row.classes[kClass3xx]),
                c4(row.classes[kClass4xx]), c5(row.classes[kClass5xx]),
                cOther(row.classes[kClassOther]);
            const std::string bar = Bar(row.nRequests, nMax);
            // The cells are views of the texts above, so those need names and must live until
            // InsertRow has read them.
            const std::string_view cells[] = {start, requests, bytes, c2, c3, c4, c5, cOther, bar};
            // Inserting at rows.size() appends, which keeps the order of the time series. The
            // list's own InsertItem would place each row by the text of its first cell.
            rows.InsertRow(rows.size(), cells);
        }
        list.ReplaceRows(std::move(rows));
        out += '\n';
        AppendTable(out, TimeCaption(time.bucket), list, write);
    }
    out += Localized(res::kNoTimeLines);
    out += ' ';
    out += FormatDecimal(time.nNoTime);
    out += '\n';

    // The profiles: one row per hour of the day and per day of the week.
    const auto profile = [&](std::string_view caption, std::string_view heading,
                             std::span<const std::uint64_t> counts, const auto& labelOf) {
        CListCtrlEx list;
        list.InsertColumn(0, heading, LVCFMT_LEFT, SORT_TEXT);
        list.InsertColumn(1, res::kHeadingHits, LVCFMT_RIGHT, SORT_INT);
        list.InsertColumn(2, "", LVCFMT_LEFT, SORT_TEXT);
        // The result of max_element is dereferenced at once, so counts must not be empty. If all
        // counts are zero, nMax is zero and Bar leaves every bar empty.
        const std::uint64_t nMax = *std::max_element(counts.begin(), counts.end());
        CRowStore rows;
        rows.SetCellCount(3);
        for (std::size_t i = 0; i < counts.size(); ++i) {
            const std::string label = labelOf(i);
            const CDecimalText count(counts[i]);
            const std::string bar = Bar(counts[i], nMax);
            // Three cells, as set by SetCellCount: the label, the count and its bar.
            const std::string_view cells[] = {label, count, bar};
            rows.InsertRow(rows.size(), cells);
        }
        list.ReplaceRows(std::move(rows));
        out += '\n';
        AppendTable(out, Localized(caption), list, write);
    };
    // Hours are padded to two digits, "07" for index 7, so that their order as text is also their
    // order in the day.
    profile(res::kHourCaption, res::kHeadingHour, time.arrHours, [](std::size_t h) {
        char sz[8];
        std::snprintf(sz, sizeof sz, "%02zu", h);
        return std::string(sz);
    });
    // The array index selects the name, so kWeekdays must be in the same day order as arrWeekdays.
    profile(res::kWeekdayCaption, res::kHeadingWeekday, time.arrWeekdays,
            [](std::size_t d) { return std::string(Localized(res::kWeekdays[d])); });
}

// What a keyed panel shows: its caption, its columns after the key's, and the cells of an entry.
struct KeyedColumns {
    // Given unlocalized; RowsCaption localizes it and adds the row counts.
    std::string_view caption;
    std::vector<const char*> vecKeyHeadings;  // one column per field of the key
    bool bBytes;                              // a bytes column after the hits
};

// Ranks the whole table by hits, then builds rows only for the entries shown. The columns come
// from vecKeyHeadings but the cells from nKeyFields, so the number of headings must equal
// nKeyFields or the cells would fall under the wrong headings.
template <std::size_t nKeyFields>
void AppendKeyedPanel(std::string& out, const CKeyedTable& table, const KeyedColumns& columns,
                      std::size_t nTop, const ReportWriter& write) {
    const std::vector<std::uint32_t> vecOrder = RowOrderByHits(table);
    // The full number of rows stays in vecOrder.size(), which the caption needs beside the number
    // shown.
    const std::size_t nShown = Shown(vecOrder.size(), nTop);
    CListCtrlEx list;
    for (const char* heading : columns.vecKeyHeadings)
        list.InsertColumn(list.GetColumnCount(), heading, LVCFMT_LEFT, SORT_TEXT);
    list.InsertColumn(list.GetColumnCount(), res::kHeadingHits, LVCFMT_RIGHT, SORT_INT);
    if (columns.bBytes)
        list.InsertColumn(list.GetColumnCount(), res::kHeadingBytes, LVCFMT_RIGHT, SORT_INT);
    CRowStore rows;
    rows.SetCellCount(static_cast<std::size_t>(list.GetColumnCount()));
    rows.Reserve(nShown);
    for (std::size_t i = 0; i < nShown; ++i) {
        const CHostTable::Entry entry = table.EntryAt(vecOrder[i]);
        // The entry's host member holds the key of whatever table this is, such as "GET /a" in the
        // paths table.
        const std::array<std::string_view, nKeyFields> key = SplitKey<nKeyFields>(entry.host);
        const CDecimalText hits(entry.counts.nHits);
        const CDecimalText bytes(entry.counts.nBytes.Value());
        // Sized for the widest row, with both hits and bytes; the span passed to InsertRow leaves
        // off the bytes cell when the panel has no such column.
        std::array<std::string_view, nKeyFields + 2> cells{};
        std::copy(key.begin(), key.end(), cells.begin());
        cells[nKeyFields] = hits;
        cells[nKeyFields + 1] = bytes;
        // With three key fields and no bytes, this passes 4 of the 5 cells, matching the columns
        // inserted above.
        rows.InsertRow(rows.size(), std::span(cells.data(), nKeyFields + (columns.bBytes ? 2 : 1)));
    }
    list.ReplaceRows(std::move(rows));
    out += '\n';
    AppendTable(out, RowsCaption(columns.caption, vecOrder.size(), nShown), list, write);
}

// Shows the first rows of the form's host list in their present order, each with its counts per
// status class. The caller must have checked that hostClasses is set.
void AppendHostStatusPanel(std::string& out, const PanelReport& panels, const FormSnapshot& form,
                           const ReportWriter& write) {
    const CListCtrlEx& hosts = form.listHost;
    const auto nRows = static_cast<std::size_t>(hosts.GetItemCount());
    const std::size_t nShown = Shown(nRows, panels.nTop);
    CListCtrlEx list;
    list.InsertColumn(0, res::kHeadingHost, LVCFMT_LEFT, SORT_TEXT);
    InsertClassColumns(list);
    CRowStore rows;
    rows.SetCellCount(static_cast<std::size_t>(list.GetColumnCount()));
    rows.Reserve(nShown);
    for (std::size_t i = 0; i < nShown; ++i) {
        const int nRow = static_cast<int>(i);
        // The item data of a host row is the number of its entry in the statistics. It moves along
        // with the row when the list is sorted, so the row index can't be used in its place.
        const ClassCounts& classes =
            panels.hostClasses(static_cast<std::uint32_t>(hosts.GetItemData(nRow)));
        const CDecimalText c2(classes[kClass2xx]), c3(classes[kClass3xx]), c4(classes[kClass4xx]),
            c5(classes[kClass5xx]), cOther(classes[kClassOther]);
        const std::string_view cells[] = {hosts.GetItemText(nRow, 0), c2, c3, c4, c5, cOther};
        rows.InsertRow(rows.size(), cells);
    }
    list.ReplaceRows(std::move(rows));
    out += '\n';
    AppendTable(out, RowsCaption(res::kHostStatusCaption, nRows, nShown), list, write);
}

// ---- TSV -------------------------------------------------------------------------------------

template <std::size_t nFields>
void AppendKeyedRecords(std::string& out, std::string_view kind, const CKeyedTable& table,
                        bool bBytes, std::size_t nTop, const ReportWriter& write) {
    // The order covers the whole table even under a limit, because the top entries are known only
    // after ranking.
    const std::vector<std::uint32_t> vecOrder = RowOrderByHits(table);
    const std::size_t nShown = Shown(vecOrder.size(), nTop);
    // Entries are visited by rank and not by their place in the table, so successive reads jump
    // about in memory. Asking for an entry 16 records early gives it time to arrive.
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < nShown; ++i) {
        // The check stops prefetching for the last 16 records, where the index would run past the
        // rows shown.
        if (i + kAhead < nShown) table.PrefetchEntryAt(vecOrder[i + kAhead]);
        const CHostTable::Entry entry = table.EntryAt(vecOrder[i]);
        const CDecimalText hits(entry.counts.nHits);
        const CDecimalText bytes(entry.counts.nBytes.Value());
        const std::string_view fields[] = {entry.host, hits, bytes};
        // The bytes field comes last, so leaving it out only shortens the span.
        AppendRecord(out, kind, std::span(fields, bBytes ? 3 : 2));
        FlushIfFull(out, write);
    }
}

// ---- JSON ------------------------------------------------------------------------------------

// Text that is a JSON integer (an optional minus, then 0 or digits without a leading zero) is
// written as a number, anything else as a string.
void AppendJsonInteger(std::string& out, std::string_view text) {
    // For example "0", "-5" and "404" become numbers, while "007", "-" and the empty text become
    // strings, because JSON allows none of these as a number.
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    const bool bInteger =
        !digits.empty() && (digits == "0" || digits.front() != '0') &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (bInteger) {
        out += text;
    } else {
        AppendJsonString(out, text);
    }
}

// The temporary CDecimalText lives until the end of the statement, so the view of its digits is
// still valid while it is appended.
template <typename T>
void AppendJsonNumber(std::string& out, T n) {
    out += std::string_view(CDecimalText(n));
}

// `"key": ` before a value.
void AppendJsonKey(std::string& out, std::string_view key) {
    AppendJsonString(out, key);
    out += ": ";
}

// Every member starts with a comma, so the caller must already have written at least one member of
// the object.
void AppendClassMembers(std::string& out, const ClassCounts& classes) {
    static constexpr std::string_view kNames[kStatusClasses] = {"2xx", "3xx", "4xx", "5xx",
                                                                "other"};
    // The name and the count share the index c, so kNames must keep the order of the kClass
    // constants.
    for (std::size_t c = 0; c < kStatusClasses; ++c) {
        out += ", ";
        AppendJsonKey(out, kNames[c]);
        AppendJsonNumber(out, classes[c]);
    }
}

// Separators go before every element but the first, so an empty vector gives "[]".
void AppendJsonStrings(std::string& out, const std::vector<std::string>& values) {
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ", ";
        AppendJsonString(out, values[i]);
    }
    out += ']';
}

// Without a filter the value is null, whatever the notes hold. With one, since and until are
// always present, as null when not given, and hosts and statuses may be empty arrays; notes is
// present only when there are some.
void AppendJsonFilter(std::string& out, const AnalysisOptions& options,
                      const std::vector<std::string>& vecNotes) {
    if (!options.HasFilter()) {
        out += "null";
        return;
    }
    out += "{\"since\": ";
    if (options.since) {
        AppendJsonString(out, FormatBound(*options.since));
    } else {
        out += "null";
    }
    out += ", \"until\": ";
    if (options.until) {
        AppendJsonString(out, FormatBound(*options.until));
    } else {
        out += "null";
    }
    out += ", \"hosts\": ";
    AppendJsonStrings(out, options.vecHosts);
    out += ", \"statuses\": ";
    AppendJsonStrings(out, options.vecStatuses);
    if (!vecNotes.empty()) {
        out += ", \"notes\": ";
        AppendJsonStrings(out, vecNotes);
    }
    out += '}';
}

// `, "first": TIME, "last": TIME` of a span (null when it holds no time); without the leading
// comma when bComma is false.
void AppendJsonSpan(std::string& out, const LogTimeSpan& span, bool bComma = true) {
    // Both times depend on the span's single flag, so they are either both strings or both null.
    const auto time = [&](std::string_view name, const LogTime& at) {
        AppendJsonKey(out, name);
        if (span.bHasTime) {
            AppendJsonString(out, FormatIsoTime(at.nLocalSeconds, at.nOffsetMinutes));
        } else {
            out += "null";
        }
    };
    if (bComma) out += ", ";
    time("first", span.first);
    out += ", ";
    time("last", span.last);
}

// An array of rows: "[\n", each row on a line of its own from rowAt(out, i), "\n  ]".
template <typename RowAt>
void AppendJsonRows(std::string& out, std::size_t nRows, const RowAt& rowAt,
                    const ReportWriter& write) {
    out += '[';
    for (std::size_t i = 0; i < nRows; ++i) {
        // The separator comes before the row, so no comma follows the last one. Two rows give "[",
        // a line break and the first row, then a comma, a line break and the second row.
        out += i == 0 ? "\n    " : ",\n    ";
        rowAt(out, i);
        // Flushing happens between rows, after a row is complete. Earlier text still in the string
        // goes out with it, so the order of the output stays the same.
        FlushIfFull(out, write);
    }
    out += nRows == 0 ? "]" : "\n  ]";
}

// The hours and weekdays are plain arrays whose position is the hour or day, counted from 0. The
// bucket rows follow as objects, each with its start as a text and its offset in minutes as a
// number.
void AppendJsonTime(std::string& out, const TimeSeries& time, const ReportWriter& write) {
    out += "{\"bucket\": ";
    AppendJsonString(out, BucketName(time.bucket));
    out += ", \"notime\": ";
    AppendJsonNumber(out, time.nNoTime);
    out += ",\n  \"hours\": [";
    for (std::size_t h = 0; h < time.arrHours.size(); ++h) {
        if (h > 0) out += ", ";
        AppendJsonNumber(out, time.arrHours[h]);
    }
    out += "],\n  \"weekdays\": [";
    for (std::size_t d = 0; d < time.arrWeekdays.size(); ++d) {
        if (d > 0) out += ", ";
        AppendJsonNumber(out, time.arrWeekdays[d]);
    }
    out += "],\n  \"rows\": ";
    AppendJsonRows(
        out, time.vecRows.size(),
        [&](std::string& text, std::size_t i) {
            const TimeRow& row = time.vecRows[i];
            text += "{\"start\": ";
            AppendJsonString(text, FormatIsoTime(row.nStart, row.nOffsetMinutes));
            text += ", \"offset\": ";
            AppendJsonNumber(text, std::int64_t{row.nOffsetMinutes});
            text += ", \"requests\": ";
            AppendJsonNumber(text, row.nRequests);
            text += ", \"bytes\": ";
            AppendJsonNumber(text, row.nBytes.Value());
            // Brings its own leading comma, so none is written after the bytes.
            AppendClassMembers(text, row.classes);
            text += '}';
        },
        write);
    out += '}';
}

// A keyed panel as an array of objects: the key's fields under `keyNames`, then hits (and bytes).
template <std::size_t nKeyFields>
void AppendJsonKeyed(std::string& out, const CKeyedTable& table,
                     const std::array<std::string_view, nKeyFields>& keyNames, bool bIntegerFirst,
                     bool bBytes, std::size_t nTop, const ReportWriter& write) {
    // Must outlive the call below, since the row function looks up entry i through it.
    const std::vector<std::uint32_t> vecOrder = RowOrderByHits(table);
    AppendJsonRows(
        out, Shown(vecOrder.size(), nTop),
        [&](std::string& text, std::size_t i) {
            const CHostTable::Entry entry = table.EntryAt(vecOrder[i]);
            const std::array<std::string_view, nKeyFields> key = SplitKey<nKeyFields>(entry.host);
            text += '{';
            for (std::size_t f = 0; f < nKeyFields; ++f) {
                // A field for which the key had no space is still written, as an empty text, so
                // that every row has the same members.
                if (f > 0) text += ", ";
                AppendJsonKey(text, keyNames[f]);
                // Only the first field can be a number, which serves the status in front of an
                // error key; a path made of digits stays a string.
                if (f == 0 && bIntegerFirst) {
                    AppendJsonInteger(text, key[f]);
                } else {
                    AppendJsonString(text, key[f]);
                }
            }
            text += ", \"hits\": ";
            AppendJsonNumber(text, entry.counts.nHits);
            if (bBytes) {
                text += ", \"bytes\": ";
                AppendJsonNumber(text, entry.counts.nBytes.Value());
            }
            text += '}';
        },
        write);
}

// The rows of a form table as JSON objects, cells under `names`; the first `nTexts` cells are
// strings, the others integers.
void AppendJsonFormRows(std::string& out, const CListCtrlEx& list,
                        std::span<const std::string_view> names, std::size_t nTexts,
                        const ReportWriter& write) {
    // One vector serves all rows. GetRowTexts fills as many cells as there are names, starting at
    // column 0, so names must follow the list's column order and not exceed its columns.
    std::vector<std::string_view> vecCells(names.size());
    AppendJsonRows(
        out, static_cast<std::size_t>(list.GetItemCount()),
        [&](std::string& text, std::size_t i) {
            list.GetRowTexts(static_cast<int>(i), vecCells);
            text += '{';
            for (std::size_t c = 0; c < names.size(); ++c) {
                if (c > 0) text += ", ";
                AppendJsonKey(text, names[c]);
                // With nTexts = 1 the first cell is a string and the rest go through
                // AppendJsonInteger; with 0 all of them do.
                if (c < nTexts) {
                    AppendJsonString(text, vecCells[c]);
                } else {
                    AppendJsonInteger(text, vecCells[c]);
                }
            }
            text += '}';
        },
        write);
}

// The hex digit of a nibble, lowercase.
char HexDigit(unsigned n) {
    // The mask lets callers pass more than a nibble: 0xE2 gives '2', its low half.
    return "0123456789abcdef"[n & 0xF];
}

void AppendUnicodeEscape(std::string& out, char32_t cp) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += HexDigit(static_cast<unsigned>(cp >> shift));
}

// JSON demands escapes only below 0x20. The others are legal there but invisible or active when
// shown: DEL and the C1 controls, bidirectional controls that reorder text, and the line and
// paragraph separators.
bool NeedsUnicodeEscape(char32_t cp) {
    return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) || IsBidiControl(cp) ||
           cp == 0x2028 || cp == 0x2029;
}

}  // namespace

// Fixed names for TSV and JSON, not localized, so that scripts reading them work in every
// language. Anything but day and hour reads "minute".
std::string_view BucketName(Bucket bucket) {
    switch (bucket) {
        case Bucket::kDay:
            return "day";
        case Bucket::kHour:
            return "hour";
        default:
            return "minute";
    }
}

// Date and time joined by "T", to the second and without an offset, as in "2024-03-05T12:34:56".
std::string FormatIsoLocalTime(std::int64_t nLocalSeconds) {
    const LocalTime time = SplitTime(nLocalSeconds);
    char sz[16];
    const int n =
        std::snprintf(sz, sizeof sz, "T%02u:%02u:%02u", time.nHour, time.nMinute, time.nSecond);
    return FormatDate(time.date) + std::string(sz, static_cast<std::size_t>(std::max(n, 0)));
}

// Fills the report with what the statistics hold for the panels asked for. Keyed tables are not
// copied: the report points into stats, so stats must stay alive and in place while the report is
// used. The log names, the row limit, the filter notes and the extra JSON members are not set
// here.
PanelReport MakePanelReport(const CLogStatistics& stats) {
    PanelReport panels;
    panels.options = stats.GetAnalysisOptions();
    panels.nFiltered = stats.m_nFiltered;
    panels.vecSpans = stats.m_vecLogSpans;
    const CPanels& asked = stats.m_panels;
    if (asked.IsAsked(kPanelTime)) {
        const CTimePanel& time = asked.m_time;
        // The bucket is settled before the rows are built, and stored, so that the rows, the
        // caption and the name in TSV and JSON agree.
        panels.time.bucket =
            panels.options.bucket == Bucket::kAuto ? time.AutoBucket() : panels.options.bucket;
        panels.time.vecRows = time.Rows(panels.time.bucket);
        panels.time.nNoTime = time.NoTime();
        panels.time.arrHours = time.Hours();
        panels.time.arrWeekdays = time.Weekdays();
    }
    // A pointer stays unset for a panel not asked for; the writers test both the flag and the
    // pointer.
    if (asked.IsAsked(kPanelPaths)) panels.pPaths = &asked.m_tablePaths;
    if (asked.IsAsked(kPanelErrors)) panels.pErrors = &asked.m_tableErrors;
    if (asked.IsAsked(kPanelReferrers)) panels.pReferrers = &asked.m_tableReferrers;
    if (asked.IsAsked(kPanelAgents)) panels.pAgents = &asked.m_tableAgents;
    if (asked.IsAsked(kPanelHostStatus)) {
        // Capturing the reference binds the panels object inside stats and not the local name, so
        // the function still works after this method returns. The explicit return type matters:
        // without it the lambda would return the counts by value.
        panels.hostClasses = [&asked](std::uint32_t nHostEntry) -> const ClassCounts& {
            return asked.HostClasses(nHostEntry);
        };
    }
    return panels;
}

// Writes any bytes as one quoted JSON string, valid UTF-8 or not. Plain ASCII is copied, quotes
// and backslashes are escaped, and the rest is decoded one character at a time. Each branch
// removes at least one byte, so the loop ends.
void AppendJsonString(std::string& out, std::string_view bytes) {
    out += '"';
    while (!bytes.empty()) {
        // Where char is signed, bytes from 0x80 up would be negative; the cast makes the range
        // tests and the shift for the hex digits work on 0 to 255.
        const auto c = static_cast<unsigned char>(bytes.front());
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') [[likely]] {
            out += static_cast<char>(c);
            bytes.remove_prefix(1);
            continue;
        }
        if (c == '"') {
            out += "\\\"";
            bytes.remove_prefix(1);
            continue;
        }
        if (c == '\\') {
            // A backslash of the text is two in the string's value, so that a value's "\x"
            // always stands for a byte that is not UTF-8.
            out += "\\\\\\\\";
            bytes.remove_prefix(1);
            continue;
        }
        char32_t cp = 0;
        // A result of 0 means that the bytes here don't start a valid UTF-8 character.
        const std::size_t n = DecodeUtf8(bytes, cp);
        if (n == 0) {
            // The value holds the four characters \xhh; its backslash is escaped in JSON.
            out += "\\\\x";
            out += HexDigit(c >> 4);
            out += HexDigit(c);
            // Only the one byte is dropped, so decoding resumes at the next byte and valid text
            // after a bad byte is kept: the bytes 0xFF and "a" give the value \xffa.
            bytes.remove_prefix(1);
        } else if (NeedsUnicodeEscape(cp)) {
            AppendUnicodeEscape(out, cp);
            bytes.remove_prefix(n);
        } else {
            // Characters that need no escape go out as their own UTF-8 bytes, so the JSON text is
            // UTF-8 and not pure ASCII.
            out += bytes.substr(0, n);
            bytes.remove_prefix(n);
        }
    }
    out += '"';
}

// Appends the sections in a fixed order: filter, time, paths, errors, referrers, agents, host
// status. The last part is written here, and nothing is written when no section produced text.
void WritePanelsHuman(const PanelReport& panels, const FormSnapshot& form,
                      const ReportWriter& write) {
    std::string out;
    if (panels.options.HasFilter()) AppendFilter(out, panels);
    if (panels.IsAsked(kPanelTime)) AppendTimePanel(out, panels, write);
    // The number of key fields must be known at compile time, which an ordinary argument can't
    // give. It travels as the type of an integral_constant, and decltype reads it back.
    const auto keyed = [&](Panel panel, const CKeyedTable* pTable, const KeyedColumns& columns,
                           auto nKeyFields) {
        if (!panels.IsAsked(panel) || pTable == nullptr) return;
        AppendKeyedPanel<decltype(nKeyFields)::value>(out, *pTable, columns, panels.nTop, write);
    };
    keyed(kPanelPaths, panels.pPaths,
          {res::kPathsCaption, {res::kHeadingMethod, res::kHeadingPath}, true},
          std::integral_constant<std::size_t, 2>{});
    keyed(
        kPanelErrors, panels.pErrors,
        {res::kErrorsCaption, {res::kHeadingStatus, res::kHeadingMethod, res::kHeadingPath}, false},
        std::integral_constant<std::size_t, 3>{});
    keyed(kPanelReferrers, panels.pReferrers,
          {res::kReferrersCaption, {res::kHeadingReferrer}, false},
          std::integral_constant<std::size_t, 1>{});
    keyed(kPanelAgents, panels.pAgents, {res::kAgentsCaption, {res::kHeadingAgent}, true},
          std::integral_constant<std::size_t, 1>{});
    // The second test makes sure that hostClasses holds a function, since calling an empty one
    // would fail.
    if (panels.IsAsked(kPanelHostStatus) && panels.hostClasses)
        AppendHostStatusPanel(out, panels, form, write);
    if (!out.empty()) write(out);
}

// Writes one record per line, each led by a fixed word for its kind, in the same order of panels
// as the human report. The words and numbers are not localized.
void WritePanelsTsv(const PanelReport& panels, const FormSnapshot& form,
                    const ReportWriter& write) {
    std::string out;
    const AnalysisOptions& options = panels.options;
    if (options.HasFilter()) {
        // This record appears only with a filter, so its absence means that none was set; the JSON
        // report gives the count in either case.
        AppendRecord(out, "filtered", {CDecimalText(panels.nFiltered)});
        // The temporaries made inside the braces live until the statement ends, so their views are
        // valid throughout the call.
        if (options.since) AppendRecord(out, "filter", {"since", FormatBound(*options.since)});
        if (options.until) AppendRecord(out, "filter", {"until", FormatBound(*options.until)});
        for (const std::string& host : options.vecHosts)
            AppendRecord(out, "filter", {"host", host});
        for (const std::string& status : options.vecStatuses)
            AppendRecord(out, "filter", {"status", status});
        for (const std::string& strNote : panels.vecFilterNotes)
            AppendRecord(out, "filternote", {strNote});
    }
    if (panels.IsAsked(kPanelTime)) {
        const TimeSeries& time = panels.time;
        AppendRecord(out, "bucket", {BucketName(time.bucket)});
        AppendRecord(out, "notime", {CDecimalText(time.nNoTime)});
        for (const TimeRow& row : time.vecRows) {
            const CDecimalText offset(std::int64_t{row.nOffsetMinutes});
            const CDecimalText requests(row.nRequests);
            const CDecimalText bytes(row.nBytes.Value());
            const CDecimalText c2(row.classes[kClass2xx]), c3(row.classes[kClass3xx]),
                c4(row.classes[kClass4xx]), c5(row.classes[kClass5xx]),
                cOther(row.classes[kClassOther]);
            AppendRecord(out, "time",
                         {FormatIsoTime(row.nStart, row.nOffsetMinutes), offset, requests, bytes,
                          c2, c3, c4, c5, cOther});
            // Time rows can be many, so the buffer is offered for writing after each; the fixed 24
            // and 7 profile records below don't need that.
            FlushIfFull(out, write);
        }
        for (std::size_t h = 0; h < time.arrHours.size(); ++h)
            AppendRecord(out, "hour",
                         {CDecimalText(std::uint64_t{h}), CDecimalText(time.arrHours[h])});
        // Weekdays are numbered from 1 here, so index 0 is written as 1, while the hours above
        // keep their index. The JSON report has no such numbers, only the position in the array.
        for (std::size_t d = 0; d < time.arrWeekdays.size(); ++d)
            AppendRecord(out, "weekday",
                         {CDecimalText(std::uint64_t{d + 1}), CDecimalText(time.arrWeekdays[d])});
    }
    if (panels.IsAsked(kPanelPaths) && panels.pPaths)
        AppendKeyedRecords<2>(out, "path", *panels.pPaths, true, panels.nTop, write);
    if (panels.IsAsked(kPanelErrors) && panels.pErrors)
        AppendKeyedRecords<3>(out, "error", *panels.pErrors, false, panels.nTop, write);
    if (panels.IsAsked(kPanelReferrers) && panels.pReferrers)
        AppendKeyedRecords<1>(out, "referrer", *panels.pReferrers, false, panels.nTop, write);
    if (panels.IsAsked(kPanelAgents) && panels.pAgents)
        AppendKeyedRecords<1>(out, "agent", *panels.pAgents, true, panels.nTop, write);
    if (panels.IsAsked(kPanelHostStatus) && panels.hostClasses) {
        const CListCtrlEx& hosts = form.listHost;
        const std::size_t nShown =
            Shown(static_cast<std::size_t>(hosts.GetItemCount()), panels.nTop);
        for (std::size_t i = 0; i < nShown; ++i) {
            const int nRow = static_cast<int>(i);
            // The host's entry number comes from the row's item data, so the counts belong to the
            // right host in whatever order the list is sorted.
            const ClassCounts& classes =
                panels.hostClasses(static_cast<std::uint32_t>(hosts.GetItemData(nRow)));
            AppendRecord(out, "hoststatus",
                         {hosts.GetItemText(nRow, 0), CDecimalText(classes[kClass2xx]),
                          CDecimalText(classes[kClass3xx]), CDecimalText(classes[kClass4xx]),
                          CDecimalText(classes[kClass5xx]), CDecimalText(classes[kClassOther])});
            FlushIfFull(out, write);
        }
    }
    if (!out.empty()) write(out);
}

// Writes the whole report as one JSON object. The totals, logs, span, filter, hosts, statuses and
// malformed lines are always there; a panel's member is left out altogether when the panel was not
// asked for. Every member after the first writes its own leading comma, which is what allows
// members to be left out.
void WriteJsonReport(const FormSnapshot& form, const CLineNumberList& badLines,
                     const PanelReport& panels, const ReportWriter& write) {
    std::string out = "{\n  \"lines\": ";
    AppendJsonInteger(out, form.strLine);
    out += ",\n  \"requests\": ";
    AppendJsonInteger(out, form.strRequests);
    out += ",\n  \"malformed\": ";
    AppendJsonInteger(out, form.strMalformed);
    out += ",\n  \"filtered\": ";
    AppendJsonNumber(out, panels.nFiltered);
    // The exact traffic, also as a string for readers whose numbers are doubles.
    out += ",\n  \"bytes\": ";
    AppendJsonInteger(out, form.strTrafficBytes);
    out += ",\n  \"bytes_text\": ";
    AppendJsonString(out, form.strTrafficBytes);
    out += ",\n  \"logs\": [";
    // The span of the whole run: the first time of the first log that has one, the last time of
    // the last such log (times in the order of the lines, not the earliest and the latest).
    LogTimeSpan whole;
    for (std::size_t i = 0; i < panels.vecLogs.size(); ++i) {
        out += i == 0 ? "\n    " : ",\n    ";
        out += "{\"log\": ";
        AppendJsonString(out, panels.vecLogs[i]);
        // There may be fewer spans than logs; a log without one gets an empty span, which prints
        // both times as null.
        const LogTimeSpan span = i < panels.vecSpans.size() ? panels.vecSpans[i] : LogTimeSpan{};
        AppendJsonSpan(out, span);
        out += '}';
        if (span.bHasTime) {
            // For three logs, one without times, one from 10:00 to 11:00 and one from 08:00 to
            // 09:00, first stays 10:00 and last ends as 09:00. The log without times changes
            // neither.
            if (!whole.bHasTime) whole.first = span.first;
            whole.last = span.last;
            whole.bHasTime = true;
        }
    }
    out += panels.vecLogs.empty() ? "]" : "\n  ]";
    out += ",\n  \"span\": ";
    // Without any time the member is null as a whole, unlike the entries of logs, which keep both
    // names with null values.
    if (whole.bHasTime) {
        out += '{';
        AppendJsonSpan(out, whole, false);
        out += '}';
    } else {
        out += "null";
    }
    out += ",\n  \"filter\": ";
    AppendJsonFilter(out, panels.options, panels.vecFilterNotes);
    out += ",\n  \"hosts\": ";
    static constexpr std::string_view kHostNames[] = {"host", "hits", "bytes"};
    // The hosts and statuses are written in full; the row limit nTop applies only to the panels
    // further down.
    AppendJsonFormRows(out, form.listHost, kHostNames, 1, write);
    out += ",\n  \"statuses\": ";
    static constexpr std::string_view kStatusNames[] = {"status", "count"};
    // No cell is declared a text here, so a status is a number when it reads as one and a string
    // otherwise.
    AppendJsonFormRows(out, form.listStatus, kStatusNames, 0, write);
    if (panels.IsAsked(kPanelTime)) {
        out += ",\n  \"time\": ";
        AppendJsonTime(out, panels.time, write);
    }
    if (panels.IsAsked(kPanelPaths) && panels.pPaths) {
        out += ",\n  \"paths\": ";
        AppendJsonKeyed<2>(out, *panels.pPaths, {"method", "path"}, false, true, panels.nTop,
                           write);
    }
    if (panels.IsAsked(kPanelErrors) && panels.pErrors) {
        out += ",\n  \"errors\": ";
        AppendJsonKeyed<3>(out, *panels.pErrors, {"status", "method", "path"}, true, false,
                           panels.nTop, write);
    }
    if (panels.IsAsked(kPanelReferrers) && panels.pReferrers) {
        out += ",\n  \"referrers\": ";
        AppendJsonKeyed<1>(out, *panels.pReferrers, {"referrer"}, false, false, panels.nTop, write);
    }
    if (panels.IsAsked(kPanelAgents) && panels.pAgents) {
        out += ",\n  \"agents\": ";
        AppendJsonKeyed<1>(out, *panels.pAgents, {"agent"}, false, true, panels.nTop, write);
    }
    if (panels.IsAsked(kPanelHostStatus) && panels.hostClasses) {
        out += ",\n  \"hoststatus\": ";
        const CListCtrlEx& hosts = form.listHost;
        AppendJsonRows(
            out, Shown(static_cast<std::size_t>(hosts.GetItemCount()), panels.nTop),
            [&](std::string& text, std::size_t i) {
                const int nRow = static_cast<int>(i);
                text += "{\"host\": ";
                AppendJsonString(text, hosts.GetItemText(nRow, 0));
                text += ", \"hits\": ";
                // Column 1 of the host list holds the hits, the same cell that the hosts member
                // above gives under that name.
                AppendJsonInteger(text, hosts.GetItemText(nRow, 1));
                AppendClassMembers(
                    text, panels.hostClasses(static_cast<std::uint32_t>(hosts.GetItemData(nRow))));
                text += '}';
            },
            write);
    }
    out += ",\n  \"malformed_lines\": [";
    // A flag is used because the list is walked by a range loop without an index. Testing whether
    // out is empty would not do, as it holds other text or has just been flushed.
    bool bFirst = true;
    for (const std::int64_t nLine : badLines) {
        if (!bFirst) out += ", ";
        bFirst = false;
        AppendJsonNumber(out, nLine);
        FlushIfFull(out, write);
    }
    out += ']';
    // Runs after the last member is closed and before the object is. What it adds must begin with
    // a comma, and it must append to out so that the text lands in the right place.
    if (panels.moreJsonMembers) panels.moreJsonMembers(out, write);
    out += "\n}\n";
    // No test for an empty string is needed here, since the closing brace was just appended.
    write(out);
}

}  // namespace quelbrin
