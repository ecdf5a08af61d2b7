// Recording through the engine from virtual inputs, as fast as the buffers come.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "audio_test_support.h"

namespace {

// Drives a take's transport through whole recordings, with virtual devices standing in for sound
// hardware. Notifications pile up in a queue and change the take only when a test delivers them,
// so each test decides when a buffer is written and when the recording closes. The usual order is
// start, wait for the position, deliver the full buffers, stop, then deliver until the closing
// notification. The tests then compare length, samples, state and error text with the ramp that
// was played in. Refused starts, leftover notifications, a full disk and the 4 GB limit are
// covered as well.
class RecordTest : public TVirtualDeviceTest {
protected:
    // Device 0: a WAVE file holding a ramp of the given frames.
    std::vector<int16_t> InstallRampInput(const TPcmFormat& format, uint32_t frames) {
        const std::vector<int16_t> ramp = RampSamples(frames, format.channels);
        WriteFileBytes(dir / "input.wav", MakeWaveImage(format, ramp));
        TVirtualDeviceSet set;
        set.inputs.push_back({TVirtualInput::TKind::File, 0, dir / "input.wav", 0});
        Install(set);
        return ramp;
    }
    // Records everything the input gives, then stops; returns the notifications it took to finish.
    int RecordAll(TSample& take, uint32_t frames) {
        // Every failure in here returns -1, which no caller can mistake for the 1 notification it
        // expects after a clean stop.
        if (!take.Transport().StartRecording(*devices, queue, 0)) return -1;
        // The position counts from the start of the mark, not from 0, so the target is the mark's
        // start plus the frames of the input.
        if (!WaitForRecordPosition(take, take.Mark().From() + frames)) return -1;
        // Integer division leaves the partial buffer out: 100 frames of 16-bit mono are 200 bytes
        // and give 0, so the loop is skipped and only the closing notification remains.
        const uint32_t fullBuffers = frames * take.BlockAlign() / TSampleTransport::kRecordBufferBytes;
        for (uint32_t i = 0; i < fullBuffers; ++i) {
            // Starts as true so that a delivery has to clear it; a full buffer that reports the
            // end of the recording is a failure.
            bool finished = true;
            if (!DeliverOne(queue, take, finished) || finished) return -1;
        }
        // Stopping only after the full buffers are delivered keeps them out of the returned count,
        // which then covers just what the stop itself produced.
        take.Transport().StopRecording();
        return DeliverUntilFinished(queue, take);
    }
};

TEST_F(RecordTest, EmptyTakeReceivesWholeBuffersThenThePartialOne) {
    const TPcmFormat format = TPcmFormat::Make(44100, 16, 2);
    // Three full buffers and 1000 bytes more, divided by the 4 bytes of a 16-bit stereo frame: the
    // last buffer holds 250 frames.
    const uint32_t frames = (3 * TSampleTransport::kRecordBufferBytes + 1000) / 4;
    const std::vector<int16_t> ramp = InstallRampInput(format, frames);
    auto take = EmptyTake(format);

    ASSERT_EQ(RecordAll(*take, frames), 1);
    // The stop gave back every buffer: the 7 left after the closing one are ignored.
    EXPECT_EQ(queue.Size(), size_t(TSampleTransport::kRecordBufferCount - 1));
    EXPECT_EQ(take->Length(), frames);
    EXPECT_EQ(take->DataBytes(), frames * 4);
    EXPECT_FALSE(take->IsEmpty());
    EXPECT_TRUE(take->IsModified());
    EXPECT_EQ(take->Transport().State(), kTransportIdle);
    EXPECT_EQ(take->Activity(), kActivityIdle);
    // A finished recording must not keep the take's file open.
    EXPECT_EQ(take->Store().OpenCount(), 0);
    EXPECT_EQ(TakeSamples(*take), ramp);
    // The summary of extremes grew with the buffers.
    EXPECT_EQ(SummaryMismatch(*take, dir.Path()), "");
    EXPECT_TRUE(take->Transport().RecordingError().empty());
    // The leftover notifications are drained without waiting, and none of them may report a second
    // end.
    bool finished = true;
    while (DeliverOne(queue, *take, finished, std::chrono::milliseconds(0))) EXPECT_FALSE(finished);
}

struct TMiddleCase {
    // The expected length is the larger of takeFrames and from + recordFrames: 80000 stays for
    // 20000 + 16000, but 70000 + 20000 gives 90000.
    uint32_t takeFrames, from, recordFrames, expectedLength;
};

TEST_F(RecordTest, RecordingFromTheMarkedStartOverwritesAndKeepsTheFurthestEnd) {
    const TPcmFormat format = TPcmFormat::Make(8000, 16, 1);
    const TMiddleCase cases[] = {
        {80000, 20000, 16000, 80000},   // 2 s inside a 10 s take: one full buffer, nothing partial
        {80000, 20000, 20000, 80000},   // a full buffer and a partial one
        {80000, 70000, 20000, 90000},   // runs past the old end
        {80000, 80000, 100, 80100},     // appends at the end, partial buffer only
    };
    for (const TMiddleCase& c : cases) {
        SCOPED_TRACE(c.from);
        const std::vector<int16_t> ramp = InstallRampInput(format, c.recordFrames);
        std::vector<int16_t> expected(c.takeFrames);
        // A sawtooth from -15000 to 14970 that repeats every 1000 frames, so that old samples lost
        // or shifted around the recording show up.
        for (uint32_t f = 0; f < c.takeFrames; ++f) expected[f] = int16_t(f % 1000 * 30 - 15000);
        auto take = MakeTake(dir.Path(), format, expected);
        take->Mark().Set(c.from, c.from);
        // Growing comes before the copy, which needs room for the ramp's end; a take that keeps
        // its length is left as it is.
        expected.resize(c.expectedLength);
        std::copy(ramp.begin(), ramp.end(), expected.begin() + c.from);

        // One notification closes the recording even in the first case, where the frames fill a
        // buffer exactly and no partial data is left.
        ASSERT_EQ(RecordAll(*take, c.recordFrames), 1);
        EXPECT_EQ(take->Length(), c.expectedLength);
        EXPECT_EQ(TakeSamples(*take), expected);
        EXPECT_EQ(SummaryMismatch(*take, dir.Path()), "");
        // The take goes before the devices it recorded from, and the queue is emptied last, so
        // that the next case cannot receive notifications of this one.
        take.reset();
        devices.reset();
        while (queue.Take(std::chrono::milliseconds(0))) {
        }
    }
}

TEST_F(RecordTest, RecordingPastTheEndOfAFileEditedInPlaceLeavesItWholeWithItsTags) {
    const TPcmFormat format = TPcmFormat::Make(8000, 16, 1);
    const std::vector<int16_t> ramp = InstallRampInput(format, 6000);
    std::vector<uint8_t> wave = MakeWaveImage(format, std::vector<int16_t>(8000, 100));
    const std::string list("LIST\x12\0\0\0INFOINAM\x06\0\0\0Title\0", 26);
    wave.insert(wave.end(), list.begin(), list.end());
    PutLe32(&wave[4], uint32_t(wave.size() - 8));
    const std::filesystem::path file = dir / "direct.wav";
    WriteFileBytes(file, wave);
    TSample take(TestServices(), nullptr, 9, dir.Path(), true, false);
    ASSERT_TRUE(take.Load(file, nullptr));
    ASSERT_TRUE(take.Store().DirectEdit());
    take.Mark().Set(7000, 7000);

    ASSERT_EQ(RecordAll(take, 6000), 1);
    EXPECT_EQ(RunProgram({"/usr/bin/soxi", "-s", file.string()}, dir.Path()).out, "13000\n");
    EXPECT_NE(RunProgram({"/usr/bin/sndfile-metadata-get", "--str-title", file.string()}, dir.Path()).out.find(": Title\n"),
              std::string::npos);
}

TEST_F(RecordTest, EightBitRecordingKeepsTheBytes) {
    const TPcmFormat format = TPcmFormat::Make(11025, 8, 2);
    const uint32_t frames = 40000;
    InstallRampInput(format, frames);
    auto take = EmptyTake(format);
    ASSERT_EQ(RecordAll(*take, frames), 1);
    take->SetLength(take->Length());
    // Compares the data stored in the two files, so a change of sign or offset in the 8-bit
    // samples cannot hide behind a conversion.
    EXPECT_EQ(WaveData(take->Store().Path()), WaveData(dir / "input.wav"));
}

TEST_F(RecordTest, RecordPositionCountsFromTheMarkedStart) {
    const TPcmFormat format = TPcmFormat::Make(8000, 16, 1);
    InstallRampInput(format, 5000);
    auto take = MakeTake(dir.Path(), format, RampSamples(1000, 1));
    // The end of the mark at 900 does not limit the recording: 5000 frames from 600 run to 5600,
    // past the old length of 1000.
    take->Mark().Set(600, 900);
    ASSERT_TRUE(take->Transport().StartRecording(*devices, queue, 0));
    EXPECT_TRUE(WaitForRecordPosition(*take, 5600));
    take->Transport().StopRecording();
    // The 5000 frames do not fill one buffer, so the first notification delivered is already the
    // closing one.
    EXPECT_EQ(DeliverUntilFinished(queue, *take), 1);
    EXPECT_EQ(take->Length(), 5600u);
}

TEST_F(RecordTest, LateNotificationsOfAnEarlierRecordingAreIgnored) {
    const TPcmFormat format = TPcmFormat::Make(8000, 16, 1);
    const std::vector<int16_t> first = InstallRampInput(format, 100);
    auto take = EmptyTake(format);
    ASSERT_TRUE(take->Transport().StartRecording(*devices, queue, 0));
    ASSERT_TRUE(WaitForRecordPosition(*take, 100));
    take->Transport().StopRecording();
    bool finished = false;
    ASSERT_TRUE(DeliverOne(queue, *take, finished));
    ASSERT_TRUE(finished);
    // These notifications stay in the first queue on purpose: they carry the old transfer and are
    // delivered during the second recording.
    ASSERT_EQ(queue.Size(), size_t(TSampleTransport::kRecordBufferCount - 1));
    const uint32_t firstTransfer = take->Transport().TransferTag();

    // A second recording starts while the first one's notifications wait.
    TWaveNotificationQueue second;
    // A queue of its own keeps the new notifications apart from the old ones, so the test can
    // deliver just the stale set.
    ASSERT_TRUE(take->Transport().StartRecording(*devices, second, 0));
    EXPECT_NE(take->Transport().TransferTag(), firstTransfer);
    while (DeliverOne(queue, *take, finished, std::chrono::milliseconds(0))) EXPECT_FALSE(finished);
    EXPECT_EQ(take->Transport().State(), kTransportRecording);
    // Even with the current tag, a notification of the playback kind is turned down while the
    // transport records.
    EXPECT_FALSE(take->Transport().OnPlayBufferDone(take->Transport().TransferTag()));
    // Still the header and the first recording's 100 frames of 2 bytes: the stale buffers wrote
    // nothing.
    EXPECT_EQ(take->Store().StoreSize(), kWaveHeaderBytes + 200);

    ASSERT_TRUE(WaitForRecordPosition(*take, 100));
    take->Transport().StopRecording();
    EXPECT_EQ(DeliverUntilFinished(second, *take), 1);
    // The second recording starts at the same place as the first and overwrites it, so the length
    // stays 100 instead of reaching 200.
    EXPECT_EQ(take->Length(), 100u);
    EXPECT_EQ(TakeSamples(*take), first);
}

TEST_F(RecordTest, RefusalsLeaveNothingStarted) {
    const TPcmFormat format = TPcmFormat::Make(22050, 16, 2);
    WriteFileBytes(dir / "mono.wav", MakeWaveImage(TPcmFormat::Make(22050, 16, 1), RampSamples(100, 1)));
    TVirtualDeviceSet set;
    set.inputs.push_back({});
    set.inputs.push_back({TVirtualInput::TKind::File, 0, dir / "mono.wav", 0});
    WriteFileBytes(dir / "broken.wav", {'R', 'I', 'F', 'F'});
    set.inputs.push_back({TVirtualInput::TKind::File, 0, dir / "broken.wav", 0});
    Install(set);
    const std::string noDevice =
        "Cannot find any ready audio input devices capable of recording with the specified sample format.";
    struct TCase {
        int device;
        int allowedAdds;
        std::string message;
    } cases[] = {
        {3, 8, noDevice},                // no such device
        {-1, 8, noDevice},
        {1, 8, noDevice},                // the file's format differs from the take's
        {2, 8, noDevice},                // the file is no WAVE file: the device's message only
        {0, 3, "Cannot add buffers."},   // the device refuses the fourth buffer
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.device);
        TRefusingDevices refusing(*devices);
        refusing.allowedAdds = c.allowedAdds;
        TestContext().errors.clear();
        auto take = EmptyTake(format);
        EXPECT_FALSE(take->Transport().StartRecording(refusing, queue, c.device));
        EXPECT_EQ(TestContext().errors, std::vector<std::string>{c.message});
        EXPECT_EQ(take->Transport().State(), kTransportIdle);
        EXPECT_EQ(take->Activity(), kActivityIdle);
        EXPECT_EQ(take->Store().OpenCount(), 0);
        // Buffers given back by the reset of a refused start change nothing.
        bool finished = true;
        while (DeliverOne(queue, *take, finished, std::chrono::milliseconds(0))) EXPECT_FALSE(finished);
        EXPECT_TRUE(take->IsEmpty());
    }
}

TEST_F(RecordTest, RecordingOrStoppingTwiceIsRefused) {
    const TPcmFormat format = TPcmFormat::Make(8000, 16, 1);
    InstallRampInput(format, 100);
    auto take = EmptyTake(format);
    ASSERT_TRUE(take->Transport().StartRecording(*devices, queue, 0));
    EXPECT_FALSE(take->Transport().StartRecording(*devices, queue, 0));
    const uint32_t play[] = {0};
    const int16_t repeats[] = {1};
    // Playback is refused as well while the recording runs; like the second start, it reports no
    // error message.
    EXPECT_FALSE(take->Transport().StartPlayback(*devices, queue, 0, play, play, repeats, 1));
    ASSERT_TRUE(WaitForRecordPosition(*take, 100));
    take->Transport().StopRecording();
    // A second stop must not add another closing notification, which the count of 1 below
    // confirms.
    take->Transport().StopRecording();
    EXPECT_EQ(DeliverUntilFinished(queue, *take), 1);
    EXPECT_EQ(take->Length(), 100u);
    EXPECT_TRUE(TestContext().errors.empty());
}

// Files written by this process may not grow past a size for as long as it lives.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        // By default this signal ends the process when a write passes the limit; ignored, the
        // write fails with an error that the recording can handle. It stays ignored after the
        // object is gone.
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        // Only the soft limit is lowered. With the hard limit unchanged, the destructor may raise
        // the soft one again without privileges.
        const rlimit limit{bytes, old_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

TEST_F(RecordTest, FullDiskEndsTheRecordingKeepingWhatWasWritten) {
    const TPcmFormat format = TPcmFormat::Make(8000, 16, 1);
    const uint32_t frames = 100000;
    // The input file is larger than the limit set below, so it has to be written first.
    const std::vector<int16_t> ramp = InstallRampInput(format, frames);
    auto take = EmptyTake(format);
    int delivered = -1;
    {
        TFileSizeLimit limit(kWaveHeaderBytes + 3 * TSampleTransport::kRecordBufferBytes);
        ASSERT_TRUE(take->Transport().StartRecording(*devices, queue, 0));
        // Nothing calls StopRecording here: the failed write alone has to bring the recording to
        // its end.
        delivered = DeliverUntilFinished(queue, *take);
    }
    // Three buffers written, the fourth failed, the next one closed the recording.
    EXPECT_EQ(delivered, 5);
    EXPECT_EQ(take->Transport().RecordingError(), "Cannot write to disk.  Disk is probably full.");
    EXPECT_TRUE(TestContext().errors.empty());
    EXPECT_EQ(take->Transport().State(), kTransportIdle);
    EXPECT_EQ(take->Store().OpenCount(), 0);
    // Bytes divided by 2 are frames in 16-bit mono, so exactly the three buffers that fitted are
    // kept.
    const uint32_t kept = 3 * TSampleTransport::kRecordBufferBytes / 2;
    EXPECT_EQ(take->Length(), kept);
    EXPECT_EQ(TakeSamples(*take), std::vector<int16_t>(ramp.begin(), ramp.begin() + kept));
}

// A recording at the end of a take of almost 4 GB (a sparse file edited in
// place) stops before the buffer that would pass what a WAVE file can hold.
TEST_F(RecordTest, ARecordingStopsBeforeTheTakePassesFourGigabytes) {
    const TPcmFormat format = TPcmFormat::Make(44100, 16, 2);
    InstallRampInput(format, 100000);
    const uint32_t frames = LongestTakeFrames(format) - 1000;  // room for 4000 bytes, not a buffer
    auto take = MakeSparseTake(dir.Path(), format, frames);
    // An empty mark at the very end makes the recording append.
    take->Mark().Set(frames, frames);
    ASSERT_TRUE(take->Transport().StartRecording(*devices, queue, 0));
    EXPECT_GT(DeliverUntilFinished(queue, *take), 0);
    EXPECT_EQ(take->Transport().RecordingError(), "The take would pass 4 GB, more than a WAVE file can hold.");
    EXPECT_EQ(take->Length(), frames);
    // The frames are widened before multiplying because the size lies just below 4 GB, where
    // adding the header could wrap 32 bits. An unchanged size shows that no part of the refused
    // buffer was written.
    EXPECT_EQ(std::filesystem::file_size(take->Store().Path()), uint64_t(frames) * 4 + kWaveHeaderBytes);
    EXPECT_EQ(take->Transport().State(), kTransportIdle);
}

}  // namespace
