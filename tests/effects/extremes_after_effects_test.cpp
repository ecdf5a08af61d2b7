// The take's extremes summary after effects on a range and their undo: the
// same as one built afresh from the take's samples.
#include <functional>

#include "core/undo_store.h"
#include "effect_test_support.h"
#include "effects/delay.h"
#include "effects/level.h"
#include "effects/timescale.h"

namespace {

using TExtremesAfterEffectsTest = TEffectTest;

TEST_F(TExtremesAfterEffectsTest, EffectsOnARangeAndTheirUndoKeepTheSummaryAsABuiltAfreshOne) {
    // Quiet, so that every effect shows in the extremes of both levels.
    std::vector<int16_t> samples = RampSamples(200000, 2);
    for (int16_t& s : samples) s = int16_t(s / 16);
    auto take = Take(samples, 2);
    TUndoStore undo(dir.Path(), take->TakeNumber(), *take, &status, true);
    struct {
        const char* what;
        uint32_t from, to;
        float factor;  // of the undo record
        std::function<bool()> effect;
    } steps[] = {
        {"a louder range", 70000, 140000, 1, [&] { return AdjustVolume(*take, 3000, &status); }},
        {"an echo", 10, 150000, 1, [&] { return Echo(*take, 4410, 60, &status); }},
        {"a reversed range", 65536, 131072, 1, [&] { return Reverse(*take, &status); }},
        {"a longer range", 1000, 90000, 1.5f, [&] { return TimeStretch(*take, 1.5f, false, &status); }},
    };
    for (const auto& step : steps) {
        take->Mark().Set(step.from, step.to);
        const uint32_t length = take->Length();
        undo.Record(step.what, step.from, step.to - step.from, step.factor);
        ASSERT_TRUE(step.effect()) << step.what;
        EXPECT_EQ(SummaryMismatch(*take, dir.Path()), "") << "after " << step.what;
        undo.NoteResultLength(step.to - step.from + take->Length() - length);
        undo.Undo();
        EXPECT_EQ(SummaryMismatch(*take, dir.Path()), "") << "after undoing " << step.what;
        // Again, for the next step to change.
        ASSERT_TRUE(step.effect()) << step.what;
    }
}

}  // namespace
