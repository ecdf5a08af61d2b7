// Inputs that the fuzz targets (fuzz/) trip over in the effects' file
// readers or in what the program does with what they read.
#include <fstream>

#include "core/profile.h"
#include "effect_test_support.h"
#include "effects/equalizer.h"
#include "effects/reverb.h"
#include "effects/reverb_algorithm.h"

namespace {

using TEffectsFuzzRegressionTest = TEffectTest;

void WriteText(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

// fuzz_reverb_algorithm stops on this one under UBSan: "1e300" reads as an
// infinite float, and an infinite cycle over an infinite decay time is no
// number at all; no loop gain can be made from it.
TEST_F(TEffectsFuzzRegressionTest, InfiniteCycleOverInfiniteTimeGivesNoLoopGain) {
    WriteText(dir / "huge.rev", "[REV_Algorithm]\nCombFilters=1\nAllPassFilters=1\n"
                                "CF1_Cycle=1e300\nCF1_Times=1e300\nAPF1_Cycle=1e300\nAPF1_Time=1e300\n");
    const TReverbAlgorithm a = ReadReverbAlgorithm(dir / "huge.rev", 1.0f);
    EXPECT_EQ(DecayGain(a.combCycles[0], a.combTimes[0]), 0);
    EXPECT_EQ(DecayGain(a.allPassCycles[0], a.allPassTimes[0]), 0);
    auto take = Take(Constant(64, 1000));
    EXPECT_TRUE(Reverb(*take, 0.5f, a, progress));
}

// Found by fuzz_equalizer_file and fuzz_profile: a bandwidth of
// 2147483647 / 1000 octaves, kept as read from an equalizer file (the
// dialog's Load) or from the settings file, is written to the settings at
// the end of the run, where octaves × 1000 no longer fits an int.
TEST_F(TEffectsFuzzRegressionTest, HugeBandwidthIsWrittenBackToTheSettingsSaturated) {
    WriteText(dir / "wide.EQ", "[Tamsora]\nBandWidth0=2147483647\n");
    WriteText(dir / "wide.ini", "[Equalizer]\nEQBandWidth0=2147483647\n");
    TEqualizerSettings fromFile, fromSettings;
    const auto read = ReadEqualizerFile(dir / "wide.EQ");
    std::copy(read.begin(), read.end(), fromFile.bands.begin());
    TProfile wide(dir / "wide.ini");
    ASSERT_TRUE(wide.Load());
    ReadEqualizerSettings(wide, fromSettings);
    for (const TEqualizerSettings* kept : {&fromFile, &fromSettings}) {
        TProfile settings(dir / "tamso.ini");
        WriteEqualizerSettings(settings, *kept);
        EXPECT_EQ(settings.GetInt("Equalizer", "EQBandWidth0", -1), 2147483647);
    }
}

}  // namespace
