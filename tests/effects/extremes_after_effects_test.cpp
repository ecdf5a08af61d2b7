// The take's extremes summary after effects on a range, their undo and their
// redo: the same as one built afresh from the take's samples.
#include <functional>

#include "core/take_commands.h"
#include "core/undo_store.h"
#include "effect_test_support.h"
#include "effects/effect_commands.h"
#include "effects/effect_list.h"
#include "plugin_dirs.h"

namespace {

using TExtremesAfterEffectsTest = TEffectTest;

TEST_F(TExtremesAfterEffectsTest, EffectsOnARangeTheirUndoAndRedoKeepTheSummaryAsABuiltAfreshOne) {
    // Plug-ins and modules run in the effect host process, which hands back its results.
    TPluginDirs plugins(dir / "plugins");
    // Quiet, so that every effect shows in the extremes of both levels.
    std::vector<int16_t> samples = RampSamples(200000, 2);
    for (int16_t& s : samples) s = int16_t(s / 16);
    auto take = Take(samples, 2);
    TUndoStore undo(dir.Path(), take->TakeNumber(), *take, &status, true);
    struct {
        const char* effect;
        uint32_t from, to;
        std::function<void(TEffectValues&)> values;
    } steps[] = {
        {"volume", 70000, 140000, [](TEffectValues& v) { v.SetNumber("percent", 300); }},
        {"echo", 10, 150000,
         [](TEffectValues& v) {
             v.SetNumber("delay", 100);
             v.SetNumber("feedback", 60);
         }},
        {"reverse", 65536, 131072, [](TEffectValues&) {}},
        {"stretch", 1000, 90000, [](TEffectValues& v) { v.SetNumber("factor", 1.5); }},
        {"external", 300, 140300, [](TEffectValues& v) { v.SetText("module", EFX_INVERT); }},
        {"plugin", 65000, 199000,
         [](TEffectValues& v) {
             v.SetText("id", "amp_stereo");
             v.SetTexts("set", {"Gain=4"});
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.effect);
        take->Mark().Set(step.from, step.to);
        const TEffectDescriptor* effect = FindEffect(step.effect);
        ASSERT_NE(effect, nullptr);
        TEffectValues values;
        step.values(values);
        TPreparedEffect prepared;
        std::string error;
        ASSERT_TRUE(effect->fromOptions(values, *take, prepared, error)) << error;
        ASSERT_EQ(RunPreparedEffect(*effect, prepared, *take, undo, progress), TCommandResult::Done);
        EXPECT_EQ(SummaryMismatch(*take, dir.Path()), "") << "after the effect";
        ASSERT_EQ(UndoCommand(*take, undo), TCommandResult::Done);
        EXPECT_EQ(SummaryMismatch(*take, dir.Path()), "") << "after its undo";
        // The next step changes the take as this one left it.
        ASSERT_EQ(RedoCommand(*take, undo), TCommandResult::Done);
        EXPECT_EQ(SummaryMismatch(*take, dir.Path()), "") << "after its redo";
    }
}

}  // namespace
