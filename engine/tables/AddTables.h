#pragma once

namespace quelbrin {

class CLogStatistics;

// Adds the tables of `from` to those of `into`, which have the same panels asked: hits and
// bytes per host (with their status classes), requests per status, the time panel's minutes and
// lines without a time, and the keyed panels, each a sum per key. What depends on where the
// lines lay (the totals, the malformed line numbers, the logs' spans) is left to the caller.
// Nothing printed depends on the order in which keys arrived, so `into` then holds what one
// table would have counted over both.
void AddTables(CLogStatistics& into, const CLogStatistics& from);

}  // namespace quelbrin
