// Through a real sound server: the playlist window plays into a PulseAudio
// null sink while a second take records the sink's monitor. Needs the
// server of scripts/pulse-null-sink.sh.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "core/temp_dir.h"
#include "playlist/playlist_file.h"
#include "widgets/wave_notify_poster.h"
#include "playlist_ui_test_support.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr double kToneHz = 1000;
constexpr int16_t kAmplitude = 16384;

// Hands the recording take its notifications on the GUI thread.
class TRecorder : public QObject {
public:
    explicit TRecorder(TSample& take) : take_(take), poster_(*this) {}
    TWaveNotifySink& Sink() { return poster_; }

protected:
    bool event(QEvent* event) override {
        if (event->type() != TWaveNotifyEvent::EventType()) return QObject::event(event);
        take_.Transport().OnRecordBufferDone(static_cast<TWaveNotifyEvent*>(event)->Notification().transfer);
        return true;
    }

private:
    TSample& take_;
    TWaveNotifyPoster poster_;
};

void RunEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Serves events until the recording's device has given frame on, at most a generous while.
bool RecordUntil(TSample& recorded, uint32_t frame) {
    QElapsedTimer waited;
    waited.start();
    while (recorded.Transport().RecordPosition() < frame) {
        if (waited.elapsed() > 30000) return false;
        RunEvents(5);
    }
    return true;
}

// One test for all cases: two of them at once would share the sink.
class PlayListLoopbackTest : public TAppTest {
protected:
    void SetUp() override {
        TAppTest::SetUp();
        TAMSORA_REQUIRE(std::getenv("PULSE_SERVER"), "no PulseAudio server (see scripts/pulse-null-sink.sh)");
        devices = std::make_unique<TAudioDevices>(TVirtualDeviceSet{}, true);
        input = devices->FindRealDevice(true, "pulse");
        output = devices->FindRealDevice(false, "pulse");
        TAMSORA_REQUIRE(input >= 0 && output >= 0, "PortAudio sees no \"pulse\" device");
        const TPcmFormat format = TPcmFormat::Make(kRate, 16, 2);
        std::vector<int16_t> tone;
        for (uint32_t f = 0; f < kRate; ++f) {
            const auto v = int16_t(kAmplitude * std::sin(2 * std::numbers::pi * kToneHz * f / kRate));
            tone.insert(tone.end(), {v, v});
        }
        take = MakeTake(dir.Path(), format, tone);
    }
    // The left channel of the monitor while the list plays.
    std::vector<int16_t> PlayAndRecord(const TPlayList& list) {
        const std::filesystem::path file = dir / "list.plf";
        EXPECT_TRUE(SavePlayList(AppTestContext(), list, file));
        TPlayListWindow window(*take, QStringLiteral("Playlist - tone"), *devices, output, program_.playlistEvents, file);
        const TPcmFormat format = take->Format();
        TSample recorded(AppTestContext(), &format, ClaimTestTakeNumber(dir.Path()), dir.Path(), false, false);
        TRecorder recorder(recorded);
        EXPECT_TRUE(recorded.Transport().StartRecording(*devices, recorder.Sink(), input));
        // The monitor delivers before the list plays, and goes on for 0.4 s after it ended.
        EXPECT_TRUE(RecordUntil(recorded, kRate * 3 / 10));
        window.Play();
        EXPECT_TRUE(RecordUntil(recorded, recorded.Transport().RecordPosition() + kRate * 4 / 10));
        recorded.Transport().StopRecording();
        QElapsedTimer waited;
        waited.start();
        while (recorded.Transport().State() != kTransportIdle && waited.elapsed() < 30000) RunEvents(5);
        EXPECT_EQ(recorded.Transport().State(), kTransportIdle);
        const std::vector<int16_t> samples = TakeSamples(recorded);
        std::vector<int16_t> left;
        for (size_t i = 0; i < samples.size(); i += 2) left.push_back(samples[i]);
        return left;
    }

    // Frames [first, last) where the tone sounds, from frame from on; the
    // half-amplitude threshold misses a twelfth of a period at each end.
    static std::pair<uint32_t, uint32_t> ToneBurst(const std::vector<int16_t>& left, uint32_t from) {
        uint32_t first = from;
        while (first < left.size() && std::abs(left[first]) < kAmplitude / 2) ++first;
        uint32_t last = first;
        // The burst ends where no loud sample follows for 5 ms.
        for (uint32_t f = first; f < left.size() && f < last + kRate / 200; ++f)
            if (std::abs(left[f]) >= kAmplitude / 2) last = f + 1;
        return {first, last};
    }

    TTempDir dir;
    std::unique_ptr<TAudioDevices> devices;
    std::unique_ptr<TSample> take;
    int input = -1, output = -1;
};

TEST_F(PlayListLoopbackTest, AdjacentSegmentsJoinWithoutGapsAndAPauseIsSilence) {
    {
        SCOPED_TRACE("three adjacent segments");
        TPlayList list;
        AddSegment(list, 0, 10000);
        AddSegment(list, 10000, 23333);
        AddSegment(list, 23333, 40000);
        const std::vector<int16_t> left = PlayAndRecord(list);
        const auto [first, last] = ToneBurst(left, 0);
        ASSERT_LT(first, left.size()) << "no tone in the monitor recording";
        EXPECT_NEAR(double(last - first), 40000 - kRate / kToneHz / 6, 3);
        // Every rising zero crossing follows the previous one after one period.
        double worst = 0;
        uint32_t lastRise = 0;
        for (uint32_t f = first + 1; f < last; ++f) {
            if (left[f - 1] < 0 && left[f] >= 0) {
                if (lastRise) worst = std::max(worst, std::abs(double(f - lastRise) - kRate / kToneHz));
                lastRise = f;
            }
        }
        EXPECT_LE(worst, 1.5);
    }
    {
        SCOPED_TRACE("a 500 ms pause");
        TPlayList list;
        AddSegment(list, 0, 22050);
        AddPause(list, 500);
        AddSegment(list, 0, 22050);
        const std::vector<int16_t> left = PlayAndRecord(list);
        const auto [first, end] = ToneBurst(left, 0);
        ASSERT_LT(first, left.size()) << "no tone in the monitor recording";
        EXPECT_NEAR(double(end - first), 22050 - kRate / kToneHz / 6, 3);
        const auto [second, secondEnd] = ToneBurst(left, end);
        ASSERT_LT(second, left.size()) << "no second tone";
        EXPECT_NEAR(double(secondEnd - second), 22050 - kRate / kToneHz / 6, 3);
        // The threshold shortens the silence by a twelfth of a period at each side.
        const double silenceMs = (double(second - end) - kRate / kToneHz / 6) * 1000 / kRate;
        std::printf("[ loopback ] silence between the segments: %.1f ms\n", silenceMs);
        // The device opened again after the pause adds its start-up latency:
        // about 16 ms on an idle machine, more under load. A sanitizer build
        // reacts too slowly for an upper bound to mean anything.
        EXPECT_GE(silenceMs, 490);
#if !defined(__SANITIZE_ADDRESS__)
        EXPECT_LE(silenceMs, 540);
#endif
    }
}

}  // namespace
