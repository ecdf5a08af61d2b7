// What the effects clamp is counted and reported, and the counting changes no sample.
#include "core/clip_report.h"
#include "core/undo_store.h"
#include "effect_test_support.h"
#include "effects/delay.h"
#include "effects/effect_commands.h"
#include "effects/effect_settings.h"
#include "effects/equalizer.h"
#include "effects/level.h"

namespace {

class ClippingTest : public TEffectTest {
protected:
    TClipReport Apply(const TEffectDescriptor& effect, TSample& take, const TEffectValues& values) {
        TUndoStore undo(dir.Path(), take.TakeNumber(), take, nullptr, true);
        TPreparedEffect prepared;
        std::string error;
        EXPECT_TRUE(effect.fromOptions(values, take, prepared, error)) << error;
        TClipReport clips;
        EXPECT_EQ(RunPreparedEffect(effect, prepared, take, undo, progress, &clips), TCommandResult::Done);
        return clips;
    }
};

TEST_F(ClippingTest, VolumeCountsTheSamplesItLimits) {
    // The inputs straddle both limits at 200 %: 16383 becomes 32766 and fits, 16384 becomes 32768
    // and is cut to 32767, −16384 just fits, and −16385 is cut.
    const std::vector<int16_t> in = {20000, -20000, 10000, -10000, 16383, 16384, -16384, -16385, 0};
    auto take = Take(in);
    TEffectValues values;
    values.SetNumber("percent", 200);
    const TClipReport clips = Apply(kVolumeEffect, *take, values);
    EXPECT_EQ(TakeSamples(*take),
              (std::vector<int16_t>{32767, -32768, 20000, -20000, 32766, 32767, -32768, -32768, 0}));
    EXPECT_EQ(clips.clipped, 4u);  // −32768 itself fits
    EXPECT_EQ(clips.samples, 9u);
    EXPECT_EQ(clips.Text(), "Volume Adjust: 4 samples clipped (44.4 %)");
}

// A constant level with full feedback: the first delay's worth passes, every
// later sample adds the echo of at least itself and is limited.
TEST_F(ClippingTest, EchoCountsEverySampleAfterTheFirstDelay) {
    // 2000 interleaved samples are 1000 frames. The first 100 pass and 900 are limited, in both
    // channels (1800 of 2000) or in the right alone (900 of 1000), as only selected channels
    // count.
    const struct {
        int16_t selection;
        uint64_t clipped, samples;
        const char* text;
    } cases[] = {
        {3, 1800, 2000, "Echo: 1800 samples clipped (90.0 %)"},
        {2, 900, 1000, "Echo: 900 samples clipped (90.0 %)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selection);
        auto take = Take(Constant(2000, 20000), 2);
        take->SetChannelSelection(c.selection);
        TEffectValues values;
        values.SetNumber("delay", 100);
        values.SetNumber("feedback", 100);
        const TClipReport clips = Apply(kEchoEffect, *take, values);
        EXPECT_EQ(clips.clipped, c.clipped);
        EXPECT_EQ(clips.samples, c.samples);
        EXPECT_EQ(clips.Text(), c.text);
        const std::vector<int16_t> left = Channel(TakeSamples(*take), 0, 2);
        // Frame 100 is the first with an echo: 20000 + 20000 exceeds 32767. With selection 2 the
        // left channel keeps its value.
        EXPECT_EQ(left[99], 20000);
        EXPECT_EQ(left[100], c.selection == 3 ? 32767 : 20000);
    }
}

TEST_F(ClippingTest, NothingClampedReportsNothing) {
    auto take = Take(RampSamples(1000, 1));
    TEffectValues values;
    values.SetNumber("percent", 50);
    const TClipReport clips = Apply(kVolumeEffect, *take, values);
    EXPECT_EQ(clips.clipped, 0u);
    EXPECT_EQ(clips.Text(), "");
    // A report of an empty range never divides by zero.
    EXPECT_EQ((TClipReport{"Echo", 3, 0}).Text(), "");
}

}  // namespace
