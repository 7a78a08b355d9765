#include "report/ReportPrinter.h"

#include <algorithm>
#include <vector>

#include "engine/LineNumberList.h"
#include "report/FormSnapshot.h"
#include "report/ListCtrlEx.h"
#include "report/ReportTexts.h"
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

// The length of the UTF-8 sequence at the start of `text` and its code point; 0 when the
// bytes there are not a valid, shortest-form sequence of a Unicode scalar value.
std::size_t DecodeUtf8(std::string_view text, char32_t& cp) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t n = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2, cp = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3, cp = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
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

// `cell` as a terminal shows it: the cell itself when it needs no escape, else its escaped text
// in strEscaped.
std::string_view ShownText(std::string_view cell, std::string& strEscaped) {
    if (IsPlainAscii(cell)) return cell;
    strEscaped = EscapeForTerminal(cell);
    return strEscaped;
}

void AppendHexEscape(std::string& out, unsigned char c) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
}

// One table as aligned text: the caption, the headings, then the rows top to bottom.
void AppendTable(std::string& out, std::string_view caption, const CListCtrlEx& list,
                 const ReportWriter& write) {
    out += caption;
    out += '\n';
    const int nColumns = list.GetColumnCount();
    const int nRows = list.GetItemCount();
    std::vector<std::size_t> vecWidths(static_cast<std::size_t>(nColumns));
    for (int c = 0; c < nColumns; ++c) {
        vecWidths[static_cast<std::size_t>(c)] = TerminalWidth(list.GetColumn(c).strHeading);
    }
    // Two passes over the cells, escaping them in each, rather than keeping a million escaped
    // rows in memory between the passes. After a sort the rows' cells lie all over the store:
    // load a few rows ahead.
    constexpr int kAhead = 8;
    std::string strCell;
    for (int r = 0; r < nRows; ++r) {
        if (r + kAhead < nRows) list.PrefetchItem(r + kAhead);
        for (int c = 0; c < nColumns; ++c) {
            std::size_t& width = vecWidths[static_cast<std::size_t>(c)];
            width = std::max(width, TerminalWidth(ShownText(list.GetItemText(r, c), strCell)));
        }
    }
    const auto appendLine = [&](auto&& textOf) {
        std::string line;
        for (int c = 0; c < nColumns; ++c) {
            const std::string_view text = textOf(c);
            const std::size_t padding =
                vecWidths[static_cast<std::size_t>(c)] - TerminalWidth(text);
            if (c > 0) line += kColumnGap;
            if (list.GetColumn(c).nFormat == LVCFMT_RIGHT) {
                line.append(padding, ' ');
                line += text;
            } else {
                line += text;
                line.append(padding, ' ');
            }
        }
        // No padding at the end of a line.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line;
        out += '\n';
    };
    appendLine([&](int c) -> std::string_view { return list.GetColumn(c).strHeading; });
    for (int r = 0; r < nRows; ++r) {
        if (r + kAhead < nRows) list.PrefetchItem(r + kAhead);
        appendLine(
            [&](int c) -> std::string_view { return ShownText(list.GetItemText(r, c), strCell); });
        FlushIfFull(out, write);
    }
}

void AppendRecord(std::string& out, std::string_view kind,
                  std::initializer_list<std::string_view> fields) {
    out += kind;
    for (const std::string_view field : fields) {
        out += '\t';
        AppendTsvField(out, field);
    }
    out += '\n';
}

void AppendRowRecords(std::string& out, std::string_view kind, const CListCtrlEx& list,
                      const ReportWriter& write) {
    // After a sort the rows' cells lie all over the store: load a few rows ahead.
    constexpr int kAhead = 8;
    const int nRows = list.GetItemCount();
    for (int r = 0; r < nRows; ++r) {
        if (r + kAhead < nRows) list.PrefetchItem(r + kAhead);
        out += kind;
        for (int c = 0; c < list.GetColumnCount(); ++c) {
            out += '\t';
            AppendTsvField(out, list.GetItemText(r, c));
        }
        out += '\n';
        FlushIfFull(out, write);
    }
}

}  // namespace

void AppendTsvField(std::string& out, std::string_view field) {
    const auto needsEscape = [](char c) {
        return c == '\\' || c == '\t' || c == '\n' || c == '\r' || c == '\0';
    };
    // Almost every field needs no escape: its bytes go out in runs, not one by one.
    while (!field.empty()) {
        const std::size_t nPlain = static_cast<std::size_t>(
            std::find_if(field.begin(), field.end(), needsEscape) - field.begin());
        out += field.substr(0, nPlain);
        if (nPlain == field.size()) break;
        switch (field[nPlain]) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += "\\0";
        }
        field.remove_prefix(nPlain + 1);
    }
}

std::string EscapeForTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t cp = 0;
        const std::size_t n = DecodeUtf8(text, cp);
        if (n == 0 || cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) {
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

void WriteHumanReport(const FormSnapshot& form, const ReportWriter& write) {
    std::string out;
    for (const auto& [label, value] : {std::pair{res::kLabelRequests, &form.strRequests},
                                       std::pair{res::kLabelTraffic, &form.strTraffic},
                                       std::pair{res::kLabelMalformed, &form.strMalformed},
                                       std::pair{res::kLabelCurrentLine, &form.strLine}}) {
        out += label;
        out += ' ';
        out += EscapeForTerminal(*value);
        out += '\n';
    }
    out += '\n';
    AppendTable(out, EscapeForTerminal(form.strHostCaption), form.listHost, write);
    out += '\n';
    AppendTable(out, res::kStatusCaption, form.listStatus, write);
    write(out);
}

void WriteTsvReport(const FormSnapshot& form, const CLineNumberList& badLines,
                    const ReportWriter& write) {
    std::string out;
    AppendRecord(out, "requests", {form.strRequests});
    AppendRecord(out, "traffic", {form.strTraffic});
    AppendRecord(out, "malformed", {form.strMalformed});
    AppendRecord(out, "lines", {form.strLine});
    AppendRecord(out, "caption", {form.strHostCaption});
    AppendRowRecords(out, "host", form.listHost, write);
    AppendRowRecords(out, "status", form.listStatus, write);
    for (const std::int64_t nLine : badLines) {
        AppendRecord(out, "bad", {FormatDecimal(nLine)});
        FlushIfFull(out, write);
    }
    write(out);
}

}  // namespace quelbrin
