// Through a real sound server: one sample window plays a tone into the
// PulseAudio null sink while another records the sink's monitor, both
// through their Play and Record commands. Needs the server of
// scripts/pulse-null-sink.sh.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>

#include "audio/audio_devices.h"
#include "core/app_context.h"
#include "core/sample.h"
#include "view/settings.h"
#include "core/temp_dir.h"
#include "sample_window_fixture.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr int16_t kAmplitude = 16384;

// Serves events until done holds, at most a generous while.
bool ServeUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 30000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool ServeUntil(TSample& take, int16_t transport) {
    return ServeUntil([&] { return take.Transport().State() == transport; });
}

// Serves events until the recording's device has given frame on.
bool ServeUntilRecorded(TSample& take, uint32_t frame) {
    return ServeUntil([&] { return take.Transport().RecordPosition() >= frame; });
}

class SampleWindowSinkTest : public TSampleWindowTest {
protected:
    void SetUp() override {
        TSampleWindowTest::SetUp();
        TAMSORA_REQUIRE(std::getenv("PULSE_SERVER"), "no PulseAudio server (see scripts/pulse-null-sink.sh)");
        devices_ = std::make_unique<TAudioDevices>(TVirtualDeviceSet{}, true);
        Settings().inputDevice = int16_t(devices_->FindRealDevice(true, "pulse"));
        Settings().outputDevice = int16_t(devices_->FindRealDevice(false, "pulse"));
        TAMSORA_REQUIRE(Settings().inputDevice >= 0 && Settings().outputDevice >= 0,
                        "PortAudio sees no \"pulse\" device");
        program_.devices.use = devices_.get();
    }
    void TearDown() override {
        recorder_.reset();
        TSampleWindowTest::TearDown();
    }

    std::unique_ptr<TAudioDevices> devices_;
    std::unique_ptr<TSampleWindow> recorder_;
};

TEST_F(SampleWindowSinkTest, ToneThatOneWindowPlaysIsRecordedByAnother) {
    const TPcmFormat format = TPcmFormat::Make(kRate, 16, 2);
    std::vector<int16_t> tone;
    for (uint32_t f = 0; f < kRate; ++f) {
        const auto v = int16_t(kAmplitude * std::sin(2 * std::numbers::pi * 1000.0 * f / kRate));
        tone.insert(tone.end(), {v, v});
    }
    TSampleWindow& player = Open(format, tone);
    player.Take().Mark().Set(0, 0);
    const std::filesystem::path temp = PrivateTempDir(Settings().temporaryDir);
    recorder_ = std::make_unique<TSampleWindow>(Parts(), format, std::filesystem::path(), QStringLiteral("Untitled"),
                                                ClaimTakeNumber(temp), temp, nullptr);
    recorder_->show();
    TSample& recorded = recorder_->Take();

    recorder_->HandleCommand(TCommand::Record);
    ASSERT_EQ(recorded.Transport().State(), kTransportRecording);
    // The monitor delivers before the tone plays, and goes on for 0.4 s after it ended.
    ASSERT_TRUE(ServeUntilRecorded(recorded, kRate * 3 / 10));
    player.HandleCommand(TCommand::Play);
    ASSERT_EQ(player.Take().Transport().State(), kTransportPlaying);
    ASSERT_TRUE(ServeUntil(player.Take(), kTransportIdle));
    ASSERT_TRUE(ServeUntilRecorded(recorded, recorded.Transport().RecordPosition() + kRate * 4 / 10));
    recorder_->HandleCommand(TCommand::Stop);
    ASSERT_TRUE(ServeUntil(recorded, kTransportIdle));
    EXPECT_TRUE(AppTestContext().errors.empty());

    // The recording is shown marked whole.
    EXPECT_EQ(recorded.Mark().From(), 0u);
    EXPECT_EQ(recorded.Mark().To(), recorded.Length());
    const std::vector<int16_t> samples = TakeSamples(recorded);
    const uint32_t frames = uint32_t(samples.size() / 2);
    uint32_t onset = 0;
    while (onset < frames && std::abs(samples[2 * onset]) < kAmplitude / 2) ++onset;
    ASSERT_LT(onset, frames) << "no tone in the recording";
    uint32_t end = frames;
    while (end > onset && std::abs(samples[2 * (end - 1)]) < kAmplitude / 2) --end;
    EXPECT_NEAR(double(end - onset), kRate - kRate / 1000.0 / 6, 3);
    int peak = 0, rises = 0;
    for (uint32_t f = onset + 1; f < end; ++f) {
        peak = std::max(peak, std::abs(int(samples[2 * f])));
        rises += samples[2 * (f - 1)] < 0 && samples[2 * f] >= 0;
    }
    EXPECT_NEAR(peak, kAmplitude, kAmplitude * 0.02);
    EXPECT_NEAR(rises * double(kRate) / (end - onset), 1000.0, 2);
}

}  // namespace
