// The compact list of malformed line numbers against a plain vector.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/lines/LineNumberList.h"

namespace quelbrin {
namespace {

// Each round appends the same numbers to the list and to a vector and compares them at the end. A
// count of 0 is possible, which covers the empty list.
TEST(LineNumberList, GivesBackWhatWasAppendedInRunsOrScattered) {
    std::mt19937_64 random(7);
    for (int nRound = 0; nRound < 200; ++nRound) {
        CLineNumberList list;
        std::vector<std::int64_t> expected;
        std::int64_t nLine = 0;
        const int nCount = static_cast<int>(random() % 300);
        for (int i = 0; i < nCount; ++i) {
            // Mostly neighbours, sometimes small gaps, now and then a gap beyond 32 bits.
            const std::uint64_t nKind = random() % 10;
            // Each step is at least 1, so the numbers strictly rise. Six kinds in ten step by 1,
            // three by 1 to 300 and one by 2^33.
            nLine += nKind < 6   ? 1
                     : nKind < 9 ? 1 + static_cast<std::int64_t>(random() % 300)
                                 : std::int64_t{1} << 33;
            list.push_back(nLine);
            expected.push_back(nLine);
        }
        ASSERT_EQ(list.size(), expected.size());
        ASSERT_EQ(list.empty(), expected.empty());
        ASSERT_EQ(list.ToVector(), expected);
    }
}

TEST(LineNumberList, AMillionConsecutiveLinesTakeAFewBytes) {
    CLineNumberList list;
    for (std::int64_t n = 1; n <= 1'000'000; ++n) list.push_back(n);
    list.push_back(2'000'000);
    for (std::int64_t n = 2'000'002; n <= 3'000'000; ++n) list.push_back(n);
    EXPECT_EQ(list.size(), 2'000'000u);
    // The three runs, 1,000,000 + 1 + 999,999 numbers, must fit in under 16 bytes, which rules out
    // storage that grows with each number.
    EXPECT_LT(list.EncodedBytes(), 16u);
    const std::vector<std::int64_t> all = list.ToVector();
    EXPECT_EQ(all[999'999], 1'000'000);
    EXPECT_EQ(all[1'000'000], 2'000'000);
    EXPECT_EQ(all[1'000'001], 2'000'002);
    EXPECT_EQ(all.back(), 3'000'000);

    // After clear a smaller number must be accepted again: 5 comes back as 5, unaffected by the
    // 3,000,000 appended before.
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
    list.push_back(5);
    EXPECT_EQ(list.ToVector(), std::vector<std::int64_t>{5});
}

}  // namespace
}  // namespace quelbrin
