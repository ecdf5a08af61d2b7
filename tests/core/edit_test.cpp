/*
 * Checks the edits of a take: copying, deleting, inserting, pasting, mixing and muting. Most tests
 * build a take from known samples, set the marked range and the channel selection, run one edit,
 * then read the samples back and compare them with the originals. The selection is a bit mask: 1
 * is left, 2 is right, 3 is both. The clipboard carries a whole wave image, header included, so
 * its tests look at fixed byte offsets. Refusals are recorded in the shared test context, whose
 * error list must be empty before a refusal is counted.
 */
#include <gtest/gtest.h>

#include "core/clipboard.h"
#include "core/riff_file.h"
#include "core/sample.h"
#include "test_support.h"

namespace {

const TPcmFormat kStereo16 = TPcmFormat::Make(44100, 16, 2);
const TPcmFormat kMono16 = TPcmFormat::Make(44100, 16, 1);

// Samples are interleaved: frame 10 of channel 1 in stereo is index 10 × 2 + 1 = 21.
int16_t At(const std::vector<int16_t>& s, uint32_t frame, int channel, int channels = 2) {
    return s[size_t(frame) * channels + channel];
}

TEST(CopyToClipboard, ImageHoldsTheMarkedFrames) {
    TTempDir dir;
    const auto samples = RampSamples(2000, 2);
    auto take = MakeTake(dir.Path(), kStereo16, samples);
    // The mark excludes its end, so 500 to 1500 is 1000 frames.
    take->Mark().Push(500, 1500);
    TMemoryClipboard clipboard;
    ASSERT_TRUE(take->CopyToClipboard(clipboard, false, nullptr));
    const auto& image = *clipboard.GetData();
    // 44 header bytes and 1000 frames × 4 bytes make 4044. The data size stands at offset 40 and
    // the first sample at 44.
    ASSERT_EQ(image.size(), 4044u);
    EXPECT_EQ(GetLe32(&image[40]), 4000u);
    for (uint32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(TSample::ReadImageSample(kStereo16, &image[44], i, 1), At(samples, 500 + i, 1));
}

TEST(CopyToClipboard, OneChannelOfAStereoTakeGivesMono) {
    TTempDir dir;
    const auto samples = RampSamples(100, 2);
    auto take = MakeTake(dir.Path(), kStereo16, samples);
    take->Mark().Push(10, 20);
    // Selects the right channel alone. The image then has to describe itself as mono: 2 bytes a
    // frame and 44100 × 2 = 88200 bytes a second.
    take->SetChannelSelection(2);
    TMemoryClipboard clipboard;
    ASSERT_TRUE(take->CopyToClipboard(clipboard, false, nullptr));
    const auto& image = *clipboard.GetData();
    const TPcmFormat format = TPcmFormat::FromBytes(&image[20]);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.blockAlign, 2);
    EXPECT_EQ(format.avgBytesPerSec, 88200u);
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(TSample::ReadImageSample(format, &image[44], i, 0), At(samples, 10 + i, 1));
}

TEST(CopyToClipboard, EmptyMarkAndOddSizes) {
    TTempDir dir;
    auto take = MakeTake(dir.Path(), TPcmFormat::Make(8000, 8, 1), RampSamples(9, 1));
    // An empty mark is no error: the copy succeeds with a data size of 0.
    take->Mark().Push(4, 4);
    TMemoryClipboard clipboard;
    ASSERT_TRUE(take->CopyToClipboard(clipboard, false, nullptr));
    EXPECT_EQ(GetLe32(&(*clipboard.GetData())[40]), 0u);
    take->Mark().Push(0, 3);
    ASSERT_TRUE(take->CopyToClipboard(clipboard, false, nullptr));
    const auto& image = *clipboard.GetData();
    EXPECT_EQ(image.size(), 48u);  // 3 data bytes and the pad byte
    // The RIFF size counts the pad byte: 36 + 4 = 40, which is the 48 bytes of the image less the
    // first 8.
    EXPECT_EQ(GetLe32(&image[4]), 36u + 4u);
    EXPECT_EQ(image[47], 0);
}

TEST(DeleteFrames, WholeFramesAndSingleChannel) {
    TTempDir dir;
    const auto samples = RampSamples(100, 2);
    {
        auto take = MakeTake(dir.Path(), kStereo16, samples);
        take->SetModified(false);
        // An empty range at the end removes nothing, yet it still sets the modified flag cleared
        // just before.
        take->DeleteFrames(100, 100, nullptr);
        EXPECT_EQ(take->Length(), 100u);
        EXPECT_TRUE(take->IsModified());
        // The arguments are the two ends of the range, taken in either order. Frames 10 to 29 go,
        // leaving 80, and old frame 30 moves to 10.
        take->DeleteFrames(30, 10, nullptr);
        EXPECT_EQ(take->Length(), 80u);
        const auto after = TakeSamples(*take);
        EXPECT_EQ(At(after, 9, 0), At(samples, 9, 0));
        EXPECT_EQ(At(after, 10, 1), At(samples, 30, 1));
        EXPECT_EQ(At(after, 79, 1), At(samples, 99, 1));
    }
    {
        auto take = MakeTake(dir.Path(), kStereo16, samples);
        take->SetChannelSelection(1);
        // Deleting from one channel cannot shorten the take, since the other still needs all 100
        // frames. The left channel closes up by 10 and ends in silence: frame 89 gets old frame
        // 99, and frames 90 to 99 become 0.
        take->DeleteFrames(10, 20, nullptr);
        EXPECT_EQ(take->Length(), 100u);
        const auto after = TakeSamples(*take);
        for (uint32_t f = 0; f < 100; ++f) {
            ASSERT_EQ(At(after, f, 1), At(samples, f, 1));
            const int16_t left = f < 10 ? At(samples, f, 0) : f < 90 ? At(samples, f + 10, 0) : 0;
            ASSERT_EQ(At(after, f, 0), left) << f;
        }
    }
}

TEST(DeleteFrames, DeletingEverythingLeavesOneFrameAndAnEmptyTake) {
    TTempDir dir;
    auto take = MakeTake(dir.Path(), kMono16, RampSamples(50, 1));
    take->DeleteFrames(0, 50, nullptr);
    // A take keeps at least one frame here, so Length alone does not show that it is empty;
    // IsEmpty does.
    EXPECT_EQ(take->Length(), 1u);
    EXPECT_TRUE(take->IsEmpty());
}

TEST(InsertFrames, OpensAGapOrGrowsAtTheEnd) {
    TTempDir dir;
    const auto samples = RampSamples(100, 2);
    auto take = MakeTake(dir.Path(), kStereo16, samples);
    // The arguments are position and count. A position equal to the length is valid and appends,
    // giving 105 frames.
    ASSERT_TRUE(take->InsertFrames(100, 5, nullptr));
    EXPECT_EQ(take->Length(), 105u);
    // Everything from frame 20 on moves up by 10, so old frame 99 ends at 109. The content of the
    // new frames is not checked here.
    ASSERT_TRUE(take->InsertFrames(20, 10, nullptr));
    const auto after = TakeSamples(*take);
    EXPECT_EQ(At(after, 19, 0), At(samples, 19, 0));
    EXPECT_EQ(At(after, 30, 0), At(samples, 20, 0));
    EXPECT_EQ(At(after, 109, 1), At(samples, 99, 1));
}

TEST(InsertFrames, SingleChannelShiftsOnlyThatChannel) {
    TTempDir dir;
    const auto samples = RampSamples(50, 2);
    auto take = MakeTake(dir.Path(), kStereo16, samples);
    take->SetChannelSelection(2);
    // The take grows to 55 frames for both channels. The right one shifts up by 5 from frame 10
    // on, while the left one stays put and is filled with silence at its end.
    ASSERT_TRUE(take->InsertFrames(10, 5, nullptr));
    const auto after = TakeSamples(*take);
    ASSERT_EQ(take->Length(), 55u);
    EXPECT_EQ(At(after, 15, 1), At(samples, 10, 1));
    EXPECT_EQ(At(after, 54, 1), At(samples, 49, 1));
    EXPECT_EQ(At(after, 10, 0), At(samples, 10, 0));
    for (uint32_t f = 50; f < 55; ++f) EXPECT_EQ(At(after, f, 0), 0);
}

TEST(PasteFromClipboard, ChannelMapping) {
    TTempDir dir;
    const std::vector<int16_t> clip = {11, 22, 33};
    struct {
        int16_t selection;
        bool leftGetsClip, rightGetsClip;
    } cases[] = {{3, true, true}, {2, false, true}, {1, true, false}};
    for (const auto& c : cases) {
        auto take = MakeTake(dir.Path(), kStereo16, RampSamples(10, 2));
        TMemoryClipboard clipboard;
        clipboard.SetImage(MakeWaveImage(kMono16, clip));
        // The empty mark makes this a plain insert: 10 + 3 = 13 frames. Afterwards the mark covers
        // the pasted frames, [4, 7).
        take->Mark().Push(4, 4);
        take->SetChannelSelection(c.selection);
        ASSERT_TRUE(take->PasteFromClipboard(clipboard, nullptr));
        EXPECT_EQ(take->Length(), 13u);
        EXPECT_EQ(take->Mark().From(), 4u);
        EXPECT_EQ(take->Mark().To(), 7u);
        const auto after = TakeSamples(*take);
        for (uint32_t i = 0; i < 3; ++i) {
            if (c.leftGetsClip) {
                EXPECT_EQ(At(after, 4 + i, 0), clip[i]);
            }
            if (c.rightGetsClip) {
                EXPECT_EQ(At(after, 4 + i, 1), clip[i]);
            }
        }
        // The channel left alone gains silence at its end.
        if (!c.leftGetsClip) {
            EXPECT_EQ(At(after, 12, 0), 0);
        }
        if (!c.rightGetsClip) {
            EXPECT_EQ(At(after, 12, 1), 0);
        }
    }
}

TEST(PasteFromClipboard, RefusesWhatDoesNotFit) {
    TTempDir dir;
    auto take = MakeTake(dir.Path(), kStereo16, RampSamples(10, 2));
    // The cases are, in order, a wrong sample size, a wrong rate, an image with no samples and one
    // cut off after "RIFF". One take serves for all, because a refused paste must leave its 10
    // frames as they were.
    struct {
        std::vector<uint8_t> image;
        const char* message;
    } cases[] = {
        {MakeWaveImage(TPcmFormat::Make(44100, 8, 1), {0, 0}), "The format available from the clipboard is not compatible."},
        {MakeWaveImage(TPcmFormat::Make(22050, 16, 2), {0, 0}), "The format available from the clipboard is not compatible."},
        {MakeWaveImage(kMono16, {}), "Error in clipboard data."},
        {{'R', 'I', 'F', 'F'}, "Error in clipboard data."},
    };
    for (auto& c : cases) {
        // The list is shared, so the previous case's error would otherwise be counted again.
        TestContext().errors.clear();
        TMemoryClipboard clipboard;
        clipboard.SetImage(c.image);
        EXPECT_FALSE(take->PasteFromClipboard(clipboard, nullptr));
        ASSERT_EQ(TestContext().errors.size(), 1u);
        EXPECT_EQ(TestContext().errors[0], c.message);
        EXPECT_EQ(take->Length(), 10u);
    }
}

TEST(PasteFromClipboard, ImageWithAListChunkPastesItsRealData) {
    TTempDir dir;
    auto image = MakeWaveImage(kMono16, {100, 200});
    // Put a "LIST" chunk of 4 bytes between "fmt " and "data".
    const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
    // The "fmt " chunk ends at byte 36, so the samples move from offset 44 to 56. Code that
    // trusted the usual offset would paste the letters "INFO" as sound.
    image.insert(image.begin() + 36, list.begin(), list.end());
    // The RIFF size has to grow by the whole chunk, 8 header bytes and 4 of content.
    PutLe32(&image[4], GetLe32(&image[4]) + 12);
    auto take = MakeTake(dir.Path(), kMono16, {1, 2});
    TMemoryClipboard clipboard;
    clipboard.SetImage(image);
    take->Mark().Push(0, 0);
    ASSERT_TRUE(take->PasteFromClipboard(clipboard, nullptr));
    EXPECT_EQ(TakeSamples(*take), (std::vector<int16_t>{100, 200, 1, 2}));
}

TEST(MixFromClipboard, AddsWithinTheMarkAndClamps) {
    TTempDir dir;
    auto take = MakeTake(dir.Path(), kMono16, {30000, 1000, -30000, 5, 6});
    TMemoryClipboard clipboard;
    clipboard.SetImage(MakeWaveImage(kMono16, {10000, 1000, -10000, 7, 8, 9, 10}));
    // The mark limits the mix to 4 of the clip's 7 frames, so the last sample stays 6. The sums
    // 40000 and -40000 are held to the 16-bit limits and make the two clipped samples.
    take->Mark().Push(0, 4);
    ASSERT_TRUE(take->MixFromClipboard(clipboard, 1.0, 1.0, nullptr));
    EXPECT_EQ(TakeSamples(*take), (std::vector<int16_t>{32767, 2000, -32768, 12, 6}));
    EXPECT_EQ(take->Activity(), kActivityIdle);
    EXPECT_EQ(take->ClippedSamples(), 2u);

    clipboard.SetImage(MakeWaveImage(kMono16, {1000}));  // shorter than the mark
    // The clip has one frame, so only frame 1 of the marked four changes. The others are not
    // scaled down by the take's own factor.
    take->Mark().Push(1, 5);
    ASSERT_TRUE(take->MixFromClipboard(clipboard, 0.5, 0.5, nullptr));
    // 1000 × 32767 / 65535 = 499 and 2000 × 32767 / 65535 = 999, each truncated.
    EXPECT_EQ(TakeSamples(*take), (std::vector<int16_t>{32767, 1498, -32768, 12, 6}));
}

TEST(MuteRange, SilencesSelectedChannelsAndStopsOnHalt) {
    TTempDir dir;
    const auto samples = RampSamples(200, 2);
    auto take = MakeTake(dir.Path(), TPcmFormat::Make(8000, 8, 2), samples);
    take->Mark().Push(0, 200);
    take->SetChannelSelection(1);
    // The halt is requested before the edit starts and is bound to this take's number, so the
    // edit's own pump finds it.
    TestContext().RequestHalt(take->TakeNumber());
    take->MuteRange(nullptr);
    // Halted at the first pump: nothing written, the activity stays for the halt command to pop.
    EXPECT_EQ(take->Activity(), kActivityProcessing);
    // Returns the take to idle by hand; otherwise the leftover entry would still show after the
    // second, complete mute.
    take->PopActivity();
    take->Mark().Push(50, 150);
    take->MuteRange(nullptr);
    EXPECT_EQ(take->Activity(), kActivityIdle);
    const auto after = TakeSamples(*take);
    for (uint32_t f = 0; f < 200; ++f) {
        // The 8-bit take keeps only the upper byte of each sample, hence the 0xFF00. Unchanged
        // values outside 50 to 150 also show that the halted mute, whose mark covered all 200
        // frames, wrote nothing.
        EXPECT_EQ(At(after, f, 0), f >= 50 && f < 150 ? 0 : int16_t(At(samples, f, 0) & 0xFF00)) << f;
        EXPECT_EQ(At(after, f, 1), int16_t(At(samples, f, 1) & 0xFF00));
    }
}

TEST(PasteFromFile, InsertsACompatibleFile) {
    TTempDir dir;
    const auto file = dir / "piece.wav";
    // Four samples are two stereo frames, (1, 2) and (3, 4), so the take grows from 10 to 12.
    WriteFileBytes(file, MakeWaveImage(kStereo16, {1, 2, 3, 4}));
    auto take = MakeTake(dir.Path(), kStereo16, RampSamples(10, 2));
    take->Mark().Push(5, 5);
    ASSERT_TRUE(take->PasteFromFile(file, nullptr));
    EXPECT_EQ(take->Length(), 12u);
    EXPECT_EQ(take->Mark().From(), 5u);
    EXPECT_EQ(take->Mark().To(), 7u);
    const auto after = TakeSamples(*take);
    EXPECT_EQ(At(after, 5, 0), 1);
    EXPECT_EQ(At(after, 6, 1), 4);

    // With the left channel selected, only the file's left samples, 1 and 3, go in.
    take->SetChannelSelection(1);
    take->Mark().Push(0, 0);
    ASSERT_TRUE(take->PasteFromFile(file, nullptr));
    const auto single = TakeSamples(*take);
    EXPECT_EQ(At(single, 0, 0), 1);
    EXPECT_EQ(At(single, 1, 0), 3);
    EXPECT_EQ(At(single, 0, 1), At(after, 0, 1));  // the right channel did not move

    const auto mono = dir / "mono.wav";
    WriteFileBytes(mono, MakeWaveImage(kMono16, {1, 2}));
    TestContext().errors.clear();
    // A mono file is refused for a stereo take, although a mono clipboard image is accepted.
    EXPECT_FALSE(take->PasteFromFile(mono, nullptr));
    ASSERT_EQ(TestContext().errors.size(), 1u);
    EXPECT_EQ(TestContext().errors[0], "Recording format not compatible.");
}

TEST(CopyRangeToFile, WritesTheMarkedFramesAsAWaveFile) {
    TTempDir dir;
    const auto samples = RampSamples(100, 2);
    auto take = MakeTake(dir.Path(), kStereo16, samples);
    take->Mark().Push(10, 13);
    take->SetChannelSelection(1);  // whole frames whatever the selection
    const auto out = dir / "range.wav";
    ASSERT_TRUE(take->CopyRangeToFile(out, nullptr));
    // Frames 10 to 12 are samples 20 to 25, both channels included. Comparing with a complete
    // image checks the header as well.
    const std::vector<int16_t> expected(samples.begin() + 20, samples.begin() + 26);
    EXPECT_EQ(ReadFileBytes(out), MakeWaveImage(kStereo16, expected));
}

}  // namespace
