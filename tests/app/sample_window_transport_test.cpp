#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>

#include "widgets/control_names.h"
#include "app/live_analyzer.h"
#include "audio/audio_devices.h"
#include "audio/virtual_devices.h"
#include "core/app_context.h"
#include "core/sample.h"
#include "view/settings.h"
#include "core/temp_dir.h"
#include "spectral/analyzer_bars.h"
#include "ui/spectral/spectrum_analyzer.h"
#include "widgets/level_meter_view.h"
#include "sample_window_fixture.h"

namespace {

// What the held output device was given and still holds: the test decides
// when each buffer comes back and what position the device reports.
struct THeldState {
    // Oldest buffer first. The headers belong to whoever wrote them, so an entry may be used only
    // until it is returned or the output closes.
    std::deque<TWaveBufferHeader*> queued;
    // A running total that neither a returned buffer nor a reset lowers, so after a playback it
    // tells how much was sent in all.
    uint64_t bytesWritten = 0;
    // Moves only when a test sets it. Frame n is n * 2 for the mono format and n * 4 for the
    // stereo one.
    uint32_t position = 0;  // bytes
    // Counts successful opens only, so 0 after a Play command shows that it never reached the
    // device.
    int opens = 0;
};

// Keeps its queue and totals in the THeldState of THeldDevices rather than in itself, so tests can
// still read them after the transport has closed the output.
class THeldOutput : public TWaveOutDevice {
public:
    THeldOutput(THeldState& state, TWaveNotifySink& sink, uint32_t transfer)
        : state_(state), sink_(sink), transfer_(transfer) {}
    // The headers may go away once the output is closed. The empty queue also stops ReturnAll from
    // going through THeldDevices::output, which is not cleared when this object ends.
    ~THeldOutput() override { state_.queued.clear(); }
    // Takes the buffer at once and keeps a pointer to the header, not a copy. The sample data is
    // not looked at, only its length is counted.
    TWaveResult Write(TWaveBufferHeader& header) override {
        header.flags |= kWaveHeaderQueued;
        state_.queued.push_back(&header);
        state_.bytesWritten += header.bufferLength;
        return kWaveOk;
    }
    // Gives the buffers back in the order they were written, each with its own notification. The
    // reported position and the byte total stay as they are.
    TWaveResult Reset() override {
        while (!state_.queued.empty()) ReturnOne();
        return kWaveOk;
    }
    uint32_t Position() override { return state_.position; }
    // Needs a queued buffer, since front() on an empty deque is undefined. The header leaves the
    // queue and gets its done flag before the notification is posted, so whoever handles the
    // message finds it finished. The message carries the transfer number but not the header; the
    // flags are what tells which buffer is done.
    void ReturnOne() {
        TWaveBufferHeader* header = state_.queued.front();
        state_.queued.pop_front();
        header->flags = (header->flags & ~kWaveHeaderQueued) | kWaveHeaderDone;
        sink_.PostWaveNotification({TWaveMessage::OutputDone, transfer_});
    }

private:
    THeldState& state_;
    TWaveNotifySink& sink_;
    uint32_t transfer_;
};

// Input 0: a virtual 1 kHz tone of toneFrames frames, as fast as the buffers
// come; output 0: the held device.
class THeldDevices : public TWaveDeviceServices {
public:
    // A toneFrames of 0 gives a tone without end.
    explicit THeldDevices(uint32_t toneFrames) : inputs_(ToneSet(toneFrames), false) {}
    THeldState state;
    // Not owned: points into the device handed out by the last OpenOutput and is left as it is
    // when that device is destroyed. Use it only while buffers are queued.
    THeldOutput* output = nullptr;

    int InputDeviceCount() override { return 1; }
    int OutputDeviceCount() override { return 1; }
    std::string InputDeviceName(int device) override { return inputs_.InputDeviceName(device); }
    std::string OutputDeviceName(int) override { return "held"; }
    TWaveResult OpenInput(int device, const TPcmFormat& format, TWaveNotifySink& sink, uint32_t transfer,
                          std::unique_ptr<TWaveInDevice>& opened) override {
        return inputs_.OpenInput(device, format, sink, transfer, opened);
    }
    // Device 0 is the only one there is; any other number is refused without being counted as an
    // open. The format is not checked, so the position and byte totals have to be read in the
    // format of the take being played.
    TWaveResult OpenOutput(int device, const TPcmFormat&, TWaveNotifySink& sink, uint32_t transfer,
                           std::unique_ptr<TWaveOutDevice>& opened) override {
        if (device != 0) return kWaveErrorBadDevice;
        auto held = std::make_unique<THeldOutput>(state, sink, transfer);
        // Must be read before the move below, which leaves held empty.
        output = held.get();
        opened = std::move(held);
        ++state.opens;
        return kWaveOk;
    }
    // Reports full volume whatever was set, as SetOutputVolume accepts a value and drops it.
    TWaveResult GetOutputVolume(int, uint32_t& volume) override {
        volume = kWaveFullVolume;
        return kWaveOk;
    }
    TWaveResult SetOutputVolume(int, uint32_t) override { return kWaveOk; }

private:
    // Static because it runs in the constructor's initializer list, before inputs_ exists.
    static TVirtualDeviceSet ToneSet(uint32_t frames) {
        TVirtualDeviceSet set;
        set.inputs.emplace_back().frameLimit = frames;
        set.realTime = false;
        return set;
    }
    TAudioDevices inputs_;
};

// Two bytes to a frame, the factor 2 in the positions and byte counts of the tests below.
const TPcmFormat kMono = TPcmFormat::Make(44100, 16, 1);
// Four bytes to a frame, left sample first.
const TPcmFormat kStereo = TPcmFormat::Make(44100, 16, 2);
// About 0.11 seconds, less than one 16000-frame recording buffer.
constexpr uint32_t kToneFrames = 5000;

// A sawtooth from 0 to 1999: sample 1999 is 1999, sample 2000 is 0 again. The wrap keeps long
// ramps within 16 bits.
std::vector<int16_t> Ramp(uint32_t samples) {
    std::vector<int16_t> out(samples);
    for (uint32_t i = 0; i < samples; ++i) out[i] = int16_t(i % 2000);
    return out;
}

class TransportTest : public TSampleWindowTest {
protected:
    // The program gets a plain pointer and the fixture stays the owner. A test that needs another
    // tone length replaces devices_ and sets this pointer again before it opens its window.
    void SetUp() override {
        TSampleWindowTest::SetUp();
        devices_ = std::make_unique<THeldDevices>(kToneFrames);
        program_.devices.use = devices_.get();
    }
    // The order matters: the transfer is stopped and its notifications are handled while the
    // window still exists, then the base class cleans up, and the devices go last because the
    // program holds only a plain pointer to them.
    void TearDown() override {
        if (window_) {
            // A transfer still running ends before its window goes.
            Command(TCommand::Stop);
            ReturnAll();
            WaitUntil([&] { return Take().Transport().State() == kTransportIdle; });
        }
        TSampleWindowTest::TearDown();
        devices_.reset();
    }

    // A new take without a file, shown.
    void OpenEmpty(const TPcmFormat& format) {
        const std::filesystem::path temp = PrivateTempDir(Settings().temporaryDir, AppTestContext());
        window_ = std::make_unique<TSampleWindow>(Parts(), format, std::filesystem::path(), QStringLiteral("Untitled"),
                                                  ClaimTestTakeNumber(temp), temp, nullptr);
        window_->resize(621, 300);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        Settle();
    }
    TSample& Take() { return Window().Take(); }
    void Command(TCommand command) { Window().HandleCommand(command); }
    void Space() { QTest::keyClick(&Window(), Qt::Key_Space); }
    const std::string& Info() { return Window().InfoLine().Text(); }
    THeldState& Held() { return devices_->state; }

    // Processes events until done holds, at most five seconds.
    template <class TDone>
    bool WaitUntil(TDone done) {
        // The condition is checked before any event is processed, so one that already holds
        // returns at once. It is evaluated over and over and should not change anything. A false
        // result means the time ran out; the caller has to turn that into a failure.
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > 5000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }
    // The held device gives every buffer back as it plays, until the take stops.
    void ReturnAll() {
        // Events are processed after every buffer so that the transport can handle the
        // notification and write the next piece of the take; without that the loop would end as
        // soon as the first buffers were gone. The output pointer is null if no playback was ever
        // started.
        while (devices_->output && !Held().queued.empty()) {
            devices_->output->ReturnOne();
            QCoreApplication::processEvents();
        }
    }
    // Records from the start of the mark until the whole tone is in, then stops and waits for the
    // transport to finish. A test whose take raises the overwrite question must queue its answer
    // first.
    void RecordTone() {
        Command(TCommand::Record);
        ASSERT_EQ(Take().Transport().State(), kTransportRecording);
        // Recording begins at the mark start: with the mark at 10000 the tone is complete at
        // 15000. Stopping before that would cut it short.
        const uint32_t end = Take().Mark().From() + kToneFrames;
        ASSERT_TRUE(WaitUntil([&] { return Take().Transport().RecordPosition() >= end; }));
        Command(TCommand::Stop);
        ASSERT_TRUE(WaitUntil([&] { return Take().Transport().State() == kTransportIdle; }));
    }

    std::unique_ptr<THeldDevices> devices_;
};

TEST_F(TransportTest, RecordIntoEmptyTakeMarksAndShowsTheWholeTake) {
    OpenEmpty(kMono);
    ASSERT_TRUE(Take().IsEmpty());
    // A question uses up one queued answer, so the number left afterwards tells whether anything
    // was asked.
    AppTestContext().answers = {TAnswer::Yes};
    RecordTone();
    EXPECT_EQ(AppTestContext().answers.size(), 1u) << "an empty take needs no overwrite question";
    EXPECT_EQ(Take().Length(), kToneFrames);
    EXPECT_EQ(Take().Mark().From(), 0u);
    EXPECT_EQ(Take().Mark().To(), kToneFrames);
    EXPECT_EQ(Window().View().View().From(), 0u);
    EXPECT_EQ(Window().View().View().To(), kToneFrames);
    EXPECT_TRUE(AppTestContext().errors.empty());
}

TEST_F(TransportTest, RecordingShowsItsPositionOnTheTimer) {
    OpenEmpty(kMono);
    Command(TCommand::Record);
    // rfind with position 0 can match only at the start, which makes this a test for the prefix.
    ASSERT_TRUE(WaitUntil([&] { return Info().rfind("Recording - ", 0) == 0; }));
    EXPECT_EQ(Info(), Window().View().RecordingText(Take().Transport().RecordPosition()));
}

TEST_F(TransportTest, RecordIntoTheMiddleAsksThenOverwritesFromTheMarkStart) {
    const uint32_t frames = 30000;
    const std::vector<int16_t> before = Ramp(frames);
    Open(kMono, before);
    // The mark is 10000 frames long and the tone 5000, so only 10000 to 15000 is overwritten and
    // the take keeps its length.
    Take().Mark().Set(10000, 20000);
    AppTestContext().answers = {TAnswer::Yes};
    RecordTone();
    EXPECT_TRUE(AppTestContext().answers.empty()) << "the overwrite question was not asked";
    ASSERT_EQ(Take().Length(), frames);
    const std::vector<int16_t> after = TakeSamples(Take());
    // Before and after the recorded stretch the take is as it was.
    EXPECT_EQ(after[9999], before[9999]);
    // Frame 15000, the first one behind the recorded stretch.
    EXPECT_EQ(after[10000 + kToneFrames], before[10000 + kToneFrames]);
    int differing = 0;
    for (uint32_t f = 10000; f < 10000 + kToneFrames; ++f) differing += after[f] != before[f];
    // The tone may meet the ramp's value at some frames by chance, so more than 2500 differing
    // frames are required, not all 5000.
    EXPECT_GT(differing, int(kToneFrames) / 2);
    // Finishing a recording marks the whole take, not just the part recorded.
    EXPECT_EQ(Take().Mark().From(), 0u);
    EXPECT_EQ(Take().Mark().To(), frames);
}

TEST_F(TransportTest, RecordDeclinedLeavesTheTakeAlone) {
    Open(kMono, Ramp(1000));
    Take().Mark().Set(100, 200);
    AppTestContext().answers = {TAnswer::No};
    Command(TCommand::Record);
    EXPECT_EQ(Take().Transport().State(), kTransportIdle);
    // The mark is still where it was set, so the declined command did not touch it either.
    EXPECT_EQ(Take().Mark().From(), 100u);
}

TEST_F(TransportTest, RecordAtTheTakeEndAppendsWithoutAsking) {
    Open(kMono, Ramp(1000));
    Take().Mark().Set(1000, 1000);
    // A queued No would stop the recording if the question came up, so the test fails in the
    // length as well as in the answers left.
    AppTestContext().answers = {TAnswer::No};
    RecordTone();
    EXPECT_EQ(AppTestContext().answers.size(), 1u);
    EXPECT_EQ(Take().Length(), 1000 + kToneFrames);
}

TEST_F(TransportTest, RecordOnATwoChannelTakeSelectsBothChannels) {
    OpenEmpty(kStereo);
    Take().SetChannelSelection(1);
    Command(TCommand::Record);
    // Only channel 1 was selected before; recording fills both, so the selection becomes 3 and
    // both channel buttons show as pressed.
    EXPECT_EQ(Take().ChannelSelection(), 3);
    EXPECT_TRUE(Window().View().ChannelPressed(0));
    EXPECT_TRUE(Window().View().ChannelPressed(1));
}

TEST_F(TransportTest, PlayWithoutMarkPlaysFromTheMarkToTheEnd) {
    const uint32_t frames = 100000;
    Open(kMono, Ramp(frames));
    // An empty mark is just a position: playback runs from 60000 to the end, 40000 frames or 80000
    // bytes.
    Take().Mark().Set(60000, 60000);
    Command(TCommand::Play);
    ASSERT_EQ(Take().Transport().State(), kTransportPlaying);
    EXPECT_EQ(Info(), "Playing");
    ReturnAll();
    // No wait is needed, as ReturnAll has processed events after the last buffer too.
    EXPECT_EQ(Take().Transport().State(), kTransportIdle);
    EXPECT_EQ(Held().bytesWritten, uint64_t(frames - 60000) * 2);
}

TEST_F(TransportTest, PlayWithAMarkPlaysOnlyTheMark) {
    Open(kMono, Ramp(100000));
    Take().Mark().Set(1000, 51000);
    Command(TCommand::Play);
    ReturnAll();
    // Frames 1000 to 51000 make 100000 bytes; the rest of the take is never written.
    EXPECT_EQ(Held().bytesWritten, uint64_t(50000) * 2);
}

TEST_F(TransportTest, PlayOnAnEmptyTakeIsIgnored) {
    OpenEmpty(kMono);
    Command(TCommand::Play);
    EXPECT_EQ(Held().opens, 0);
    EXPECT_TRUE(AppTestContext().errors.empty());
}

TEST_F(TransportTest, SpaceTogglesPlayback) {
    // Long enough that the playback cannot run out by itself, since no buffer comes back until the
    // second Space.
    Open(kMono, Ramp(200000));
    Space();
    ASSERT_EQ(Take().Transport().State(), kTransportPlaying);
    Space();
    // The reset gives every queued buffer back; their notifications end the playback.
    EXPECT_TRUE(Held().queued.empty());
    ASSERT_TRUE(WaitUntil([&] { return Take().Transport().State() == kTransportIdle; }));
    EXPECT_EQ(Take().Activity(), kActivityIdle);
    // -1 means that no cursor is shown.
    EXPECT_EQ(Window().View().PlayCursorX(), -1);
    // Keys pressed on a toolbar button reach the window.
    QTest::keyClick(FindControl<QAbstractButton>(&Window(), 203), Qt::Key_Space);
    EXPECT_EQ(Take().Transport().State(), kTransportPlaying);
}

TEST_F(TransportTest, ButtonsRecordPlayAndStop) {
    Open(kMono, Ramp(1000));
    // With the mark at the end the recording appends, so no overwrite question gets in the way of
    // the button.
    Take().Mark().Set(1000, 1000);
    FindControl<QAbstractButton>(&Window(), 200)->click();
    EXPECT_EQ(Take().Transport().State(), kTransportRecording);
    FindControl<QAbstractButton>(&Window(), 202)->click();
    ASSERT_TRUE(WaitUntil([&] { return Take().Transport().State() == kTransportIdle; }));
    // Sets an empty mark at 0 so that Play starts from the beginning whatever the recording left
    // marked.
    Take().Mark().Set(0, 0);
    FindControl<QAbstractButton>(&Window(), 201)->click();
    EXPECT_EQ(Take().Transport().State(), kTransportPlaying);
}

TEST_F(TransportTest, WhilePlayingRecordPlayAndCloseAreRefused) {
    Open(kMono, Ramp(200000));
    Command(TCommand::Play);
    AppTestContext().answers = {TAnswer::Yes};
    Command(TCommand::Record);
    Command(TCommand::Play);
    // The answer is still there, so Record was turned down before it came to the overwrite
    // question. Record and Play are refused silently; only closing the window reports an error.
    EXPECT_EQ(AppTestContext().answers.size(), 1u);
    EXPECT_EQ(Held().opens, 1);
    EXPECT_TRUE(AppTestContext().errors.empty());
    EXPECT_FALSE(Window().close());
    ASSERT_EQ(AppTestContext().errors.size(), 1u);
    EXPECT_EQ(AppTestContext().errors[0], "Cannot close window while playing or recording.");
}

TEST_F(TransportTest, WhileRecordingPlayIsRefused) {
    Open(kMono, Ramp(1000));
    Take().Mark().Set(1000, 1000);
    Command(TCommand::Record);
    // The second Record is ignored without a message, so the single error expected below comes
    // from Play.
    Command(TCommand::Record);
    Command(TCommand::Play);
    EXPECT_EQ(Held().opens, 0);
    ASSERT_EQ(AppTestContext().errors.size(), 1u);
    EXPECT_EQ(AppTestContext().errors[0], "Cannot play while processing sample");
    EXPECT_EQ(Take().Transport().State(), kTransportRecording);
}

// An operation of the take running (activity pushed by the test, the
// transport idle): what Record, Play and Stop do.
struct TBusyCase {
    int16_t activity;
    // Put into the view's display flag, as if the take were still computing its waveform.
    bool computing;
    bool playStarts;
    // Whether Stop offers to halt the operation. Where it does not, the queued answer is left
    // untouched.
    bool stopAsks;
};

class BusyTransportTest : public TransportTest, public ::testing::WithParamInterface<TBusyCase> {};

TEST_P(BusyTransportTest, RecordPlayAndStop) {
    const TBusyCase c = GetParam();
    Open(kMono, Ramp(100000));
    Take().PushActivity(c.activity);
    Window().View().Display().computing = c.computing;

    AppTestContext().answers = {TAnswer::Yes};
    Command(TCommand::Record);
    EXPECT_EQ(Take().Transport().State(), kTransportIdle);
    ASSERT_EQ(AppTestContext().errors.size(), 1u);
    EXPECT_EQ(AppTestContext().errors[0], "Cannot record while processing sample");

    AppTestContext().answers = {TAnswer::No};
    Command(TCommand::Stop);
    EXPECT_EQ(AppTestContext().answers.empty(), c.stopAsks);
    EXPECT_EQ(Take().Activity(), c.activity) << "answering No lets the operation go on";

    AppTestContext().errors.clear();
    Command(TCommand::Play);
    EXPECT_EQ(Take().Transport().State() == kTransportPlaying, c.playStarts);
    if (!c.playStarts) {
        ASSERT_EQ(AppTestContext().errors.size(), 1u);
        EXPECT_EQ(AppTestContext().errors[0], "Cannot play while processing sample");
    }
    Window().View().Display().computing = false;
    if (c.playStarts) {
        Command(TCommand::Stop);
        ASSERT_TRUE(WaitUntil([&] { return Take().Transport().State() == kTransportIdle; }));
    }
    if (c.stopAsks) {
        AppTestContext().answers = {TAnswer::Yes};
        Command(TCommand::Stop);
        EXPECT_EQ(Take().Activity(), kActivityIdle);
        EXPECT_EQ(AppTestContext().HaltRequest(), Take().TakeNumber());
        AppTestContext().RequestHalt(0);
    } else {
        Take().PopActivity();
    }
}

// Reading a file lets playback start and is not stopped by Stop; processing blocks playback and
// can be halted after a question.
INSTANTIATE_TEST_SUITE_P(States, BusyTransportTest,
                         ::testing::Values(TBusyCase{kActivityReading, true, true, false},
                                           TBusyCase{kActivityProcessing, false, false, true}));

TEST_F(TransportTest, PlayCursorFollowsThePosition) {
    const uint32_t frames = 441000;
    Open(kMono, Ramp(frames));
    Take().Mark().Set(0, 0);
    TSampleView& view = Window().View();
    Command(TCommand::Play);
    for (const uint32_t frame : {44100u, 200000u, 300000u}) {
        // The position is in bytes: frame 200000 is reported as 400000.
        Held().position = frame * 2;
        // The text changes on a timer tick, so waiting for it shows that the tick has seen the new
        // position before the cursor is checked.
        ASSERT_TRUE(WaitUntil([&] { return Info() == view.PlayingText(frame); })) << Info();
        EXPECT_EQ(view.PlayPosition(), frame);
        EXPECT_EQ(view.PlayCursorX(), view.FrameToScreen(frame));
    }
    // Home and End while playing mark from and to the position.
    QTest::keyClick(&Window(), Qt::Key_End);
    EXPECT_EQ(Take().Mark().To(), 300000u);
    // There is no wait for a tick before the key press, so Home has to mark the new position even
    // though the information line may not show it yet.
    Held().position = 100000 * 2;
    QTest::keyClick(&Window(), Qt::Key_Home);
    EXPECT_EQ(Take().Mark().From(), 100000u);
    EXPECT_EQ(Take().Mark().To(), 300000u);
    // While the take computes its display the cursor is not drawn and the text runs on.
    Window().View().Display().computing = true;
    Held().position = 150000 * 2;
    EXPECT_TRUE(WaitUntil([&] { return Info() == view.PlayingText(150000); }));
    EXPECT_EQ(view.PlayCursorX(), -1);
    Window().View().Display().computing = false;
}

TEST_F(TransportTest, ThePlayingViewFollowsTheCursorPageByPageUntilTheUserScrolls) {
    constexpr uint32_t s = 44100;
    Open(kMono, Ramp(60 * s));
    Take().Mark().Set(0, 0);
    TSampleView& view = Window().View();
    // The view shows 20 seconds of the 60, so one page is 20 seconds.
    ASSERT_EQ(view.View().To(), 20 * s);
    Command(TCommand::Play);
    // 25 seconds lies outside the first page, and the view turns to the one from 20 to 40 seconds
    // instead of centring on the cursor.
    Held().position = 25 * s * 2;
    ASSERT_TRUE(WaitUntil([&] { return view.View().From() == 20 * s; }));
    EXPECT_EQ(view.View().To(), 40 * s);
    EXPECT_EQ(view.PlayCursorX(), view.FrameToScreen(25 * s));
    // The user scrolls back: the view stays where the user put it.
    Window().Apply(view.ScrollTo(0));
    // 45 seconds would be on the third page. The wait below shows that the timer has run, so a
    // view still at 0 was left there on purpose.
    Held().position = 45 * s * 2;
    ASSERT_TRUE(WaitUntil([&] { return Info() == view.PlayingText(45 * s); }));
    EXPECT_EQ(view.View().From(), 0u);
}

TEST_F(TransportTest, WhileRecordingTheWaveformGrowsAsTheBuffersArrive) {
    constexpr uint32_t kFrames = 300000;  // 18 whole buffers of 16000 frames, and a part
    // Replacing the devices destroys the fixture's first ones, so the program's pointer has to be
    // set anew before the window opens.
    devices_ = std::make_unique<THeldDevices>(kFrames);
    program_.devices.use = devices_.get();
    OpenEmpty(kMono);
    Command(TCommand::Record);
    ASSERT_EQ(Take().Transport().State(), kTransportRecording);
    TSampleView& view = Window().View();
    const uint32_t columns = view.Display().Columns(1);
    ASSERT_GT(columns, 100u);
    EXPECT_EQ(view.View().From(), 0u);
    EXPECT_EQ(view.View().To(), 20u * 44100);
    // The tone's columns fill from the summary (columns drawn before their
    // buffers arrived are drawn again on a later tick); those after it stay empty.
    const uint32_t end = 18 * 16000, filled = uint32_t(uint64_t(end) * columns / view.View().Length());
    ASSERT_TRUE(WaitUntil([&] {
        // The last 12000 frames never fill a buffer, so the recorded end stays at the 18th one. A
        // stale waveform is not judged yet.
        if (Take().Transport().RecordedEnd() != end || view.WaveformStale()) return false;
        for (uint32_t k = 0; k < filled; ++k)
            if (view.Display().Column(k, 1).max[0] <= kVirtualToneAmplitude * 9 / 10) return false;
        return true;
    }));
    for (uint32_t k = filled + 1; k < columns; ++k) ASSERT_TRUE(view.Display().Column(k, 1).Empty(0)) << k;
    EXPECT_EQ(Take().Transport().State(), kTransportRecording);
    EXPECT_TRUE(Take().IsEmpty());  // the take's length is fixed when the recording closes
}

TEST_F(TransportTest, AnalyzerOpensAndClosesWithPlayback) {
    Settings().realtimeSpectrum = 1;
    Open(kStereo, std::vector<int16_t>(200000, 0));
    Command(TCommand::Play);
    // A QPointer turns null when its widget is destroyed, so the test can wait for the analyzer's
    // deletion without holding a dangling pointer.
    QPointer<QWidget> analyzer = Window().Analyzer();
    ASSERT_TRUE(analyzer);
    EXPECT_TRUE(analyzer->isVisible());
    EXPECT_EQ(analyzer->windowTitle(), "Spectrum Analyzer");
    Command(TCommand::Stop);
    ASSERT_TRUE(WaitUntil([&] { return Take().Transport().State() == kTransportIdle; }));
    // The widget may be deleted only after the transport has gone idle, so this is a wait of its
    // own.
    EXPECT_TRUE(WaitUntil([&] { return analyzer.isNull(); }));
    EXPECT_EQ(Window().Analyzer(), nullptr);
}

TEST_F(TransportTest, AnalyzerClosedByOtherMeansIsNoLongerFed) {
    Settings().realtimeSpectrum = 1;
    Open(kMono, Ramp(400000));
    Command(TCommand::Play);
    ASSERT_NE(Window().Analyzer(), nullptr);
    Window().Analyzer()->close();
    // The window must let go of the analyzer at once, before another tick could feed it.
    EXPECT_EQ(Window().Analyzer(), nullptr);
    // The timer runs on without it.
    Held().position = 20000 * 2;
    EXPECT_TRUE(WaitUntil([&] { return Info() == Window().View().PlayingText(20000); }));
}

TEST_F(TransportTest, AnalyzerFedOnTheTimerPeaksInTheThirdBarForAOneKilohertzTone) {
    Settings().realtimeSpectrum = 1;
    std::vector<int16_t> tone(44100);
    for (size_t f = 0; f < tone.size(); ++f) tone[f] = int16_t(32767 * std::sin(2 * M_PI * 1000.0 * double(f) / 44100));
    Open(kMono, tone);
    Take().Mark().Set(0, 0);
    Command(TCommand::Play);
    QWidget* analyzer = Window().Analyzer();
    ASSERT_NE(analyzer, nullptr);
    Held().position = 4000 * 2;
    ASSERT_TRUE(WaitUntil([&] { return Info() == Window().View().PlayingText(4000); }));
    // RGB32 makes every pixel opaque, so black compares equal to 0xFF000000.
    const QImage image = analyzer->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The black height of each bar, read in its left column.
    const uint16_t bands = 64;
    std::vector<int> heights(bands);
    for (uint16_t band = 0; band < bands; ++band) {
        const int room = TSpectrumAnalyzer::LevelAxisRoom();
        // The margins repeat the analyzer's own layout: the axis room plus 20 at the left, 40 at
        // the right, and 20 and 40 rows above and below. If that layout changes, these numbers
        // have to follow, or the wrong pixels are counted.
        const TBarSpan span = AnalyzerBarSpan(0, 1, band, bands, image.width() - room - 40, room + 20);
        for (int y = 20; y < image.height() - 40; ++y) heights[band] += image.pixel(span.left, y) == 0xFF000000u;
    }
    const auto peak = std::max_element(heights.begin(), heights.end()) - heights.begin();
    // Bars count from 0, so index 2 is the third. On equal heights max_element gives the first
    // one.
    EXPECT_EQ(peak, 2) << "bar heights around it: " << heights[1] << " " << heights[2] << " " << heights[3];
    EXPECT_GT(heights[2], heights[20]);
}

TEST_F(TransportTest, NoAnalyzerWhenTheSettingIsOff) {
    Open(kMono, Ramp(100000));
    Command(TCommand::Play);
    EXPECT_EQ(Window().Analyzer(), nullptr);
}

// ---- Level meters ----

double PeakDb(TSampleWindow& window, int channel) { return TLevelMeter::Decibels(window.Meter().Level(channel).peak); }

TEST_F(TransportTest, MetersShowTheHeardLevelWhilePlayingAndTheClipUntilClicked) {
    // Half a second of silence, then full scale: the right channel clips.
    std::vector<int16_t> samples(44100, 0);
    for (uint32_t f = 0; f < 44100; ++f) samples.insert(samples.end(), {8192, int16_t(f % 2 ? 32767 : -32768)});
    Open(kStereo, samples);
    Take().Mark().Set(0, 0);
    TLevelMeterView* meter = Window().MeterView();
    const int waveHeight = Window().View().WaveHeight();
    EXPECT_FALSE(meter->isVisible());
    Command(TCommand::Play);
    ASSERT_TRUE(meter->isVisible());
    // The meters take their height from the waveform, below the scroll bar.
    EXPECT_EQ(Window().View().WaveHeight(), waveHeight - Window().View().MeterHeight());
    EXPECT_EQ(meter->geometry().top(), Window().View().MeterRect().top);
    EXPECT_GT(meter->geometry().top(), Window().View().ScrollBarRect().bottom);
    // What the device has played so far counts, not what is queued ahead.
    Held().position = 22050 * 4;
    ASSERT_TRUE(WaitUntil([&] { return Info() == Window().View().PlayingText(22050); }));
    EXPECT_EQ(Window().Meter().Level(0).peak, 0.0);
    Held().position = 66150 * 4;
    ASSERT_TRUE(WaitUntil([&] { return Window().Meter().Level(0).peak > 0; }));
    // 8192 of 32768 is a quarter of full scale, 20 * log10(0.25) = -12.04 dB. The right channel
    // reaches -32768, which is 0 dB.
    EXPECT_NEAR(PeakDb(Window(), 0), -12.04, 0.01);
    EXPECT_NEAR(PeakDb(Window(), 1), 0.0, 0.01);
    EXPECT_FALSE(Window().Meter().Level(0).clipped);
    EXPECT_TRUE(Window().Meter().Level(1).clipped);

    ReturnAll();
    ASSERT_EQ(Take().Transport().State(), kTransportIdle);
    // Silent now, and still shown for its lit clip indicator, until it is clicked.
    EXPECT_TRUE(meter->isVisible());
    EXPECT_EQ(Window().Meter().Level(1).peak, 0.0);
    // Only the right channel clipped, yet a click on the left indicator clears both.
    QTest::mouseClick(meter, Qt::LeftButton, {}, meter->ClipRect(0).center());
    EXPECT_FALSE(Window().Meter().AnyClipped());
    EXPECT_FALSE(meter->isVisible());
    EXPECT_EQ(Window().View().WaveHeight(), waveHeight);
}

TEST_F(TransportTest, MetersShowTheLevelWhileRecording) {
    devices_ = std::make_unique<THeldDevices>(44100);  // a second of the virtual tone
    program_.devices.use = devices_.get();
    OpenEmpty(kMono);
    Command(TCommand::Record);
    ASSERT_TRUE(Window().MeterView()->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return Window().Meter().Level(0).rms > 0; }));
    // Half of full scale is -6.02 dB. The rms of a sine lies 3.01 dB below its peak, hence -9.03
    // dB in the next check.
    EXPECT_NEAR(PeakDb(Window(), 0), -6.02, 0.05);
    EXPECT_NEAR(TLevelMeter::Decibels(Window().Meter().Level(0).rms), -9.03, 0.05);
    Command(TCommand::Stop);
    ASSERT_TRUE(WaitUntil([&] { return Take().Transport().State() == kTransportIdle; }));
    EXPECT_FALSE(Window().MeterView()->isVisible());
}

TEST_F(TransportTest, MonitorInputShowsTheInputUntilStoppedOrRecording) {
    devices_ = std::make_unique<THeldDevices>(0);  // the virtual tone without end
    program_.devices.use = devices_.get();
    OpenEmpty(kMono);
    Command(TCommand::MonitorInput);
    ASSERT_TRUE(Window().Monitoring());
    EXPECT_TRUE(Window().MeterView()->isVisible());
    EXPECT_EQ(Info(), "Monitoring input");
    // Monitoring does not go through the transport, so the take still counts as idle.
    EXPECT_EQ(Take().Transport().State(), kTransportIdle);
    ASSERT_TRUE(WaitUntil([&] { return Window().Meter().Level(0).rms > 0; }));
    EXPECT_NEAR(PeakDb(Window(), 0), -6.02, 0.05);
    EXPECT_TRUE(Take().IsEmpty());  // nothing recorded
    // The command again stops it, and so does Stop.
    Command(TCommand::MonitorInput);
    EXPECT_FALSE(Window().Monitoring());
    EXPECT_FALSE(Window().MeterView()->isVisible());
    EXPECT_NE(Info(), "Monitoring input");
    Command(TCommand::MonitorInput);
    Command(TCommand::Stop);
    EXPECT_FALSE(Window().Monitoring());
    // Record takes the input over.
    Command(TCommand::MonitorInput);
    ASSERT_TRUE(Window().Monitoring());
    // The take is empty, so no overwrite question comes up. The meters stay visible because the
    // recording feeds them from here on.
    Command(TCommand::Record);
    EXPECT_FALSE(Window().Monitoring());
    EXPECT_EQ(Take().Transport().State(), kTransportRecording);
    EXPECT_TRUE(Window().MeterView()->isVisible());
    EXPECT_TRUE(AppTestContext().errors.empty());
}

}  // namespace
