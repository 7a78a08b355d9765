#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/tables/Panels.h"
#include "report/ListCtrlEx.h"

namespace quelbrin {

// The keyed panels as list tables, the form's tables' rules: rows appended in ascending unsigned
// byte order of their keys, then the list's sort by count, highest first. A header click sorts
// them as it sorts the host table.
enum class PanelTable : std::size_t { kPaths, kErrors, kReferrers, kAgents, kHostStatus };
inline constexpr std::size_t kPanelTables = 5;

// The columns of each table, with their headings, alignments, sort types and widths.
void InsertPanelColumns(PanelTable table, CListCtrlEx& list);
// The column each table opens sorted by, highest first: its hits.
int PanelCountColumn(PanelTable table);

// Refills `list` from one keyed panel (paths, errors, referrers or agents). A key is split into
// the columns it is made of: "METHOD PATH", "STATUS METHOD PATH". With a stop flag every step
// looks at it often; once it is set the refill gives up and returns false.
bool FillKeyedPanel(PanelTable table, const CKeyedTable& keys, CListCtrlEx& list,
                    const std::atomic<bool>* pStop = nullptr);
// Refills the host-by-status table: one row per host of `hosts`, its hits and the counts of each
// status class that `panels` holds for it.
bool FillHostStatusPanel(const CHostTable& hosts, const CPanels& panels, CListCtrlEx& list,
                         const std::atomic<bool>* pStop = nullptr);

// The panels of a finished run as the details window shows them: the tables and the time panel,
// built where the statistics may be read and handed over whole.
struct PanelSnapshot {
    PanelSnapshot();

    unsigned nAsked = 0;          // the Panel bits the run computed
    std::uint64_t nFiltered = 0;  // lines the run's filter left out
    std::array<CListCtrlEx, kPanelTables> lists;
    CTimePanel time;
};

// Fills `snapshot` from the panels of a run whose host table is `hosts`. False when *pStop was
// set meanwhile: the snapshot is then not to be shown.
bool RefreshPanels(const CPanels& panels, const CHostTable& hosts, PanelSnapshot& snapshot,
                   const std::atomic<bool>* pStop = nullptr);

// The next row at or after nStart (wrapping around once; a start past the last row is the first)
// with a cell among columns [nFirstColumn, nLastColumn] that contains `needle`, ASCII letters
// matched without regard to case; -1 when none does or the needle is empty.
int FindRow(const CListCtrlEx& list, std::string_view needle, int nStart, int nFirstColumn,
            int nLastColumn);

}  // namespace quelbrin
