#include <gtest/gtest.h>

#include <cmath>

#include "ui/effects/dialog_values.h"
#include "ui/effects/response_plot.h"

namespace {

TEST(DialogValues, FieldsShowPositionsInTheirUnits) {
    namespace u = value_units;
    namespace r = dialog_ranges;
    const struct {
        TValueUnit unit;
        int position;
        double value;
    } cases[] = {
        {u::kHalfDecibels, -1, -0.5}, {u::kHalfDecibels, 60, 30}, {u::kEchoDelay, 20, 200}, {u::kTenthsMs, 5, 0.5},
        {u::kBandGain, -12, 6},      {u::kBandGain, 30, -15},    {u::kOverallGain, 3, -3}, {u::kCents, -50, -100},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(FieldValue(c.unit, c.position), c.value) << c.position;
        EXPECT_EQ(FieldPosition(c.unit, c.value, {-1000, 1000}), c.position) << c.value;
    }
    // A band at 0 dB is "0.0", not "-0.0".
    EXPECT_FALSE(std::signbit(FieldValue(u::kBandGain, 0)));
    // A typed value goes to the nearest position inside the range.
    EXPECT_EQ(FieldPosition(u::kEchoDelay, 14, r::kEchoDelay), 1);
    EXPECT_EQ(FieldPosition(u::kEchoDelay, 16, r::kEchoDelay), 2);
    EXPECT_EQ(FieldPosition(u::kEchoDelay, 5000, r::kEchoDelay), 200);
    EXPECT_EQ(FieldPosition(u::kBandGain, 40, r::kBand), -30);
    EXPECT_EQ(FieldRange(u::kBandGain, r::kBand), std::make_pair(-15.0, 15.0));
    EXPECT_EQ(FieldRange(u::kEchoDelay, r::kEchoDelay), std::make_pair(10.0, 2000.0));
    EXPECT_EQ(FixedText(0.25), "0.2");
    EXPECT_EQ(FixedText(1.05), "1.1");
}

TEST(DialogValues, PeakAndLoudnessTexts) {
    EXPECT_EQ(PeakText(23197), "Peak: -3.0 dBFS, +3.0 dB reaches 0 dBFS");
    EXPECT_EQ(PeakText(32768), "Peak: 0.0 dBFS, +0.0 dB reaches 0 dBFS");
    EXPECT_EQ(PeakText(0), "Peak: silence");
    // With the gain the dialog's values give, what it makes of the peak.
    struct TCase {
        int32_t peak;
        double gainDb;
        const char* text;
    };
    for (const TCase& c : {
             TCase{9227, 20, "Peak: -11.0 dBFS, +11.0 dB reaches 0 dBFS; +20.0 dB takes it to +9.0 dBFS and clips"},
             TCase{9227, 10.5, "Peak: -11.0 dBFS, +11.0 dB reaches 0 dBFS; +10.5 dB takes it to -0.5 dBFS"},
             TCase{9227, 11.0, "Peak: -11.0 dBFS, +11.0 dB reaches 0 dBFS; +11.0 dB takes it to +0.0 dBFS"},
             TCase{9227, -6, "Peak: -11.0 dBFS, +11.0 dB reaches 0 dBFS; -6.0 dB takes it to -17.0 dBFS"},
             TCase{32768, 0.5, "Peak: 0.0 dBFS, +0.0 dB reaches 0 dBFS; +0.5 dB takes it to +0.5 dBFS and clips"},
             TCase{0, 30, "Peak: silence"},
         }) {
        EXPECT_EQ(PeakText(c.peak, c.gainDb), c.text) << c.gainDb;
        EXPECT_EQ(GainClips(c.peak, c.gainDb), std::string(c.text).ends_with("clips")) << c.gainDb;
    }
    EXPECT_EQ(LoudnessText(-18.26), "Integrated loudness: -18.3 LUFS");
    EXPECT_EQ(LoudnessText(-HUGE_VAL), "Integrated loudness: too short or too quiet to measure");
    EXPECT_EQ(NormalizePosition(-1.0f), -2);
    EXPECT_EQ(NormalizePosition(-80.0f), dialog_ranges::kNormalizePeak.minimum);
    EXPECT_EQ(NormalizePeak(-2), -1.0f);
}

TEST(DialogValues, HalfDecibelPositionsGiveLinearFactors) {
    EXPECT_NEAR(HalfDecibelFactor(-20), std::pow(10.0, -0.5), 1e-6);  // compressor −10 dB: 0.316
    EXPECT_NEAR(HalfDecibelFactor(-12), 0.501, 1e-3);                // stereo and mix −6 dB
    EXPECT_NEAR(HalfDecibelFactor(60), 31.6228, 1e-3);
}

// A value written by OK gives the same position when the dialog reopens.
TEST(DialogValues, KeptValuesGiveTheirPositionsBack) {
    for (int p = 1; p <= 200; ++p) EXPECT_EQ(EchoDelayPosition(EchoDelay(p)), p);
    for (int p = 3; p <= 150; ++p) EXPECT_EQ(ReverbTimePosition(ReverbTime(p)), p);
    for (int p = 0; p <= 100; ++p) EXPECT_EQ(ReverbLevelPosition(ReverbLevel(p)), p);
    for (int p = -15; p <= 15; ++p) EXPECT_EQ(OverallPosition(OverallGain(p)), p);
    EXPECT_EQ(EchoDelayPosition(0.2f), 20);
    EXPECT_EQ(ReverbTimePosition(1.5f), 15);
    EXPECT_EQ(ReverbLevelPosition(0.3f), 30);
    EXPECT_EQ(OverallPosition(1.0f), 0);
}

TEST(DialogValues, CompressorRatios) {
    const float expected[] = {0.5f, 0.25f, 0.125f, 0.0f};
    for (size_t i = 0; i < kRatioButtons.size(); ++i) EXPECT_EQ(CompressorRatio(kRatioButtons[i]), expected[i]);
}

TEST(DialogValues, NewDurationOfTheMarkedRange) {
    EXPECT_EQ(NewDurationText(150, 44100, 44100, TTimeFormat::Smpte(25)), "New duration : 00:00:01:12");
    EXPECT_EQ(NewDurationText(100, 22050, 22050, TTimeFormat::Smpte(30)), "New duration : 00:00:01:00");
    EXPECT_EQ(NewDurationText(150, 44100, 44100, TTimeFormat::Clock()), "New duration : 0:00:01.500");
    // A long range at 200 % does not overflow: 2 × 30 minutes.
    EXPECT_EQ(NewDurationText(200, 44100u * 1800, 44100, TTimeFormat::Smpte(25)), "New duration : 01:00:00:00");
}

TEST(DialogValues, IntervalNames) {
    EXPECT_STREQ(IntervalNames()[0], "Prime");
    EXPECT_STREQ(IntervalNames()[7], "Fifth");
    EXPECT_STREQ(IntervalNames()[12], "Octave");
}

TEST(DialogValues, EqualizerListsAndLabels) {
    EXPECT_EQ(BandwidthIndex(1.0f), kResetBandwidthIndex);
    EXPECT_STREQ(BandwidthChoices()[kResetBandwidthIndex], "1.0");
    EXPECT_EQ(BandwidthIndex(0.3f), 0);
    EXPECT_EQ(BandwidthIndex(3.0f), 12);
    EXPECT_EQ(BandwidthIndex(1.2f), -1);  // not a list value: no selection
    EXPECT_EQ(FrequencyLabels(22050), (std::array<std::string, 4>{"11 Hz", "110 Hz", "1102 Hz", "11025 Hz"}));
    EXPECT_EQ(DecibelLabels(0), (std::array<std::string, 3>{"15 dB", "0 dB", "-15 dB"}));
    EXPECT_EQ(DecibelLabels(-10), (std::array<std::string, 3>{"25 dB", "0 dB", "-25 dB"}));
}

TEST(DialogValues, CentreFieldValues) {
    EXPECT_EQ(CentreValue("440"), 440);
    EXPECT_EQ(CentreValue("  1000 Hz"), 1000);
    EXPECT_EQ(CentreValue("abc"), 0);
    EXPECT_EQ(CentreValue(""), 0);
    EXPECT_EQ(CentreValue("   "), 0);
    EXPECT_EQ(CentreValue("99999999999"), 32767);
}

TEST(ResponsePlot, PolylineEveryFivePixelsToTheRightEdge) {
    const auto points = ResponsePolyline(102, 52, [](double) { return 0.5f; });  // h 50, w 100
    ASSERT_EQ(points.size(), 22u);  // the start, k = 0, 5, … 95, the end
    EXPECT_EQ(points.front(), (std::pair<int, int>{1, 26}));
    EXPECT_EQ(points[2], (std::pair<int, int>{6, 26}));
    EXPECT_EQ(points.back(), (std::pair<int, int>{101, 26}));
    const auto top = ResponsePolyline(102, 52, [](double x) { return float(x); });
    EXPECT_EQ(top.front().second, 51);  // 0 at the bottom
    EXPECT_EQ(top.back().second, 1);    // 1 at the top
    EXPECT_EQ(top[11], (std::pair<int, int>{51, 26}));  // x = 50 ÷ 100
}

}  // namespace
