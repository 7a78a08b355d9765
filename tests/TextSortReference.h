/*
 * Sorts rows in place by one column, reading the cell texts afresh at each comparison. SortRange
 * partitions around a pivot text and asks CompareTexts for the order, which converts both texts by
 * the sort type and uses PercentOf for percentages. Which rows are exchanged, and not only the
 * final order, is part of the result.
 */
#pragma once

// The list's quicksort as it compared cell texts in every comparison, before keys were computed
// once per sort: the reference that the key sort must follow exactly, exchange for exchange.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/lines/AtoiSaturating.h"
#include "report/ListCtrlEx.h"

namespace quelbrin::reference {

struct Row {
    std::vector<std::string> cells;
    // Travels with the cells in an exchange, so it shows where a row went even when several rows
    // have equal texts.
    std::intptr_t nData = 0;
};

// The percentage in hundredths as scanf's "%f" into a float, times 100, truncated and clamped.
inline std::int64_t PercentOf(const std::string& text) {
    // The float's rounding is part of the result: "12.5%" gives 1250, but "0.29" gives 28, as the
    // nearest float lies just below 0.29. Text without a leading number counts as 0.
    float value = 0.0f;
    if (std::sscanf(text.c_str(), "%f", &value) != 1) value = 0.0f;
    const double product = static_cast<double>(value) * 100.0;
    // "%f" also reads "nan", which has no integer value, so it is caught before the clamp and the
    // cast. An infinity ends at one of the limits.
    if (std::isnan(product)) return 0;
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int64_t>(std::max(kMin, std::min(kMax, std::trunc(product))));
}

// Returns -1, 0 or 1. An unknown sort type makes all texts equal.
inline int CompareTexts(const std::string& a, const std::string& b, int nSortType) {
    const auto sign = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
    switch (nSortType) {
        case SORT_TEXT:
            return sign(a.compare(b), 0);
        case SORT_INT:
            return sign(AtoiSaturating<std::int64_t>(a), AtoiSaturating<std::int64_t>(b));
        case SORT_PERCENT:
            return sign(PercentOf(a), PercentOf(b));
        default:
            return 0;
    }
}

// Both low and high are included in the range; an empty or one-row range is left as it is.
inline void SortRange(std::vector<Row>& rows, std::size_t nCol, int nSortType, bool bAscending,
                      int low, int high) {
    const auto cell = [&](int r) -> const std::string& {
        return rows[static_cast<std::size_t>(r)].cells[nCol];
    };
    while (low < high) {
        // The pivot is a copy, since an exchange may move another row into the place it was read
        // from.
        const std::string pivot = cell(low + (high - low) / 2);
        const auto compareToPivot = [&](int r) { return CompareTexts(cell(r), pivot, nSortType); };
        int lo = low;
        int hi = high;
        while (lo <= hi) {
            if (bAscending) {
                while (lo < high && compareToPivot(lo) < 0) ++lo;
                while (hi > low && compareToPivot(hi) > 0) --hi;
            } else {
                while (lo < high && compareToPivot(lo) > 0) ++lo;
                while (hi > low && compareToPivot(hi) < 0) --hi;
            }
            if (lo <= hi) {
                // Rows are left in place only when their texts are the same. "1.5" and "1.50"
                // compare equal as percentages but are still exchanged.
                if (cell(lo) != cell(hi)) {
                    std::swap(rows[static_cast<std::size_t>(lo)],
                              rows[static_cast<std::size_t>(hi)]);
                }
                // Both ends step on even without an exchange; otherwise two cells equal to the
                // pivot would hold the loop forever.
                ++lo;
                --hi;
            }
        }
        // Recursing into the smaller part and looping on the larger keeps the depth near log2 of
        // the row count, about 20 for a million rows.
        if (hi - low < high - lo) {
            if (low < hi) SortRange(rows, nCol, nSortType, bAscending, low, hi);
            low = lo;
        } else {
            if (lo < high) SortRange(rows, nCol, nSortType, bAscending, lo, high);
            high = hi;
        }
    }
}

}  // namespace quelbrin::reference
