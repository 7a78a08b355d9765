#include "engine/lines/LineFields.h"

#include <algorithm>

#include "engine/lines/LineSearch.h"
#include "engine/util/DecimalText.h"
#include "engine/util/HashBytes.h"

namespace quelbrin {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kAbsent = "-";

// The searches of a line the block reader handed out (kPadded: kLinePadding bytes may be read
// after it) or of any line.
template <bool kPadded>
std::size_t FindEither(std::string_view text, char c, char c2, std::size_t from) noexcept {
    if constexpr (kPadded) return FindEitherPadded(text, c, c2, from);
    return c == c2 ? FindByte(text, c, from)
                   : std::min(FindByte(text, c, from), FindByte(text, c2, from));
}

// The method and path of a request line's text (between its quotes): the method up to the first
// space, the path up to the next space, or without the query up to its '?' before that; a
// request without a space is all path.
template <bool kPadded>
void SplitRequest(std::string_view request, bool bKeepQuery, std::string_view& method,
                  std::string_view& path) noexcept {
    const char cPathEnd = bKeepQuery ? ' ' : '?';
    const std::size_t nSpace = FindEither<kPadded>(request, ' ', ' ', 0);
    if (nSpace == npos) {
        method = {};
        path = request.substr(0, FindEither<kPadded>(request, cPathEnd, cPathEnd, 0));
        return;
    }
    method = request.substr(0, nSpace);
    const std::size_t nEnd = FindEither<kPadded>(request, ' ', cPathEnd, nSpace + 1);
    path = request.substr(nSpace + 1, nEnd == npos ? npos : nEnd - nSpace - 1);
}

// SplitRequest for a request of a line the block reader handed out, with the hash of the paths
// panel's key taken as the path's end is searched for. False, with nothing set, when the request
// has no method: that key is built, and hashed apart.
bool SplitRequestHashing(std::string_view request, bool bKeepQuery, std::string_view& method,
                         std::string_view& path, std::uint32_t& nKeyHash) noexcept {
    const std::size_t nSpace = FindEitherPadded(request, ' ', ' ', 0);
    if (nSpace == npos || nSpace == 0) return false;
    const PathKeyScan key = ScanPathKey(request, nSpace + 1, bKeepQuery ? ' ' : '?');
    method = request.substr(0, nSpace);
    path = request.substr(nSpace + 1, key.nEnd - nSpace - 1);
    nKeyHash = static_cast<std::uint32_t>(key.nHash);
    return true;
}

// The quoted field that opens at nOpen, if one does and the line closes it, with its hash.
template <bool kPadded>
QuotedField QuotedFieldAt(std::string_view line, std::size_t nOpen) noexcept {
    if (nOpen >= line.size() || line[nOpen] != '"') return {};
    if constexpr (kPadded) return ScanQuotedField(line, nOpen);
    const std::size_t nClose = FindClosingQuote(line, nOpen);
    if (nClose == npos) return {};
    return {nClose, HashBytes(line.substr(nOpen + 1, nClose - nOpen - 1))};
}

// The referrer and (if bAgent) the agent of a line whose size field starts after the space at
// nSizeSpace, and their hashes: the quoted fields that follow the size, as the Combined format
// writes them; "-" for each one that is not there or not read.
template <bool kPadded>
void ReadReferrerAgent(std::string_view line, std::size_t nSizeSpace, std::uint32_t nAbsentHash,
                       bool bAgent, LineFields& fields) noexcept {
    fields.referrer = kAbsent;
    fields.agent = kAbsent;
    fields.nReferrerHash = nAbsentHash;
    fields.nAgentHash = nAbsentHash;
    const std::size_t nSpace = FindEither<kPadded>(line, ' ', ' ', nSizeSpace + 1);
    if (nSpace == npos) return;
    const QuotedField referrer = QuotedFieldAt<kPadded>(line, nSpace + 1);
    if (referrer.nClose == npos) return;
    fields.referrer = line.substr(nSpace + 2, referrer.nClose - nSpace - 2);
    fields.nReferrerHash = static_cast<std::uint32_t>(referrer.nHash);
    if (!bAgent) return;
    const std::size_t nAgentOpen = referrer.nClose + 2;
    if (nAgentOpen > line.size() || line[nAgentOpen - 1] != ' ') return;
    const QuotedField agent = QuotedFieldAt<kPadded>(line, nAgentOpen);
    if (agent.nClose == npos) return;
    fields.agent = line.substr(nAgentOpen + 1, agent.nClose - nAgentOpen - 1);
    fields.nAgentHash = static_cast<std::uint32_t>(agent.nHash);
}

}  // namespace

void AssignErrorKey(std::string& key, std::int32_t nStatus, std::string_view method,
                    std::string_view path) {
    // The temporary decimal text lives until the end of this statement, and assign copies it.
    // Status 404 gives "404 GET /a"; an empty method leaves two spaces before the path.
    key.assign(std::string_view(CDecimalText(std::int64_t{nStatus})));
    key += ' ';
    key += method;
    key += ' ';
    key += path;
}

CFieldReader::CFieldReader(const AnalysisOptions& options)
    : m_filter(options),
      m_bPanels((options.nPanels & kPanelAll) != 0),
      m_bTime((options.nPanels & kPanelTime) != 0 || m_filter.NeedsTime()),
      m_bTimePanel((options.nPanels & kPanelTime) != 0),
      m_bMinutesOnly(m_bTimePanel && !m_filter.IsActive() && (options.nPanels & kPanelsKeyed) == 0),
      m_bMinuteByText(m_bTimePanel && !m_filter.NeedsTime()),
      m_bRequest((options.nPanels & (kPanelPaths | kPanelErrors)) != 0),
      m_bReferrerAgent((options.nPanels & (kPanelReferrers | kPanelAgents)) != 0),
      m_bKeepQuery(options.bKeepQuery),
      m_nPanels(options.nPanels & kPanelAll),
      m_nAbsentHash(static_cast<std::uint32_t>(HashBytes(kAbsent))) {}

template <bool kPadded>
[[gnu::always_inline]] inline void CFieldReader::ReadFields(std::string_view line,
                                                            const ParsedLine& parsed,
                                                            const LineMarks& marks,
                                                            LineFields& fields,
                                                            FilterMinute* pMinute) const noexcept {
    if (pMinute != nullptr) {
        fields.bMatches = TimeMatchesByMinute(TimeText(line, marks), fields, *pMinute) &&
                          m_filter.MatchesBesidesTime(parsed.host, parsed.nStatus);
    } else {
        // A block's line reads its time for the time panel apart (ReadAndNote).
        fields.bTime = !kPadded && m_bTime && ParseLogTime(TimeText(line, marks), fields.time);
        fields.bMatches =
            !m_filter.IsActive() ||
            m_filter.Matches(parsed.host, parsed.nStatus, fields.bTime ? &fields.time : nullptr);
    }
    if (!fields.bMatches) return;
    const bool bPathKey = (m_nPanels & kPanelPaths) != 0;
    // Without the paths panel, only the errors panel's lines need their request.
    if (m_bRequest && (bPathKey || parsed.nStatus >= 400)) {
        const std::string_view request =
            line.substr(marks.nQuote1 + 1, marks.nQuote2 - marks.nQuote1 - 1);
        if (!kPadded || !bPathKey ||
            !SplitRequestHashing(request, m_bKeepQuery, fields.method, fields.path,
                                 fields.nPathHash)) {
            SplitRequest<kPadded>(request, m_bKeepQuery, fields.method, fields.path);
            if (bPathKey) {
                if (fields.method.empty()) {
                    // Rare: the key is not one run of bytes in the line.
                    fields.strPathKey.assign(1, ' ');
                    fields.strPathKey += fields.path;
                }
                fields.nPathHash = static_cast<std::uint32_t>(HashBytes(fields.PathKey()));
            }
        }
        fields.nErrorHash = 0;
        if ((m_nPanels & kPanelErrors) != 0 && parsed.nStatus >= 400) {
            AssignErrorKey(fields.strErrorKey, parsed.nStatus, fields.method, fields.path);
            fields.nErrorHash = static_cast<std::uint32_t>(HashBytes(fields.strErrorKey));
        }
    }
    if (m_bReferrerAgent)
        ReadReferrerAgent<kPadded>(line, marks.nSizeSpace, m_nAbsentHash,
                                   (m_nPanels & kPanelAgents) != 0, fields);
}

bool CFieldReader::TimeMatchesByMinute(std::string_view text, LineFields& fields,
                                       FilterMinute& minute) const noexcept {
    // Most lines fall in the minute of the line before, and take its answer: neither their time
    // nor the bounds are read again.
    if (minute.pText != nullptr && InMinuteOf(minute.pText, text)) {
        fields.bTime = true;
        fields.time = minute.minute;
        return minute.bMatches;
    }
    fields.bTime = ParseLogTime(text, fields.time);
    if (!fields.bTime) return false;  // such a line matches no time bound
    const bool bMatches = m_filter.TimeMatches(&fields.time);
    const LogTime start = MinuteStart(fields.time);
    // A minute that a bound cuts in two is read line by line.
    minute = m_filter.TimeMatchesWholeMinute(start) ? FilterMinute{text.data(), start, bMatches}
                                                    : FilterMinute{};
    return bMatches;
}

void CFieldReader::Read(std::string_view line, const ParsedLine& parsed, const LineMarks& marks,
                        LineFields& fields) const noexcept {
    ReadFields<false>(line, parsed, marks, fields, nullptr);
}

void CFieldReader::ReadPadded(std::string_view line, const ParsedLine& parsed,
                              const LineMarks& marks, LineFields& fields,
                              FilterMinute& minute) const noexcept {
    ReadFields<true>(line, parsed, marks, fields, m_filter.NeedsTime() ? &minute : nullptr);
}

void CFieldReader::Tally(const ParsedLine& parsed, const LineFields& fields,
                         KeyTallyIndexes& keys) const {
    AddLineKeys(m_nPanels, parsed, fields, keys,
                [](CTallyIndex& index, std::string_view key, std::uint32_t nHash,
                   std::int64_t nBytes) { index.Add(key, nHash, nBytes); });
}

MinuteMark MinuteMarkOf(std::size_t nLine, bool bTime, const LogTime& time) noexcept {
    MinuteMark mark{nLine, bTime, {}, {}};
    if (bTime) mark.minute = MinuteStart(time);
    return mark;
}

}  // namespace quelbrin
