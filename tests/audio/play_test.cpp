// Playback through the engine into virtual outputs, as fast as the buffers come.
#include <gtest/gtest.h>

#include "audio_test_support.h"

namespace {

// Plays takes into virtual outputs and compares the written WAVE file with the take's own bytes.
// The device posts each finished buffer to the queue, and the take learns of it only when the test
// delivers the notification; it then refills the buffer or, on the last one, closes the playback.
// The tests can therefore stop, query or refuse at a chosen point in that cycle. The output file
// is read only after the transfer has finished.
class PlayTest : public TVirtualDeviceTest {
protected:
    // Device 0 writes to out.wav, device 1 discards.
    void SetUp() override {
        TVirtualDeviceSet set;
        set.outputs.push_back({TVirtualOutput::TKind::File, dir / "out.wav"});
        set.outputs.push_back({});
        Install(set);
    }
    std::vector<uint8_t> TakeBytes(TSample& take, uint32_t from, uint32_t to) {
        // The expected bytes come from the take's stored file, so they are already in its sample
        // format. Frame numbers become byte offsets through the block size.
        const std::vector<uint8_t> data = WaveData(take.Store().Path());
        return {data.begin() + from * take.BlockAlign(), data.begin() + to * take.BlockAlign()};
    }
};

// A range of frames with the end excluded, so from equal to to is empty. The repeats are the total
// number of passes: 1 plays the range once.
struct TSegment {
    uint32_t from, to;
    int16_t repeats;
};

struct TPlayCase {
    const char* name;
    uint16_t bits, channels;
    uint32_t frames;
    std::vector<TSegment> segments;
    int buffers;  // notifications until the playback closes
};

TEST_F(PlayTest, OutputReceivesExactlyTheSegmentsInOrder) {
    const TPlayCase cases[] = {
        {"40000 bytes: 32000 and 8000", 16, 1, 20000, {{0, 20000, 1}}, 2},
        {"one buffer exactly", 16, 2, 8000, {{0, 8000, 1}}, 1},
        {"three repeats", 16, 1, 20000, {{0, 20000, 3}}, 6},
        {"more than the ring", 16, 1, 100000, {{0, 100000, 1}}, 7},
        {"8-bit stereo inside the take", 8, 2, 30000, {{1000, 5000, 1}}, 1},
        {"two segments joined", 16, 2, 60000, {{0, 10000, 2}, {50000, 60000, 1}}, 6},
        {"empty segment skipped", 16, 1, 20000, {{100, 100, 1}, {0, 20000, 1}}, 2},
    };
    for (const TPlayCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TPcmFormat format = TPcmFormat::Make(22050, c.bits, c.channels);
        auto take = MakeTake(dir.Path(), format, RampSamples(c.frames, c.channels));
        std::vector<uint32_t> starts, ends;
        std::vector<int16_t> repeats;
        std::vector<uint8_t> expected;
        for (const TSegment& s : c.segments) {
            starts.push_back(s.from);
            ends.push_back(s.to);
            repeats.push_back(s.repeats);
            const std::vector<uint8_t> bytes = TakeBytes(*take, s.from, s.to);
            for (int r = 0; r < s.repeats; ++r) expected.insert(expected.end(), bytes.begin(), bytes.end());
        }
        ASSERT_TRUE(take->Transport().StartPlayback(*devices, queue, 0, starts.data(), ends.data(), repeats.data(), int16_t(starts.size())));
        EXPECT_EQ(take->Transport().State(), kTransportPlaying);
        EXPECT_EQ(take->Activity(), kActivityReading);
        EXPECT_EQ(DeliverUntilFinished(queue, *take), c.buffers);
        EXPECT_EQ(queue.Size(), 0u);
        EXPECT_EQ(take->Transport().State(), kTransportIdle);
        EXPECT_EQ(take->Activity(), kActivityIdle);
        EXPECT_EQ(take->Store().OpenCount(), 0);
        EXPECT_EQ(WaveData(dir / "out.wav"), expected);
        TPcmFormat written;
        uint32_t dataSize = 0;
        ASSERT_TRUE(ReadWaveHeader(TestServices(), dir / "out.wav", written, dataSize));
        EXPECT_EQ(written, format);
        EXPECT_EQ(dataSize, expected.size());
    }
}

TEST_F(PlayTest, PositionsCountThePlayedBytes) {
    const TPcmFormat format = TPcmFormat::Make(22050, 16, 1);
    auto take = MakeTake(dir.Path(), format, RampSamples(30000, 1));
    const uint32_t starts[] = {5000}, ends[] = {25000};
    const int16_t repeats[] = {1};
    ASSERT_TRUE(take->Transport().StartPlayback(*devices, queue, 0, starts, ends, repeats, 1));
    // Both buffers, 40000 bytes, have been played but not delivered. Delivering them would close
    // the playback before its positions could be read.
    ASSERT_TRUE(WaitForQueued(queue, 2));
    // With false the position counts frames played since the start, 40000 / 2; with true it is the
    // place in the take, 5000 + 20000.
    EXPECT_EQ(take->Transport().PlayPosition(false), 20000u);
    EXPECT_EQ(take->Transport().PlayPosition(true), 25000u);
    // The position within the current buffer: 40000 bytes are 8000 past the first buffer of 32000,
    // or 4000 frames.
    EXPECT_EQ(take->Transport().PlayBufferPosition(), (40000u % 32000u) / 2);
    EXPECT_EQ(DeliverUntilFinished(queue, *take), 2);
}

TEST_F(PlayTest, StopReturnsEveryBufferAndRestoresTheVolume) {
    const TPcmFormat format = TPcmFormat::Make(44100, 16, 2);
    // 800000 bytes make 25 buffers, far more than the ring holds, so the playback is still
    // unfinished when it is stopped.
    auto take = MakeTake(dir.Path(), format, RampSamples(200000, 2));
    take->SetChannelSelection(2);
    // The low word is left and the high word right. Selecting channel 2 clears the low word and
    // keeps the 0x1234 the user had set, instead of going to full volume.
    ASSERT_EQ(devices->SetOutputVolume(1, 0x12345678u), kWaveOk);
    const uint32_t starts[] = {0}, ends[] = {200000};
    const int16_t repeats[] = {1};
    ASSERT_TRUE(take->Transport().StartPlayback(*devices, queue, 1, starts, ends, repeats, 1));
    uint32_t during = 0;
    ASSERT_EQ(devices->GetOutputVolume(1, during), kWaveOk);
    EXPECT_EQ(during, 0x12340000u);
    take->Transport().StopPlayback();
    // Nothing was delivered before the stop, so each buffer of the ring comes back exactly once,
    // whether it was played or not.
    EXPECT_EQ(DeliverUntilFinished(queue, *take), TSampleTransport::kPlayBufferCount);
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_EQ(take->Transport().State(), kTransportIdle);
    uint32_t after = 0;
    ASSERT_EQ(devices->GetOutputVolume(1, after), kWaveOk);
    EXPECT_EQ(after, 0x12345678u);
}

TEST_F(PlayTest, StopAfterSomeBuffersCameBackStillClosesOnTheLast) {
    const TPcmFormat format = TPcmFormat::Make(44100, 16, 2);
    auto take = MakeTake(dir.Path(), format, RampSamples(200000, 2));
    const uint32_t starts[] = {0}, ends[] = {200000};
    const int16_t repeats[] = {1};
    ASSERT_TRUE(take->Transport().StartPlayback(*devices, queue, 0, starts, ends, repeats, 1));
    for (int i = 0; i < 2; ++i) {
        // Starts as true so that the check below proves the delivery cleared it.
        bool finished = true;
        ASSERT_TRUE(DeliverOne(queue, *take, finished));
        EXPECT_FALSE(finished);
    }
    take->Transport().StopPlayback();
    // Each of the two delivered buffers was refilled and queued again, so the full ring is still
    // outstanding.
    EXPECT_EQ(DeliverUntilFinished(queue, *take), TSampleTransport::kPlayBufferCount);
    const std::vector<uint8_t> played = WaveData(dir / "out.wav");
    const std::vector<uint8_t> data = TakeBytes(*take, 0, 200000);
    // The first filling of the ring and two refills make six buffers at most. The stop may
    // overtake some of them, so the output is only required to be a beginning of the take.
    ASSERT_LE(played.size(), 6 * TSampleTransport::kPlayBufferBytes);
    EXPECT_TRUE(std::equal(played.begin(), played.end(), data.begin()));
}

TEST_F(PlayTest, OneSelectedChannelSilencesTheOther) {
    const TPcmFormat format = TPcmFormat::Make(22050, 16, 2);
    const std::vector<int16_t> samples = RampSamples(10000, 2);
    for (int16_t selection : {1, 2}) {
        SCOPED_TRACE(selection);
        auto take = MakeTake(dir.Path(), format, samples);
        take->SetChannelSelection(selection);
        const uint32_t starts[] = {0}, ends[] = {10000};
        const int16_t repeats[] = {1};
        ASSERT_TRUE(take->Transport().StartPlayback(*devices, queue, 0, starts, ends, repeats, 1));
        uint32_t during = 0;
        devices->GetOutputVolume(0, during);
        // The unselected channel is silenced through the device volume, not by changing the
        // samples: selection 1 keeps the low, left word and selection 2 the high, right one.
        EXPECT_EQ(during, selection == 1 ? 0x0000FFFFu : 0xFFFF0000u);
        EXPECT_EQ(DeliverUntilFinished(queue, *take), 2);
        const std::vector<uint8_t> played = WaveData(dir / "out.wav");
        ASSERT_EQ(played.size(), samples.size() * 2);
        // Selections count from 1, positions within a frame from 0: selection 1 silences position
        // 1.
        const int silent = selection == 1 ? 1 : 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            const int16_t value = int16_t(GetLe16(&played[2 * i]));
            ASSERT_EQ(value, int(i % 2) == silent ? 0 : samples[i]) << i;
        }
        uint32_t after = 0;
        devices->GetOutputVolume(0, after);
        EXPECT_EQ(after, kWaveFullVolume);
    }
}

TEST_F(PlayTest, RefusedBufferCountsAsReturned) {
    const TPcmFormat format = TPcmFormat::Make(22050, 16, 1);
    // 200000 bytes: six full chunks and one of 8000.
    auto take = MakeTake(dir.Path(), format, RampSamples(100000, 1));
    const std::vector<uint8_t> data = TakeBytes(*take, 0, 100000);
    // A refused write gives no notification, so the take must count it as returned itself or wait
    // forever. Of the seven chunks six come back in each case, and the output lacks just the
    // refused one: chunk 4 starts at 4 × 32000 = 128000.
    struct TCase {
        std::set<int> refused;
        size_t missingFrom, missingBytes;  // the refused chunk, absent from the output
    } cases[] = {
        {{1}, 32000, 32000},   // while the ring is first filled
        {{4}, 128000, 32000},  // while refilling
        {{6}, 192000, 8000},   // the last chunk: it never comes back
    };
    for (const TCase& c : cases) {
        // A new wrapper for each case starts the write numbers from 0 again.
        TRefusingDevices refusing(*devices);
        refusing.refusedWrites = c.refused;
        const uint32_t starts[] = {0}, ends[] = {100000};
        const int16_t repeats[] = {1};
        ASSERT_TRUE(take->Transport().StartPlayback(refusing, queue, 0, starts, ends, repeats, 1));
        EXPECT_EQ(DeliverUntilFinished(queue, *take), 6);
        EXPECT_EQ(take->Transport().State(), kTransportIdle);
        std::vector<uint8_t> expected(data);
        expected.erase(expected.begin() + long(c.missingFrom), expected.begin() + long(c.missingFrom + c.missingBytes));
        EXPECT_EQ(WaveData(dir / "out.wav"), expected);
    }
}

TEST_F(PlayTest, RefusalsLeaveNothingStarted) {
    const TPcmFormat format = TPcmFormat::Make(22050, 16, 1);
    auto empty = EmptyTake(format);
    auto take = MakeTake(dir.Path(), format, RampSamples(100, 1));
    const uint32_t starts[] = {0}, ends[] = {100};
    const int16_t repeats[] = {1};
    // An empty take and a list of no segments are turned down without a message; only the missing
    // device 2 is reported as an error.
    EXPECT_FALSE(empty->Transport().StartPlayback(*devices, queue, 0, starts, ends, repeats, 1));
    EXPECT_FALSE(take->Transport().StartPlayback(*devices, queue, 0, starts, ends, repeats, 0));
    EXPECT_TRUE(TestContext().errors.empty());
    EXPECT_FALSE(take->Transport().StartPlayback(*devices, queue, 2, starts, ends, repeats, 1));
    EXPECT_EQ(TestContext().errors,
              std::vector<std::string>{"Cannot find any ready audio output devices capable of playing this take."});
    // The failed start must leave the take's file closed and the take idle, or the start below
    // would be refused.
    EXPECT_EQ(take->Store().OpenCount(), 0);
    EXPECT_EQ(take->Activity(), kActivityIdle);
    ASSERT_TRUE(take->Transport().StartPlayback(*devices, queue, 0, starts, ends, repeats, 1));
    // A take runs one transfer at a time. Both refusals must leave the running playback alone: its
    // 200 bytes still come back as one buffer.
    EXPECT_FALSE(take->Transport().StartPlayback(*devices, queue, 0, starts, ends, repeats, 1));
    EXPECT_FALSE(take->Transport().StartRecording(*devices, queue, 0));
    EXPECT_EQ(DeliverUntilFinished(queue, *take), 1);
}

}  // namespace
