#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/lines/KeyTally.h"
#include "engine/util/HashBytes.h"

namespace quelbrin {
namespace {

// A tally as (key, hits, bytes) in its order.
using Tallied = std::vector<std::tuple<std::string, std::uint64_t, std::int64_t>>;

Tallied TalliedOf(const CKeyTally& tally) {
    Tallied tallied;
    for (const CKeyTally::Key& key : tally.Keys())
        tallied.emplace_back(std::string(key.key), key.nHits,
                             static_cast<std::int64_t>(key.nBytes.Value()));
    return tallied;
}

TEST(KeyTally, CountsEachKeyOnceInTheOrderItFirstCame) {
    // Keys that share a hash, or only its upper half (the slot's tag), or are prefixes of each
    // other, an empty one (each block's first, before its tally has a chunk of copies) and ones
    // as long as a chunk (64 KiB) and longer; blocks of thousands of keys make the index grow,
    // and two tallies take turns as the blocks in flight do.
    std::vector<std::string> keys = {"",
                                     "a",
                                     "ab",
                                     std::string(17, 'k'),
                                     std::string(18, 'k'),
                                     std::string(70000, 'L'),
                                     std::string(1 << 16, 'C')};
    for (int i = 0; i < 3000; ++i) keys.push_back("/path/" + std::to_string(i));
    const auto hashOf = [](const std::string& key, std::size_t n) -> std::uint32_t {
        if (n % 7 == 0) return 12345;                       // the same hash
        if (n % 7 == 1) return 0xABCD0000u | (n & 0xFFFF);  // the same tag
        return static_cast<std::uint32_t>(HashBytes(key));
    };
    std::mt19937 random(11);
    CTallyIndex index;
    CKeyTally tallies[2];
    for (int nBlock = 0; nBlock < 6; ++nBlock) {
        CKeyTally& tally = tallies[nBlock % 2];
        index.Start(tally);
        Tallied expected;
        std::map<std::size_t, std::size_t> rowOf;  // key number -> row in expected
        const std::size_t nLines = nBlock == 3 ? 5 : 20000;
        for (std::size_t nLine = 0; nLine < nLines; ++nLine) {
            const std::size_t n = nLine == 0 ? 0 : random() % (nBlock < 2 ? 40 : keys.size());
            const std::int64_t nBytes = static_cast<std::int64_t>(random() % 1000);
            index.Add(keys[n], hashOf(keys[n], n), nBytes);
            const auto [it, bNew] = rowOf.emplace(n, expected.size());
            if (bNew) expected.emplace_back(keys[n], 0, 0);
            ++std::get<1>(expected[it->second]);
            std::get<2>(expected[it->second]) += nBytes;
        }
        EXPECT_EQ(TalliedOf(tally), expected) << "block " << nBlock;
    }
}

TEST(KeyTally, ABlockNeverSeesTheKeysOfAnEarlierOne) {
    // Starting a tally only moves the index to a new epoch; after 2^16 of them the epochs start
    // again. The first block fills a thousand slots, which the blocks after it leave alone until
    // the epochs have come round: each of those then looks one of the old keys up in its own
    // slot, which must count as empty.
    const auto keyOf = [](std::uint32_t n) { return "/key/" + std::to_string(n); };
    CTallyIndex index;
    CKeyTally tally;
    index.Start(tally);
    for (std::uint32_t n = 0; n < 1000; ++n) index.Add(keyOf(n), n, 1);
    constexpr std::uint32_t kFrom = (1 << 16) - 300;
    for (std::uint32_t nBlock = 1; nBlock < kFrom + 600; ++nBlock) {
        index.Start(tally);
        if (nBlock < kFrom) continue;
        const std::uint32_t n = nBlock - kFrom;
        index.Add(keyOf(n), n, 2);
        ASSERT_EQ(TalliedOf(tally), (Tallied{{keyOf(n), 1, 2}})) << "block " << nBlock;
    }
}

}  // namespace
}  // namespace quelbrin
