#include <algorithm>
#include <cmath>
#include <fstream>

#include "effect_test_support.h"
#include "effects/level.h"
#include "effects/dc_blocker.h"
#include "effects/reverb.h"
#include "effects/reverb_algorithm.h"

namespace {

using TReverbTest = TEffectTest;

// The temporary stream is destroyed at the end of the statement, so the text is flushed and the
// file closed before a test reads it.
void WriteText(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

// The cast truncates towards zero, and the amplitude must stay below 32768 to fit the sample.
std::vector<int16_t> Sine(uint32_t frames, double frequency, double amplitude, uint32_t rate = 44100) {
    std::vector<int16_t> s;
    for (uint32_t i = 0; i < frames; ++i) s.push_back(int16_t(amplitude * std::sin(2 * M_PI * frequency * i / rate)));
    return s;
}

TEST_F(TReverbTest, DampedCombRecirculatesItsLowPassedLoop) {
    // A delay of 2 brings the impulse out on the third call. It is fed back at half gain and
    // returns two calls later.
    TDampedComb undamped(2, 1024, 0);
    EXPECT_EQ(undamped.Process(1000), 0);
    EXPECT_EQ(undamped.Process(0), 0);
    EXPECT_EQ(undamped.Process(0), 1000);
    EXPECT_EQ(undamped.Process(0), 0);
    EXPECT_EQ(undamped.Process(0), 500);  // 1000 × 1024 ÷ 2048
    TDampedComb dark(1, 0, 16);
    dark.Process(1000);
    EXPECT_EQ(dark.Process(0), 500);  // (1000 × 16 + 16 × 0) ÷ 32
    // With a gain of 0 nothing recirculates, so this is the filter's memory alone: (0 × 16 + 16 ×
    // 500) ÷ 32.
    EXPECT_EQ(dark.Process(0), 250);
    // A comb without delay is silent, whereas the all-pass in the next test passes its input on.
    TDampedComb none(0, 2000, 0);
    EXPECT_EQ(none.Process(1000), 0);
}

TEST_F(TReverbTest, AllPassOfNoDelayPassesItsInput) {
    TAllPass none(0, 1433);
    EXPECT_EQ(none.Process(1234), 1234);
    TAllPass ap(3, 1024);
    EXPECT_EQ(ap.Process(1000), -500);  // 0 − 1000 × 1024 ÷ 2048; stores 1000 − 250
    ap.Process(0);
    ap.Process(0);
    // The 750 stored by the first call comes out after three more steps. The input is 0 now, so
    // nothing is subtracted from it.
    EXPECT_EQ(ap.Process(0), 750);
}

TEST_F(TReverbTest, DecayGainFallsBySixtyDecibelsInTheDecayTime) {
    // The gain is 2048 × 10^(−3 × cycle ÷ time), truncated: 0.0297 ÷ 1.5 = 0.0198, 10^−0.0594 ≈
    // 0.8722, and × 2048 gives 1786.
    EXPECT_EQ(DecayGain(0.0297f, 1.5f), 1786);
    EXPECT_EQ(DecayGain(0.1f, 0.1f), int32_t(0.001 * 2048));
    // A decay time of 0 or less gives gain 0, so the loop dies at once and nothing is divided by
    // zero.
    EXPECT_EQ(DecayGain(0.03f, 0.0f), 0);
    EXPECT_EQ(DecayGain(0.03f, -2.0f), 0);
    EXPECT_EQ(DecayGain(0.0f, 1.0f), 2048);
}

// No filters: acc = s ÷ 4, the DC-blocked mix × 4 ÷ 4, added at level 1.
TEST_F(TReverbTest, EmptyNetworkAddsTheDcBlockedSound) {
    const auto samples = Sine(4000, 441, 8000);
    auto take = Take(samples);
    ASSERT_TRUE(Reverb(*take, 1.0f, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, progress));
    const auto out = TakeSamples(*take);
    TDcBlocker blocker;
    for (size_t i = 0; i < samples.size(); ++i) {
        const int32_t wet = blocker.Process(samples[i] * 4) / 4;
        ASSERT_EQ(out[i], samples[i] + wet) << i;
    }
    EXPECT_NEAR(out[3025], 2 * samples[3025], 30);  // roughly doubled
}

TEST_F(TReverbTest, LevelZeroChangesNoSample) {
    const auto samples = RampSamples(3000, 2);
    auto take = Take(samples, 2);
    const float cycles[] = {0.0297f, 0.0371f}, times[] = {1.5f, 1.5f}, apCycles[] = {0.005f}, apTimes[] = {0.1f};
    ASSERT_TRUE(Reverb(*take, 0.0f, cycles, times, apCycles, apTimes, 0.01f, 8, 2, 1, progress));
    EXPECT_EQ(TakeSamples(*take), samples);
}

// Combs longer than the range stay silent, so only their count shows: the
// wet sum is divided by 4 with one comb and by 12 with three.
TEST_F(TReverbTest, WetSumIsDividedByFourTimesTheCombCount) {
    const auto samples = Sine(2000, 300, 10000);
    const float cycles[] = {10, 10, 10}, times[] = {1, 1, 1};
    for (const int combs : {1, 3}) {
        auto take = Take(samples);
        ASSERT_TRUE(Reverb(*take, 1.0f, cycles, times, nullptr, nullptr, 0, 0, combs, 0, progress));
        const auto out = TakeSamples(*take);
        TDcBlocker blocker;
        for (size_t i = 0; i < samples.size(); ++i) {
            const int32_t wet = blocker.Process(samples[i] * 4) / (combs == 1 ? 4 : 12);
            ASSERT_EQ(out[i], samples[i] + wet) << combs << " " << i;
        }
    }
}

// A stereo mix counts twice: (l + r) × 2, and is added to each selected channel.
TEST_F(TReverbTest, PreDelayedStereoMixReachesOnlyTheSelectedChannel) {
    std::vector<int16_t> samples(2 * 3000, 0);
    samples[0] = 4000;
    samples[1] = 2000;
    auto take = Take(samples, 2);
    take->SetChannelSelection(2);
    ASSERT_TRUE(Reverb(*take, 1.0f, nullptr, nullptr, nullptr, nullptr, 1 / 64.0f, 0, 0, 0, progress));
    const auto out = TakeSamples(*take);
    EXPECT_EQ(Channel(out, 0, 2), Channel(samples, 0, 2));
    // s = 12000 at frame 0, 12000 − 12 after the blocker; trunc(44100 ÷ 64) frames later, ÷ 4.
    EXPECT_EQ(out[689 * 2 + 1], (12000 - 12000 / 1000) / 4);
    EXPECT_EQ(out[688 * 2 + 1], 0);
    EXPECT_EQ(out[1], 2000);
}

// Nonsense values make no sense as a reverb, but must run: loops of zero or
// negative time, decay times of 0 or less, darkness beyond 32, too many filters.
TEST_F(TReverbTest, NonsenseNetworksRunWithoutFailing) {
    const auto samples = Sine(5000, 200, 20000);
    const float cycles[] = {0, -1, 0.03f, 1e30f, NAN, 0.04f, 0.05f, 0.06f, 0.07f, 0.08f};
    const float times[] = {1, 1, 0, -3, 1, NAN, 1e-30f, 15, 15, 15};
    for (const int darkness : {-5, 40, 1000}) {
        auto take = Take(samples);
        ASSERT_TRUE(Reverb(*take, 1.0f, cycles, times, cycles, times, -1, darkness, 10, 10, progress));
        ASSERT_TRUE(Reverb(*take, 1.0f, cycles, times, cycles, times, 1e20f, darkness, 20, 20, progress));
    }
    EXPECT_TRUE(TestContext().errors.empty());
}

TEST_F(TReverbTest, ParseDecimalReadsLikeTheRuntime) {
    // Reading stops at the first character that cannot continue the number, and text without a
    // number gives 0. Unlike with strtod, "inf" is no number here.
    const std::pair<const char*, double> cases[] = {
        {"0.0297", 0.0297}, {"  1.5", 1.5}, {"+2", 2},     {"-0.5e1", -5}, {".25", 0.25},
        {"3s", 3},         {"abc", 0},     {"", 0},       {"-", 0},       {"rvt", 0},
        {"1e3x", 1000},    {"inf", 0},     {"\t7.", 7},
    };
    for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(ParseDecimal(text), value) << text;
}

TEST_F(TReverbTest, AlgorithmFileKeysAndDefaults) {
    WriteText(dir / "a.rev",
              "[REV_Algorithm]\nName=Hall\nCombFilters=2\nAllPassFilters=2\nDarkness=8\nPreDelay=0.02\n"
              "CF1_Cycle=0.03\nCF1_Times=2.5\nCF2_Cycle=0.04\nCF2_Times=rvt\n"
              "APF1_Cycle=0.005\nAPF2_Time=0.1\n");
    // The second argument is the RVT, the decay time used where a file gives no time for a filter,
    // as for APF1 here.
    const TReverbAlgorithm a = ReadReverbAlgorithm(dir / "a.rev", 1.75f);
    EXPECT_EQ(a.name, "Hall");
    EXPECT_EQ(a.combCount, 2);
    EXPECT_EQ(a.allPassCount, 2);
    EXPECT_EQ(a.darkness, 8);
    EXPECT_FLOAT_EQ(a.preDelay, 0.02f);
    EXPECT_FLOAT_EQ(a.combCycles[0], 0.03f);
    EXPECT_FLOAT_EQ(a.combTimes[0], 2.5f);
    EXPECT_FLOAT_EQ(a.combTimes[1], 0.0f);  // lower case is no RVT
    EXPECT_FLOAT_EQ(a.allPassCycles[0], 0.005f);
    EXPECT_FLOAT_EQ(a.allPassTimes[0], 1.75f);  // missing: RVT
    EXPECT_FLOAT_EQ(a.allPassCycles[1], 0.0f);  // missing: 0
    EXPECT_FLOAT_EQ(a.allPassTimes[1], 0.1f);

    // A file that cannot be found gives an empty algorithm rather than an error.
    const TReverbAlgorithm none = ReadReverbAlgorithm(dir / "missing.rev", 1.0f);
    EXPECT_EQ(none.name, "");
    EXPECT_EQ(none.combCount, 0);
    EXPECT_FLOAT_EQ(none.preDelay, 0.0f);
}

TEST_F(TReverbTest, AlgorithmFileUsesAtMostTenFiltersOfEachKind) {
    std::string text = "[REV_Algorithm]\nCombFilters=12\nAllPassFilters=-3\nName=" + std::string(100, 'n') + "\n";
    // The number is appended as text: i = 1 gives 0.01, but i = 10 gives 0.010, the value expected
    // of the tenth comb below.
    for (int i = 1; i <= 12; ++i) text += "CF" + std::to_string(i) + "_Cycle=0.0" + std::to_string(i) + "\n";
    WriteText(dir / "many.rev", text);
    const TReverbAlgorithm a = ReadReverbAlgorithm(dir / "many.rev", 1.0f);
    EXPECT_EQ(a.combCount, 10);
    EXPECT_EQ(a.allPassCount, 0);
    EXPECT_FLOAT_EQ(a.combCycles[9], 0.010f);
    // The name of 100 characters is cut to 79.
    EXPECT_EQ(a.name.size(), 79u);
}

TEST_F(TReverbTest, ListNamesFilesInOrderAndPreselectsConcertHall1) {
    WriteText(dir / "b.rev", "[REV_Algorithm]\nName=CONCERT HALL 1 (bright)\n");
    WriteText(dir / "a.REV", "[rev_algorithm]\nname=Room\n");
    WriteText(dir / "c.rev", "[REV_Algorithm]\n");
    WriteText(dir / "notes.txt", "[REV_Algorithm]\nName=no\n");
    std::filesystem::create_directory(dir / "d.rev");
    TReverbAlgorithmList list;
    ASSERT_TRUE(ListReverbAlgorithms(TestServices(), dir.Path(), list));
    EXPECT_EQ(list.names, (std::vector<std::string>{"Room", "CONCERT HALL 1 (bright)", ""}));
    EXPECT_EQ(InitialReverbSelection(list.names, -1), 1);
    EXPECT_EQ(InitialReverbSelection(list.names, 2), 2);
    EXPECT_EQ(InitialReverbSelection(list.names, 3), -1);
    EXPECT_EQ(InitialReverbSelection({"Room"}, -1), -1);
}

TEST_F(TReverbTest, ListWithoutAlgorithmFilesIsRefused) {
    TReverbAlgorithmList list;
    EXPECT_FALSE(ListReverbAlgorithms(TestServices(), dir.Path(), list));
    EXPECT_EQ(TestContext().errors, (std::vector<std::string>{"Cannot find any files containing reverb algorithms."}));
}

TEST_F(TReverbTest, UnusableProgramDirectoryFallsBackToTheCurrentOne) {
    TReverbAlgorithmList list;
    ListReverbAlgorithms(TestServices(), dir / "nowhere", list);
    ASSERT_FALSE(TestContext().errors.empty());
    EXPECT_EQ(TestContext().errors[0],
              "Cannot change to the Tamsora directory specified in TAMSO.INI, " + (dir / "nowhere").string());
    EXPECT_EQ(list.directory, std::filesystem::current_path());
}

// The index is applied to the directory as it is when the reverb runs.
TEST_F(TReverbTest, LoadByIndexFollowsTheDirectoryAsItIsNow) {
    WriteText(dir / "b.rev", "[REV_Algorithm]\nName=B\nDarkness=2\n");
    WriteText(dir / "c.rev", "[REV_Algorithm]\nName=C\nDarkness=3\n");
    TReverbAlgorithm a;
    ASSERT_TRUE(LoadReverbAlgorithm(TestServices(), dir.Path(), 1, 1.0f, a));
    EXPECT_EQ(a.name, "C");
    WriteText(dir / "a.rev", "[REV_Algorithm]\nName=A\nDarkness=1\n");
    ASSERT_TRUE(LoadReverbAlgorithm(TestServices(), dir.Path(), 1, 1.0f, a));
    EXPECT_EQ(a.name, "B");
    ASSERT_TRUE(LoadReverbAlgorithm(TestServices(), dir.Path(), -1, 1.0f, a));
    EXPECT_EQ(a.name, "A");
    EXPECT_FALSE(LoadReverbAlgorithm(TestServices(), dir.Path(), 3, 1.0f, a));
    EXPECT_EQ(TestContext().errors, (std::vector<std::string>{"Cannot find any files containing reverb algorithms."}));
}

// The algorithms that come with the program: each a real network, one
// preselected as "Concert hall 1", each giving a decaying tail.
TEST_F(TReverbTest, ShippedAlgorithmsAreRealNetworks) {
    TReverbAlgorithmList list;
    ASSERT_TRUE(ListReverbAlgorithms(TestServices(), TAMSORA_REVERB_DIR, list));
    ASSERT_GE(list.names.size(), 3u);
    const int selected = InitialReverbSelection(list.names, -1);
    ASSERT_GE(selected, 0);
    EXPECT_EQ(list.names[size_t(selected)], "Concert hall 1");
    for (size_t i = 0; i < list.names.size(); ++i) {
        TReverbAlgorithm a;
        ASSERT_TRUE(LoadReverbAlgorithm(TestServices(), list.directory, int(i), 2.0f, a));
        EXPECT_GE(a.combCount, 4) << a.name;
        EXPECT_GE(a.allPassCount, 1) << a.name;
        std::vector<int16_t> impulse(44100, 0);
        impulse[0] = 30000;
        auto take = Take(impulse);
        ASSERT_TRUE(Reverb(*take, 1.0f, a, progress));
        const auto out = TakeSamples(*take);
        const auto energy = [&](size_t from, size_t to) {
            double e = 0;
            for (size_t k = from; k < to; ++k) e += double(out[k]) * out[k];
            return e;
        };
        const double early = energy(2205, 6615), late = energy(30870, 35280);  // 50–150 ms, 700–800 ms
        EXPECT_GT(early, 0) << a.name;
        EXPECT_GT(late, 0) << a.name;
        EXPECT_LT(late, early / 20) << a.name;
    }
}

}  // namespace
