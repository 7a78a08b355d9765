/*
 * Renders the results of a run as one self-contained HTML page and streams it to a writer
 * callback. HtmlPageOfRun collects pointers to the statistics and the form, the options and the
 * time data in an HtmlPage; the WriteHtmlReport overloads hand that to a CPageWriter, whose Write
 * runs the sections in page order. The sections append to one shared buffer, which Flush passes on
 * in pieces. Text goes through AppendHtmlText, while markup and formatted numbers are appended
 * raw. The statistics and the form must outlive the page, which points into them.
 */
#include "report/HtmlReport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/lines/LogTime.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "engine/tables/LogStatistics.h"
#include "engine/util/DecimalText.h"
#include "report/FormSnapshot.h"
#include "report/ListCtrlEx.h"
#include "report/ReportTexts.h"
#include "report/TextLanguage.h"
#include "report/Utf8.h"
#include "res/HtmlStrings.h"
#include "res/Strings.h"

namespace quelbrin {
namespace {

// The parts one after the other, in one allocation.
std::string Join(std::initializer_list<std::string_view> parts) {
    // The sizes are summed first so that one reserve covers the whole result. The parts are views,
    // so temporaries such as the strings from Coord may be passed: they live until the end of the
    // statement that calls this.
    std::size_t nSize = 0;
    for (const std::string_view part : parts) nSize += part.size();
    std::string text;
    text.reserve(nSize);
    for (const std::string_view part : parts) text += part;
    return text;
}

// The page goes to the writer in pieces of about this size: it is at most a few megabytes, but
// nothing needs it whole.
constexpr std::size_t kFlushBytes = 256 << 10;

// The page's style sheet and its one script. Both are constant, so that the page's
// Content-Security-Policy can allow exactly these two by their hashes and nothing else: an
// injected script or style, had escaping ever failed, would not run.
constexpr std::string_view kStyle =
    ":root{color-scheme:light dark;--bg:#fff;--fg:#1d2330;--mute:#5b6474;--line:#d9dde4;"
    "--head:#f2f4f7;--c0:#3a9a5b;--c1:#3f7fcf;--c2:#e3962b;--c3:#d64541;--c4:#8a8f99;"
    "--cb:#7b61c4;--x:#fde3e3;--xf:#9b1c1c}"
    "@media (prefers-color-scheme:dark){:root{--bg:#15181e;--fg:#e3e6eb;--mute:#9aa3b2;"
    "--line:#343a46;--head:#1f232b;--c0:#4fb874;--c1:#5b9bea;--c2:#f0a94a;--c3:#ef6461;"
    "--c4:#9aa0aa;--cb:#a18ce6;--x:#4d1f1f;--xf:#ffb9b9}}"
    "*{box-sizing:border-box}"
    "body{margin:0 auto;max-width:1240px;padding:16px 24px 32px;background:var(--bg);"
    "color:var(--fg);font:14px/1.45 system-ui,\"Noto Sans CJK SC\",\"WenQuanYi Micro Hei\","
    "sans-serif}"
    "h1{font-size:22px;margin:0 0 2px}"
    "h2{font-size:17px;margin:30px 0 8px;padding-bottom:4px;border-bottom:1px solid var(--line)}"
    "h3{font-size:14px;margin:16px 0 6px}"
    ".note{color:var(--mute);font-size:12.5px;margin:4px 0}"
    "dl{display:grid;grid-template-columns:max-content 1fr;gap:3px 18px;margin:0}"
    "dt{color:var(--mute)}dd{margin:0;overflow-wrap:anywhere}"
    "table{border-collapse:collapse;font-size:13px;margin:4px 0}"
    "th,td{padding:3px 9px;border-bottom:1px solid var(--line);text-align:left;"
    "vertical-align:top}"
    "th{background:var(--head);font-weight:600;white-space:nowrap}"
    "th[data-k]{cursor:pointer}"
    ".n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}"
    ".t{overflow-wrap:anywhere;min-width:8em;max-width:720px}"
    ".x{background:var(--x);color:var(--xf);border-radius:2px;font-family:monospace}"
    "svg.chart{display:block;width:100%;height:auto;margin:4px 0}"
    "svg text{fill:var(--mute);font-size:11px}"
    ".g{stroke:var(--line);stroke-width:1}"
    ".k0{fill:var(--c0)}.k1{fill:var(--c1)}.k2{fill:var(--c2)}.k3{fill:var(--c3)}"
    ".k4{fill:var(--c4)}.kb{fill:var(--cb)}"
    ".sw{display:inline-block;width:10px;height:10px;margin:0 5px 0 14px;vertical-align:-1px}"
    ".sw.k0{background:var(--c0)}.sw.k1{background:var(--c1)}.sw.k2{background:var(--c2)}"
    ".sw.k3{background:var(--c3)}.sw.k4{background:var(--c4)}.sw.kb{background:var(--cb)}"
    ".two{display:grid;grid-template-columns:1fr 1fr;gap:28px}"
    "summary{cursor:pointer;color:var(--mute);font-size:13px}"
    "@media (max-width:820px){.two{grid-template-columns:1fr}}"
    "@media print{:root{--bg:#fff;--fg:#000;--mute:#444;--line:#bbb;--head:#eee;"
    "--x:#eee;--xf:#900}"
    "body{max-width:none;padding:0;font-size:11px}"
    "*{-webkit-print-color-adjust:exact;print-color-adjust:exact}"
    "h2{break-after:avoid}tr,svg,dl{break-inside:avoid}"
    ".hint{display:none}.t{max-width:none}"
    "details::details-content{content-visibility:visible;display:block}}";

// Table sorting by a click on a heading: numbers by value, text by its characters; the first
// click sorts descending.
constexpr std::string_view kScript =
    "for(const h of document.querySelectorAll(\"th[data-k]\"))h.onclick=()=>{"
    "const b=h.closest(\"table\").tBodies[0],i=h.cellIndex,n=h.dataset.k==\"n\","
    "s=h.dataset.o=h.dataset.o==\"d\"?\"a\":\"d\",v=r=>{const t=r.cells[i].textContent;"
    "return n?parseFloat(t.replace(/[^0-9.-]/g,\"\"))||0:t};"
    "b.append(...[...b.rows].sort((x,y)=>{const p=v(x),q=v(y);"
    "return(q>p?-1:p>q?1:0)*(s==\"a\"?1:-1)}))}";

// SHA-256 (FIPS 180-4), for the hashes the page's policy names.
std::array<unsigned char, 32> Sha256(std::string_view data) {
    // One constant for each of the 64 rounds. A single wrong digit would change both policy
    // hashes, and a browser would then refuse the page's own style sheet and script.
    static constexpr std::uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
        0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
        0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
        0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
        0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
        0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
        0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
        0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
        0xc67178f2};
    // The running state: each block is mixed into it, and the digest is read from it after the
    // last one.
    std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string msg(data);
    // Counted from the input and not from msg, because the length stored at the end must leave out
    // the padding added below.
    const std::uint64_t nBits = static_cast<std::uint64_t>(data.size()) * 8;
    // Padding brings the message to whole blocks of 64 bytes: one 0x80 byte, zeros up to 56 modulo
    // 64, then the length in 8 bytes. A text of 3 bytes gets 52 zeros and ends at 64; one of 56
    // bytes no longer has room for the length, gets 63 zeros and ends at 128.
    msg += static_cast<char>(0x80);
    while (msg.size() % 64 != 56) msg += '\0';
    // The bit count goes in with its highest byte first; the cast keeps the low 8 bits of each
    // shifted value.
    for (int i = 7; i >= 0; --i) msg += static_cast<char>(nBits >> (i * 8));
    const auto rotr = [](std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
    for (std::size_t nBlock = 0; nBlock < msg.size(); nBlock += 64) {
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i) {
            // Read as unsigned char, since a plain char may be signed and a byte such as 0xE4
            // would then spread its sign bit over the whole word. Building the word by shifts
            // gives the same result on machines of either byte order.
            const auto* p = reinterpret_cast<const unsigned char*>(msg.data() + nBlock +
                                                                   4 * static_cast<std::size_t>(i));
            w[i] = std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                   std::uint32_t{p[2]} << 8 | p[3];
        }
        // Each further word is built from words 2, 7, 15 and 16 places before it, so the loop has
        // to run upwards. The sums are meant to wrap at 32 bits, here and in the rounds below.
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6],
                      hh = h[7];
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t t1 =
                hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
            const std::uint32_t t2 =
                (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // The commas run from left to right, and that order matters: each variable is
            // overwritten only after its old value has moved on to the next. e takes d + t1 before
            // d is replaced, and a comes last because b still needs its old value.
            hh = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
        }
        // The rounds' result is added to the state rather than replacing it, so each block's
        // outcome depends on all blocks before it.
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += hh;
    }
    // The digest lists each state word with its highest byte first. Byte 5, for example, comes
    // from h[1] shifted right by 16.
    std::array<unsigned char, 32> digest{};
    for (std::size_t i = 0; i < 32; ++i)
        digest[i] = static_cast<unsigned char>(h[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
}

// Turns each group of three bytes into four digits of six bits and pads a short last group with
// '='. The 32 bytes of a digest make ten full groups and one of two bytes, so 44 characters with a
// single '=' at the end. Empty input gives an empty text.
std::string Base64(std::span<const unsigned char> bytes) {
    constexpr std::string_view kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = std::uint32_t{bytes[i]} << 16;
        if (n > 1) v |= std::uint32_t{bytes[i + 1]} << 8;
        if (n > 2) v |= bytes[i + 2];
        // n bytes fill n + 1 digits, hence j <= n. The single byte 0x4D gives the digit values 19
        // and 16 and two pads: TQ==.
        for (std::size_t j = 0; j < 4; ++j)
            out += j <= n ? kDigits[(v >> (18 - 6 * j)) & 0x3F] : '=';
    }
    return out;
}

// The single quotes are part of the policy's syntax for a hash. The browser hashes the exact bytes
// between an element's tags, so Head and Write must output kStyle and kScript with nothing added
// before or after them, not even a line break.
std::string PolicyHash(std::string_view text) {
    return "'sha256-" + Base64(Sha256(text)) + "'";
}

// `format` with %1, %2 … replaced by the arguments, which are inserted as they are.
std::string Substitute(std::string_view format, std::initializer_list<std::string_view> args) {
    // The format is read once and inserted arguments are not scanned again, so a %2 inside an
    // argument stays as it is. A marker has one digit: %12 is argument 1 followed by a 2. A marker
    // without an argument disappears, while %0 and a percent sign at the end are copied.
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] >= '1' &&
            format[i + 1] <= '9') {
            const std::size_t n = static_cast<std::size_t>(format[i + 1] - '1');
            if (n < args.size()) out += args.begin()[n];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// A decimal integer text with a comma between groups of three digits.
std::string Grouped(std::string_view digits) {
    std::string out;
    // The sign is taken off first so that it is not counted as a digit; otherwise -123 would come
    // out as -,123.
    if (!digits.empty() && digits.front() == '-') {
        out += '-';
        digits.remove_prefix(1);
    }
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three. For 1234567
        // that is before the 2, with six left, and before the 5, with three left. The characters
        // are not checked, so callers must pass a plain decimal integer.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// The explicit conversion to std::string_view in the body picks the plain overload. Passing the
// CDecimalText itself would match this template again.
template <typename T>
std::string Grouped(T n) {
    const CDecimalText text(n);
    return Grouped(std::string_view(text));
}

// Writes the last two decimal digits of n with a leading zero: 7 becomes 07, and 123 would become
// 23.
void AppendTwoDigits(std::string& out, unsigned n) {
    out += static_cast<char>('0' + n / 10 % 10);
    out += static_cast<char>('0' + n % 10);
}

// Wall-clock seconds since 1970 as "YYYY-MM-DD", then " HH:MM" (or "THH:MM:SS" for an ISO time).
struct LocalTimeText {
    std::string strDate;
    std::string strTime;  // HH:MM
    unsigned nSeconds = 0;
};

// Splits a count of local seconds into a civil date and a time of day. No time zone is applied
// here: callers add the offset first when they start from an instant.
LocalTimeText LocalTimeOf(std::int64_t nLocal) {
    // The division must round down and not towards zero, so that the remainder stays within 0 to
    // 86399 before the cast to unsigned. One second before 1970 is then day -1 at 23:59:59.
    const std::int64_t nDays = FloorDiv(nLocal, 86400);
    const auto nInDay = static_cast<unsigned>(nLocal - nDays * 86400);
    const CivilDate date = CivilFromDays(nDays);
    LocalTimeText text;
    text.strDate = std::to_string(date.nYear);
    // Years below 1000 are filled up with zeros, so that the date keeps its four-digit year: 99
    // becomes 0099.
    if (text.strDate.size() < 4)
        text.strDate = std::string(4 - text.strDate.size(), '0') + text.strDate;
    text.strDate += '-';
    AppendTwoDigits(text.strDate, date.nMonth);
    text.strDate += '-';
    AppendTwoDigits(text.strDate, date.nDay);
    AppendTwoDigits(text.strTime, nInDay / 3600);
    text.strTime += ':';
    AppendTwoDigits(text.strTime, nInDay / 60 % 60);
    text.nSeconds = nInDay % 60;
    return text;
}

std::string OffsetText(std::int32_t nOffsetMinutes) {
    // The sign comes from the whole offset and not from its hours, so that half an hour west keeps
    // it: -30 gives -00:30, and 330 gives +05:30.
    std::string out(1, nOffsetMinutes < 0 ? '-' : '+');
    const auto nAbs = static_cast<unsigned>(nOffsetMinutes < 0 ? -nOffsetMinutes : nOffsetMinutes);
    AppendTwoDigits(out, nAbs / 60);
    out += ':';
    AppendTwoDigits(out, nAbs % 60);
    return out;
}

// "YYYY-MM-DD HH:MM +hh:mm", as the log wrote the time.
std::string FormatLocalTime(std::int64_t nLocal, std::int32_t nOffsetMinutes) {
    const LocalTimeText text = LocalTimeOf(nLocal);
    return text.strDate + ' ' + text.strTime + ' ' + OffsetText(nOffsetMinutes);
}

// A bound of the filter as the command line takes it.
std::string FormatTimeBound(const TimeBound& bound) {
    const LocalTimeText text = LocalTimeOf(bound.nSeconds);
    std::string out = text.strDate + 'T' + text.strTime + ':';
    AppendTwoDigits(out, text.nSeconds);
    // A bound without an offset is written without one; adding +00:00 would turn it into a
    // statement about a particular zone.
    if (bound.nOffsetMinutes) out += OffsetText(*bound.nOffsetMinutes);
    return out;
}

std::int64_t BucketSeconds(Bucket bucket) {
    switch (bucket) {
        case Bucket::kMinute:
            return 60;
        case Bucket::kDay:
            return 86400;
        // Hours, and also any value not named above. HtmlPageOfRun replaces kAuto by a definite
        // size before it reaches this function through the time data.
        default:
            return 3600;
    }
}

const char* BucketCaption(Bucket bucket) {
    switch (bucket) {
        case Bucket::kMinute:
            return Localized(res::kPageBucketMinute);
        case Bucket::kDay:
            return Localized(res::kPageBucketDay);
        default:
            return Localized(res::kPageBucketHour);
    }
}

// Indexed by the same class number as ClassCounts, which also selects the style sheet's colours k0
// to k4. Changing the order here without the others would put wrong names next to the bars and
// totals.
constexpr const char* kClassNames[kStatusClasses] = {"2xx", "3xx", "4xx", "5xx", res::kClassOther};

// A share of a whole as the tables write it ("12.34%").
std::string Share(double part, double whole) {
    return FormatShare(part, whole);
}

// The entries of a keyed table in the order every output lists them: ascending key, then the
// list's sort by hits, highest first. Only the first nTop are returned.
std::vector<CKeyedTable::Entry> RankedEntries(const CKeyedTable& table, std::size_t nTop) {
    // The rows are put in by ascending key and then sorted by the list control's own sort, so that
    // equal counts fall as that sort leaves them in the other outputs. Each row carries just the
    // hits as text and, in nData, its entry's index, which leads back to the table after the rows
    // have moved.
    const std::vector<std::uint32_t> vecOrder = table.SortedOrder();
    CListCtrlEx list;
    list.InsertColumn(0, "", LVCFMT_RIGHT, SORT_INT);
    CRowStore rows;
    rows.SetCellCount(1);
    rows.Reserve(vecOrder.size());
    for (const std::uint32_t nEntry : vecOrder) {
        const CDecimalText hits(table.EntryAt(nEntry).counts.nHits);
        const std::string_view cells[] = {hits};
        rows.InsertRow(rows.size(), cells);
        rows[rows.size() - 1].nData = nEntry;
    }
    list.ReplaceRows(std::move(rows));
    list.SortTextItems(0, false);
    std::vector<CKeyedTable::Entry> vecTop;
    const int nRows = std::min<int>(list.GetItemCount(), static_cast<int>(nTop));
    for (int r = 0; r < nRows; ++r)
        vecTop.push_back(table.EntryAt(static_cast<std::uint32_t>(list.GetItemData(r))));
    return vecTop;
}

// The page under construction, handed to the writer whenever a good piece is ready.
class CPageWriter {
public:
    // Keeps references to both arguments, so they must outlive the object. WriteHtmlReport meets
    // this by creating the writer and calling Write on it in one statement.
    CPageWriter(const HtmlPage& page, const ReportWriter& write) : m_page(page), m_write(write) {}

    void Write();

private:
    void Flush(bool bAll);
    void Head();
    void Summary();
    void TimeSection();
    void TimeChart(const HtmlTimeData& time);
    void Profiles(const HtmlTimeData& time);
    void Classes();
    void Hosts();
    void KeyedSection(std::string_view caption, const CKeyedTable* pTable, Panel panel,
                      int nKeyFields, std::initializer_list<std::string_view> keyHeadings,
                      bool bBytes);

    // The way for any text that may hold special characters, such as paths, hosts, agents or
    // translations.
    void Text(std::string_view text) { AppendHtmlText(m_out, text); }
    // Appends without escaping. It is for literals of the page, numbers the code has formatted and
    // strings that went through AppendHtmlText before; a string from the log passed here would be
    // read as markup.
    void Raw(std::string_view text) { m_out += text; }
    void Heading2(std::string_view id, std::string_view text);
    void Note(std::string_view text);
    void RowsNote(std::size_t nShown, std::size_t nAll);
    // <table> with its headings: each is text and whether its column holds numbers.
    void OpenTable(std::initializer_list<std::pair<std::string_view, bool>> headings,
                   std::string_view id = {});
    void CloseTable() { Raw("</tbody></table>\n"); }
    void TextCell(std::string_view text);
    void NumberCell(std::string_view grouped);
    void BarChart(std::span<const std::uint64_t> values, const std::vector<std::string>& vecLabels,
                  std::string_view caption);

    const HtmlPage& m_page;
    const ReportWriter& m_write;
    // What has been produced but not yet handed to m_write. Its size is tested just in Flush, so
    // it can grow past kFlushBytes between two calls.
    std::string m_out;
};

void CPageWriter::Flush(bool bAll) {
    // Without bAll a small buffer is kept for later; with it, whatever is left goes out. An empty
    // buffer never reaches the writer. The buffer is handed over whole, so a piece can be larger
    // than kFlushBytes.
    if (m_out.empty() || (!bAll && m_out.size() < kFlushBytes)) return;
    m_write(m_out);
    m_out.clear();
}

// The prefix s- keeps the heading's id apart from that of the table below it: the hosts section
// has the heading s-hosts and the table hosts, and ids must be unique within a page.
void CPageWriter::Heading2(std::string_view id, std::string_view text) {
    Raw("<h2 id=\"s-");
    Raw(id);
    Raw("\">");
    Text(text);
    Raw("</h2>\n");
}

void CPageWriter::Note(std::string_view text) {
    Raw("<p class=\"note\">");
    Text(text);
    Raw("</p>\n");
}

void CPageWriter::RowsNote(std::size_t nShown, std::size_t nAll) {
    // Names both counts when the table was cut at the row limit; a complete table, an empty one
    // included, gets the text with the total alone.
    if (nShown < nAll) {
        Note(Substitute(Localized(res::kPageTopRows),
                        {Grouped(std::uint64_t{nShown}), Grouped(std::uint64_t{nAll})}));
    } else {
        Note(Substitute(Localized(res::kPageAllRows), {Grouped(std::uint64_t{nAll})}));
    }
}

// Leaves the table body open: the caller adds rows with one cell for each heading, in the same
// order, and ends with CloseTable. An empty id leaves the attribute out.
void CPageWriter::OpenTable(std::initializer_list<std::pair<std::string_view, bool>> headings,
                            std::string_view id) {
    Raw("<table");
    if (!id.empty()) {
        Raw(" id=\"");
        Raw(id);
        Raw("\"");
    }
    Raw("><thead><tr>");
    for (const auto& [text, bNumber] : headings) {
        // The data-k mark makes a heading clickable and tells kScript how to compare its column, n
        // by numeric value and t as text. The class n aligns the heading with the cells of
        // NumberCell.
        Raw(bNumber ? "<th class=\"n\" data-k=\"n\">" : "<th data-k=\"t\">");
        Text(text);
        Raw("</th>");
    }
    Raw("</tr></thead><tbody>\n");
}

void CPageWriter::TextCell(std::string_view text) {
    Raw("<td class=\"t\">");
    Text(text);
    Raw("</td>");
}

// The text is not escaped, so it must be one the code has formatted itself: grouped digits, a
// percentage, or nothing for an empty cell.
void CPageWriter::NumberCell(std::string_view grouped) {
    Raw("<td class=\"n\">");
    Raw(grouped);
    Raw("</td>");
}

void CPageWriter::Head() {
    Raw("<!DOCTYPE html>\n<html lang=\"");
    Raw(GetTextLanguage() == TextLanguage::kEnglish ? "en" : "zh-CN");
    Raw("\">\n<head>\n<meta charset=\"utf-8\">\n");
    // Nothing may be loaded or sent: no source is allowed but the page's own style sheet and
    // script, named by their hashes.
    Raw("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src ");
    // Computed from the constants on every run, so an edit to kStyle or kScript needs no hash
    // updated by hand. Because style attributes are not covered by this hash, the sections use
    // classes and the attributes of SVG instead.
    Raw(PolicyHash(kStyle));
    Raw("; script-src ");
    Raw(PolicyHash(kScript));
    // These two are named on their own because they do not fall back to default-src; without them
    // a base address or a form target would stay allowed.
    Raw("; base-uri 'none'; form-action 'none'\">\n");
    Raw("<meta name=\"referrer\" content=\"no-referrer\">\n"
        "<meta name=\"color-scheme\" content=\"light dark\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>");
    Text(Localized(res::kPageTitle));
    Raw(" - ");
    Text(res::kAppName);
    Raw("</title>\n<style>");
    Raw(kStyle);
    Raw("</style>\n</head>\n<body>\n<h1>");
    Text(res::kAppName);
    Raw(" ");
    Text(Localized(res::kPageTitle));
    Raw("</h1>\n");
}

void CPageWriter::Summary() {
    const CLogStatistics& stats = *m_page.pStats;
    Heading2("summary", Localized(res::kPageSummary));
    Raw("<dl>\n");
    // Adds one label and value. Passing false for bEscape is for values that contain line breaks
    // as markup and whose parts were escaped one by one; everything else passes true.
    const auto item = [this](std::string_view id, std::string_view label, std::string_view value,
                             bool bEscape) {
        Raw("<dt>");
        Text(label);
        Raw("</dt><dd id=\"");
        Raw(id);
        Raw("\">");
        if (bEscape) {
            Text(value);
        } else {
            Raw(value);
        }
        Raw("</dd>\n");
    };
    // Each name is escaped before the breaks are put between them, as escaping the finished string
    // would turn the breaks into visible text. The name - stands for standard input and is
    // replaced by a readable caption.
    const std::string strLogs = [&] {
        std::string out;
        for (const std::string& strLog : m_page.vecLogs) {
            if (!out.empty()) out += "<br>";
            AppendHtmlText(out, strLog == "-" ? std::string_view(Localized(res::kPageStandardInput))
                                              : std::string_view(strLog));
        }
        return out;
    }();
    item("logs", Localized(res::kPageLogs), strLogs, false);
    item("requests", Localized(res::kLabelRequests), Grouped(stats.m_nRequests), true);
    item("traffic", Localized(res::kLabelTraffic),
         FormatTraffic(stats.m_nTotalBytes.Value()) + " (" +
             Substitute(Localized(res::kPageTrafficBytes), {Grouped(stats.m_nTotalBytes.Value())}) +
             ")",
         true);
    item("hostcount", Localized(res::kPageHosts), Grouped(std::uint64_t{stats.m_mapHosts.size()}),
         true);
    item("malformed", Localized(res::kLabelMalformed),
         Grouped(std::uint64_t{stats.m_listBadLines.size()}), true);
    item("filtered", Localized(res::kPageFiltered), Grouped(m_page.nFiltered), true);

    const AnalysisOptions& options = m_page.options;
    std::string strFilter;
    // Rebuilds the filter in the form of command-line options, parted by single spaces, such as
    // --host a --status 404. Values are not quoted. The string stays empty when no filter was set,
    // which selects the other caption below.
    const auto add = [&strFilter](std::string_view option, std::string_view value) {
        if (!strFilter.empty()) strFilter += ' ';
        strFilter += option;
        strFilter += ' ';
        strFilter += value;
    };
    if (options.since) add("--since", FormatTimeBound(*options.since));
    if (options.until) add("--until", FormatTimeBound(*options.until));
    for (const std::string& strHost : options.vecHosts) add("--host", strHost);
    for (const std::string& strStatus : options.vecStatuses) add("--status", strStatus);
    item("filter", Localized(res::kPageFilter),
         strFilter.empty() ? Localized(res::kPageNoFilter) : strFilter, true);
    if (!m_page.vecFilterNotes.empty()) {
        std::string strNotes;
        for (const std::string& strNote : m_page.vecFilterNotes) {
            if (!strNotes.empty()) strNotes += "<br>";
            AppendHtmlText(strNotes, strNote);
        }
        item("filternotes", Localized(res::kFilterNote), strNotes, false);
    }

    if (const std::optional<HtmlTimeData>& optTime = m_page.time) {
        std::string strSpan = Localized(res::kPageNoSpan);
        // Asked for but without a single timed request, the panel has no rows; front and back may
        // not be called then, and the caption for a missing span stays.
        if (!optTime->vecRows.empty()) {
            const TimeRow& first = optTime->vecRows.front();
            const TimeRow& last = optTime->vecRows.back();
            // Rows hold the start of their bucket, so the end of the span is the last start plus
            // one bucket. With hourly buckets and a last row at 13:00 the span ends at 14:00, even
            // if the last request came earlier.
            strSpan =
                FormatLocalTime(first.nStart, first.nOffsetMinutes) + " — " +
                FormatLocalTime(last.nStart + BucketSeconds(optTime->bucket), last.nOffsetMinutes);
        }
        item("span", Localized(res::kPageSpan), strSpan, true);
        if (optTime->nNoTime != 0)
            item("notime", Localized(res::kPageNoTime), Grouped(optTime->nNoTime), true);
    }
    Raw("</dl>\n");
}

// The smallest step of 1, 2 or 5 times a power of ten (at least 1) whose four steps reach nMax.
double AxisStep(double nMax) {
    // A maximum of 130 fails with 4 x 1, 2 and 5, then with 4 x 10 and 4 x 20, and is reached by 4
    // x 50, so the step is 50 and the axis ends at 200. A maximum of 0 gives 1, so callers can
    // divide by the step.
    double step = 1;
    for (;;) {
        for (const double factor : {1.0, 2.0, 5.0}) {
            if (4 * step * factor >= nMax) return step * factor;
        }
        step *= 10;
    }
}

// The same in bytes: steps of 1, 2 or 5 KB, MB or GB (of 1024), as the traffic is written.
double ByteAxisStep(double nMax) {
    // The maximum is brought below 1024 in the largest fitting unit, and the step is chosen there.
    // For 3,000,000 bytes the unit is 1048576 and the value about 2.86, so the step is 1 MB and
    // the axis ends at 4 MB.
    double unit = 1;
    while (nMax / unit >= 1024) unit *= 1024;
    return AxisStep(nMax / unit) * unit;
}

// A coordinate with at most one decimal.
std::string Coord(double v) {
    // Rounded before the test for a whole number, so that 12.04 is written as 12 and not as 12.0,
    // while 12.26 becomes 12.3. This keeps the many coordinates of a page short.
    const double rounded = std::round(v * 10) / 10;
    if (rounded == std::floor(rounded)) return std::to_string(static_cast<long long>(rounded));
    return FormatFixed(rounded, 1);
}

// The columns of the time chart: the buckets from the first to the last, k of them to a column
// when there are more than the chart has room for, each with its sums.
struct TimeColumns {
    // The start of the first row as an instant, without its offset. Column c begins c *
    // nSpanSeconds after it, which is how the axis and the table of columns find their times.
    std::int64_t nFirstInstant = 0;
    std::int64_t nSpanSeconds = 0;  // of one column
    std::int64_t nBucketsPerColumn = 1;
    std::vector<ClassCounts> vecClasses;
    std::vector<std::uint64_t> vecRequests;
    std::vector<CExactSum> vecBytes;
};

// Equal to the plot's width in TimeChart, so a column is never narrower than one unit of the
// drawing.
constexpr std::size_t kChartColumns = 880;

// Needs at least one row, because the first one sets the origin; TimeSection checks that. Columns
// without any row keep zero sums, so gaps in the log stay visible as gaps in the chart.
TimeColumns ColumnsOf(const HtmlTimeData& time) {
    TimeColumns columns;
    const std::int64_t nBucket = BucketSeconds(time.bucket);
    columns.nFirstInstant = time.vecRows.front().Instant();
    // The bucket's position counted from the first row. It works on instants and not on local
    // times, so rows with different offsets land where they belong in real time.
    const auto slotOf = [&](const TimeRow& row) {
        return FloorDiv(row.Instant() - columns.nFirstInstant, nBucket);
    };
    std::int64_t nSlots = 1;
    // The highest position is searched over all rows instead of being read from the last one, as
    // rows with different offsets need not be in order of their instants.
    for (const TimeRow& row : time.vecRows) nSlots = std::max(nSlots, slotOf(row) + 1);
    const auto nMaxColumns = static_cast<std::int64_t>(kChartColumns);
    // Both divisions round up. With 2000 buckets, (2000 + 879) / 880 gives 3 buckets to a column
    // and (2000 + 2) / 3 gives 667 columns, the last of them partly filled.
    columns.nBucketsPerColumn = (nSlots + nMaxColumns - 1) / nMaxColumns;
    columns.nSpanSeconds = columns.nBucketsPerColumn * nBucket;
    const auto nColumns = static_cast<std::size_t>((nSlots + columns.nBucketsPerColumn - 1) /
                                                   columns.nBucketsPerColumn);
    columns.vecClasses.assign(nColumns, ClassCounts{});
    columns.vecRequests.assign(nColumns, 0);
    columns.vecBytes.assign(nColumns, CExactSum{});
    for (const TimeRow& row : time.vecRows) {
        // A row whose instant lies before the first row's would get a negative position; it is
        // counted in column 0 so that the index stays valid and no request is lost.
        const auto c = static_cast<std::size_t>(std::max<std::int64_t>(0, slotOf(row)) /
                                                columns.nBucketsPerColumn);
        for (std::size_t k = 0; k < kStatusClasses; ++k) columns.vecClasses[c][k] += row.classes[k];
        columns.vecRequests[c] += row.nRequests;
        columns.vecBytes[c] = CExactSum(columns.vecBytes[c].Value() + row.nBytes.Value());
    }
    return columns;
}

// The outline of the band between two step lines over columns 0..n-1, in plot units (x one per
// column, y 0 at the top to 1000 at the bottom).
std::string BandPath(const std::vector<int>& vecUpper, const std::vector<int>& vecLower) {
    // Walks the upper line from left to right, drops to the lower line at the right edge and
    // returns along it to the start. Both vectors need the same length of at least 1. Upper 400,
    // 400, 700 over a lower line of 1000 gives M0 400H2V700H3V1000H0Z.
    const std::size_t n = vecUpper.size();
    std::string d;
    const auto step = [&d](char cCommand, std::int64_t v) {
        // A 64-bit integer takes at most 20 characters with its sign, so the conversion cannot run
        // out of room.
        char sz[24];
        d += cCommand;
        d.append(sz, std::to_chars(sz, sz + sizeof sz, v).ptr);
    };
    step('M', 0);
    d += ' ';
    d += std::to_string(vecUpper[0]);
    for (std::size_t i = 1; i < n; ++i) {
        // Neighbours of equal height add nothing, so a long flat stretch costs a single horizontal
        // move.
        if (vecUpper[i] != vecUpper[i - 1]) {
            step('H', static_cast<std::int64_t>(i));
            step('V', vecUpper[i]);
        }
    }
    step('H', static_cast<std::int64_t>(n));
    step('V', vecLower[n - 1]);
    // The index is unsigned, so the loop stops at 1 and reads i - 1; counting down past 0 would
    // wrap around. The jump back to x = 0 is made by the closing command.
    for (std::size_t i = n - 1; i > 0; --i) {
        if (vecLower[i - 1] != vecLower[i]) {
            step('H', static_cast<std::int64_t>(i));
            step('V', vecLower[i - 1]);
        }
    }
    d += "H0Z";
    return d;
}

void CPageWriter::TimeChart(const HtmlTimeData& time) {
    const TimeColumns columns = ColumnsOf(time);
    const std::size_t n = columns.vecRequests.size();
    // The plot lies inside the 960 by 250 view box: 72 + 880 leaves 8 units at the right, and
    // below the bottom edge at 210 the two lines of tick labels sit at 228 and 241. A change to
    // one of these numbers has to keep that room.
    constexpr double kLeft = 72, kTop = 10, kWidth = 880, kHeight = 200;
    constexpr int kUnits = 1000;

    // One chart: its gridlines and their labels, the bands, and the time axis.
    const auto chart = [&](double nMax, bool bBytes, const auto& labelOf, const auto& drawBands,
                           std::string_view ariaLabel) {
        // Four steps reach at least nMax, so no band rises above the plot, and a step of at least
        // 1 keeps yOf from dividing by zero for an empty chart.
        const double step = bBytes ? ByteAxisStep(nMax) : AxisStep(nMax);
        Raw("<svg class=\"chart\" viewBox=\"0 0 960 250\" role=\"img\" aria-label=\"");
        Text(ariaLabel);
        Raw("\">");
        for (int j = 0; j <= 4; ++j) {
            const std::string y = Coord(kTop + kHeight - kHeight * j / 4);
            Raw(Join({"<line class=\"g\" x1=\"", Coord(kLeft), "\" x2=\"", Coord(kLeft + kWidth),
                      "\" y1=\"", y, "\" y2=\"", y, "\"/><text x=\"", Coord(kLeft - 6), "\" y=\"",
                      Coord(kTop + kHeight - kHeight * j / 4 + 4), "\" text-anchor=\"end\">"}));
            Text(labelOf(step * j));
            Raw("</text>");
        }
        // An inner drawing with coordinates of its own, one unit per column and 1000 in height,
        // stretched to the plot's area. The bands can so be written in whole numbers whatever the
        // number of columns, and crisp edges avoid blurred seams between them.
        Raw("<svg x=\"" + Coord(kLeft) + "\" y=\"" + Coord(kTop) + "\" width=\"" + Coord(kWidth) +
            "\" height=\"" + Coord(kHeight) + "\" viewBox=\"0 0 " + std::to_string(n) + " " +
            std::to_string(kUnits) +
            "\" preserveAspectRatio=\"none\" shape-rendering=\"crispEdges\">");
        // Converts a value to a height counted from the top: 0 lies at 1000 and the axis end, 4 *
        // step, at 0. With a step of 50 the value 130 lies at 1000 - 650 = 350.
        const auto yOf = [&](double v) {
            return kUnits - static_cast<int>(std::lround(v * kUnits / (4 * step)));
        };
        drawBands(yOf);
        Raw("</svg>");
        // The time axis: a few ticks, each labelled with the local time of the log at that
        // instant.
        const std::size_t nTicks = std::min<std::size_t>(6, n);
        // Ticks come in ascending time, so this index moves forward through the rows and is never
        // reset within one axis.
        std::size_t nRow = 0;
        for (std::size_t j = 0; j <= nTicks; ++j) {
            // Runs from 0 to n inclusive, so the last tick marks the end of the last column. For
            // 880 columns the ticks stand at 0, 146, 293, 440, 586, 733 and 880.
            const std::size_t c = j * n / nTicks;
            const std::int64_t nInstant =
                columns.nFirstInstant + static_cast<std::int64_t>(c) * columns.nSpanSeconds;
            // Stops at the row in force at the tick, whose offset is used for the label. After a
            // change of offset in the log, such as the start of summer time, later ticks follow
            // the new one.
            while (nRow + 1 < time.vecRows.size() && time.vecRows[nRow + 1].Instant() <= nInstant)
                ++nRow;
            const std::int32_t nOffset = time.vecRows[nRow].nOffsetMinutes;
            const LocalTimeText text = LocalTimeOf(nInstant + std::int64_t{nOffset} * 60);
            const std::string x =
                Coord(kLeft + kWidth * static_cast<double>(c) / static_cast<double>(n));
            // The outer labels grow inwards from their ticks, because centred ones would stick out
            // beyond the ends of the axis.
            const char* pszAnchor = j == 0 ? "start" : (j == nTicks ? "end" : "middle");
            Raw(Join({"<line class=\"g\" x1=\"", x, "\" x2=\"", x, "\" y1=\"",
                      Coord(kTop + kHeight), "\" y2=\"", Coord(kTop + kHeight + 5),
                      "\"/><text x=\"", x, "\" y=\"", Coord(kTop + kHeight + 18),
                      "\" text-anchor=\"", pszAnchor, "\">", text.strDate}));
            if (time.bucket != Bucket::kDay) {
                Raw("<tspan x=\"" + x + "\" dy=\"13\">" + text.strTime + "</tspan>");
            }
            Raw("</text>");
        }
        Raw("</svg>\n");
    };

    // Requests, stacked by status class from 2xx at the bottom.
    Raw("<h3>");
    Text(Localized(res::kPageTimeRequests));
    Raw("</h3>\n");
    // The tallest column over all classes together sets the scale, since the bands are stacked.
    std::uint64_t nMaxRequests = 0;
    for (const std::uint64_t nRequests : columns.vecRequests)
        nMaxRequests = std::max(nMaxRequests, nRequests);
    chart(
        static_cast<double>(nMaxRequests), false,
        [](double v) { return Grouped(static_cast<std::uint64_t>(v)); },
        [&](const auto& yOf) {
            // vecBelow holds, for each column, the requests of the classes already drawn. A band
            // runs from that sum to the sum including its own class. Both edges are rounded from
            // running sums and not from single heights, so the top of one band is exactly the
            // bottom of the next, without gaps or overlaps.
            std::vector<std::uint64_t> vecBelow(n, 0);
            std::vector<int> vecLower(n), vecUpper(n);
            for (std::size_t k = 0; k < kStatusClasses; ++k) {
                bool bAny = false;
                for (std::size_t i = 0; i < n; ++i) {
                    vecLower[i] = yOf(static_cast<double>(vecBelow[i]));
                    vecBelow[i] += columns.vecClasses[i][k];
                    vecUpper[i] = yOf(static_cast<double>(vecBelow[i]));
                    bAny = bAny || columns.vecClasses[i][k] != 0;
                }
                // A class without requests gets no path. Its pass left vecBelow unchanged, so the
                // next band still starts at the right height.
                if (!bAny) continue;
                Raw("<path class=\"k" + std::to_string(k) + "\" d=\"" +
                    BandPath(vecUpper, vecLower) + "\"/>");
            }
        },
        Localized(res::kPageTimeRequests));
    // The legend, with each class's total.
    ClassCounts totals{};
    // Summed from the columns and not from the status table, so the legend covers just the
    // requests the chart shows.
    for (const ClassCounts& counts : columns.vecClasses) {
        for (std::size_t k = 0; k < kStatusClasses; ++k) totals[k] += counts[k];
    }
    Raw("<p class=\"note\">");
    for (std::size_t k = 0; k < kStatusClasses; ++k) {
        Raw("<span class=\"sw k" + std::to_string(k) + "\"></span>");
        Text(Localized(kClassNames[k]));
        Raw(" ");
        Raw(Grouped(totals[k]));
    }
    Raw("</p>\n");
    const std::string strColumn = BucketCaption(time.bucket);
    // Tells the reader how many buckets one column stands for; when each column is one bucket, the
    // bucket's caption is enough.
    if (columns.nBucketsPerColumn > 1) {
        Note(Substitute(Localized(res::kPageColumnOf),
                        {std::to_string(columns.nBucketsPerColumn), strColumn}));
    } else {
        Note(strColumn);
    }

    // Bytes.
    Raw("<h3>");
    Text(Localized(res::kPageTimeBytes));
    Raw("</h3>\n");
    double maxBytes = 0;
    for (const CExactSum& bytes : columns.vecBytes) maxBytes = std::max(maxBytes, bytes.ToDouble());
    chart(
        maxBytes, true, [](double v) { return FormatTraffic(static_cast<Int128>(v)); },
        [&](const auto& yOf) {
            // There is one band here, so its lower edge is the bottom line, 1000, in every column.
            std::vector<int> vecLower(n, kUnits), vecUpper(n);
            bool bAny = false;
            for (std::size_t i = 0; i < n; ++i) {
                vecUpper[i] = yOf(columns.vecBytes[i].ToDouble());
                bAny = bAny || columns.vecBytes[i].Value() > 0;
            }
            // Without any bytes the outline would be a flat line of no area, so it is left out.
            if (bAny) Raw("<path class=\"kb\" d=\"" + BandPath(vecUpper, vecLower) + "\"/>");
        },
        Localized(res::kPageTimeBytes));

    // The numbers: every bucket while they are as many as an automatic bucket size gives,
    // else the chart's columns.
    const bool bRows = time.vecRows.size() <= kMaxAutoBuckets;
    Raw("<details><summary>");
    Text(bRows ? std::string(Localized(res::kPageTimeTable))
               : Substitute(Localized(res::kPageTimeTableColumns),
                            {Grouped(std::uint64_t{time.vecRows.size()})}));
    Raw("</summary>\n");
    OpenTable({{Localized(res::kHeadingStart), false},
               {Localized(res::kHeadingRequests), true},
               {Localized(res::kHeadingTraffic), true},
               {"2xx", true},
               {"3xx", true},
               {"4xx", true},
               {"5xx", true},
               {Localized(res::kClassOther), true}},
              "time");
    // Used by both branches below, so that buckets and merged columns get the same cells in the
    // order of the headings above.
    const auto row = [&](std::string_view start, std::uint64_t nRequests, Int128 nBytes,
                         const ClassCounts& classes) {
        Raw("<tr>");
        TextCell(start);
        NumberCell(Grouped(nRequests));
        NumberCell(Grouped(nBytes));
        for (const std::uint64_t nCount : classes) NumberCell(Grouped(nCount));
        Raw("</tr>\n");
    };
    if (bRows) {
        for (const TimeRow& r : time.vecRows) {
            row(FormatLocalTime(r.nStart, r.nOffsetMinutes), r.nRequests, r.nBytes.Value(),
                r.classes);
            // Called after each row, so that a long table leaves in pieces instead of gathering in
            // memory.
            Flush(false);
        }
    } else {
        std::size_t nRow = 0;
        for (std::size_t c = 0; c < n; ++c) {
            // Empty columns are drawn in the chart but left out of the table.
            if (columns.vecRequests[c] == 0) continue;
            const std::int64_t nInstant =
                columns.nFirstInstant + static_cast<std::int64_t>(c) * columns.nSpanSeconds;
            while (nRow + 1 < time.vecRows.size() && time.vecRows[nRow + 1].Instant() <= nInstant)
                ++nRow;
            const std::int32_t nOffset = time.vecRows[nRow].nOffsetMinutes;
            // FormatLocalTime expects local seconds, so the offset is added to the instant first:
            // 330 minutes add 19800 seconds.
            row(FormatLocalTime(nInstant + std::int64_t{nOffset} * 60, nOffset),
                columns.vecRequests[c], columns.vecBytes[c].Value(), columns.vecClasses[c]);
        }
    }
    CloseTable();
    Raw("</details>\n");
}

// Bars of a profile (hours, weekdays), each with its count as a tooltip, and the numbers in a
// table below.
void CPageWriter::BarChart(std::span<const std::uint64_t> values,
                           const std::vector<std::string>& vecLabels, std::string_view caption) {
    // values must not be empty, as the slot width is divided by their number, and vecLabels needs
    // a label for each of them. The plot ends at 466 of 480 across and 138 of 170 down, with the
    // labels at 154.
    constexpr double kLeft = 56, kTop = 8, kWidth = 410, kHeight = 130;
    std::uint64_t nMax = 0;
    for (const std::uint64_t v : values) nMax = std::max(nMax, v);
    // With all values zero the step is still 1, so the bar heights below come out as 0 and not as
    // an invalid number.
    const double step = AxisStep(static_cast<double>(nMax));
    Raw("<svg class=\"chart\" viewBox=\"0 0 480 170\" role=\"img\" aria-label=\"");
    Text(caption);
    Raw("\">");
    for (int j = 0; j <= 4; ++j) {
        const double y = kTop + kHeight - kHeight * j / 4;
        Raw("<line class=\"g\" x1=\"" + Coord(kLeft) + "\" x2=\"" + Coord(kLeft + kWidth) +
            "\" y1=\"" + Coord(y) + "\" y2=\"" + Coord(y) + "\"/><text x=\"" + Coord(kLeft - 5) +
            "\" y=\"" + Coord(y + 4) + "\" text-anchor=\"end\">" +
            Grouped(static_cast<std::uint64_t>(step * j)) + "</text>");
    }
    // Each value gets an equal share of the width, about 17 units for 24 hours and 59 for 7
    // weekdays. The bar fills 76 percent of it, with 12 percent free on either side.
    const double slot = kWidth / static_cast<double>(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double h = kHeight * static_cast<double>(values[i]) / (4 * step);
        const double x = kLeft + slot * static_cast<double>(i);
        Raw("<rect class=\"k1\" x=\"" + Coord(x + slot * 0.12) + "\" y=\"" +
            Coord(kTop + kHeight - h) + "\" width=\"" + Coord(slot * 0.76) + "\" height=\"" +
            Coord(h) + "\"><title>");
        Text(vecLabels[i]);
        Raw(": ");
        Raw(Grouped(values[i]));
        Raw("</title></rect><text x=\"" + Coord(x + slot / 2) + "\" y=\"" +
            Coord(kTop + kHeight + 16) + "\" text-anchor=\"middle\">");
        Text(vecLabels[i]);
        Raw("</text>");
    }
    Raw("</svg>\n");
}

void CPageWriter::Profiles(const HtmlTimeData& time) {
    // The total comes from the hours and serves as the whole for the weekdays' percentages too, so
    // both arrays have to count the same requests.
    std::uint64_t nTotal = 0;
    for (const std::uint64_t n : time.arrHours) nTotal += n;
    // Draws one chart and its table of numbers from the same values and labels, so that the two
    // cannot differ. It is called once for the hours and once for the weekdays.
    const auto profile = [&](std::string_view caption, std::string_view heading,
                             std::span<const std::uint64_t> values,
                             const std::vector<std::string>& vecLabels, std::string_view id) {
        Raw("<div><h3>");
        Text(caption);
        Raw("</h3>\n");
        BarChart(values, vecLabels, caption);
        Raw("<details><summary>");
        Text(Localized(res::kPageValues));
        Raw("</summary>\n");
        OpenTable({{heading, false},
                   {Localized(res::kHeadingRequests), true},
                   {Localized(res::kHeadingPercent), true}},
                  id);
        for (std::size_t i = 0; i < values.size(); ++i) {
            Raw("<tr>");
            TextCell(vecLabels[i]);
            NumberCell(Grouped(values[i]));
            NumberCell(Share(static_cast<double>(values[i]), static_cast<double>(nTotal)));
            Raw("</tr>\n");
        }
        CloseTable();
        Raw("</details></div>\n");
    };
    std::vector<std::string> vecHours;
    for (int h = 0; h < 24; ++h) vecHours.push_back(std::to_string(h));
    std::vector<std::string> vecDays;
    for (const char* pszDay : res::kWeekdayNames) vecDays.emplace_back(Localized(pszDay));
    Raw("<div class=\"two\">\n");
    profile(Localized(res::kPageHours), Localized(res::kHeadingHour), time.arrHours, vecHours,
            "hours");
    profile(Localized(res::kPageWeekdays), Localized(res::kHeadingWeekday), time.arrWeekdays,
            vecDays, "weekdays");
    Raw("</div>\n");
}

void CPageWriter::TimeSection() {
    Heading2("time", Localized(res::kPageTimeSection));
    const std::optional<HtmlTimeData>& optTime = m_page.time;
    // No value means that the panel was not asked for, while a value without rows means that no
    // request had a time. The reader gets a different note for each.
    if (!optTime) {
        Note(Localized(res::kPageNotComputed));
        return;
    }
    // ColumnsOf reads the first row, so the time chart is skipped when there is none; the profiles
    // can still be drawn with zeros.
    if (optTime->vecRows.empty()) {
        Note(Localized(res::kPageNoSpan));
    } else {
        TimeChart(*optTime);
    }
    Flush(false);
    Profiles(*optTime);
}

void CPageWriter::Classes() {
    const CLogStatistics& stats = *m_page.pStats;
    Heading2("statuses", Localized(res::kPageClasses));
    ClassCounts classes{};
    // Adds up the counts of the single status codes by class, so this section does not need the
    // time panel.
    for (const auto& [nStatus, nCount] : stats.m_mapStatusCount.Entries())
        classes[ClassOf(nStatus)] += static_cast<std::uint64_t>(nCount);
    const double requests = static_cast<double>(stats.m_nRequests);
    // One bar of the whole, split by class.
    Raw("<svg class=\"chart\" viewBox=\"0 0 960 22\" role=\"img\" aria-label=\"");
    Text(Localized(res::kPageClasses));
    Raw("\">");
    double x = 0;
    for (std::size_t k = 0; k < kStatusClasses; ++k) {
        if (classes[k] == 0) continue;
        // Each class takes its share of the 960 units: 300 of 1200 requests are 240 wide. The next
        // one starts where it ends, as x moves on by the unrounded width and rounding errors do
        // not add up.
        const double w = requests > 0 ? 960 * static_cast<double>(classes[k]) / requests : 0;
        Raw("<rect class=\"k" + std::to_string(k) + "\" x=\"" + Coord(x) + "\" y=\"0\" width=\"" +
            Coord(w) + "\" height=\"22\"><title>");
        Text(Localized(kClassNames[k]));
        Raw(": ");
        Raw(Grouped(classes[k]));
        Raw("</title></rect>");
        x += w;
    }
    Raw("</svg>\n");
    OpenTable({{Localized(res::kHeadingClass), false},
               {Localized(res::kHeadingCount), true},
               {Localized(res::kHeadingPercent), true}},
              "classes");
    for (std::size_t k = 0; k < kStatusClasses; ++k) {
        Raw("<tr><td><span class=\"sw k" + std::to_string(k) + "\"></span>");
        Text(Localized(kClassNames[k]));
        Raw("</td>");
        NumberCell(Grouped(classes[k]));
        NumberCell(Share(static_cast<double>(classes[k]), requests));
        Raw("</tr>\n");
    }
    CloseTable();

    // The status codes, as the status table lists them.
    const CListCtrlEx& list = m_page.pForm->listStatus;
    Raw("<h3>");
    Text(Localized(res::kStatusCaption));
    Raw("</h3>\n");
    OpenTable({{Localized(res::kHeadingStatus), false},
               {Localized(res::kHeadingCount), true},
               {Localized(res::kHeadingPercent), true}},
              "codes");
    const auto nRows = static_cast<std::size_t>(list.GetItemCount());
    // The limit on rows applies to what is shown; RowsNote below still names the full count.
    const std::size_t nShown = std::min(nRows, m_page.nTop);
    // Reused for each row, so its views are to be written out before the next GetRowTexts replaces
    // them.
    std::vector<std::string_view> vecCells(3);
    for (std::size_t r = 0; r < nShown; ++r) {
        list.GetRowTexts(static_cast<int>(r), vecCells);
        Raw("<tr>");
        TextCell(vecCells[0]);
        // The count is grouped here because the list keeps plain digits; the percentage in the
        // next cell is already in its final form.
        NumberCell(Grouped(vecCells[1]));
        NumberCell(vecCells[2]);
        Raw("</tr>\n");
    }
    CloseTable();
    RowsNote(nShown, nRows);
}

void CPageWriter::Hosts() {
    const CLogStatistics& stats = *m_page.pStats;
    const CListCtrlEx& list = m_page.pForm->listHost;
    Heading2("hosts", HostCaptionInLanguage(*m_page.pForm));
    const auto nRows = static_cast<std::size_t>(list.GetItemCount());
    const std::size_t nShown = std::min(nRows, m_page.nTop);
    // All shown rows are fetched before anything is written, since the search for their class
    // counts needs the names and hits first. The cells are views, so the list must not change
    // while they are in use.
    std::vector<std::vector<std::string_view>> vecRows(nShown, std::vector<std::string_view>(4));
    for (std::size_t r = 0; r < nShown; ++r) list.GetRowTexts(static_cast<int>(r), vecRows[r]);

    // The class counts of the hosts shown: their entries are found in one walk over the table,
    // which only hashes a host that has at least the hits of the last row shown.
    std::vector<const ClassCounts*> vecClasses(nShown, nullptr);
    // The class columns appear just when the host status panel was asked for, which HtmlPageOfRun
    // shows by setting hostClasses, and there is a row to fill.
    const bool bClasses = m_page.hostClasses && nShown > 0;
    if (bClasses) {
        std::unordered_map<std::string_view, std::size_t> mapShown;
        std::uint64_t nMinHits = UINT64_MAX;
        for (std::size_t r = 0; r < nShown; ++r) {
            mapShown.emplace(vecRows[r][0], r);
            std::uint64_t nHits = 0;
            // Reads the hits back from the list's cell, which works because the list holds plain
            // digits without separators.
            for (const char c : vecRows[r][1]) nHits = nHits * 10 + static_cast<unsigned>(c - '0');
            nMinHits = std::min(nMinHits, nHits);
        }
        const CHostTable& hosts = stats.m_mapHosts;
        for (std::uint32_t n = 0; n < hosts.size(); ++n) {
            const CHostTable::Entry entry = hosts.EntryAt(n);
            // A cheap comparison spares most lookups in a large table. If the last row shown has
            // 40 hits, an entry with 39 is skipped; another with 40 that fell beyond the limit is
            // looked up and not found.
            if (entry.counts.nHits < nMinHits) continue;
            const auto it = mapShown.find(entry.host);
            // The index n is the entry's position in the host table, which hostClasses expects.
            // The address is kept until the rows are written, so the callback must return a
            // reference to lasting data and not to a temporary.
            if (it != mapShown.end()) vecClasses[it->second] = &m_page.hostClasses(n);
        }
    }

    if (bClasses) {
        OpenTable({{Localized(res::kHeadingHost), false},
                   {Localized(res::kHeadingHits), true},
                   {Localized(res::kHeadingBytes), true},
                   {Localized(res::kHeadingPercent), true},
                   {"2xx", true},
                   {"3xx", true},
                   {"4xx", true},
                   {"5xx", true},
                   {Localized(res::kClassOther), true}},
                  "hosts");
    } else {
        OpenTable({{Localized(res::kHeadingHost), false},
                   {Localized(res::kHeadingHits), true},
                   {Localized(res::kHeadingBytes), true},
                   {Localized(res::kHeadingPercent), true}},
                  "hosts");
    }
    for (std::size_t r = 0; r < nShown; ++r) {
        Raw("<tr>");
        TextCell(vecRows[r][0]);
        NumberCell(Grouped(vecRows[r][1]));
        NumberCell(Grouped(vecRows[r][2]));
        NumberCell(vecRows[r][3]);
        if (bClasses) {
            // A host whose entry was not found gets empty cells, so that the row still has as many
            // cells as there are headings.
            for (std::size_t k = 0; k < kStatusClasses; ++k)
                NumberCell(vecClasses[r] ? Grouped((*vecClasses[r])[k]) : std::string());
        }
        Raw("</tr>\n");
    }
    CloseTable();
    RowsNote(nShown, nRows);
}

void CPageWriter::KeyedSection(std::string_view caption, const CKeyedTable* pTable, Panel panel,
                               int nKeyFields, std::initializer_list<std::string_view> keyHeadings,
                               bool bBytes) {
    // The panel decides the id, used for both the heading and the table. Every panel not named
    // here gets agents, so a new keyed panel needs a case of its own.
    const std::string_view id = [panel] {
        switch (panel) {
            case kPanelPaths:
                return "paths";
            case kPanelErrors:
                return "errors";
            case kPanelReferrers:
                return "referrers";
            default:
                return "agents";
        }
    }();
    Heading2(id, caption);
    // A null table means that the panel was not asked for. The heading stays in the page and a
    // note takes the table's place, unlike an empty table, which is written with its headings.
    if (pTable == nullptr) {
        Note(Localized(res::kPageNotComputed));
        return;
    }
    const std::vector<CKeyedTable::Entry> vecTop = RankedEntries(*pTable, m_page.nTop);
    Raw("<table id=\"");
    Raw(id);
    Raw("\"><thead><tr>");
    for (const std::string_view heading : keyHeadings) {
        Raw("<th data-k=\"t\">");
        Text(heading);
        Raw("</th>");
    }
    Raw("<th class=\"n\" data-k=\"n\">");
    Text(Localized(res::kHeadingHits));
    Raw("</th>");
    if (bBytes) {
        Raw("<th class=\"n\" data-k=\"n\">");
        Text(Localized(res::kHeadingBytes));
        Raw("</th>");
    }
    Raw("</tr></thead><tbody>\n");
    for (const CKeyedTable::Entry& entry : vecTop) {
        Raw("<tr>");
        // The key's fields are separated by its first spaces; the last field keeps the rest.
        std::string_view key = entry.host;
        // Cuts off the first nKeyFields - 1 fields and leaves the rest whole, since a path or an
        // agent may contain spaces. With three fields, the key 404 GET /a b gives 404, GET and /a
        // b.
        for (int f = 1; f < nKeyFields; ++f) {
            const std::size_t nSpace = key.find(' ');
            const std::string_view field = key.substr(0, nSpace);
            // Just the three-field keys begin with a status code, which is aligned as a number.
            Raw(f == 1 && nKeyFields == 3 ? "<td class=\"n\">" : "<td>");
            Text(field);
            Raw("</td>");
            // A key with too few spaces leaves an empty rest, so the remaining cells are empty but
            // the columns still line up.
            key = nSpace == std::string_view::npos ? std::string_view() : key.substr(nSpace + 1);
        }
        TextCell(key);
        NumberCell(Grouped(entry.counts.nHits));
        if (bBytes) NumberCell(Grouped(entry.counts.nBytes.Value()));
        Raw("</tr>\n");
    }
    CloseTable();
    RowsNote(vecTop.size(), pTable->size());
}

// Writes the page from top to bottom. The order is that of the document, so Head comes first and
// the closing tags last; the calls to Flush in between keep the buffer small and do not affect the
// output.
void CPageWriter::Write() {
    Head();
    Summary();
    Flush(false);
    TimeSection();
    Flush(false);
    Classes();
    Flush(false);
    Hosts();
    Flush(false);
    KeyedSection(Localized(res::kPagePaths), m_page.pPaths, kPanelPaths, 2,
                 {Localized(res::kHeadingMethod), Localized(res::kHeadingPath)}, true);
    Flush(false);
    KeyedSection(Localized(res::kPageErrors), m_page.pErrors, kPanelErrors, 3,
                 {Localized(res::kHeadingStatus), Localized(res::kHeadingMethod),
                  Localized(res::kHeadingPath)},
                 false);
    Flush(false);
    KeyedSection(Localized(res::kPageReferrers), m_page.pReferrers, kPanelReferrers, 1,
                 {Localized(res::kHeadingReferrer)}, false);
    Flush(false);
    KeyedSection(Localized(res::kPageAgents), m_page.pAgents, kPanelAgents, 1,
                 {Localized(res::kHeadingAgent)}, true);
    Raw("<p class=\"note hint\">");
    Text(Localized(res::kPageSortHint));
    Raw("</p>\n<p class=\"note\">");
    Text(Substitute(Localized(res::kPageFooter), {QUELBRIN_VERSION}));
    Raw("</p>\n<script>");
    // Placed after all tables because it looks for the headings at once when it runs; in the head
    // of the page it would find none.
    Raw(kScript);
    Raw("</script>\n</body>\n</html>\n");
    // Hands over the remainder whatever its size. A page smaller than kFlushBytes reaches the
    // writer here for the first time.
    Flush(true);
}

}  // namespace

// Appends text so that it can stand in an element or a quoted attribute. Printable ASCII is copied
// or replaced by an entity, valid UTF-8 is copied, and controls and invalid bytes are shown as
// \xHH in a marked span. A backslash is not escaped: the span tells a real control byte from the
// same characters written in the log.
void AppendHtmlText(std::string& out, std::string_view text) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    bool bInEscape = false;
    // Neighbouring escaped bytes share one span, which is closed before the next ordinary
    // character and at the end. Bytes 01 and 02 in a row give one span with \x01\x02.
    const auto closeEscape = [&] {
        if (bInEscape) out += "</span>";
        bInEscape = false;
    };
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text.front());
        if (c >= 0x20 && c < 0x7F) {
            closeEscape();
            switch (c) {
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                case '>':
                    out += "&gt;";
                    break;
                case '"':
                    out += "&quot;";
                    break;
                // Both kinds of quotes are replaced, as the charts put texts into attributes such
                // as aria-label.
                case '\'':
                    out += "&#39;";
                    break;
                default:
                    out += static_cast<char>(c);
            }
            text.remove_prefix(1);
            continue;
        }
        char32_t cp = 0;
        const std::size_t n = DecodeUtf8(text, cp);
        // A result of 0 stands for a byte that does not begin a valid sequence. It is shown and
        // skipped alone, so the loop moves on by at least one byte and picks up again at the next
        // valid character.
        if (n == 0 || IsControlShownEscaped(cp)) {
            if (!bInEscape) out += "<span class=\"x\">";
            bInEscape = true;
            // A whole sequence of a control, or the one byte that is not UTF-8.
            for (std::size_t i = 0; i < std::max<std::size_t>(n, 1); ++i) {
                const auto b = static_cast<unsigned char>(text[i]);
                out += "\\x";
                out += kHex[b >> 4];
                out += kHex[b & 0x0F];
            }
            text.remove_prefix(std::max<std::size_t>(n, 1));
        } else {
            closeEscape();
            out += text.substr(0, n);
            text.remove_prefix(n);
        }
    }
    closeEscape();
}

// Fills a page with what the run computed. It stores the addresses of doc and form and of tables
// inside doc, so both must stay alive and unchanged until the page is written.
HtmlPage HtmlPageOfRun(const CLogStatistics& doc, const FormSnapshot& form,
                       std::vector<std::string> vecLogs, std::size_t nTop) {
    HtmlPage page;
    page.pStats = &doc;
    page.pForm = &form;
    page.options = doc.GetAnalysisOptions();
    page.nFiltered = doc.m_nFiltered;
    page.vecLogs = std::move(vecLogs);
    page.nTop = nTop;
    const CPanels& panels = doc.m_panels;
    if (panels.IsAsked(kPanelTime)) {
        // The time data is created as soon as the panel was asked for, even if it has no rows;
        // TimeSection tells these two cases apart.
        HtmlTimeData& time = page.time.emplace();
        // An automatic bucket size is settled here, once, so that the rows, the chart and the
        // captions all use the same one.
        time.bucket =
            page.options.bucket == Bucket::kAuto ? panels.m_time.AutoBucket() : page.options.bucket;
        time.vecRows = panels.m_time.Rows(time.bucket);
        time.nNoTime = panels.m_time.NoTime();
        time.arrHours = panels.m_time.Hours();
        time.arrWeekdays = panels.m_time.Weekdays();
    }
    // A pointer is set just for a panel that was asked for; KeyedSection takes a null pointer as
    // not computed.
    if (panels.IsAsked(kPanelPaths)) page.pPaths = &panels.m_tablePaths;
    if (panels.IsAsked(kPanelErrors)) page.pErrors = &panels.m_tableErrors;
    if (panels.IsAsked(kPanelReferrers)) page.pReferrers = &panels.m_tableReferrers;
    if (panels.IsAsked(kPanelAgents)) page.pAgents = &panels.m_tableAgents;
    if (panels.IsAsked(kPanelHostStatus)) {
        // The return type is spelled out because a lambda without it would return a copy, and
        // Hosts keeps the address of the result.
        page.hostClasses = [&panels](std::uint32_t nEntry) -> const ClassCounts& {
            return panels.HostClasses(nEntry);
        };
    }
    return page;
}

void WriteHtmlReport(const HtmlPage& page, const ReportWriter& write) {
    CPageWriter(page, write).Write();
}

bool WriteHtmlReport(const HtmlPage& page, std::FILE* pFile) {
    bool bWritten = true;
    WriteHtmlReport(page, [&](std::string_view text) {
        // After the first short write the flag stays false and nothing more is sent to the file,
        // though the rest of the page is still rendered.
        bWritten = bWritten && std::fwrite(text.data(), 1, text.size(), pFile) == text.size();
    });
    // Buffered data may fail to reach the disk only when it is flushed, so the flush counts
    // towards the result. The file stays open; closing it is up to the caller.
    return bWritten && std::fflush(pFile) == 0 && std::ferror(pFile) == 0;
}

bool WriteHtmlReportFile(const HtmlPage& page, const std::string& strPath, std::string& strError) {
    std::FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (pFile == nullptr) {
        strError = std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Noted while the file is open. After a failure a half-written regular file is removed, but a
    // device or a pipe given as the path must not be.
    const bool bRegular = ::fstat(::fileno(pFile), &st) == 0 && S_ISREG(st.st_mode);
    // Cleared so that a value other than 0 after the write stems from the write. It is saved
    // before fclose, which may change it.
    errno = 0;
    const bool bWritten = WriteHtmlReport(page, pFile);
    const int nError = errno;
    // The file is closed whether or not the write succeeded, and a failure to close counts as a
    // failed write, as some errors are reported only then.
    const bool bClosed = std::fclose(pFile) == 0;
    if (bWritten && bClosed) return true;
    // The write's own error comes first, then the one left by fclose; if neither set a code, a
    // fixed text is used so that the message is not one for error 0.
    const int nCause = nError != 0 ? nError : errno;
    strError = nCause != 0 ? std::strerror(nCause) : "write error";
    if (bRegular) std::remove(strPath.c_str());
    return false;
}

bool WriteHtmlReport(const HtmlPage& page, std::ostream& out) {
    WriteHtmlReport(page, [&](std::string_view text) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    });
    // A stream keeps its error state once a write has failed, so one test after the flush covers
    // all pieces.
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace quelbrin
