#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quelbrin {

class CHostTable;
class CListCtrlEx;
class CLogStatistics;

// The columns of the two tables, with their headings, alignments, sort types and widths.
void InsertHostColumns(CListCtrlEx& listHost);
void InsertStatusColumns(CListCtrlEx& listStatus);

// The entry numbers of a table keyed by log text (hosts, paths, errors, referrers, agents) in the
// order the form's tables show their rows: ascending byte order of the keys, then the list's sort
// by hits, highest first. Equal hits therefore keep the list's own order, the same in every
// output and in the window. Empty when *pStop was set meanwhile.
std::vector<std::uint32_t> RowOrderByHits(const CHostTable& table,
                                          const std::atomic<bool>* pStop = nullptr);

// Refills both tables from the statistics of a finished run, status table first, each sorted by
// count, highest first; a host row's data (GetItemData) is its host's entry number in the host
// table. Returns the host caption. With a stop flag, every step looks at it often
// (a few thousand rows at a time, and once per partition of the sorts): once it is set the refill
// gives up within milliseconds and returns nothing, and the tables' rows are not to be shown.
std::optional<std::string> RefillTables(const CLogStatistics& stats, CListCtrlEx& listStatus,
                                        CListCtrlEx& listHost,
                                        const std::atomic<bool>* pStop = nullptr);

}  // namespace quelbrin
