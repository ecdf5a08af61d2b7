// Random histories of every kind of change, undone and redone at random, each
// state compared with a copy of the take kept by the test.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <random>

#include "core/clipboard.h"
#include "core/file_transfer.h"
#include "core/take_commands.h"
#include "core/undo_store.h"
#include "core/wave_device.h"
#include "effects/effect_commands.h"
#include "effects/effect_list.h"
#include "plugin_dirs.h"
#include "test_support.h"

namespace {

// An input device that hands over whole buffers at once from the sound it
// was given; Reset returns the rest in the first queued buffer.
class TInstantInput : public TWaveInDevice {
public:
    // The device owns its copy of the sound but keeps only a reference to the sink, which must
    // outlive it.
    TInstantInput(TWaveNotifySink& sink, uint32_t transfer, std::vector<uint8_t> sound)
        : sink_(sink), transfer_(transfer), sound_(std::move(sound)) {}

    // Buffers may arrive before Start, when Fill does nothing, or while recording, when a full one
    // is handed back before this call returns. The header stays the caller's and must live until
    // it is returned.
    TWaveResult AddBuffer(TWaveBufferHeader& header) override {
        header.flags |= kWaveHeaderQueued;
        queued_.push_back(&header);
        Fill();
        return kWaveOk;
    }
    TWaveResult Start() override {
        started_ = true;
        Fill();
        return kWaveOk;
    }
    TWaveResult Reset() override {
        // Fill has taken all whole buffers, so after a start the first header gets what is left
        // and the others get 0 bytes. With 1000 bytes left and three buffers of 4096, they receive
        // 1000, 0 and 0. Each is still marked done and reported, so the recorder gets every buffer
        // back.
        for (TWaveBufferHeader* header : queued_) {
            const uint32_t rest = std::min<uint32_t>(uint32_t(sound_.size() - given_), header->bufferLength);
            Give(*header, rest);
        }
        queued_.clear();
        return kWaveOk;
    }
    uint32_t Position() override { return uint32_t(given_); }

    // Whole buffers while the sound lasts.
    void Fill() {
        // A remainder smaller than the front buffer is left for Reset. given_ never passes the
        // size of the sound, so the unsigned subtraction cannot wrap.
        while (started_ && !queued_.empty() && sound_.size() - given_ >= queued_.front()->bufferLength) {
            Give(*queued_.front(), queued_.front()->bufferLength);
            queued_.pop_front();
        }
    }

private:
    // Callers must keep bytes within both the buffer and the rest of the sound, as nothing is
    // checked here.
    void Give(TWaveBufferHeader& header, uint32_t bytes) {
        std::copy_n(sound_.begin() + std::ptrdiff_t(given_), bytes, header.data);
        given_ += bytes;
        header.bytesRecorded = bytes;
        // The flags and the byte count are set before the notification goes out, so whoever
        // handles it finds a finished buffer.
        header.flags = (header.flags | kWaveHeaderDone) & ~kWaveHeaderQueued;
        sink_.PostWaveNotification({TWaveMessage::InputData, transfer_});
    }

    TWaveNotifySink& sink_;
    uint32_t transfer_;
    std::vector<uint8_t> sound_;
    size_t given_ = 0;
    bool started_ = false;
    std::deque<TWaveBufferHeader*> queued_;
};

// Offers one input and no output. Calls for an output answer with an error, so a run can record
// but not play.
class TInstantDevices : public TWaveDeviceServices {
public:
    std::vector<uint8_t> sound;  // what the next recording gets

    int InputDeviceCount() override { return 1; }
    int OutputDeviceCount() override { return 0; }
    std::string InputDeviceName(int) override { return "instant"; }
    std::string OutputDeviceName(int) override { return {}; }
    TWaveResult OpenInput(int, const TPcmFormat&, TWaveNotifySink& sink, uint32_t transfer,
                          std::unique_ptr<TWaveInDevice>& opened) override {
        // The device gets a copy, so changing sound later affects the next recording and not this
        // one.
        opened = std::make_unique<TInstantInput>(sink, transfer, sound);
        return kWaveOk;
    }
    TWaveResult OpenOutput(int, const TPcmFormat&, TWaveNotifySink&, uint32_t,
                           std::unique_ptr<TWaveOutDevice>&) override {
        return kWaveErrorBadDevice;
    }
    TWaveResult GetOutputVolume(int, uint32_t&) override { return kWaveErrorBadDevice; }
    TWaveResult SetOutputVolume(int, uint32_t) override { return kWaveErrorBadDevice; }
};

// Notifications are only stored, not acted on. So AddBuffer is not called again from within Fill
// or Reset while these walk the queue.
struct TNotifications : TWaveNotifySink {
    std::deque<TWaveNotification> queue;
    void PostWaveNotification(const TWaveNotification& notification) override { queue.push_back(notification); }
};

struct TState {
    std::vector<uint8_t> sound;  // the take's frames (a recording leaves the header to the save)
    uint32_t length = 0;
    bool empty = false;
    // Snapshot leaves this empty and Change fills it in. The first state has no change before it,
    // so its value is not read.
    TFrameRange markBefore;  // the mark before the change that led here
};

// Option values for an effect, chosen at random within what a small take can bear.
using TValueChooser = std::function<void(TEffectValues&, std::mt19937&)>;

// The engine's sequence is fixed by the standard but this distribution's is not, so one seed can
// give different histories with another standard library.
double Between(std::mt19937& random, double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
}
// Both ends are included. high must be below the largest uint32_t, or high + 1 wraps to a modulus
// of 0.
uint32_t Upto(std::mt19937& random, uint32_t high) { return uint32_t(random() % (high + 1)); }

class THistoryRun {
public:
    THistoryRun(const TPcmFormat& format, uint32_t seed) : format_(format), random_(seed), plugins_(dir_ / "plugins") {
        take_ = MakeTake(dir_.Path(), format, RampSamples(4000, format.channels));
        // The state file's rewrites wait for the disk on every change; the history is what is tested here.
        take_->State().Detach();
        undo_ = std::make_unique<TUndoStore>(dir_.Path(), take_->TakeNumber(), *take_, nullptr, true);
        // The limits are generous because no record may be dropped: UndoAndRedo expects one for
        // every state in the model.
        undo_->SetLimits(1000, 1ull << 30);
        undo_->AttachView(&view_);
        piece_ = dir_ / "piece.wav";
        WriteFileBytes(piece_, MakeWaveImage(format, RampSamples(700, format.channels)));
        // Filling the clipboard beforehand lets paste and mix work even if no cut has come first.
        clipboard_.SetImage(MakeWaveImage(format, RampSamples(300, format.channels)));
        std::ofstream(dir_ / "boost.EQ") << "[Tamsora]\nVolume1=10\nVolume4=-6\n";
        // State 0 must be in place before Run, since Change and UndoAndRedo both read
        // states_[position_].
        states_.push_back(Snapshot());
        initial_ = ReadFileBytes(take_->Store().Path());
    }

    void Run(int changes) {
        for (int i = 0; i < changes; ++i) {
            Change();
            // A failed ASSERT leaves only the helper it stands in, so each call is followed by
            // this check to stop at the first difference.
            if (::testing::Test::HasFatalFailure()) return;
            if (random_() % 6 == 0) {
                // At position 5 this gives 1 to 5 steps; at 0 it gives 1, which UndoAndRedo
                // reduces to none. Redoing fewer than were undone leaves redo records for the next
                // change to discard.
                const uint32_t k = 1 + Upto(random_, position_ ? position_ - 1 : 0);
                UndoAndRedo(k, Upto(random_, k));
            }
            if (::testing::Test::HasFatalFailure()) return;
        }
        // Without this check a run whose changes were mostly refused would pass while testing
        // little.
        EXPECT_GT(recorded_, 120) << "most changes should have made a record";
        // All the way back, then all the way forward.
        UndoAndRedo(position_, position_);
        if (::testing::Test::HasFatalFailure()) return;
        UndoAndRedo(position_, 0);
        // The model compares only the frames, so this comparison of the whole file covers the
        // header as well.
        EXPECT_EQ(ReadFileBytes(take_->Store().Path()), initial_);
        // Change clears the errors, so these come from the undo and redo steps after the last
        // change. The message is evaluated only on failure, so front() is not called on an empty
        // list.
        EXPECT_TRUE(TestContext().errors.empty()) << TestContext().errors.front();
    }

private:
    // The take's frames as its file holds them (a recording may leave room reserved past them).
    std::vector<uint8_t> Sound() const {
        std::vector<uint8_t> bytes = ReadFileBytes(take_->Store().Path());
        const size_t end = std::min<size_t>(bytes.size(), kWaveHeaderBytes + size_t(take_->DataBytes()));
        // Both ends are limited to the file's size, so a file shorter than its header gives no
        // sound instead of an invalid range.
        return std::vector<uint8_t>(bytes.begin() + std::min<size_t>(bytes.size(), kWaveHeaderBytes), bytes.begin() + end);
    }
    TState Snapshot() const { return {Sound(), take_->Length(), take_->IsEmpty(), {}}; }

    void Expect(const TState& state, const std::string& where) {
        ASSERT_EQ(take_->Length(), state.length) << where << History();
        ASSERT_EQ(take_->IsEmpty(), state.empty) << where << History();
        // Comparing inside ASSERT_TRUE keeps a failure from printing thousands of bytes; the
        // history says more.
        ASSERT_TRUE(Sound() == state.sound) << where << History();
        ASSERT_EQ(SummaryMismatch(*take_, dir_.Path()), "") << where << History();
    }
    // The changes and steps so far, for a failure's message.
    std::string History() const {
        std::string text = "\nafter:";
        for (const std::string& step : log_) text += "\n  " + step;
        return text;
    }

    // Undoes k records, checks, then redoes j of them and checks again.
    void UndoAndRedo(uint32_t k, uint32_t j) {
        k = std::min(k, position_);
        // Logged before the steps run, so the history of a failure includes the step that failed.
        log_.push_back("undo " + std::to_string(k) + ", redo " + std::to_string(j));
        for (uint32_t i = 0; i < k; ++i) ASSERT_EQ(UndoCommand(*take_, *undo_), TCommandResult::Done);
        if (k > 0) {
            // The mark is the one from before the last change undone.
            const TFrameRange mark = states_[position_ - k + 1].markBefore;
            position_ -= k;
            Expect(states_[position_], "after undoing " + std::to_string(k));
            // The restored mark may not reach past the take, so the expected ends are limited in
            // the same way.
            EXPECT_EQ(take_->Mark().From(), std::min(mark.from, take_->Length()));
            EXPECT_EQ(take_->Mark().To(), std::min(mark.to, take_->Length()));
        }
        // No more can be redone than there are later states: with 10 states at position 4, that is
        // 5.
        j = std::min<uint32_t>(j, uint32_t(states_.size() - 1 - position_));
        for (uint32_t i = 0; i < j; ++i) ASSERT_EQ(RedoCommand(*take_, *undo_), TCommandResult::Done);
        position_ += j;
        Expect(states_[position_], "after redoing " + std::to_string(j));
        // The lists on both sides must agree with the model, which also catches records that were
        // lost or made twice.
        ASSERT_EQ(undo_->UndoRecords().size(), position_);
        ASSERT_EQ(undo_->RedoRecords().size(), states_.size() - 1 - position_);
    }

    void Change() {
        const uint32_t length = take_->Length();
        const uint32_t from = Upto(random_, length);
        // One change in eight gets an empty range on purpose. The others reach at most 2500 frames
        // and stay within the take.
        const uint32_t span = random_() % 8 == 0 ? 0 : Upto(random_, std::min<uint32_t>(length - from, 2500));
        take_->Mark().Push(from, from + span);
        view_.Set(Upto(random_, from), from + span);
        // Stereo takes get either channel alone or both (3), so undo is also tried where one
        // channel must stay as it was.
        const int16_t selection = format_.channels == 2 ? int16_t(1 + random_() % 3) : 3;
        take_->SetChannelSelection(selection);
        // A cut can change the clipboard, so the flag is refreshed before every change.
        take_->SetClipboardFlag(clipboard_.HasWave());
        const TFrameRange markBefore{take_->Mark().From(), take_->Mark().To()};
        // Whether a change was recorded is judged by this count and not by the command's result,
        // so refused and empty changes need no list of their own.
        const size_t records = undo_->UndoRecords().size();
        const TState before = states_[position_];

        const std::string name = RunOneChange(span);
        log_.push_back(name + " at " + std::to_string(from) + " of " + std::to_string(span) + " in " +
                       std::to_string(length) + ", channels " + std::to_string(selection));
        ASSERT_EQ(take_->Activity(), kActivityIdle);
        // A refused change may report an error, which is allowed here and must not reach the check
        // at the end of Run.
        TestContext().errors.clear();
        TState after = Snapshot();
        after.markBefore = markBefore;
        if (undo_->UndoRecords().size() == records) {
            // No record: then nothing changed.
            Expect(before, "without a record");
            return;
        }
        ASSERT_EQ(undo_->UndoRecords().size(), records + 1);
        // A new change after an undo must drop everything that could have been redone.
        ASSERT_FALSE(undo_->RedoAvailable());
        // The model drops the same states: with 10 of them at position 4, states 0 to 4 stay and
        // the new one becomes state 5.
        states_.resize(position_ + 1);
        states_.push_back(std::move(after));
        ++position_;
        ++recorded_;
    }

    // One change of a random kind; its name.
    std::string RunOneChange(uint32_t span) {
        TSample& t = *take_;
        // The numbers 7 to 9 fall to the default, so three changes in ten are effects, which have
        // the most variants.
        switch (random_() % 10) {
        case 0:
            if (span == 0) return "no cut";
            CutCommand(t, *undo_, clipboard_, nullptr);
            return "cut";
        case 1: DeleteCommand(t, *undo_, nullptr); return "delete";
        case 2: PasteCommand(t, *undo_, clipboard_, nullptr); return "paste";
        case 3: PasteFromFileCommand(t, *undo_, piece_, nullptr); return "paste from file";
        // The order in which the two levels are drawn is up to the compiler. Both come from the
        // same range, so either order gives valid levels.
        case 4: MixCommand(t, *undo_, clipboard_, Between(random_, 0, 1), Between(random_, 0, 1), nullptr); return "mix";
        case 5: MuteCommand(t, *undo_, nullptr); return "mute";
        case 6: return Record();
        default: return Effect();
        }
    }

    // Plays the part of the program's message loop: the device only queues its notifications, and
    // this method hands them to the take until the recording is over. The length is random and may
    // be 0.
    std::string Record() {
        TInstantDevices devices;
        TNotifications notifications;
        // Mostly less than one buffer; now and then more.
        const uint32_t frames = random_() % 4 == 0 ? Upto(random_, 12000) : Upto(random_, 1500);
        // One frame too many is made so that the image is not empty even for 0 frames; the assign
        // below leaves it out.
        const std::vector<int16_t> sound = RampSamples(frames + 1, format_.channels);
        const std::vector<uint8_t> image = MakeWaveImage(format_, sound);
        // blockAlign is the size of a frame: 100 frames of 16-bit stereo are 400 bytes behind the
        // header.
        devices.sound.assign(image.begin() + kWaveHeaderBytes, image.begin() + kWaveHeaderBytes + frames * format_.blockAlign);
        // Must be matched by EndRecording on every way out, including the failed start.
        undo_->BeginRecording();
        if (!take_->Transport().StartRecording(devices, notifications, 0)) {
            undo_->EndRecording();
            ADD_FAILURE() << "the recording did not start";
            return "recording";
        }
        bool stopped = false;
        for (;;) {
            if (notifications.queue.empty()) {
                // An empty queue means that the sound is used up, so the recording is stopped
                // once, which brings the remaining buffers back. If the queue is empty again after
                // that, nothing more will come.
                if (stopped) break;
                take_->Transport().StopRecording();
                stopped = true;
                continue;
            }
            // Copied before the pop, which would leave a reference dangling. Handling it may queue
            // the buffer again and add a new notification at the end.
            const TWaveNotification n = notifications.queue.front();
            notifications.queue.pop_front();
            if (take_->Transport().OnRecordBufferDone(n.transfer)) break;
        }
        undo_->EndRecording();
        return "recording of " + std::to_string(frames);
    }

    std::string Effect() {
        struct TChoice {
            const char* name;
            TValueChooser choose;
        };
        const std::string reverbFile = std::string(TAMSORA_REVERB_DIR) + "/chamber.rev";
        const std::string equalizerFile = (dir_ / "boost.EQ").string();
        const TChoice choices[] = {
            {"echo", [](TEffectValues& v, std::mt19937& r) {
                 v.SetNumber("delay", 1 + Upto(r, 400));
                 v.SetNumber("feedback", Upto(r, 90));
             }},
            {"flanger", [](TEffectValues& v, std::mt19937& r) {
                 v.SetNumber("frequency", Between(r, 0.2, 5));
                 v.SetNumber("delay", 1 + Upto(r, 80));
             }},
            {"chorus", [](TEffectValues& v, std::mt19937& r) {
                 v.SetNumber("frequency", Between(r, 0.2, 5));
                 v.SetNumber("delay", 1 + Upto(r, 80));
                 v.SetNumber("volume", Upto(r, 100));
             }},
            {"stereo", [](TEffectValues& v, std::mt19937& r) {
                 v.SetNumber("left-ms", 1 + Upto(r, 20));
                 v.SetNumber("right-ms", 1 + Upto(r, 20));
                 v.SetNumber("gain", Between(r, 0, 1));
             }},
            {"eq", [equalizerFile](TEffectValues& v, std::mt19937& r) {
                 v.SetText("file", equalizerFile);
                 v.SetNumber("overall-db", Between(r, -6, 6));
             }},
            {"lowpass", [](TEffectValues& v, std::mt19937& r) { v.SetNumber("cutoff", 200 + Upto(r, 3000)); }},
            {"volume", [](TEffectValues& v, std::mt19937& r) { v.SetNumber("percent", 10 + Upto(r, 190)); }},
            {"fade", [](TEffectValues& v, std::mt19937& r) {
                 v.SetNumber("direction", Upto(r, 1));
                 v.SetNumber("linear", Upto(r, 1));
             }},
            {"dc", [](TEffectValues&, std::mt19937&) {}},
            {"reverse", [](TEffectValues&, std::mt19937&) {}},
            {"compress", [](TEffectValues& v, std::mt19937& r) {
                 v.SetNumber("threshold", Between(r, 0.05, 0.9));
                 v.SetNumber("ratio", Between(r, 0, 1));
             }},
            {"external", [](TEffectValues& v, std::mt19937&) { v.SetText("module", EFX_INVERT); }},
            {"reverb", [reverbFile](TEffectValues& v, std::mt19937& r) {
                 v.SetText("algorithm", reverbFile);
                 v.SetNumber("time", Between(r, 0.05, 0.4));
                 v.SetNumber("level", Between(r, 0, 1));
             }},
            {"transpose", [](TEffectValues& v, std::mt19937& r) {
                 v.SetNumber("ratio", Between(r, 0.6, 1.6));
                 v.SetNumber("lowpass", Upto(r, 1));
                 v.SetNumber("keep-duration", Upto(r, 1));
             }},
            {"stretch", [](TEffectValues& v, std::mt19937& r) { v.SetNumber("factor", Between(r, 0.4, 1.8)); }},
            {"normalize", [](TEffectValues& v, std::mt19937& r) { v.SetNumber("peak-db", Between(r, -20, 0)); }},
            {"loudness", [](TEffectValues& v, std::mt19937& r) { v.SetNumber("lufs", Between(r, -30, -10)); }},
            {"plugin", [stereo = format_.channels == 2](TEffectValues& v, std::mt19937& r) {
                 v.SetText("id", stereo ? "amp_stereo" : "amp_mono");
                 v.SetTexts("set", {"Gain=" + std::to_string(Between(r, 0.1, 3))});
             }},
        };
        const TChoice& choice = choices[random_() % std::size(choices)];
        // Greyed in the menu for an empty take; the stereo effect refuses mono takes.
        if (take_->IsEmpty() || (format_.channels == 1 && std::string(choice.name) == "stereo")) return "no effect";
        const TEffectDescriptor* effect = FindEffect(choice.name);
        TEffectValues values;
        choice.choose(values, random_);
        TPreparedEffect prepared;
        std::string error;
        // Refused as on the command line (a loudness of too short a range); nothing changes.
        if (!effect->fromOptions(values, *take_, prepared, error)) return std::string("no ") + choice.name;
        RunPreparedEffect(*effect, prepared, *take_, *undo_, quiet_);
        return choice.name;
    }

    TTempDir dir_;
    TPcmFormat format_;
    std::mt19937 random_;
    TPluginDirs plugins_;
    std::unique_ptr<TSample> take_;
    std::unique_ptr<TUndoStore> undo_;
    TTestProgress quiet_;
    TRangeHistory view_;
    TMemoryClipboard clipboard_;
    std::filesystem::path piece_;
    std::vector<uint8_t> initial_;  // the take's file, header and all
    std::vector<TState> states_;    // states_[i]: after i recorded changes
    // Stays below states_.size(), as states_ holds the starting state too.
    uint32_t position_ = 0;       // the state the take is in
    // Counts every recorded change and is not lowered by an undo, unlike position_.
    int recorded_ = 0;
    std::vector<std::string> log_;
};

struct TFormatCase {
    const char* name;
    uint16_t bits, channels;
};

class TUndoHistoryTest : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(TUndoHistoryTest, RandomChangesAreUndoneAndRedoneExactly) {
    const TFormatCase& c = GetParam();
    // Each format has a fixed seed of its own, such as 17 × 8 + 1 = 137 for 8-bit mono, so a
    // failure can be repeated. The low rate keeps the takes small enough to compare after every
    // step.
    THistoryRun run(TPcmFormat::Make(8000, c.bits, c.channels), 17u * c.bits + c.channels);
    run.Run(200);
}

INSTANTIATE_TEST_SUITE_P(Formats, TUndoHistoryTest,
                         ::testing::Values(TFormatCase{"Mono8", 8, 1}, TFormatCase{"Stereo8", 8, 2},
                                           TFormatCase{"Mono16", 16, 1}, TFormatCase{"Stereo16", 16, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
