#pragma once

#include <atomic>
#include <optional>
#include <string>

namespace quelbrin {

class CListCtrlEx;
class CLogStatistics;

// The columns of the two tables, with their headings, alignments, sort types and widths.
void InsertHostColumns(CListCtrlEx& listHost);
void InsertStatusColumns(CListCtrlEx& listStatus);

// Refills both tables from the statistics of a finished run, status table first, each sorted by
// count, highest first. Returns the host caption. With a stop flag, every step looks at it often
// (a few thousand rows at a time, and once per partition of the sorts): once it is set the refill
// gives up within milliseconds and returns nothing, and the tables' rows are not to be shown.
std::optional<std::string> RefillTables(const CLogStatistics& stats, CListCtrlEx& listStatus,
                                        CListCtrlEx& listHost,
                                        const std::atomic<bool>* pStop = nullptr);

}  // namespace quelbrin
