// The level meters fed from the buffers the engine moves: recording and
// playback through the virtual devices, and the input monitor.
#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "core/input_monitor.h"
#include "core/level_meter.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kPeriod = 100;  // 441 Hz: every 10 ms block holds whole peaks

struct TToneCase {
    TWaveShape shape;
    uint16_t bits;
    double peakDb, rmsDb;
};

// A 16384 sine and square in 16 and 8 bits (which hold ±16384 exactly).
const TToneCase kTones[] = {
    {TWaveShape::Sine, 16, -6.021, -9.031},
    {TWaveShape::Square, 16, -6.021, -6.021},
    {TWaveShape::Sine, 8, -6.021, -9.031},
    {TWaveShape::Square, 8, -6.021, -6.021},
};

std::string Name(const TToneCase& c) {
    return std::string(c.shape == TWaveShape::Sine ? "sine " : "square ") + std::to_string(c.bits) + " bits";
}

void ExpectLevels(const TLevelMeter& meter, const TToneCase& c) {
    // An 8-bit sine's samples are rounded down to whole steps of 256, which
    // takes about 0.02 dB off its RMS.
    const double rmsTolerance = c.bits == 8 && c.shape == TWaveShape::Sine ? 0.04 : 0.01;
    for (int channel = 0; channel < meter.Channels(); ++channel) {
        EXPECT_NEAR(TLevelMeter::Decibels(meter.Level(channel).peak), c.peakDb, 0.01) << channel;
        EXPECT_NEAR(TLevelMeter::Decibels(meter.Level(channel).rms), c.rmsDb, rmsTolerance) << channel;
        EXPECT_FALSE(meter.Level(channel).clipped);
    }
}

class MeterTest : public TVirtualDeviceTest {
protected:
    // Input 0: a WAVE file of seconds of the tone; output 0: discard. What
    // an earlier case's devices still posted goes first: a new take's
    // transfers are tagged from 1 again.
    void InstallTone(const TToneCase& c, uint32_t seconds) {
        while (queue.Take(std::chrono::milliseconds(0))) {
        }
        const TPcmFormat format = TPcmFormat::Make(kRate, c.bits, 2);
        WriteFileBytes(dir / "tone.wav",
                       MakeWaveImage(format, ToneSamples(c.shape, 16384, kPeriod, kRate * seconds, 2)));
        TVirtualDeviceSet set;
        set.inputs.push_back({TVirtualInput::TKind::File, 0, dir / "tone.wav", 0});
        set.outputs.push_back({});
        Install(set);
    }
};

TEST_F(MeterTest, RecordingMetersEachBufferAsItComesBack) {
    for (const TToneCase& c : kTones) {
        SCOPED_TRACE(Name(c));
        InstallTone(c, 3);
        const TPcmFormat format = TPcmFormat::Make(kRate, c.bits, 2);
        auto take = EmptyTake(format);
        TLevelMeter meter;
        take->Transport().SetMeter(&meter);
        ASSERT_TRUE(take->Transport().StartRecording(*devices, queue, 0));
        // Half a second of buffers is more than the RMS window.
        const uint32_t buffers = kRate / 2 * format.blockAlign / TSampleTransport::kRecordBufferBytes + 1;
        for (uint32_t i = 0; i < buffers; ++i) {
            bool finished = true;
            ASSERT_TRUE(DeliverOne(queue, *take, finished));
            ASSERT_FALSE(finished);
        }
        ExpectLevels(meter, c);
        take->Transport().StopRecording();
        ASSERT_GT(DeliverUntilFinished(queue, *take), 0);
    }
}

TEST_F(MeterTest, PlaybackMetersWhatTheDeviceHasPlayed) {
    for (const TToneCase& c : kTones) {
        SCOPED_TRACE(Name(c));
        InstallTone(c, 1);
        const TPcmFormat format = TPcmFormat::Make(kRate, c.bits, 2);
        std::vector<int16_t> samples(kRate, 0);  // half a second of silence first
        const std::vector<int16_t> tone = ToneSamples(c.shape, 16384, kPeriod, kRate * 2, 2);
        samples.insert(samples.end(), tone.begin(), tone.end());
        auto take = MakeTake(dir.Path(), format, samples);
        TLevelMeter meter;
        take->Transport().SetMeter(&meter);
        const uint32_t start = 0, end = take->Length();
        const int16_t repeats = 1;
        ASSERT_TRUE(take->Transport().StartPlayback(*devices, queue, 0, &start, &end, &repeats, 1));
        // The buffers are queued, not yet played: nothing heard.
        meter.Advance(0);
        EXPECT_EQ(meter.Level(0).peak, 0.0);
        // The silence alone shows nothing; then the tone.
        meter.Advance(kRate / 2);
        EXPECT_EQ(meter.Level(0).peak, 0.0);
        bool finished = false;
        while (take->Transport().PlayPosition(false) < kRate && !finished) ASSERT_TRUE(DeliverOne(queue, *take, finished));
        meter.Advance(take->Transport().PlayPosition(false));
        ExpectLevels(meter, c);
        take->Transport().StopPlayback();
        if (!finished) {
            ASSERT_GT(DeliverUntilFinished(queue, *take), 0);
        }
    }
}

TEST_F(MeterTest, MonitorShowsTheInputWithoutRecording) {
    for (const TToneCase& c : kTones) {
        SCOPED_TRACE(Name(c));
        InstallTone(c, 3);
        const TPcmFormat format = TPcmFormat::Make(kRate, c.bits, 2);
        TLevelMeter meter;
        TInputMonitor monitor;
        ASSERT_TRUE(monitor.Start(TestServices(), *devices, queue, 0, format, meter));
        EXPECT_TRUE(monitor.Running());
        // Each buffer goes back to the device: more come back than the ring holds.
        const int buffers = int(0.5 / TInputMonitor::kBufferSeconds) + 1;
        for (int i = 0; i < buffers; ++i) {
            const auto notification = queue.Take(10s);
            ASSERT_TRUE(notification);
            monitor.OnBufferDone(notification->transfer);
        }
        ExpectLevels(meter, c);
        monitor.Stop();
        EXPECT_FALSE(monitor.Running());
        EXPECT_EQ(meter.Level(0).peak, 0.0);
        // What the stopped device still returned changes nothing.
        while (const auto late = queue.Take(0ms)) monitor.OnBufferDone(late->transfer);
        EXPECT_EQ(meter.Level(0).peak, 0.0);
    }
}

TEST_F(MeterTest, MonitorOfADeviceThatRefusesSaysSo) {
    InstallTone(kTones[0], 1);
    TLevelMeter meter;
    TInputMonitor monitor;
    // The file holds 16-bit stereo; the device refuses 8-bit mono.
    EXPECT_FALSE(monitor.Start(TestServices(), *devices, queue, 0, TPcmFormat::Make(kRate, 8, 1), meter));
    EXPECT_FALSE(monitor.Running());
    EXPECT_EQ(TestContext().errors,
              std::vector<std::string>{
                  "Cannot find any ready audio input devices capable of recording with the specified sample format."});
}

}  // namespace
