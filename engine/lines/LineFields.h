#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lines/KeyTally.h"
#include "engine/lines/LineFilter.h"
#include "engine/lines/LogTime.h"
#include "engine/lines/ParsedLine.h"
#include "engine/lines/StatusClass.h"
#include "engine/run/AnalysisOptions.h"
#include "engine/util/ExactSum.h"

namespace quelbrin {

// The fields of a well-formed line beyond host, status and size, read only when a panel or the
// filter needs them. The views point into the line.
struct LineFields {
    LogTime time;               // a block line's read for the time filter: maybe its minute's start
    bool bTime = false;         // the timestamp was read (and could be)
    bool bMatches = true;       // the filter keeps the line
    std::string_view method;    // empty when the request has no space
    std::string_view path;      // without the query unless it is kept
    std::string_view referrer;  // "-" when absent
    std::string_view agent;     // "-" when absent
    // HashBytes of PathKey(), referrer, agent and, for a status of 400 or more, the errors
    // panel's key, for the panels asked. The tables use a hash's lower 32 bits only.
    std::uint32_t nPathHash = 0;
    std::uint32_t nReferrerHash = 0;
    std::uint32_t nAgentHash = 0;
    std::uint32_t nErrorHash = 0;
    std::string strErrorKey;  // the errors panel's key, built line after line
    std::string strPathKey;   // the paths panel's key of a request without a method

    // The paths panel's key "METHOD PATH": in the line where the request has a method (the path
    // follows it after one space), else " PATH", built.
    std::string_view PathKey() const noexcept {
        return method.empty() ? std::string_view(strPathKey)
                              : std::string_view(method.data(), method.size() + 1 + path.size());
    }
};

// The errors panel's key of a request, "STATUS METHOD PATH", into `key`.
void AssignErrorKey(std::string& key, std::int32_t nStatus, std::string_view method,
                    std::string_view path);

// What a counted line adds to the panels keyed by its fields, for those of nPanels: each key as
// add(target, key, nHash, nBytes), the target being its panel's in `targets` (which has members
// paths, errors, referrers and agents). Paths and agents add the line's non-negative size; the
// errors panel takes only statuses of 400 or more. The tallies of a block and the tables counted
// line by line both take the keys from here, so that they count alike.
template <class Targets, class Add>
void AddLineKeys(unsigned nPanels, const ParsedLine& parsed, const LineFields& fields,
                 Targets& targets, Add&& add) {
    const std::int64_t nBytes = std::max<std::int64_t>(parsed.nSize, 0);
    if ((nPanels & kPanelPaths) != 0)
        add(targets.paths, fields.PathKey(), fields.nPathHash, nBytes);
    if ((nPanels & kPanelErrors) != 0 && parsed.nStatus >= 400)
        add(targets.errors, std::string_view(fields.strErrorKey), fields.nErrorHash, 0);
    if ((nPanels & kPanelReferrers) != 0)
        add(targets.referrers, fields.referrer, fields.nReferrerHash, 0);
    if ((nPanels & kPanelAgents) != 0) add(targets.agents, fields.agent, fields.nAgentHash, nBytes);
}

// What the time panel counts of some requests: per status class, and their bytes.
struct MinuteSums {
    ClassCounts classes{};
    CExactSum nBytes;  // of the non-negative sizes, as the traffic counts them

    void Add(std::int32_t nStatus, std::int64_t nSize) noexcept {
        ++classes[ClassOf(nStatus)];
        if (nSize > 0) nBytes += nSize;
    }
    std::uint64_t Requests() const noexcept {
        std::uint64_t n = 0;
        for (const std::uint64_t nClass : classes) n += nClass;
        return n;
    }
};

// Where the counted lines of a block enter a new minute (or lose their time), and what they
// add to the time panel up to the next mark: the splitting side sums them, on both cores, so
// that counting adds a minute's requests once per mark, not once per line.
struct MinuteMark {
    std::size_t nLine = 0;  // the line's index in its block
    bool bTime = false;     // false: from here on the lines have no readable time
    LogTime minute;         // the minute's start, with its offset
    MinuteSums sums;        // of the counted lines from this one up to the next mark
};
// The mark of line nLine at `time` (read when bTime), with nothing summed yet.
MinuteMark MinuteMarkOf(std::size_t nLine, bool bTime, const LogTime& time) noexcept;

// The time filter's answer for the lines of one minute, kept from the last line of a block whose
// time was read for it, when the filter's bounds give all of that minute's seconds the same one.
struct FilterMinute {
    const char* pText = nullptr;  // that line's time text, in the block's data; nullptr: none
    LogTime minute;               // the minute's start, with its offset
    bool bMatches = false;
};

// What counting needs to know of a block's lines, kept beside the records so that it reads no
// fields per line: which lines the filter leaves out (a bit each), where the minute changes, and
// what the lines add to the panels keyed by their fields (a tally of each).
class CBlockMarks {
public:
    void Clear() {
        m_vecLeftOut.clear();
        m_vecMinutes.clear();
        m_pMinuteText = nullptr;
        m_filterMinute = {};
    }
    bool IsLeftOut(std::size_t nLine) const noexcept {
        return (nLine >> 6) < m_vecLeftOut.size() &&
               ((m_vecLeftOut[nLine >> 6] >> (nLine & 63)) & 1) != 0;
    }
    const std::vector<MinuteMark>& Minutes() const noexcept { return m_vecMinutes; }
    const KeyTallies& Keys() const noexcept { return m_keys; }
    KeyTallies& Keys() noexcept { return m_keys; }

    void LeaveOut(std::size_t nLine) {
        if ((nLine >> 6) >= m_vecLeftOut.size()) m_vecLeftOut.resize((nLine >> 6) + 1);
        m_vecLeftOut[nLine >> 6] |= std::uint64_t{1} << (nLine & 63);
    }
    // Adds the counted line nLine to the sums of its minute's mark, marking that minute first
    // if it differs from that of the counted line before.
    void NoteMinute(std::size_t nLine, bool bTime, const LogTime& time, const ParsedLine& parsed) {
        if (m_vecMinutes.empty() || !SameMinute(m_vecMinutes.back(), bTime, time))
            m_vecMinutes.push_back(MinuteMarkOf(nLine, bTime, time));
        m_vecMinutes.back().sums.Add(parsed.nStatus, parsed.nSize);
    }
    // The counted line whose time text is `text`, added to the last mark's sums when the text
    // shows that mark's minute as the line noted last had it (see KeepMinuteText); false, and
    // nothing noted, when the line must be read.
    bool AddToLastMinute(std::string_view text, const ParsedLine& parsed) noexcept {
        if (m_pMinuteText == nullptr || !InMinuteOf(m_pMinuteText, text)) return false;
        m_vecMinutes.back().sums.Add(parsed.nStatus, parsed.nSize);
        return true;
    }
    // The time text of the line just noted, when its time was read (else empty). It stays in the
    // block's data, which outlives the marks' use of it.
    void KeepMinuteText(std::string_view text) noexcept {
        m_pMinuteText = text.empty() ? nullptr : text.data();
    }
    FilterMinute& TimeFilterMinute() noexcept { return m_filterMinute; }

private:
    static bool SameMinute(const MinuteMark& last, bool bTime, const LogTime& time) noexcept {
        if (!bTime || !last.bTime) return !bTime && !last.bTime;
        // Most lines fall in the minute of the line before: no division for them.
        const std::int64_t nInto = time.nLocalSeconds - last.minute.nLocalSeconds;
        return nInto >= 0 && nInto < 60 && time.nOffsetMinutes == last.minute.nOffsetMinutes;
    }

    std::vector<std::uint64_t> m_vecLeftOut;
    std::vector<MinuteMark> m_vecMinutes;
    const char* m_pMinuteText = nullptr;
    FilterMinute m_filterMinute;
    KeyTallies m_keys;
};

// Reads the fields a run needs from lines the splitter has taken apart: the timestamp between
// the first '[' and the first ']'; method and path from the request (up to its first space, then
// up to the next space or its end; a request without a space is all path); the referrer and the
// agent as the quoted fields that follow the size, as the Combined format writes them. Built
// once per run and then only read, so that both cores may use it at once.
class CFieldReader {
public:
    CFieldReader() = default;
    explicit CFieldReader(const AnalysisOptions& options);

    // Whether a run with these options counts more than the host and status tables: then every
    // line takes the panels' way (the host-by-status panel reads no field but counts there).
    bool IsNeeded() const noexcept { return m_bPanels || m_filter.IsActive(); }
    // Whether splitting a block reads anything of its lines' fields: not for the host-by-status
    // panel alone, whose lines are split as without panels.
    bool ReadsFields() const noexcept {
        return m_bTime || m_bRequest || m_bReferrerAgent || m_filter.IsActive();
    }
    // Whether a block's lines are tallied by their fields (CBlockMarks::Keys): for the panels
    // keyed by the request, the referrer or the agent.
    bool TalliesKeys() const noexcept { return (m_nPanels & kPanelsKeyed) != 0; }
    const CLineFilter& Filter() const noexcept { return m_filter; }

    // The fields of a well-formed line, its delimiters as SplitLogLine found them.
    void Read(std::string_view line, const ParsedLine& parsed, const LineMarks& marks,
              LineFields& fields) const noexcept;
    // The same for a line the block reader handed out, after which kLinePadding bytes may be
    // read: each search goes 16 bytes at a time to the line's end, and the referrer and agent are
    // hashed as they are searched. The time is read only for the filter, and only where the
    // minute's text differs from `minute`'s (which it updates): ReadAndNote reads it for the time
    // panel.
    void ReadPadded(std::string_view line, const ParsedLine& parsed, const LineMarks& marks,
                    LineFields& fields, FilterMinute& minute) const noexcept;
    // Reads the fields of the well-formed line nLine of a block, as ReadPadded does, and notes in
    // `block` what counting needs of them. Unless the filter needs the time, only the time panel
    // reads it, and a counted line in the minute of the counted line before is only added to that
    // minute's sums: its time is not read. The keys go to the tallies that `keys` fills (see
    // CBlockMarks::Keys).
    void ReadAndNote(std::string_view line, const ParsedLine& parsed, const LineMarks& marks,
                     std::size_t nLine, LineFields& fields, CBlockMarks& block,
                     KeyTallyIndexes& keys) const {
        if (!m_bMinutesOnly) {
            ReadPadded(line, parsed, marks, fields, block.TimeFilterMinute());
            if (!fields.bMatches) {
                block.LeaveOut(nLine);
                return;
            }
        }
        if (m_bMinuteByText) {
            const std::string_view text = TimeText(line, marks);
            if (!block.AddToLastMinute(text, parsed)) {
                fields.bTime = ParseLogTime(text, fields.time);
                block.NoteMinute(nLine, fields.bTime, fields.time, parsed);
                block.KeepMinuteText(fields.bTime ? text : std::string_view{});
            }
        } else if (m_bTimePanel) {
            block.NoteMinute(nLine, fields.bTime, fields.time, parsed);
        }
        if (TalliesKeys()) Tally(parsed, fields, keys);
    }

private:
    // Adds a counted line's keys to the tallies of the panels asked.
    void Tally(const ParsedLine& parsed, const LineFields& fields, KeyTallyIndexes& keys) const;
    // pMinute: a block's line (kPadded), whose filter has time bounds (see ReadPadded).
    template <bool kPadded>
    void ReadFields(std::string_view line, const ParsedLine& parsed, const LineMarks& marks,
                    LineFields& fields, FilterMinute* pMinute) const noexcept;
    // The time bounds' answer for a block's line whose time text is `text`.
    bool TimeMatchesByMinute(std::string_view text, LineFields& fields,
                             FilterMinute& minute) const noexcept;
    // The text between the brackets, where a time is (empty when ']' comes first).
    static std::string_view TimeText(std::string_view line, const LineMarks& marks) noexcept {
        return marks.nOpen < marks.nClose
                   ? line.substr(marks.nOpen + 1, marks.nClose - marks.nOpen - 1)
                   : std::string_view{};
    }

    CLineFilter m_filter;
    bool m_bPanels = false;
    bool m_bTime = false;
    bool m_bTimePanel = false;
    bool m_bMinutesOnly = false;   // the time panel is all that reads fields: no filter, no key
    bool m_bMinuteByText = false;  // only the time panel reads the time (see ReadAndNote)
    bool m_bRequest = false;
    bool m_bReferrerAgent = false;
    bool m_bKeepQuery = false;
    unsigned m_nPanels = 0;
    std::uint32_t m_nAbsentHash = 0;  // of "-", a referrer's or an agent's that is not there
};

}  // namespace quelbrin
