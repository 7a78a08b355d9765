#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "engine/run/AnalysisOptions.h"
#include "engine/tables/Panels.h"

namespace quelbrin {

// The length of a bucket in seconds of the wall clock; 0 for kAuto.
std::int64_t BucketSeconds(Bucket bucket);
// "2000-10-10 13:55" (minutes and hours) or "2000-10-10" (days) of local wall-clock seconds.
QString FormatWallClock(std::int64_t nSeconds, Bucket bucket = Bucket::kMinute);
// "+08:00", "-07:00".
QString FormatOffset(std::int32_t nOffsetMinutes);
// A bound as the filter line shows it: its wall clock, and its offset when it gives one.
QString FormatTimeBound(const TimeBound& bound);
// What a filter keeps, in one line ("时段 … 至 …；主机 …；错误码 …"); empty when there is none.
// Log text (a host) is shown escaped, as the tables show it.
QString FormatFilter(const AnalysisOptions& options);

}  // namespace quelbrin
