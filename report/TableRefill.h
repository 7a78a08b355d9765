#pragma once

#include <string>

namespace quelbrin {

class CListCtrlEx;
class CLogStatistics;

// The columns of the two tables, with their headings, alignments, sort types and widths.
void InsertHostColumns(CListCtrlEx& listHost);
void InsertStatusColumns(CListCtrlEx& listStatus);

// Refills both tables from the statistics of a finished run, status table first, each sorted by
// count, highest first. Returns the host caption.
std::string RefillTables(const CLogStatistics& stats, CListCtrlEx& listStatus,
                         CListCtrlEx& listHost);

}  // namespace quelbrin
