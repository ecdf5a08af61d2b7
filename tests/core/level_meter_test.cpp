#include <gtest/gtest.h>

#include <cmath>

#include "core/level_meter.h"
#include "test_support.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kPeriod = 100;  // 441 Hz

// The bytes of interleaved samples as the take's file holds them.
std::vector<uint8_t> Bytes(const TPcmFormat& format, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> image = MakeWaveImage(format, samples);
    return {image.begin() + kWaveHeaderBytes, image.begin() + kWaveHeaderBytes + samples.size() * format.BytesPerSample()};
}

double Db(double level) { return TLevelMeter::Decibels(level); }

struct TToneCase {
    TWaveShape shape;
    uint16_t bits;
    int16_t amplitude;
    double peakDb, rmsDb;
};

// An 8-bit sine's samples are rounded down to whole steps of 256, which takes
// about 0.02 dB off its RMS.
double RmsTolerance(const TToneCase& c) { return c.bits == 8 && c.shape == TWaveShape::Sine ? 0.04 : 0.01; }

// A sine peaks 3.01 dB above its RMS, a square not at all; 8 bits give the
// same peaks for amplitudes they hold exactly.
TEST(LevelMeter, PeakAndRmsOfSinesAndSquaresIn8And16Bits) {
    const TToneCase cases[] = {
        {TWaveShape::Sine, 16, 16384, -6.021, -9.031},  {TWaveShape::Square, 16, 16384, -6.021, -6.021},
        {TWaveShape::Sine, 8, 16384, -6.021, -9.031},   {TWaveShape::Square, 8, 8192, -12.041, -12.041},
        {TWaveShape::Sine, 16, 32767, -0.0003, -3.011}, {TWaveShape::Square, 16, 1036, -30.0, -30.0},
    };
    for (const TToneCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.shape == TWaveShape::Sine ? "sine " : "square ") << c.bits << " bits "
                                        << c.amplitude);
        const TPcmFormat format = TPcmFormat::Make(kRate, c.bits, 2);
        TLevelMeter meter;
        meter.Start(format);
        const std::vector<uint8_t> bytes = Bytes(format, ToneSamples(c.shape, c.amplitude, kPeriod, kRate, 2));
        meter.Feed(bytes.data(), uint32_t(bytes.size()));
        meter.AdvanceAll();
        ASSERT_EQ(meter.Channels(), 2);
        for (int channel = 0; channel < 2; ++channel) {
            EXPECT_NEAR(Db(meter.Level(channel).peak), c.peakDb, 0.01);
            EXPECT_NEAR(Db(meter.Level(channel).rms), c.rmsDb, RmsTolerance(c));
            EXPECT_NEAR(Db(meter.Level(channel).hold), c.peakDb, 0.01);
        }
    }
}

// The level a player hears is the device position's: what is fed ahead of it does not count yet.
TEST(LevelMeter, PlaybackCountsOnlyWhatHasBeenHeard) {
    const TPcmFormat format = TPcmFormat::Make(kRate, 16, 1);
    TLevelMeter meter;
    meter.Start(format);
    std::vector<int16_t> samples(kRate / 2, 0);
    const std::vector<int16_t> loud = ToneSamples(TWaveShape::Square, 16384, kPeriod, kRate / 2, 1);
    samples.insert(samples.end(), loud.begin(), loud.end());
    const std::vector<uint8_t> bytes = Bytes(format, samples);
    meter.Feed(bytes.data(), uint32_t(bytes.size()));
    meter.Advance(kRate / 2);
    EXPECT_EQ(meter.Level(0).peak, 0.0);
    meter.Advance(kRate / 2 + kRate / 10);
    EXPECT_NEAR(Db(meter.Level(0).peak), -6.021, 0.01);
    // A third of the RMS window is loud so far.
    EXPECT_NEAR(Db(meter.Level(0).rms), -6.021 + 10 * std::log10(1.0 / 3), 0.05);
}

// A frame split between two buffers (a device's odd buffer length) counts once, whole.
TEST(LevelMeter, FramesSplitBetweenBuffersAreJoined) {
    const TPcmFormat format = TPcmFormat::Make(kRate, 16, 2);
    const std::vector<uint8_t> bytes = Bytes(format, ToneSamples(TWaveShape::Sine, 20000, kPeriod, kRate, 2));
    TLevelMeter whole, pieces;
    whole.Start(format);
    pieces.Start(format);
    whole.Feed(bytes.data(), uint32_t(bytes.size()));
    for (size_t at = 0; at < bytes.size(); at += 1001)
        pieces.Feed(bytes.data() + at, uint32_t(std::min<size_t>(1001, bytes.size() - at)));
    whole.AdvanceAll();
    pieces.AdvanceAll();
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(pieces.Level(c).peak, whole.Level(c).peak);
        EXPECT_DOUBLE_EQ(pieces.Level(c).rms, whole.Level(c).rms);
    }
}

// After the sound stops the peak falls 20 dB a second; the hold stays 2
// seconds, then follows the peak.
TEST(LevelMeter, PeakFallsAndHoldWaits) {
    const TPcmFormat format = TPcmFormat::Make(kRate, 16, 1);
    TLevelMeter meter;
    meter.Start(format);
    const std::vector<uint8_t> loud = Bytes(format, ToneSamples(TWaveShape::Square, 16384, kPeriod, kRate / 10, 1));
    const std::vector<uint8_t> quiet = Bytes(format, std::vector<int16_t>(kRate / 2, 0));
    meter.Feed(loud.data(), uint32_t(loud.size()));
    meter.Feed(quiet.data(), uint32_t(quiet.size()));
    meter.AdvanceAll();
    EXPECT_NEAR(Db(meter.Level(0).peak), -6.021 - 10, 0.1);
    EXPECT_NEAR(Db(meter.Level(0).hold), -6.021, 0.01);
    EXPECT_EQ(meter.Level(0).rms, 0.0);  // the last 300 ms were silent
    for (int i = 0; i < 4; ++i) meter.Feed(quiet.data(), uint32_t(quiet.size()));
    meter.AdvanceAll();
    EXPECT_LT(Db(meter.Level(0).hold), -40);
}

// Full scale lights the channel's clip indicator; it stays lit through
// silence, the end of the stream and the next stream, until reset.
TEST(LevelMeter, ClipStaysLitUntilReset) {
    const struct {
        uint16_t bits;
        int16_t sample;
        bool clips;
    } cases[] = {{16, 32767, true}, {16, -32768, true}, {16, 32766, false}, {8, 32512, true}, {8, -32768, true},
                 {8, 32256, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.sample);
        const TPcmFormat format = TPcmFormat::Make(kRate, c.bits, 2);
        TLevelMeter meter;
        meter.Start(format);
        std::vector<int16_t> samples(2000, 0);
        samples[501] = c.sample;  // frame 250, right channel
        const std::vector<uint8_t> bytes = Bytes(format, samples);
        meter.Feed(bytes.data(), uint32_t(bytes.size()));
        meter.AdvanceAll();
        EXPECT_FALSE(meter.Level(0).clipped);
        EXPECT_EQ(meter.Level(1).clipped, c.clips);
        EXPECT_EQ(meter.AnyClipped(), c.clips);
        meter.Silence();
        meter.Start(format);
        EXPECT_EQ(meter.Level(1).clipped, c.clips);
        EXPECT_EQ(meter.Level(1).peak, 0.0);
        meter.ResetClip();
        EXPECT_FALSE(meter.AnyClipped());
    }
}

// A stream nobody advances keeps a bounded number of blocks.
TEST(LevelMeter, UnheardBlocksAreBounded) {
    const TPcmFormat format = TPcmFormat::Make(8000, 8, 1);
    TLevelMeter meter;
    meter.Start(format);
    const std::vector<uint8_t> bytes = Bytes(format, ToneSamples(TWaveShape::Square, 8192, 80, 8000, 1));
    for (int second = 0; second < 60; ++second) meter.Feed(bytes.data(), uint32_t(bytes.size()));
    // The oldest blocks were counted when the bound was reached.
    EXPECT_NEAR(Db(meter.Level(0).peak), -12.041, 0.01);
}

}  // namespace
