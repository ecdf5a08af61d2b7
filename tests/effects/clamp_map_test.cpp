#include "effects/clamp_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr uint64_t kChunk = uint64_t(1) << 18;  // the map's stretch of samples

struct TCountCase {
    uint64_t from, to, expected;
};

// Marks around word and stretch edges, counted over stretches that start and
// end inside words, at edges, in stretches without marks and past the last.
TEST(ClampMap, CountsTheMarksOfAnyStretch) {
    TClampMap map;
    const std::vector<uint64_t> marks{0, 1, 63, 64, 130, kChunk - 1, kChunk, 3 * kChunk + 5};
    for (const uint64_t index : marks) map.Mark(index);
    map.Mark(64);  // twice: still one sample
    const TCountCase cases[] = {
        {0, 0, 0},
        {0, 1, 1},
        {1, 63, 1},
        {1, 64, 2},
        {0, 65, 4},
        {65, 130, 0},
        {65, 131, 1},
        {0, kChunk, 6},
        {kChunk - 1, kChunk + 1, 2},
        {kChunk + 1, 3 * kChunk + 5, 0},
        {kChunk + 1, 3 * kChunk + 6, 1},
        {0, 100 * kChunk, 8},
        {4 * kChunk, 5 * kChunk, 0},
    };
    for (const TCountCase& c : cases) EXPECT_EQ(map.Count(c.from, c.to), c.expected) << c.from << " … " << c.to;
}

}  // namespace
