// Through a real sound server: a take played into a PulseAudio null sink is
// recorded from the sink's monitor by a second take, both through PortAudio
// and the engine. Needs the server of scripts/pulse-null-sink.sh.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <numbers>

#include "core/temp_dir.h"
#include "audio_test_support.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kRate = 44100;
constexpr double kToneHz = 1000;
constexpr int16_t kAmplitude = 16384;

struct TTransfer {
    TWaveNotificationQueue queue;
    TSample* take;
};

// Hands both takes their notifications for the given time, or until done().
void Serve(TTransfer& a, TTransfer& b, std::chrono::milliseconds time, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < deadline && !done()) {
        for (TTransfer* t : {&a, &b}) {
            bool finished = false;
            DeliverOne(t->queue, *t->take, finished, 2ms);
        }
    }
}

struct TLoopbackCase {
    const char* name;
    std::vector<uint32_t> starts, ends;  // frames of the 1.5 s tone take
};

// One test for all cases: two of them at once would share the sink.
class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        TAMSORA_REQUIRE(std::getenv("PULSE_SERVER"), "no PulseAudio server (see scripts/pulse-null-sink.sh)");
        devices = std::make_unique<TAudioDevices>(TVirtualDeviceSet{}, true);
        input = devices->FindRealDevice(true, "pulse");
        output = devices->FindRealDevice(false, "pulse");
        TAMSORA_REQUIRE(input >= 0 && output >= 0, "PortAudio sees no \"pulse\" device");
    }

    void PlayAndRecord(const TLoopbackCase& c);

    TTempDir dir;
    std::unique_ptr<TAudioDevices> devices;
    int input = -1, output = -1;
};

void LoopbackTest::PlayAndRecord(const TLoopbackCase& c) {
    const TPcmFormat format = TPcmFormat::Make(kRate, 16, 2);
    const uint32_t toneFrames = kRate * 3 / 2;
    std::vector<int16_t> tone;
    for (uint32_t f = 0; f < toneFrames; ++f) {
        const auto v = int16_t(kAmplitude * std::sin(2 * std::numbers::pi * kToneHz * f / kRate));
        tone.insert(tone.end(), {v, v});
    }
    auto played = MakeTake(dir.Path(), format, tone);
    auto recorded =
        std::make_unique<TSample>(TestServices(), &format, ClaimTestTakeNumber(dir.Path()), dir.Path(), false, false);
    TTransfer play{{}, played.get()}, record{{}, recorded.get()};

    ASSERT_TRUE(recorded->Transport().StartRecording(*devices, record.queue, input));
    // The monitor delivers before the tone plays, and goes on for 0.4 s after it ended.
    const auto recordedUpTo = [&](uint32_t frame) { return [&, frame] { return recorded->Transport().RecordPosition() >= frame; }; };
    Serve(play, record, 30s, recordedUpTo(kRate * 3 / 10));
    const uint32_t recordAtStart = recorded->Transport().RecordPosition();
    const std::vector<int16_t> repeats(c.starts.size(), 1);
    ASSERT_TRUE(played->Transport().StartPlayback(*devices, play.queue, output, c.starts.data(), c.ends.data(), repeats.data(),
                                      int16_t(c.starts.size())));
    Serve(play, record, 30s, [&] { return played->Transport().State() == kTransportIdle; });
    ASSERT_EQ(played->Transport().State(), kTransportIdle);
    Serve(play, record, 30s, recordedUpTo(recorded->Transport().RecordPosition() + kRate * 4 / 10));
    recorded->Transport().StopRecording();
    Serve(play, record, 30s, [&] { return recorded->Transport().State() == kTransportIdle; });
    ASSERT_EQ(recorded->Transport().State(), kTransportIdle);

    const std::vector<int16_t> samples = TakeSamples(*recorded);
    const uint32_t frames = uint32_t(samples.size() / 2);
    const auto left = [&](uint32_t f) { return int(samples[2 * f]); };
    uint32_t onset = 0;
    while (onset < frames && std::abs(left(onset)) < kAmplitude / 2) ++onset;
    ASSERT_LT(onset, frames) << "no tone in the monitor recording";
    uint32_t end = frames;
    while (end > onset && std::abs(left(end - 1)) < kAmplitude / 2) --end;
    std::printf("[ loopback ] %s: first sound %.1f ms after StartPlayback\n", c.name,
                (double(onset) - recordAtStart) * 1000.0 / kRate);

    // The tone lasts exactly as long as the segments; the half-amplitude
    // threshold misses the first and last twelfth of a period.
    uint32_t expectedFrames = 0;
    for (size_t i = 0; i < c.starts.size(); ++i) expectedFrames += c.ends[i] - c.starts[i];
    EXPECT_NEAR(double(end - onset), expectedFrames - kRate / kToneHz / 6, 3);

    // Level and frequency, and no gap or slip: every rising zero crossing
    // follows the previous one after one period.
    int peak = 0;
    uint32_t lastRise = 0, rises = 0;
    double worstPeriodError = 0;
    for (uint32_t f = onset + 1; f < end; ++f) {
        peak = std::max(peak, std::abs(left(f)));
        if (left(f - 1) < 0 && left(f) >= 0) {
            if (lastRise) worstPeriodError = std::max(worstPeriodError, std::abs(double(f - lastRise) - kRate / kToneHz));
            lastRise = f;
            ++rises;
        }
    }
    EXPECT_NEAR(peak, kAmplitude, kAmplitude * 0.02);
    EXPECT_NEAR(rises * kRate / double(end - onset), kToneHz, 2);
    EXPECT_LE(worstPeriodError, 1.5);
    for (uint32_t f = onset; f < end; ++f) ASSERT_EQ(samples[2 * f], samples[2 * f + 1]) << f;
}

TEST_F(LoopbackTest, MonitorRecordsTheToneContinuouslyAtItsLevel) {
    const TLoopbackCase cases[] = {{"one segment", {0}, {66150}}, {"two segments", {0, 33333}, {33333, 66150}}};
    for (const TLoopbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlayAndRecord(c);
    }
}

}  // namespace
