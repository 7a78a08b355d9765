#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/util/TwoCores.h"

namespace quelbrin {

// A 128-bit number that orders items as their keys' first sixteen bytes do.
using KeyPrefix = unsigned __int128;

inline KeyPrefix MakeKeyPrefix(std::uint64_t nHigh, std::uint64_t nLow) noexcept {
    return static_cast<KeyPrefix>(nHigh) << 64 | nLow;
}

// Sorts the n items at pIn into pOut by `less`, for keys that are all distinct: their sorted
// order is then the only one, however it is reached. prefixOf(item) must be a KeyPrefix that
// orders the items as `less` does wherever two prefixes differ.
//
// A quicksort of millions of items passes over all of them, in memory, once for each of some
// twenty levels. Here the items are first dealt into 256 ranges of prefixes, whose bounds come
// from a sample, by a descent without branches through those bounds: two passes over memory.
// Each range then fits the cache and is sorted there. Both steps run on two cores, and the
// ranges need no merge.
template <typename T, typename PrefixOf, typename Less>
void SortDistinctKeys(const T* pIn, T* pOut, std::size_t n, const PrefixOf& prefixOf,
                      const Less& less) {
    constexpr std::size_t kDealFrom = 1 << 14;
    if (n < kDealFrom) {
        std::copy(pIn, pIn + n, pOut);
        std::sort(pOut, pOut + n, less);
        return;
    }
    constexpr std::size_t kLevels = 8;
    constexpr std::size_t kRanges = std::size_t{1} << kLevels;
    constexpr std::size_t kSamples = 16 * kRanges;

    // The bounds between the ranges, from evenly spaced items, as an implicit tree: node i's
    // children are 2i and 2i + 1, and an in-order walk visits the bounds in ascending order.
    std::vector<KeyPrefix> vecSample(kSamples);
    for (std::size_t i = 0; i < kSamples; ++i) vecSample[i] = prefixOf(pIn[i * (n / kSamples)]);
    std::sort(vecSample.begin(), vecSample.end());
    std::array<KeyPrefix, kRanges> tree{};
    std::size_t nNext = 0;
    const auto fill = [&](const auto& self, std::size_t i) -> void {
        if (i >= kRanges) return;
        self(self, 2 * i);
        tree[i] = vecSample[++nNext * (kSamples / kRanges)];
        self(self, 2 * i + 1);
    };
    fill(fill, 1);
    // Equal prefixes land in the same range: `less` orders them there.
    const auto rangeOf = [&tree](KeyPrefix prefix) {
        std::size_t i = 1;
        for (std::size_t level = 0; level < kLevels; ++level) i = 2 * i + (prefix > tree[i]);
        return i - kRanges;
    };

    std::vector<std::uint8_t> vecRange(n);
    std::array<std::array<std::size_t, kRanges>, 2> counts{};
    const std::size_t nMiddle = n / 2;
    const auto deal = [&](std::size_t nHalf) {
        const std::size_t nFirst = nHalf == 0 ? 0 : nMiddle;
        const std::size_t nLast = nHalf == 0 ? nMiddle : n;
        std::array<std::size_t, kRanges>& count = counts[nHalf];
        for (std::size_t i = nFirst; i < nLast; ++i) {
            const std::size_t nRange = rangeOf(prefixOf(pIn[i]));
            vecRange[i] = static_cast<std::uint8_t>(nRange);
            ++count[nRange];
        }
    };
    RunOnTwoCores([&] { deal(0); }, [&] { deal(1); });

    // Each half writes its items of a range after those of the half before it.
    std::array<std::size_t, kRanges + 1> rangeStart{};
    std::array<std::array<std::size_t, kRanges>, 2> next{};
    for (std::size_t r = 0; r < kRanges; ++r) {
        next[0][r] = rangeStart[r];
        next[1][r] = rangeStart[r] + counts[0][r];
        rangeStart[r + 1] = rangeStart[r] + counts[0][r] + counts[1][r];
    }
    const auto scatter = [&](std::size_t nHalf) {
        const std::size_t nFirst = nHalf == 0 ? 0 : nMiddle;
        const std::size_t nLast = nHalf == 0 ? nMiddle : n;
        std::array<std::size_t, kRanges>& at = next[nHalf];
        for (std::size_t i = nFirst; i < nLast; ++i) pOut[at[vecRange[i]]++] = pIn[i];
    };
    RunOnTwoCores([&] { scatter(0); }, [&] { scatter(1); });

    // The ranges up to about half the items on this core, the rest on the other.
    std::size_t nSplit = 0;
    while (nSplit < kRanges && rangeStart[nSplit] < nMiddle) ++nSplit;
    const auto sortRanges = [&](std::size_t nFirst, std::size_t nLast) {
        for (std::size_t r = nFirst; r < nLast; ++r)
            std::sort(pOut + rangeStart[r], pOut + rangeStart[r + 1], less);
    };
    RunOnTwoCores([&] { sortRanges(0, nSplit); }, [&] { sortRanges(nSplit, kRanges); });
}

}  // namespace quelbrin
