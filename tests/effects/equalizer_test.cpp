#include <algorithm>
#include <cmath>

#include "core/profile.h"
#include "effect_test_support.h"
#include "effects/equalizer.h"

namespace {

using TEqualizerTest = TEffectTest;

// Makes a mono sine whose values are cut toward zero. The product is a double before it is divided
// by the rate, so no integer division creeps in. The amplitude must stay within 16 bits.
std::vector<int16_t> Tone(uint32_t frames, double frequency, double amplitude, uint32_t rate = 44100) {
    std::vector<int16_t> s;
    for (uint32_t i = 0; i < frames; ++i) s.push_back(int16_t(amplitude * std::sin(2 * M_PI * frequency * i / rate)));
    return s;
}

// The largest magnitude from a given sample on; from lets the caller skip the start, where a
// filter is still settling. Returned as a double, so that dividing by the amplitude gives a
// fraction. A start beyond the end gives 0.
double Peak(const std::vector<int16_t>& s, size_t from) {
    int peak = 0;
    for (size_t i = from; i < s.size(); ++i) peak = std::max(peak, std::abs(int(s[i])));
    return peak;
}

// Six neutral bands, which a test changes only where it needs to. Gains are factors, not decibels:
// 1 leaves a band alone, more boosts it, less cuts it.
struct TBands {
    int32_t centres[6] = {100, 300, 1000, 2000, 5000, 10000};
    float bandwidths[6] = {1, 1, 1, 1, 1, 1};
    float gains[6] = {1, 1, 1, 1, 1, 1};
};

TEST_F(TEqualizerTest, FlatSettingsWriteEverySampleBack) {
    const auto samples = RampSamples(5000, 2);
    auto take = Take(samples, 2);
    TBands b;
    ASSERT_TRUE(Equalize(*take, b.centres, b.bandwidths, b.gains, 6, 1.0f, progress));
    EXPECT_EQ(TakeSamples(*take), samples);
    EXPECT_TRUE(take->IsModified());
}

TEST_F(TEqualizerTest, OverallMinusSixDecibelsHalves) {
    auto take = Take({1000, -1000, 32767});
    TBands b;
    ASSERT_TRUE(Equalize(*take, b.centres, b.bandwidths, b.gains, 6, float(std::pow(10.0, -0.3)), progress));
    EXPECT_EQ(TakeSamples(*take), (std::vector<int16_t>{500, -500, 16415}));  // G = 1026
}

TEST_F(TEqualizerTest, BoostBandDoublesAToneAtItsCentre) {
    auto take = Take(Tone(22050, 1000, 8000));
    TBands b;
    b.gains[2] = float(PositionGain(-12));  // +6 dB, G = 4086
    ASSERT_TRUE(Equalize(*take, b.centres, b.bandwidths, b.gains, 6, 1.0f, progress));
    EXPECT_NEAR(Peak(TakeSamples(*take), 11025) / 8000, 1.995, 0.03);
}

TEST_F(TEqualizerTest, CutBandLeavesAboutATenthAndAHalfOfAToneAtItsCentre) {
    auto take = Take(Tone(22050, 2000, 20000));
    TBands b;
    b.gains[3] = float(PositionGain(30));  // −15 dB
    ASSERT_TRUE(Equalize(*take, b.centres, b.bandwidths, b.gains, 6, 1.0f, progress));
    EXPECT_NEAR(Peak(TakeSamples(*take), 11025) / 20000, 0.178, 0.01);
}

TEST_F(TEqualizerTest, BoostsAreParallelAndCutsSerial) {
    auto take = Take(Tone(22050, 300, 4000));
    TBands b;
    b.gains[1] = 2.0f;  // boost at 300 Hz
    b.gains[0] = 0.5f;  // cut at 100 Hz hits little of 300 Hz
    ASSERT_TRUE(Equalize(*take, b.centres, b.bandwidths, b.gains, 6, 1.0f, progress));
    const double gain = Peak(TakeSamples(*take), 11025) / 4000;
    EXPECT_GT(gain, 1.6);
    EXPECT_LT(gain, 2.0);
}

// The bands run block by block and side by side; every sample still comes
// out as the frame-by-frame formula gives it.
// The bands run block by block, the boosts side by side (on AVX four to a
// vector): whatever their number, the channels and the level, the result
// is the frame-by-frame formula's, sample for sample.
TEST_F(TEqualizerTest, BlockwiseBandsMatchTheFrameByFrameFormula) {
    struct TCase {
        int channels;
        float gains[6];
        float overall;
        bool loud;  // full scale, at 30 times: the largest values the bands see
    };
    const TCase cases[] = {
        {2, {2.0f, 0.3f, 3.5f, 0.6f, 1.0f, 0.1f}, 0.8f, false},  // two boosts: one vector of four lanes
        {2, {2.0f, 0.5f, 3.0f, 1.5f, 4.0f, 2.5f}, 1.0f, false},  // five boosts: three vectors
        {2, {4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 0.2f}, 30.0f, true},
        {1, {2.0f, 3.0f, 1.5f, 0.6f, 4.0f, 2.5f}, 0.8f, false},  // mono: lanes are bands
        {1, {0.5f, 0.3f, 1.0f, 0.6f, 1.0f, 0.1f}, 1.0f, false},  // cuts only
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, overall " << c.overall);
        const int nc = c.channels;
        auto samples = RampSamples(5000, nc);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = c.loud ? int16_t(i % 3 == 0 ? 32767 : i % 3 == 1 ? -32768 : 0)
                                : int16_t(samples[i] / 2 + (i * 7919 % 9000) - 4500);
        TBands b;
        std::copy(c.gains, c.gains + 6, b.gains);
        auto take = Take(samples, nc);
        take->Mark().Set(123, 4567);
        ASSERT_TRUE(Equalize(*take, b.centres, b.bandwidths, b.gains, 6, c.overall, progress));
        std::vector<std::vector<TBandPass>> filters(static_cast<size_t>(nc));
        for (int ch = 0; ch < nc; ++ch)
            for (int k = 0; k < 6; ++k)
                filters[size_t(ch)].emplace_back(44100, b.centres[k], BandQuality(c.gains[k], 1.0f));
        auto expected = samples;
        const int32_t g = int32_t(c.overall * 2048);
        const auto clamp32 = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        for (uint32_t f = 123; f < 4567; ++f)
            for (int ch = 0; ch < nc; ++ch) {
                const int32_t o = samples[f * nc + ch] * g / 2048;
                int64_t t = o;
                for (int k = 0; k < 6; ++k) {
                    const int32_t gk = int32_t(c.gains[k] * 2048);
                    if (gk > 2048) t += int64_t(filters[size_t(ch)][size_t(k)].Process(o)) * (gk - 2048) / 2048;
                }
                for (int k = 0; k < 6; ++k) {
                    const int32_t gk = int32_t(c.gains[k] * 2048);
                    if (gk >= 2048) continue;
                    const int64_t v = filters[size_t(ch)][size_t(k)].Process(clamp32(t));
                    t = ((t - v) * (2048 - gk) + t * gk) / 2048;
                }
                expected[f * nc + ch] = int16_t(std::clamp<int64_t>(t, -32768, 32767));
            }
        EXPECT_EQ(TakeSamples(*take), expected);
    }
}

// A band of no width (0 octaves, as from a hand-edited file) has no effect
// and divides by nothing.
TEST_F(TEqualizerTest, BandWithoutBandwidthHasNoEffect) {
    const auto samples = Tone(5000, 1000, 10000);
    for (const float width : {0.0f, -1.0f, NAN}) {
        auto take = Take(samples);
        TBands b;
        b.gains[2] = 4.0f;
        b.gains[3] = 0.2f;
        b.bandwidths[2] = b.bandwidths[3] = width;
        ASSERT_TRUE(Equalize(*take, b.centres, b.bandwidths, b.gains, 6, 1.0f, progress));
        EXPECT_EQ(TakeSamples(*take), samples) << width;
    }
}

TEST_F(TEqualizerTest, BandPassLimitsItsCentreAndWidthToHalfTheRate) {
    TBandPass above(22050, 20000, 0.01f);  // centre and width beyond 11025 Hz
    TBandPass zero(22050, 0, 1.0f);         // centre 0 becomes 1 Hz
    int32_t out = 0;
    // Alternating signs make a tone at half the rate, 11025 Hz, the highest there is. The last
    // call, with i = 999, returns the settled value; the sign is left out of the check.
    for (int i = 0; i < 1000; ++i) {
        out = above.Process(i % 2 ? 10000 : -10000);
        // Its output is not checked; a centre of 0 just has to run through.
        zero.Process(1000);
    }
    EXPECT_NEAR(std::abs(out), 10000, 200);  // the Nyquist tone passes at the centre
}

TEST_F(TEqualizerTest, LowPassKeepsLowAndRemovesHighFrequencies) {
    auto take = Take(Tone(20000, 200, 10000));
    ASSERT_TRUE(LowPass(*take, int32_t(0.45 * 44100), progress));
    EXPECT_NEAR(Peak(TakeSamples(*take), 2000), 10000, 60);
    auto high = Take(Tone(20000, 21500, 10000));
    ASSERT_TRUE(LowPass(*high, int32_t(0.45 * 44100), progress));
    EXPECT_LT(Peak(TakeSamples(*high), 2000), 3500);
    auto low = Take(Tone(20000, 5000, 10000));
    ASSERT_TRUE(LowPass(*low, 500, progress));
    EXPECT_LT(Peak(TakeSamples(*low), 2000), 150);
}

TEST_F(TEqualizerTest, LowPassAtTheEdgesSilencesOrPassesEverything) {
    const auto samples = RampSamples(2000, 1);
    auto take = Take(samples);
    ASSERT_TRUE(LowPass(*take, 22050, progress));
    EXPECT_EQ(TakeSamples(*take), samples);
    ASSERT_TRUE(LowPass(*take, 0, progress));
    EXPECT_EQ(TakeSamples(*take), Constant(2000, 0));
}

TEST_F(TEqualizerTest, ResponseOfAFlatBoostedSettingLiesAtSevenTenths) {
    TEqualizerResponse response(44100);
    response.Update(TEqualizerSettings().bands, -10);  // overall +10 dB
    for (const double x : {0.0, 0.3, 0.77, 1.0}) EXPECT_NEAR(response.ResponseAt(x), 0.7, 1e-6) << x;
}

TEST_F(TEqualizerTest, ResponsePeaksAtABoostedBandAndStaysInRange) {
    TEqualizerResponse response(44100);
    auto bands = TEqualizerSettings().bands;
    bands[2].position = -30;  // +15 dB at 1000 Hz
    bands[5].position = 30;   // −15 dB at 10000 Hz
    response.Update(bands, 0);
    // x = log10(f × 2000 ÷ fs) ÷ 3
    const auto at = [&](double f) { return response.ResponseAt(std::log10(f * 2000 / 44100) / 3); };
    // The curve runs from 0 at −15 dB through 0.5 at 0 dB to 1 at +15 dB. 40 Hz lies far from both
    // changed bands and stays in the middle.
    EXPECT_NEAR(at(1000), 1.0, 0.03);  // +15 dB of ±15
    EXPECT_NEAR(at(10000), 0.0, 0.02);
    EXPECT_NEAR(at(40), 0.5, 0.02);
    // A band without width drops out of the curve, so 1000 Hz falls back to the middle although
    // its position is still +15 dB.
    bands[2].bandwidth = 0;
    response.Update(bands, 0);
    EXPECT_NEAR(at(1000), 0.5, 0.02);
}

TEST_F(TEqualizerTest, FileRoundTripKeepsNegatedHalfDecibels) {
    std::array<TEqualizerFileBand, 6> bands;
    for (int i = 0; i < 6; ++i) bands[i] = {int16_t(-2 * i), std::to_string(100 * (i + 1)) + "x", 0.7f};
    bands[0].position = -12;  // +6 dB
    ASSERT_TRUE(WriteEqualizerFile(TestServices(), dir / "my.EQ", bands));
    EXPECT_EQ(ReadProfileString(dir / "my.EQ", "Tamsora", "Volume0", ""), "-12");
    EXPECT_EQ(ReadProfileString(dir / "my.EQ", "Tamsora", "CenterFreq2", ""), "300x");
    EXPECT_EQ(ReadProfileString(dir / "my.EQ", "Tamsora", "BandWidth5", ""), "700");
    const auto read = ReadEqualizerFile(dir / "my.EQ");
    EXPECT_EQ(read[0].position, -12);
    EXPECT_EQ(read[4].position, -8);
    EXPECT_EQ(read[2].centre, 300);
    EXPECT_FLOAT_EQ(read[5].bandwidth, 0.7f);
}

TEST_F(TEqualizerTest, FileWithoutKeysReadsAsDefaults) {
    // No such file was written; reading it must give usable bands and not fail. Here all six get
    // the same centre of 5000, unlike the kept settings below, where each band has its own
    // default.
    const auto read = ReadEqualizerFile(dir / "none.EQ");
    for (const auto& band : read) {
        EXPECT_EQ(band.position, 0);
        EXPECT_EQ(band.centre, 5000);
        EXPECT_FLOAT_EQ(band.bandwidth, 1.0f);
    }
}

TEST_F(TEqualizerTest, KeptSettingsInTheSettingsFile) {
    TProfile ini(dir / "tamso.ini");
    ini.SetString("Equalizer", "EQVolume1", "-7");
    ini.SetString("Equalizer", "EQCenterFreq1", "0");
    ini.SetString("Equalizer", "EQCenterFreq2", "1234");
    ini.SetString("Equalizer", "EQBandWidth3", "2500");
    TEqualizerSettings kept;
    ReadEqualizerSettings(ini, kept);
    EXPECT_EQ(kept.bands[1].position, -7);
    EXPECT_EQ(kept.bands[1].centre, 300);  // 0 gives the band's default
    EXPECT_EQ(kept.bands[2].centre, 1234);
    EXPECT_EQ(kept.bands[5].centre, 10000);
    EXPECT_FLOAT_EQ(kept.bands[3].bandwidth, 2.5f);
    EXPECT_FLOAT_EQ(kept.bands[0].bandwidth, 1.0f);
    // A second file, so that the values found in it can only have come from kept. Defaults are
    // written too: the centre of band 0 had no key in the first file.
    TProfile out(dir / "out.ini");
    WriteEqualizerSettings(out, kept);
    EXPECT_EQ(out.GetString("Equalizer", "EQVolume1", ""), "-7");
    EXPECT_EQ(out.GetString("Equalizer", "EQBandWidth3", ""), "2500");
    EXPECT_EQ(out.GetString("Equalizer", "EQCenterFreq0", ""), "100");
}

}  // namespace
