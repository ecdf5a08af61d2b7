/*
 * Checks the left and right levels that SegmentOutputVolume packs into one value from a segment's
 * volume and pan.
 */
#include <gtest/gtest.h>

#include "core/wave_device.h"
#include "playlist/playlist_volume.h"

namespace {

struct TVolumeCase {
    int16_t volume, pan;
    uint16_t left, right;
};

TEST(SegmentOutputVolume, PanScalesTheFarSide) {
    const TVolumeCase cases[] = {
        {100, 50, 65535, 65535}, {100, 0, 65535, 0},     {100, 100, 0, 65535}, {100, 75, 32767, 65535},
        {100, 25, 65535, 32767}, {50, 50, 32767, 32767}, {50, 0, 32767, 0},    {0, 50, 0, 0},
        {33, 60, 17300, 21626},  // level 21626; left ⌊21626·40/50⌋
        {150, -20, 65535, 0},    // out-of-range file values are held to 0 … 100
    };
    // Volume sets the level, 65535 × 33 / 100 = 21626 rounded down; pan 60 then leaves the right
    // side whole and lowers the left.
    for (const TVolumeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
        const uint32_t packed = SegmentOutputVolume(c.volume, c.pan);
        EXPECT_EQ(LeftVolume(packed), c.left);
        EXPECT_EQ(RightVolume(packed), c.right);
    }
}

}  // namespace
