/*
 * Turns bucket sizes, wall-clock seconds, UTC offsets and filter options into the short texts the
 * window shows. The functions keep no state and build on each other: the filter line is made of
 * bounds, and a bound of a wall clock and an optional offset. Seconds are taken as local time
 * already, so no time zone is applied here.
 */
#include "ui/PanelTexts.h"

#include <QStringList>
#include <chrono>
#include <cstdlib>

#include "report/ReportPrinter.h"
#include "res/DetailsStrings.h"
#include "ui/Text.h"

namespace quelbrin {

std::int64_t BucketSeconds(Bucket bucket) {
    switch (bucket) {
        case Bucket::kMinute:
            return 60;
        case Bucket::kHour:
            return 3600;
        case Bucket::kDay:
            return 86400;
        default:
            // Callers that divide by the length must handle this 0 first.
            return 0;
    }
}

QString FormatWallClock(std::int64_t nSeconds, Bucket bucket) {
    using namespace std::chrono;
    const sys_seconds at{seconds{nSeconds}};
    // Rounding down, not towards zero, keeps the time of day from going negative before 1970: -1
    // gives 1969-12-31 and 23:59:59.
    const sys_days day = floor<days>(at);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> time{at - day};
    QString text = QStringLiteral("%1-%2-%3")
                       .arg(static_cast<int>(ymd.year()), 4, 10, QLatin1Char('0'))
                       .arg(static_cast<unsigned>(ymd.month()), 2, 10, QLatin1Char('0'))
                       .arg(static_cast<unsigned>(ymd.day()), 2, 10, QLatin1Char('0'));
    if (bucket == Bucket::kDay) return text;
    text += QStringLiteral(" %1:%2")
                .arg(time.hours().count(), 2, 10, QLatin1Char('0'))
                .arg(time.minutes().count(), 2, 10, QLatin1Char('0'));
    // Seconds appear only when they are not zero, so a bound of 13:55:36 stays exact while whole
    // minutes stay short.
    if (time.seconds().count() != 0)
        text += QStringLiteral(":%1").arg(time.seconds().count(), 2, 10, QLatin1Char('0'));
    return text;
}

QString FormatOffset(std::int32_t nOffsetMinutes) {
    // Splitting the magnitude keeps a minus sign out of the minutes: -90 gives "-01:30". The sign
    // comes from the whole value, since -30 has zero hours and must still read "-00:30".
    const int nMagnitude = std::abs(nOffsetMinutes);
    return QStringLiteral("%1%2:%3")
        .arg(nOffsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(nMagnitude / 60, 2, 10, QLatin1Char('0'))
        .arg(nMagnitude % 60, 2, 10, QLatin1Char('0'));
}

QString FormatTimeBound(const TimeBound& bound) {
    QString text = FormatWallClock(bound.nSeconds);
    if (bound.nOffsetMinutes) text += QLatin1Char(' ') + FormatOffset(*bound.nOffsetMinutes);
    return text;
}

QString FormatFilter(const AnalysisOptions& options) {
    QStringList parts;
    if (options.since && options.until) {
        // Both texts go in with one arg call, so neither is searched for place markers.
        parts << Tr(res::kFilterPeriod)
                     .arg(FormatTimeBound(*options.since), FormatTimeBound(*options.until));
    } else if (options.since) {
        parts << Tr(res::kFilterNoteSince).arg(FormatTimeBound(*options.since));
    } else if (options.until) {
        parts << Tr(res::kFilterNoteUntil).arg(FormatTimeBound(*options.until));
    }
    const auto joined = [](const std::vector<std::string>& values) {
        QStringList shown;
        for (const std::string& value : values) shown << ToQString(EscapeForTerminal(value));
        return shown.join(Tr(res::kFilterValueSeparator));
    };
    // An empty list means no restriction of that kind and adds no part.
    if (!options.vecHosts.empty()) parts << Tr(res::kFilterNoteHosts).arg(joined(options.vecHosts));
    if (!options.vecStatuses.empty())
        parts << Tr(res::kFilterNoteStatuses).arg(joined(options.vecStatuses));
    return parts.join(Tr(res::kFilterSeparator));
}

}  // namespace quelbrin
