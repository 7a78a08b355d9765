#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "report/ReportPrinter.h"

namespace quelbrin {

class CListCtrlEx;

// The pieces every printer of report/ shares, so that the panels print their tables, records
// and escapes exactly as the form's tables are printed.
namespace print {

// Hands `out` to the writer once it holds a megabyte or more, so that no report sits in memory
// whole. Without a writer the text just grows.
void FlushIfFull(std::string& out, const ReportWriter& write);

// A table as the human report prints one: the caption, the headings, then the rows, each cell
// escaped for a terminal and padded to its column's width on the side its alignment says.
void AppendTable(std::string& out, std::string_view caption, const CListCtrlEx& list,
                 const ReportWriter& write);

// One TSV record: its kind, then each field escaped as AppendTsvField does after a TAB, then LF.
void AppendRecord(std::string& out, std::string_view kind,
                  std::span<const std::string_view> fields);
void AppendRecord(std::string& out, std::string_view kind,
                  std::initializer_list<std::string_view> fields);

}  // namespace print
}  // namespace quelbrin
