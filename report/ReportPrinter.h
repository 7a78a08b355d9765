#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quelbrin {

class CLineNumberList;
struct FormSnapshot;
struct PanelReport;

// Receives a report piece by piece, in order.
using ReportWriter = std::function<void(std::string_view)>;

// The whole form for a reader: labels with their fields, then the host table and the status
// table with their captions and headings, columns aligned for a terminal. With `pPanels`, the
// filter and the panels it asks for follow (WritePanelsHuman).
void WriteHumanReport(const FormSnapshot& form, const ReportWriter& write,
                      const PanelReport* pPanels = nullptr);

// The same as records for a program: one per line, fields separated by TAB, each field escaped
// with AppendTsvField. With `pPanels`, the filter's and the panels' records follow the status
// records (WritePanelsTsv). Ends with one `bad` record per malformed line number.
void WriteTsvReport(const FormSnapshot& form, const CLineNumberList& badLines,
                    const ReportWriter& write, const PanelReport* pPanels = nullptr);

// Appends `field` with backslash, TAB, LF, CR and NUL as \\, \t, \n, \r and \0, the other
// C0 controls and DEL as \xhh, and each byte of the UTF-8 sequence of a C1 control (U+0080 to
// U+009F) or a bidirectional control (U+202A to U+202E, U+2066 to U+2069) as \xhh (lowercase
// hexadecimal); every other byte unchanged.
void AppendTsvField(std::string& out, std::string_view field);

// A cell for a terminal (and for the window's tables): control bytes, C1 controls,
// bidirectional controls and bytes that are not part of valid UTF-8 as \xHH, one per byte,
// everything else unchanged.
std::string EscapeForTerminal(std::string_view text);

// Columns that `text` (valid UTF-8) takes in a terminal: 2 for East Asian wide characters,
// 1 for any other character.
std::size_t TerminalWidth(std::string_view text);

}  // namespace quelbrin
