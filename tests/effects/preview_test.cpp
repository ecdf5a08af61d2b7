// An effect's preview: a copy of the start of the mark with the effect, the take and its undo data untouched.
#include <algorithm>

#include "core/undo_store.h"
#include "effect_test_support.h"
#include "effects/delay.h"
#include "effects/effect_commands.h"
#include "effects/effect_list.h"
#include "effects/effect_preview.h"
#include "effects/effect_settings.h"
#include "effects/equalizer.h"
#include "effects/level.h"

namespace {

// Members are initialised in the order they are declared, so kept and equalizer must stay above
// parameters, which is built from them.
class PreviewTest : public TEffectTest {
protected:
    TEffectSettings kept;
    TEqualizerSettings equalizer;
    TEffectParameters parameters{kept, equalizer};
};

// What the take's file and undo files hold, byte for byte.
std::vector<std::vector<uint8_t>> Files(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) paths.push_back(entry.path());
    // A directory iterator gives no fixed order. Sorting by path makes two listings comparable,
    // since the result holds contents without names.
    std::sort(paths.begin(), paths.end());
    std::vector<std::vector<uint8_t>> files;
    for (const auto& path : paths) files.push_back(ReadFileBytes(path));
    return files;
}

TEST_F(PreviewTest, HoldsWhatApplyGivesTheFirstSecondsAndLeavesTheTakeAndItsUndo) {
    const uint32_t rate = 22050;
    const std::vector<int16_t> samples = RampSamples(rate * 8, 2);
    auto take = Take(samples, 2, rate);
    take->Mark().Set(rate, rate * 7);  // 6 s from 1 s on
    take->SetChannelSelection(1);
    TUndoStore undo(dir.Path(), take->TakeNumber(), *take, nullptr, true);
    undo.Record("Mute", 10, 20, TUndoChange::InPlace);
    undo.Commit();
    take->SetModified(false);
    const auto before = Files(dir.Path());

    auto preview = TEffectPreview::Compute(*take, 5, kEchoEffect, parameters, quiet);
    ASSERT_TRUE(preview);
    EXPECT_GT(Files(dir.Path()).size(), before.size());  // the copy, beside them
    EXPECT_FALSE(preview->Result().IsModified());  // nothing a crash would offer to recover
    EXPECT_EQ(preview->Result().Length(), rate * 5);

    // Apply on a twin of the take, over the whole 6 s mark.
    TTempDir twinDir;
    auto twin = MakeTake(twinDir.Path(), take->Format(), samples);
    twin->Mark().Set(rate, rate * 7);
    twin->SetChannelSelection(1);
    TUndoStore twinUndo(twinDir.Path(), twin->TakeNumber(), *twin, nullptr, true);
    ASSERT_EQ(RunEffectCommand(TCommand::Echo, *twin, twinUndo, parameters, quiet), TCommandResult::Done);
    const std::vector<int16_t> applied = TakeSamples(*twin);
    const std::vector<int16_t> previewed = TakeSamples(preview->Result());
    ASSERT_EQ(previewed.size(), size_t(rate) * 5 * 2);
    EXPECT_TRUE(std::equal(previewed.begin(), previewed.end(), applied.begin() + 2 * rate));
    EXPECT_NE(previewed, std::vector<int16_t>(samples.begin() + 2 * rate, samples.begin() + 2 * rate * 6));

    preview.reset();
    EXPECT_EQ(Files(dir.Path()), before);
    EXPECT_EQ(undo.OperationName(), "Mute");
    EXPECT_TRUE(undo.Available());
    EXPECT_FALSE(take->IsModified());
    EXPECT_EQ(take->Mark().From(), rate);
    EXPECT_EQ(take->Mark().To(), rate * 7);
    EXPECT_EQ(take->ChannelSelection(), 1);
    EXPECT_EQ(take->Activity(), kActivityIdle);
}

TEST_F(PreviewTest, AShortMarkIsCopiedWholeAndClipsAreCounted) {
    auto take = Take(Constant(1000, 30000));
    take->Mark().Set(100, 400);
    parameters.volumeFactor = 2;
    auto preview = TEffectPreview::Compute(*take, 5, kVolumeEffect, parameters, quiet);
    ASSERT_TRUE(preview);
    EXPECT_EQ(TakeSamples(preview->Result()), Constant(300, 32767));
    EXPECT_EQ(preview->Clips().Text(), "Volume Adjust: 300 samples clipped (100.0 %)");
    EXPECT_EQ(TakeSamples(*take), Constant(1000, 30000));
}

TEST_F(PreviewTest, AnEffectThatCannotStartGivesNoPreview) {
    auto take = Take(Constant(1000, 30000));
    kept.reverbAlgorithm = 0;
    parameters.reverbDirectory = dir / "no such directory";
    EXPECT_FALSE(TEffectPreview::Compute(*take, 5, *FindEffectCommand(TCommand::Reverb), parameters, quiet));
    EXPECT_FALSE(TestContext().errors.empty());
}

}  // namespace
