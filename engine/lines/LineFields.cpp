/*
 * Takes the time, request, referrer and agent out of an already split log line and turns them into
 * keys and hashes for counting. The reader fixes at construction which of these the chosen panels
 * and the filter need; Read then parses the time, asks the filter, and splits the quoted fields of
 * matching lines alone. Most results are views into the line, so its bytes must outlive them, also
 * once KeyedFields has packed them into pointers and 32-bit lengths.
 */
#include "engine/lines/LineFields.h"

#include "engine/lines/LineSearch.h"
#include "engine/util/DecimalText.h"
#include "engine/util/HashBytes.h"

namespace quelbrin {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kAbsent = "-";

// The text of the quoted field that opens at nOpen and the position of its closing quote;
// false when nOpen holds no quote or the field is not closed.
bool QuotedAt(std::string_view line, std::size_t nOpen, std::string_view& text,
              std::size_t& nClose) noexcept {
    if (nOpen >= line.size() || line[nOpen] != '"') return false;
    nClose = FindClosingQuote(line, nOpen);
    if (nClose == npos) return false;
    text = line.substr(nOpen + 1, nClose - nOpen - 1);
    return true;
}

// The paths panel's key "METHOD PATH" where the request holds it as one run of bytes (it has a
// method: SplitRequest found the path one space after it); empty otherwise, and counting builds
// the key itself.
std::string_view PathKeyOf(std::string_view method, std::string_view path) noexcept {
    if (method.empty()) return {};
    // For "GET /a?x=1 HTTP/1.1" without its query, the key is 3 + 1 + 2 = 6 bytes from the
    // method's start: "GET /a", with nothing copied.
    return {method.data(), method.size() + 1 + path.size()};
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

void SplitRequest(std::string_view request, bool bKeepQuery, std::string_view& method,
                  std::string_view& path) noexcept {
    // The method and the path are a few bytes each: FindByte's 16-byte compares find their ends
    // without a library call each.
    const std::size_t nSpace = FindByte(request, ' ', 0);
    if (nSpace == npos) {
        method = {};
        path = request;
    } else {
        method = request.substr(0, nSpace);
        const std::string_view rest = request.substr(nSpace + 1);
        // Without a second space FindByte gives npos, and substr then takes all of the rest.
        path = rest.substr(0, FindByte(rest, ' ', 0));
    }
    if (!bKeepQuery) path = path.substr(0, FindByte(path, '?', 0));
}

void ReadReferrerAgent(std::string_view line, std::size_t nSizeSpace, std::string_view& referrer,
                       std::string_view& agent) noexcept {
    referrer = kAbsent;
    agent = kAbsent;
    const std::size_t nSpace = FindByte(line, ' ', nSizeSpace + 1);
    if (nSpace == npos) return;
    std::size_t nClose = 0;
    if (!QuotedAt(line, nSpace + 1, referrer, nClose)) {
        referrer = kAbsent;
        return;
    }
    // The agent counts only when exactly one space separates it from the referrer's closing quote;
    // otherwise it stays "-".
    if (nClose + 1 < line.size() && line[nClose + 1] == ' ' &&
        !QuotedAt(line, nClose + 2, agent, nClose))
        agent = kAbsent;
}

// m_bTime and m_bMinutesOnly read members set before them, so the class must declare those first:
// members initialise in declaration order, not in this list's.
CFieldReader::CFieldReader(const AnalysisOptions& options)
    : m_filter(options),
      m_bPanels((options.nPanels & kPanelAll) != 0),
      m_bTime((options.nPanels & kPanelTime) != 0 || m_filter.NeedsTime()),
      m_bTimePanel((options.nPanels & kPanelTime) != 0),
      m_bMinutesOnly(m_bTimePanel && !m_filter.IsActive() && (options.nPanels & kPanelsKeyed) == 0),
      m_bRequest((options.nPanels & (kPanelPaths | kPanelErrors)) != 0),
      m_bReferrerAgent((options.nPanels & (kPanelReferrers | kPanelAgents)) != 0),
      m_bKeepQuery(options.bKeepQuery),
      m_nPanels(options.nPanels & kPanelAll) {}

void CFieldReader::Read(std::string_view line, const ParsedLine& parsed, const LineMarks& marks,
                        LineFields& fields) const noexcept {
    fields.bTime = m_bTime && ParseLogTime(TimeText(line, marks), fields.time);
    fields.bMatches =
        !m_filter.IsActive() ||
        m_filter.Matches(parsed.host, parsed.nStatus, fields.bTime ? &fields.time : nullptr);
    // The text fields and hashes of a line that fails the filter keep whatever they held before,
    // so bMatches must be checked first.
    if (!fields.bMatches) return;
    if (m_bRequest) {
        // Needs the quote positions of a well-formed line: with nQuote2 not above nQuote1 the
        // length would wrap around.
        SplitRequest(line.substr(marks.nQuote1 + 1, marks.nQuote2 - marks.nQuote1 - 1),
                     m_bKeepQuery, fields.method, fields.path);
        if ((m_nPanels & kPanelPaths) != 0) {
            const std::string_view key = PathKeyOf(fields.method, fields.path);
            fields.nPathHash = key.empty() ? 0 : static_cast<std::uint32_t>(HashBytes(key));
        }
        // Reset for each line, as a status below 400 sets no hash and would otherwise keep the
        // previous line's.
        fields.nErrorHash = 0;
        if ((m_nPanels & kPanelErrors) != 0 && parsed.nStatus >= 400) {
            AssignErrorKey(fields.strErrorKey, parsed.nStatus, fields.method, fields.path);
            fields.nErrorHash = static_cast<std::uint32_t>(HashBytes(fields.strErrorKey));
        }
    }
    if (m_bReferrerAgent) {
        ReadReferrerAgent(line, marks.nSizeSpace, fields.referrer, fields.agent);
        if ((m_nPanels & kPanelReferrers) != 0)
            fields.nReferrerHash = static_cast<std::uint32_t>(HashBytes(fields.referrer));
        if ((m_nPanels & kPanelAgents) != 0)
            fields.nAgentHash = static_cast<std::uint32_t>(HashBytes(fields.agent));
    }
}

KeyedFields::KeyedFields(const LineFields& fields) noexcept
    : nPathHash(fields.nPathHash),
      nReferrerHash(fields.nReferrerHash),
      nAgentHash(fields.nAgentHash),
      nErrorHash(fields.nErrorHash),
      m_pReferrer(fields.referrer.data()),
      m_pAgent(fields.agent.data()),
      m_nReferrer(static_cast<std::uint32_t>(fields.referrer.size())),
      m_nAgent(static_cast<std::uint32_t>(fields.agent.size())) {
    const std::string_view key = PathKeyOf(fields.method, fields.path);
    if (key.empty()) {
        m_pPath = fields.path.data();
        m_nPath = static_cast<std::uint32_t>(fields.path.size());
    } else {
        m_pPath = key.data();
        m_nPath = static_cast<std::uint32_t>(key.size());
        // The path text starts at m_nMethod + 1 within the key: for "GET /a", m_nPath is 6 and the
        // path begins at byte 4.
        m_nMethod = static_cast<std::uint32_t>(fields.method.size());
    }
}

void CBlockMarks::LeaveOut(std::size_t nLine) {
    if ((nLine >> 6) >= m_vecLeftOut.size()) m_vecLeftOut.resize((nLine >> 6) + 1);
    m_vecLeftOut[nLine >> 6] |= std::uint64_t{1} << (nLine & 63);
}

MinuteMark MinuteMarkOf(std::size_t nLine, bool bTime, const LogTime& time) noexcept {
    MinuteMark mark{nLine, bTime, {}, {}};
    // Rounds down to the minute, 125 to 120. A floored remainder keeps this right below zero: -30
    // goes to -60, where % would give 0.
    if (bTime)
        mark.minute = {time.nLocalSeconds - FloorMod(time.nLocalSeconds, 60), time.nOffsetMinutes};
    return mark;
}

}  // namespace quelbrin
