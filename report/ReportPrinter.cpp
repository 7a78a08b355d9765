#include "report/ReportPrinter.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <span>
#include <vector>

#include "engine/lines/LineNumberList.h"
#include "engine/util/TwoCores.h"
#include "report/FormSnapshot.h"
#include "report/ListCtrlEx.h"
#include "report/PanelPrinter.h"
#include "report/PrinterParts.h"
#include "report/ReportTexts.h"
#include "report/TextLanguage.h"
#include "report/Utf8.h"
#include "res/Strings.h"

namespace quelbrin {
namespace {

constexpr std::string_view kColumnGap = "  ";
constexpr std::size_t kFlushBytes = 1 << 20;

// Hands what is written so far to the writer once it is large, so that a report of millions of
// rows never sits in memory whole. Without a writer the text just grows.
void FlushIfFull(std::string& out, const ReportWriter& write) {
    if (write && out.size() >= kFlushBytes) {
        write(out);
        out.clear();
    }
}

// How each byte of a TSV field is written: as it is (0), as a backslash and a letter, as \xhh
// (kHex), or, for the lead bytes of the sequences below, after a look at the bytes that follow
// (kLead). Everything a terminal could take for a control is escaped: the C0 controls and DEL,
// and the UTF-8 sequences of the C1 controls and of the bidirectional controls, which can
// reorder what a terminal shows.
constexpr char kHex = 1;
constexpr char kLead = 2;
constexpr auto kTsvEscapes = [] {
    std::array<char, 256> escapes{};
    for (int c = 0x01; c < 0x20; ++c) escapes[static_cast<std::size_t>(c)] = kHex;
    escapes[0x7F] = kHex;
    escapes['\\'] = '\\';
    escapes['\t'] = 't';
    escapes['\n'] = 'n';
    escapes['\r'] = 'r';
    escapes['\0'] = '0';
    escapes[0xC2] = kLead;  // C1 controls: U+0080 to U+009F are C2 80 to C2 9F
    escapes[0xE2] = kLead;  // U+202A to U+202E are E2 80 AA to AE; U+2066 to U+2069, E2 81 A6 to A9
    return escapes;
}();

// The length of the C1 or bidirectional control whose UTF-8 sequence starts at p (a kLead
// byte), or 0 when the bytes there are something else.
std::size_t ControlSequenceLength(const unsigned char* p, const unsigned char* pEnd) noexcept {
    if (p[0] == 0xC2) return pEnd - p >= 2 && p[1] >= 0x80 && p[1] <= 0x9F ? 2 : 0;
    if (pEnd - p < 3) return 0;
    const bool bEmbedding = p[1] == 0x80 && p[2] >= 0xAA && p[2] <= 0xAE;
    const bool bIsolate = p[1] == 0x81 && p[2] >= 0xA6 && p[2] <= 0xA9;
    return bEmbedding || bIsolate ? 3 : 0;
}

char* WriteHexEscape(char* p, unsigned char c) noexcept {
    constexpr std::string_view kDigits = "0123456789abcdef";
    *p++ = '\\';
    *p++ = 'x';
    *p++ = kDigits[c >> 4];
    *p++ = kDigits[c & 0x0F];
    return p;
}

// The most bytes WriteTsvField writes for a field of n bytes: every byte as \xhh.
constexpr std::size_t TsvRoom(std::size_t n) noexcept {
    return 4 * n;
}

// Writes the escape of the byte at s (whose kTsvEscapes entry is not 0) at p; advances s past
// what it escaped. Out of line: almost no field needs it, and the loop below stays small.
[[gnu::noinline]] char* WriteTsvEscape(char* p, const unsigned char*& s,
                                       const unsigned char* pEnd) noexcept {
    const unsigned char c = *s;
    const char escape = kTsvEscapes[c];
    if (escape == kHex) {
        ++s;
        return WriteHexEscape(p, c);
    }
    if (escape == kLead) {
        const std::size_t n = ControlSequenceLength(s, pEnd);
        if (n == 0) {
            *p++ = static_cast<char>(c);
            ++s;
        }
        for (std::size_t i = 0; i < n; ++i) p = WriteHexEscape(p, *s++);
        return p;
    }
    ++s;
    *p++ = '\\';
    *p++ = escape;
    return p;
}

// Writes `field` escaped for TSV at p, which has room for TsvRoom of its bytes, and returns the
// end.
char* WriteTsvField(char* p, std::string_view field) noexcept {
    const auto* s = reinterpret_cast<const unsigned char*>(field.data());
    const unsigned char* const pEnd = s + field.size();
    while (s != pEnd) {
        if (kTsvEscapes[*s] == 0) [[likely]] {
            *p++ = static_cast<char>(*s++);
        } else {
            p = WriteTsvEscape(p, s, pEnd);
        }
    }
    return p;
}

// A table is formatted in chunks of this many rows, so that its text never sits in memory whole.
constexpr int kChunkRows = 1 << 14;

// Hands `text` on after what `out` holds already.
void Emit(std::string& out, std::string_view text, const ReportWriter& write) {
    if (!write) {
        out += text;
        return;
    }
    if (!out.empty()) write(out);
    out.clear();
    write(text);
}

// Appends the text of rows [0, nRows) that formatRows(text, first, last) makes, in row order.
// A long table is formatted on two cores: this thread writes every chunk in order and formats
// those that nobody has taken yet; another thread takes the next chunk whenever one of its two
// buffers is free, and this one writes that buffer when the chunk's turn comes. Nothing waits
// for a chunk that nobody has begun, so where the second thread cannot start (RunOnTwoCores then
// runs both sides one after the other) this thread simply formats every chunk itself.
// formatRows must be safe to run on two threads at once.
template <typename FormatRows>
void AppendRowsInChunks(std::string& out, int nRows, const FormatRows& formatRows,
                        const ReportWriter& write) {
    const int nChunks = (nRows + kChunkRows - 1) / kChunkRows;
    const auto first = [](int k) { return k * kChunkRows; };
    const auto last = [nRows](int k) { return std::min(nRows, (k + 1) * kChunkRows); };
    if (nChunks < 4) {
        for (int k = 0; k < nChunks; ++k) {
            formatRows(out, first(k), last(k));
            FlushIfFull(out, write);
        }
        return;
    }
    struct Handoff {
        std::mutex mutex;
        std::condition_variable cvChanged;
        int nNextChunk = 0;  // chunks before it are taken
        std::string texts[2];
        int nChunkIn[2] = {-1, -1};  // the chunk a buffer is taken for, or -1 when it is free
        bool bReady[2] = {false, false};
        bool bWriterDone = false;  // the writing side has ended (or failed): take nothing more
        bool bHelperDone = false;  // the other side has ended (or failed): nothing more comes
    } handoff;
    // Whichever way a side ends, the other must not wait for it any longer.
    const auto finish = [&handoff](bool Handoff::*pDone) {
        {
            std::lock_guard lock(handoff.mutex);
            handoff.*pDone = true;
        }
        handoff.cvChanged.notify_all();
    };
    struct Finally {
        const decltype(finish)& fn;
        bool Handoff::*pDone;
        ~Finally() { fn(pDone); }
    };
    RunOnTwoCores(
        [&] {
            Finally finally{finish, &Handoff::bWriterDone};
            for (int k = 0; k < nChunks; ++k) {
                std::unique_lock lock(handoff.mutex);
                const int nSlot =
                    handoff.nChunkIn[0] == k ? 0 : (handoff.nChunkIn[1] == k ? 1 : -1);
                if (nSlot < 0) {
                    // Not taken by the other side, so it is the next one: format it here.
                    ++handoff.nNextChunk;
                    lock.unlock();
                    formatRows(out, first(k), last(k));
                    FlushIfFull(out, write);
                    continue;
                }
                // Taken, so the other side runs and will make it (or fail).
                handoff.cvChanged.wait(
                    lock, [&] { return handoff.bReady[nSlot] || handoff.bHelperDone; });
                if (!handoff.bReady[nSlot]) return;  // the other side failed; its error follows
                lock.unlock();
                Emit(out, handoff.texts[nSlot], write);
                lock.lock();
                handoff.bReady[nSlot] = false;
                handoff.nChunkIn[nSlot] = -1;
                lock.unlock();
                handoff.cvChanged.notify_all();
            }
        },
        [&] {
            Finally finally{finish, &Handoff::bHelperDone};
            for (;;) {
                int nSlot = -1;
                int k = 0;
                {
                    std::unique_lock lock(handoff.mutex);
                    handoff.cvChanged.wait(lock, [&] {
                        return handoff.bWriterDone || handoff.nChunkIn[0] < 0 ||
                               handoff.nChunkIn[1] < 0;
                    });
                    if (handoff.bWriterDone || handoff.nNextChunk >= nChunks) return;
                    nSlot = handoff.nChunkIn[0] < 0 ? 0 : 1;
                    k = handoff.nNextChunk++;
                    handoff.nChunkIn[nSlot] = k;
                }
                handoff.texts[nSlot].clear();
                formatRows(handoff.texts[nSlot], first(k), last(k));
                {
                    std::lock_guard lock(handoff.mutex);
                    handoff.bReady[nSlot] = true;
                }
                handoff.cvChanged.notify_all();
            }
        });
}

bool IsWide(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) ||
           (cp >= 0x3041 && cp <= 0x33FF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
           (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
           (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1F64F) ||
           (cp >= 0x1F900 && cp <= 0x1F9FF) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

// Printable ASCII is shown as it is, one column a byte: almost every cell is.
bool IsPlainAscii(std::string_view text) noexcept {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// A cell as a terminal shows it, and the columns it takes there.
struct ShownCell {
    std::string_view text;
    std::size_t nWidth;
};

// `cell` as a terminal shows it: the cell itself when it needs no escape, else its escaped text
// in strEscaped. A plain cell is looked at once, for its text and its width alike.
ShownCell ShowCell(std::string_view cell, std::string& strEscaped) {
    if (IsPlainAscii(cell)) return {cell, cell.size()};
    strEscaped = EscapeForTerminal(cell);
    return {strEscaped, TerminalWidth(strEscaped)};
}

void AppendHexEscape(std::string& out, unsigned char c) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
}

// Widens widths[c] to the widest shown cell of column c in rows [nFirst, nLast).
void WidenToCells(const CListCtrlEx& list, int nFirst, int nLast,
                  std::vector<std::size_t>& widths) {
    // After a sort the rows' cells lie all over the store: load a few rows ahead.
    constexpr int kAhead = 8;
    std::string strCell;
    std::vector<std::string_view> vecTexts(widths.size());
    for (int r = nFirst; r < nLast; ++r) {
        if (r + kAhead < nLast) list.PrefetchItem(r + kAhead);
        list.GetRowTexts(r, vecTexts);
        for (std::size_t c = 0; c < widths.size(); ++c) {
            widths[c] = std::max(widths[c], ShowCell(vecTexts[c], strCell).nWidth);
        }
    }
}

// One line of a table, each cell padded to its column's width on the side its alignment says.
// cellOf(c) is column c's ShownCell, used before the next call.
template <typename CellOf>
void AppendAlignedLine(std::string& out, const CListCtrlEx& list,
                       const std::vector<std::size_t>& widths, const CellOf& cellOf) {
    const std::size_t nLineStart = out.size();
    for (int c = 0; c < list.GetColumnCount(); ++c) {
        const auto [text, nWidth] = cellOf(c);
        const std::size_t padding = widths[static_cast<std::size_t>(c)] - nWidth;
        if (c > 0) out += kColumnGap;
        if (list.GetColumn(c).nFormat == LVCFMT_RIGHT) {
            out.append(padding, ' ');
            out += text;
        } else {
            out += text;
            out.append(padding, ' ');
        }
    }
    // No padding at the end of a line.
    while (out.size() > nLineStart && out.back() == ' ') out.pop_back();
    out += '\n';
}

// One table as aligned text: the caption, the headings, then the rows top to bottom.
void AppendTable(std::string& out, std::string_view caption, const CListCtrlEx& list,
                 const ReportWriter& write) {
    out += caption;
    out += '\n';
    const int nRows = list.GetItemCount();
    std::vector<std::size_t> vecWidths(static_cast<std::size_t>(list.GetColumnCount()));
    // The headings are the form's texts of res/, shown in the report's language.
    std::vector<std::string_view> vecHeadings(vecWidths.size());
    for (std::size_t c = 0; c < vecWidths.size(); ++c) {
        vecHeadings[c] = Localized(list.GetColumn(static_cast<int>(c)).strHeading);
        vecWidths[c] = TerminalWidth(vecHeadings[c]);
    }
    // Two passes over the cells, escaping them in each, rather than keeping a million escaped
    // rows in memory between the passes. A long table is measured in two halves at once.
    if (nRows < 4 * kChunkRows) {
        WidenToCells(list, 0, nRows, vecWidths);
    } else {
        std::vector<std::size_t> vecSecondHalf = vecWidths;
        RunOnTwoCores([&] { WidenToCells(list, 0, nRows / 2, vecWidths); },
                      [&] { WidenToCells(list, nRows / 2, nRows, vecSecondHalf); });
        for (std::size_t c = 0; c < vecWidths.size(); ++c)
            vecWidths[c] = std::max(vecWidths[c], vecSecondHalf[c]);
    }
    AppendAlignedLine(out, list, vecWidths, [&](int c) {
        const std::string_view heading = vecHeadings[static_cast<std::size_t>(c)];
        return ShownCell{heading, TerminalWidth(heading)};
    });
    AppendRowsInChunks(
        out, nRows,
        [&](std::string& text, int nFirst, int nLast) {
            constexpr int kAhead = 8;
            std::string strCell;
            std::vector<std::string_view> vecTexts(vecWidths.size());
            for (int r = nFirst; r < nLast; ++r) {
                if (r + kAhead < nLast) list.PrefetchItem(r + kAhead);
                list.GetRowTexts(r, vecTexts);
                AppendAlignedLine(text, list, vecWidths, [&](int c) {
                    return ShowCell(vecTexts[static_cast<std::size_t>(c)], strCell);
                });
            }
        },
        write);
}

// One record: its kind, then each field TSV-escaped after a TAB, then LF. Room for the worst
// case, every byte escaped, is made once and cut to what was written.
void AppendRecord(std::string& out, std::string_view kind,
                  std::span<const std::string_view> fields) {
    std::size_t nRoom = kind.size() + 1;
    for (const std::string_view field : fields) nRoom += 1 + TsvRoom(field.size());
    const std::size_t nOld = out.size();
    out.resize(nOld + nRoom);
    char* p = std::copy(kind.begin(), kind.end(), out.data() + nOld);
    for (const std::string_view field : fields) {
        *p++ = '\t';
        p = WriteTsvField(p, field);
    }
    *p++ = '\n';
    out.resize(static_cast<std::size_t>(p - out.data()));
}

void AppendRecord(std::string& out, std::string_view kind,
                  std::initializer_list<std::string_view> fields) {
    AppendRecord(out, kind, std::span(fields.begin(), fields.size()));
}

void AppendRowRecords(std::string& out, std::string_view kind, const CListCtrlEx& list,
                      const ReportWriter& write) {
    const int nColumns = list.GetColumnCount();
    AppendRowsInChunks(
        out, list.GetItemCount(),
        [&](std::string& text, int nFirst, int nLast) {
            // After a sort the rows' cells lie all over the store: load a few rows ahead.
            constexpr int kAhead = 8;
            std::vector<std::string_view> vecCells(static_cast<std::size_t>(nColumns));
            for (int r = nFirst; r < nLast; ++r) {
                if (r + kAhead < nLast) list.PrefetchItem(r + kAhead);
                list.GetRowTexts(r, vecCells);
                AppendRecord(text, kind, vecCells);
            }
        },
        write);
}

}  // namespace

namespace print {

void FlushIfFull(std::string& out, const ReportWriter& write) {
    ::quelbrin::FlushIfFull(out, write);
}

void AppendTable(std::string& out, std::string_view caption, const CListCtrlEx& list,
                 const ReportWriter& write) {
    ::quelbrin::AppendTable(out, caption, list, write);
}

void AppendRecord(std::string& out, std::string_view kind,
                  std::span<const std::string_view> fields) {
    ::quelbrin::AppendRecord(out, kind, fields);
}

void AppendRecord(std::string& out, std::string_view kind,
                  std::initializer_list<std::string_view> fields) {
    ::quelbrin::AppendRecord(out, kind, fields);
}

}  // namespace print

void AppendTsvField(std::string& out, std::string_view field) {
    const std::size_t nOld = out.size();
    out.resize(nOld + TsvRoom(field.size()));
    out.resize(static_cast<std::size_t>(WriteTsvField(out.data() + nOld, field) - out.data()));
}

std::string EscapeForTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t cp = 0;
        const std::size_t n = DecodeUtf8(text, cp);
        if (n == 0 || IsControlShownEscaped(cp)) {
            AppendHexEscape(out, static_cast<unsigned char>(text.front()));
            text.remove_prefix(1);
        } else {
            out += text.substr(0, n);
            text.remove_prefix(n);
        }
    }
    return out;
}

std::size_t TerminalWidth(std::string_view text) {
    if (IsPlainAscii(text)) return text.size();
    std::size_t width = 0;
    while (!text.empty()) {
        char32_t cp = 0;
        const std::size_t n = std::max<std::size_t>(DecodeUtf8(text, cp), 1);
        width += n > 1 && IsWide(cp) ? 2 : 1;
        text.remove_prefix(n);
    }
    return width;
}

void WriteHumanReport(const FormSnapshot& form, const ReportWriter& write,
                      const PanelReport* pPanels) {
    std::string out;
    for (const auto& [label, value] : {std::pair{res::kLabelRequests, &form.strRequests},
                                       std::pair{res::kLabelTraffic, &form.strTraffic},
                                       std::pair{res::kLabelMalformed, &form.strMalformed},
                                       std::pair{res::kLabelCurrentLine, &form.strLine}}) {
        out += Localized(label);
        out += ' ';
        out += EscapeForTerminal(*value);
        out += '\n';
    }
    out += '\n';
    AppendTable(out, EscapeForTerminal(HostCaptionInLanguage(form)), form.listHost, write);
    out += '\n';
    AppendTable(out, Localized(res::kStatusCaption), form.listStatus, write);
    write(out);
    if (pPanels != nullptr) WritePanelsHuman(*pPanels, form, write);
}

void WriteTsvReport(const FormSnapshot& form, const CLineNumberList& badLines,
                    const ReportWriter& write, const PanelReport* pPanels) {
    std::string out;
    AppendRecord(out, "requests", {form.strRequests});
    AppendRecord(out, "traffic", {form.strTraffic});
    AppendRecord(out, "bytes", {form.strTrafficBytes});
    AppendRecord(out, "malformed", {form.strMalformed});
    AppendRecord(out, "lines", {form.strLine});
    AppendRecord(out, "caption", {form.strHostCaption});
    AppendRowRecords(out, "host", form.listHost, write);
    AppendRowRecords(out, "status", form.listStatus, write);
    if (pPanels != nullptr) {
        write(out);
        out.clear();
        WritePanelsTsv(*pPanels, form, write);
    }
    for (const std::int64_t nLine : badLines) {
        AppendRecord(out, "bad", {FormatDecimal(nLine)});
        FlushIfFull(out, write);
    }
    write(out);
}

}  // namespace quelbrin
