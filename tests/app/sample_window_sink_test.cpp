// Through a real sound server: one sample window plays a tone into the
// PulseAudio null sink while another records the sink's monitor, both
// through their Play and Record commands. Needs the server of
// scripts/pulse-null-sink.sh.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>

#include "audio/audio_devices.h"
#include "core/app_context.h"
#include "core/sample.h"
#include "view/settings.h"
#include "core/temp_dir.h"
#include "core/undo_store.h"
#include "effects/effect_commands.h"
#include "effects/effect_settings.h"
#include "effects/equalizer.h"
#include "ui/effects/preview_controls.h"
#include "sample_window_fixture.h"
#include "widgets/control_names.h"

namespace {

constexpr uint32_t kRate = 44100;
// Half of full scale: 16384 / 32768 is -6.02 dB.
constexpr int16_t kAmplitude = 16384;

// Serves events until done holds, at most a generous while.
bool ServeUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // After 30 seconds the wait gives up with false, so a stalled device fails the calling
        // check instead of hanging the test.
        if (clock.elapsed() > 30000) return false;
        // Returns after about 5 ms even if more events keep coming, so that done and the clock are
        // looked at again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool ServeUntil(TSample& take, int16_t transport) {
    return ServeUntil([&] { return take.Transport().State() == transport; });
}

// Serves events until the recording's device has given frame on.
bool ServeUntilRecorded(TSample& take, uint32_t frame) {
    // The position is a frame count, so kRate * 3 / 10 waits for 13230 frames, 0.3 s of sound.
    return ServeUntil([&] { return take.Transport().RecordPosition() >= frame; });
}

class SampleWindowSinkTest : public TSampleWindowTest {
protected:
    void SetUp() override {
        TSampleWindowTest::SetUp();
        TAMSORA_REQUIRE(std::getenv("PULSE_SERVER"), "no PulseAudio server (see scripts/pulse-null-sink.sh)");
        devices_ = std::make_unique<TAudioDevices>(TVirtualDeviceSet{}, true);
        // A negative index means that no such device was found; the check below relies on it.
        Settings().inputDevice = int16_t(devices_->FindRealDevice(true, "pulse"));
        Settings().outputDevice = int16_t(devices_->FindRealDevice(false, "pulse"));
        TAMSORA_REQUIRE(Settings().inputDevice >= 0 && Settings().outputDevice >= 0,
                        "PortAudio sees no \"pulse\" device");
        // A plain pointer: devices_ keeps the ownership and has to outlive the windows that play
        // and record through it.
        program_.devices.use = devices_.get();
    }
    void TearDown() override {
        // Both windows are gone before devices_, which lives on until the fixture itself is
        // destroyed.
        recorder_.reset();
        TSampleWindowTest::TearDown();
    }

    // A window of its own on an empty take, recording or monitoring the sink.
    TSampleWindow& Recorder(const TPcmFormat& format) {
        const std::filesystem::path temp = PrivateTempDir(Settings().temporaryDir, AppTestContext());
        recorder_ =
            std::make_unique<TSampleWindow>(Parts(), format, std::filesystem::path(), QStringLiteral("Untitled"),
                                            ClaimTestTakeNumber(temp), temp, nullptr);
        recorder_->show();
        return *recorder_;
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
    const std::filesystem::path temp = PrivateTempDir(Settings().temporaryDir, AppTestContext());
    recorder_ = std::make_unique<TSampleWindow>(Parts(), format, std::filesystem::path(), QStringLiteral("Untitled"),
                                                ClaimTestTakeNumber(temp), temp, nullptr);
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

// One tone and the levels it should show, in decibels relative to full scale.
struct TSinkToneCase {
    TWaveShape shape;
    uint16_t bits;
    double peakDb, rmsDb;
};

// A tone played into the sink shows on the meters of a window that monitors
// the sink's monitor: the sound server moves 8 and 16 bits without change.
TEST_F(SampleWindowSinkTest, MonitoredMetersShowTheLevelOfAToneOnTheSink) {
    // The amplitude 16384 is half of full scale, 20 * log10(0.5) = -6.021 dB. The RMS of a square
    // wave equals its peak, while that of a sine lies 3.01 dB lower, at -9.031.
    const TSinkToneCase cases[] = {
        {TWaveShape::Sine, 16, -6.021, -9.031},
        {TWaveShape::Square, 16, -6.021, -6.021},
        {TWaveShape::Sine, 8, -6.021, -9.05},
        {TWaveShape::Square, 8, -6.021, -6.021},
    };
    for (const TSinkToneCase& c : cases) {
        SCOPED_TRACE(std::string(c.shape == TWaveShape::Sine ? "sine " : "square ") + std::to_string(c.bits));
        const TPcmFormat format = TPcmFormat::Make(kRate, c.bits, 2);
        TSampleWindow& player = Open(format, ToneSamples(c.shape, 16384, 100, 3 * kRate, 2));
        player.Take().Mark().Set(0, 0);
        TSampleWindow& monitor = Recorder(format);
        monitor.HandleCommand(TCommand::MonitorInput);
        ASSERT_TRUE(monitor.Monitoring());
        player.HandleCommand(TCommand::Play);
        ASSERT_EQ(player.Take().Transport().State(), kTransportPlaying);
        // True when peak and RMS of both channels are within 0.1 dB of the case. The meter needs
        // some sound before it gets there, hence the polling.
        const auto near = [&] {
            for (int channel = 0; channel < 2; ++channel) {
                const TChannelLevel& level = monitor.Meter().Level(channel);
                if (std::abs(TLevelMeter::Decibels(level.peak) - c.peakDb) > 0.1) return false;
                if (std::abs(TLevelMeter::Decibels(level.rms) - c.rmsDb) > 0.1) return false;
            }
            return true;
        };
        // While the three seconds play.
        ServeUntil([&] { return near() || player.Take().Transport().State() == kTransportIdle; });
        // The wait above also ends when the tone runs out, so its result says nothing; the levels
        // are judged again here and printed if they are off.
        EXPECT_TRUE(near()) << TLevelMeter::Decibels(monitor.Meter().Level(0).peak) << " "
                            << TLevelMeter::Decibels(monitor.Meter().Level(0).rms);
        EXPECT_FALSE(monitor.Meter().AnyClipped());
        monitor.HandleCommand(TCommand::Stop);
        EXPECT_FALSE(monitor.Monitoring());
        player.HandleCommand(TCommand::Stop);
        ASSERT_TRUE(ServeUntil(player.Take(), kTransportIdle));
        // The monitoring window goes before the next round opens a new player and a new monitor.
        recorder_.reset();
    }
    EXPECT_TRUE(AppTestContext().errors.empty());
}

// The echo dialog's Preview is heard on the sink as Apply would make the
// first second of the mark, sample for sample; the take stays as it was.
TEST_F(SampleWindowSinkTest, PreviewIsHeardAsApplyWouldMakeIt) {
    const TPcmFormat format = TPcmFormat::Make(kRate, 16, 2);
    const std::vector<int16_t> samples = ToneSamples(TWaveShape::Sine, 12000, 147, 3 * kRate, 2);
    TSampleWindow& window = Open(format, samples);
    window.Take().Mark().Set(kRate / 4, 3 * kRate);
    Settings().previewSeconds = 1;
    auto twin = MakeTake(dir_->Path(), format, samples);
    twin->Mark().Set(kRate / 4, 3 * kRate);
    TUndoStore twinUndo(dir_->Path(), twin->TakeNumber(), *twin, nullptr, true);
    TEffectParameters parameters(program_.effectSettings, Settings().equalizer);
    TTestProgress quiet;
    ASSERT_EQ(RunEffectCommand(TCommand::Echo, *twin, twinUndo, parameters, quiet), TCommandResult::Done);
    const std::vector<int16_t> applied = TakeSamples(*twin);
    const std::vector<int16_t> expected(applied.begin() + kRate / 2, applied.begin() + kRate / 2 + 2 * kRate);

    TSampleWindow& recorder = Recorder(format);
    recorder.HandleCommand(TCommand::Record);
    ASSERT_EQ(recorder.Take().Transport().State(), kTransportRecording);
    // The monitor delivers before the preview plays, and goes on for 0.4 s after it ended.
    ASSERT_TRUE(ServeUntilRecorded(recorder.Take(), kRate * 3 / 10));
    WhenModal([&](QWidget* dialog) {
        ClickControl(dialog, TPreviewControls::kPreviewId);
        auto* preview = FindControl<QAbstractButton>(dialog, TPreviewControls::kPreviewId);
        EXPECT_TRUE(preview->isChecked());
        EXPECT_TRUE(ServeUntil([&] { return !preview->isChecked(); }));
        EXPECT_TRUE(ServeUntilRecorded(recorder.Take(), recorder.Take().Transport().RecordPosition() + kRate * 4 / 10));
        ClickControl(dialog, 2);
    });
    window.HandleCommand(TCommand::Echo);
    recorder.HandleCommand(TCommand::Stop);
    ASSERT_TRUE(ServeUntil(recorder.Take(), kTransportIdle));
    EXPECT_EQ(TakeSamples(window.Take()), samples);
    EXPECT_FALSE(window.UndoStore().Available());

    const std::vector<int16_t> heard = TakeSamples(recorder.Take());
    const auto at = std::search(heard.begin(), heard.end(), expected.begin(), expected.end());
    EXPECT_NE(at, heard.end()) << "the previewed second is not in the recording of the sink";
    EXPECT_TRUE(AppTestContext().errors.empty());
}

}  // namespace
