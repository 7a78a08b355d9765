// Distinct keys dealt into ranges by their prefixes must come out in the one sorted order, also
// when many share a prefix or all of them do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "report/PrefixSort.h"

namespace quelbrin {
namespace {

struct Item {
    std::uint64_t nHigh;
    std::uint64_t nLow;
    std::uint32_t nId;  // decides between equal prefixes
};

bool Less(const Item& a, const Item& b) {
    if (a.nHigh != b.nHigh) return a.nHigh < b.nHigh;
    if (a.nLow != b.nLow) return a.nLow < b.nLow;
    return a.nId < b.nId;
}

TEST(SortDistinctKeys, GivesTheSortedOrderHoweverThePrefixesFall) {
    std::mt19937_64 random(20261216);
    struct Case {
        const char* name;
        std::size_t nItems;
        std::uint64_t nDistinctPrefixes;  // 0: every prefix random
    };
    for (const Case& c : {Case{"few items", 1000, 0}, Case{"random prefixes", 100000, 0},
                          Case{"few prefixes", 100000, 50}, Case{"one prefix", 70000, 1},
                          Case{"one heavy prefix among many", 120000, 2}}) {
        std::vector<Item> vecItems;
        for (std::uint32_t i = 0; i < c.nItems; ++i) {
            Item item{random(), random(), i};
            if (c.nDistinctPrefixes != 0) {
                // The high half alone ties, or both halves do.
                item.nHigh = random() % c.nDistinctPrefixes;
                if (random() % 2 == 0) item.nLow = item.nHigh;
            }
            vecItems.push_back(item);
        }
        std::shuffle(vecItems.begin(), vecItems.end(), random);
        std::vector<Item> vecSorted(vecItems.size());
        SortDistinctKeys(
            vecItems.data(), vecSorted.data(), vecItems.size(),
            [](const Item& item) { return MakeKeyPrefix(item.nHigh, item.nLow); }, Less);
        std::vector<Item> vecExpected = vecItems;
        std::sort(vecExpected.begin(), vecExpected.end(), Less);
        ASSERT_EQ(vecSorted.size(), vecExpected.size());
        for (std::size_t i = 0; i < vecExpected.size(); ++i)
            ASSERT_EQ(vecSorted[i].nId, vecExpected[i].nId) << c.name << ", item " << i;
    }
}

}  // namespace
}  // namespace quelbrin
