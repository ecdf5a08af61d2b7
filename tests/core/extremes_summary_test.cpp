#include <gtest/gtest.h>

#include <functional>

#include "core/clipboard.h"
#include "core/extremes_summary.h"
#include "core/sample.h"
#include "core/take_commands.h"
#include "core/temp_dir.h"
#include "core/undo_store.h"
#include "core/wave_header.h"
#include "test_support.h"

namespace {

const TPcmFormat kStereo16 = TPcmFormat::Make(44100, 16, 2);

// Spans of every kind: inside one block, across block and level-1 block
// edges, whole blocks, the take's end and beyond it.
std::vector<std::pair<uint32_t, uint32_t>> Spans(uint32_t frames) {
    // The take needs at least 300 frames, or frames - 300 wraps around as an unsigned number.
    // {255, 257} straddles the first block edge, {65535, 65537} the first level-1 edge, and the
    // last pair holds no frame of the take at all.
    std::vector<std::pair<uint32_t, uint32_t>> spans = {
        {0, 1}, {5, 200}, {255, 257}, {0, 256}, {256, 512}, {100, 65536}, {65535, 65537}, {1000, 140000},
        {0, frames}, {frames - 300, frames}, {frames - 1, frames + 1000}, {frames + 5, frames + 9}};
    // The step of 23456 is 91 blocks and 160 frames, so the start moves within its block from span
    // to span: 17, 177, then 81. The last spans are cut at the end of the take.
    for (uint32_t a = 17; a < frames; a += 23456) spans.push_back({a, std::min(frames, a + 77777)});
    return spans;
}

// The reference result, taken frame by frame without any blocks. A span wholly past the samples
// returns the extremes as constructed, and a mono take leaves the second channel that way, so
// Extremes has to agree on these too.
TFrameExtremes BruteForce(const std::vector<int16_t>& samples, int channels, uint32_t first, uint32_t end) {
    TFrameExtremes e;
    // The cast makes the index a size_t product; without it the multiplication would be done in 32
    // bits and could wrap on long takes.
    for (uint32_t f = first; f < end && size_t(f) * channels < samples.size(); ++f)
        for (int c = 0; c < channels; ++c) {
            e.min[c] = std::min(e.min[c], samples[size_t(f) * channels + c]);
            e.max[c] = std::max(e.max[c], samples[size_t(f) * channels + c]);
        }
    return e;
}

class ExtremesSummaryTest : public ::testing::Test {
protected:
    TTempDir dir_;
    TRecordingStatusLine status_;
};

TEST_F(ExtremesSummaryTest, TheExtremesOfEverySpanAreExactForEveryFormat) {
    for (const TPcmFormat& format : {kStereo16, TPcmFormat::Make(44100, 16, 1), TPcmFormat::Make(8000, 8, 1),
                                     TPcmFormat::Make(8000, 8, 2)}) {
        // 200003 frames are three level-1 blocks, 13 more blocks and 67 frames, so the take ends
        // in a partial block at both levels.
        auto take = MakeTake(dir_.Path(), format, NoiseSamples(200003, format.channels, 3));
        const std::vector<int16_t> samples = TakeSamples(*take);
        ASSERT_TRUE(take->Store().Open());
        for (const auto& [first, end] : Spans(take->Length())) {
            TFrameExtremes e;
            EXPECT_TRUE(take->Extremes().Extremes(first, end, e));
            EXPECT_EQ(e, BruteForce(samples, format.channels, first, end)) << format.Describe() << " " << first << " … " << end;
        }
        take->Store().Close();
    }
}

TEST_F(ExtremesSummaryTest, ALoadSumsUpEveryWholeBlockOnTheWayAndADirectEditTakeWhenAsked) {
    const std::vector<int16_t> samples = NoiseSamples(65536 * 3 + 1000, 2, 5);
    const uint32_t blocks = 65536 * 3 / 256;
    auto copied = MakeTake(dir_.Path(), kStereo16, samples);
    TFrameExtremes e;
    for (uint32_t b = 0; b < blocks; ++b) ASSERT_TRUE(copied->Extremes().KnownEntry(0, b, e)) << b;
    for (uint32_t g = 0; g < 3; ++g) EXPECT_TRUE(copied->Extremes().KnownEntry(1, g, e)) << g;
    EXPECT_FALSE(copied->Extremes().KnownEntry(0, blocks + 3, e));  // the last, partial block

    const auto file = dir_ / "direct.wav";
    WriteFileBytes(file, MakeWaveImage(kStereo16, samples));
    TSample direct(TestServices(), nullptr, ClaimTestTakeNumber(dir_.Path()), dir_.Path(), true, false);
    ASSERT_TRUE(direct.Load(file, nullptr));
    ASSERT_EQ(direct.Store().Path(), file);
    EXPECT_FALSE(direct.Extremes().KnownEntry(0, 0, e));
    ASSERT_TRUE(direct.Store().Open());
    EXPECT_TRUE(direct.Extremes().Extremes(0, direct.Length(), e));
    direct.Store().Close();
    EXPECT_EQ(e, BruteForce(samples, 2, 0, direct.Length()));
    for (uint32_t b = 0; b < blocks; ++b) ASSERT_TRUE(direct.Extremes().KnownEntry(0, b, e)) << b;
    EXPECT_EQ(SummaryMismatch(direct, dir_.Path()), "");
}

TEST_F(ExtremesSummaryTest, ANewTakeSumsUpWhatIsWrittenPastItsEndInEveryFormat) {
    // The first format is the one a format record starts out as.
    for (const TPcmFormat& format : {TPcmFormat(), kStereo16, TPcmFormat::Make(11025, 8, 1)}) {
        TSample take(TestServices(), &format, ClaimTestTakeNumber(dir_.Path()), dir_.Path(), false, false);
        ASSERT_TRUE(take.Store().Open());
        // As a recording writes: buffers of 32000 bytes past the end.
        const std::vector<int16_t> samples = NoiseSamples(100000, format.channels, 17);
        const std::vector<uint8_t> image = MakeWaveImage(format, samples);
        for (uint32_t at = kWaveHeaderBytes; at < image.size(); at += 32000)
            take.Store().WriteBlock(at, image.data() + at, std::min<uint32_t>(32000, uint32_t(image.size()) - at));
        take.AdoptStoreLength();
        take.Store().Close();
        ASSERT_EQ(take.Length(), 100000u);
        EXPECT_EQ(SummaryMismatch(take, dir_.Path()), "") << format.Describe();
        TFrameExtremes e;
        EXPECT_TRUE(take.Extremes().KnownEntry(1, 0, e)) << format.Describe();
    }
}

TEST_F(ExtremesSummaryTest, EveryKindOfWriteKeepsTheSummaryAsABuiltAfreshOne) {
    // Quiet, so that the changes show in the extremes of every level, with
    // a loud frame just before where the delete and its undo begin their writes.
    std::vector<int16_t> samples = NoiseSamples(300000, 2, 11, 64);
    // Left channel of frame 65540. It shares block 256 (frames 65536 to 65791) with frame 65546,
    // where the delete starts, so summing up only the rewritten frames would lose the 30000.
    samples[2 * 65540] = 30000;
    auto take = MakeTake(dir_.Path(), kStereo16, samples);
    TUndoStore undo(dir_.Path(), take->TakeNumber(), *take, &status_, true);
    TMemoryClipboard clipboard;
    const std::vector<int16_t> loud(2 * 70000, -32768);
    const auto pasted = dir_ / "pasted.wav";
    WriteFileBytes(pasted, MakeWaveImage(kStereo16, NoiseSamples(90000, 2, 13, 16)));

    struct {
        const char* what;
        // The return type must be void, because a failing ASSERT inside the lambda returns without
        // a value.
        std::function<void()> change;
    } steps[] = {
        {"samples written through the store's windows",
         [&] {
             ASSERT_TRUE(take->Store().Open());
             // The step of 3 is odd, so the writes alternate between the two channels.
             for (uint32_t f = 1000; f < 140000; f += 3) take->WriteSample(f, f % 2, int16_t(f % 3000));
             // Asked while the windows still hold changes.
             take->WriteSample(150000, 1, 32767);
             TFrameExtremes e;
             // The span lies inside block 585 (frames 149760 to 150015), so the answer depends on
             // a change that may not have reached the file yet.
             EXPECT_TRUE(take->Extremes().Extremes(149999, 150002, e));
             EXPECT_EQ(e.max[1], 32767);
             take->Store().Close();
         }},
        {"a block written from the last bytes of a block's last frame on",
         [&] {
             ASSERT_TRUE(take->Store().Open());
             // It ends two bytes into the first frame of a block.
             const std::vector<uint8_t> bytes(3 + 4 * 25088 + 2, 0x7f);
             // Frame 66048 opens block 258, so three bytes fall into the last frame of block 257.
             // The 25088 whole frames are 98 blocks, and the last two bytes change only the left
             // sample of frame 91136, the first of block 356. Both outer blocks must be redone
             // although only part of a frame changed. Each full sample becomes 0x7f7f, or 32639.
             take->Store().WriteBlock(take->FrameOffset(66048) - 3, bytes.data(), uint32_t(bytes.size()));
             take->Store().Close();
         }},
        {"whole frames written inside a level-1 block",
         [&] {
             ASSERT_TRUE(take->Store().Open());
             const std::vector<uint8_t> bytes(4 * 1000, 0x80);
             // Frames 70000 to 70999 were all 32639 after the step before and now become 0x8080,
             // or -32640. Blocks 274 to 276 are covered whole, so their maximum has to fall:
             // widening the old extremes would not be enough.
             take->Store().WriteBlock(take->FrameOffset(70000), bytes.data(), uint32_t(bytes.size()));
             take->Store().Close();
         }},
        {"a delete",
         [&] {
             // 70000 frames are 273 blocks and 112 frames, so the frames that move up land at
             // other places within their blocks and old entries cannot simply be shifted.
             take->Mark().Set(65546, 135546);
             ASSERT_EQ(DeleteCommand(*take, undo, &status_), TCommandResult::Done);
         }},
        {"its undo", [&] { ASSERT_EQ(UndoCommand(*take, undo), TCommandResult::Done); }},
        {"its redo", [&] { ASSERT_EQ(RedoCommand(*take, undo), TCommandResult::Done); }},
        {"a delete in one channel",
         [&] {
             take->SetChannelSelection(2);
             take->Mark().Set(30000, 100000);
             ASSERT_EQ(DeleteCommand(*take, undo, &status_), TCommandResult::Done);
             // The selection stays with the take, so it is put back before the steps that follow.
             take->SetChannelSelection(3);
         }},
        {"its undo", [&] { ASSERT_EQ(UndoCommand(*take, undo), TCommandResult::Done); }},
        {"its redo", [&] { ASSERT_EQ(RedoCommand(*take, undo), TCommandResult::Done); }},
        {"a paste from the clipboard",
         [&] {
             // The clipboard outlives this step: the mix further down blends in the same 70000
             // loud frames.
             clipboard.SetImage(MakeWaveImage(kStereo16, loud));
             take->SetClipboardFlag(true);
             take->Mark().Set(12345, 12345);
             ASSERT_EQ(PasteCommand(*take, undo, clipboard, &status_), TCommandResult::Done);
         }},
        {"its undo", [&] { ASSERT_EQ(UndoCommand(*take, undo), TCommandResult::Done); }},
        {"its redo", [&] { ASSERT_EQ(RedoCommand(*take, undo), TCommandResult::Done); }},
        {"a mix with the clipboard",
         [&] {
             take->Mark().Set(100000, 100000);
             ASSERT_EQ(MixCommand(*take, undo, clipboard, 0.5, 0.5, &status_), TCommandResult::Done);
         }},
        {"a mute",
         [&] {
             // Silence narrows the extremes, so the entries must be summed up again from what is
             // left.
             take->Mark().Set(200000, 260000);
             ASSERT_EQ(MuteCommand(*take, undo, &status_), TCommandResult::Done);
         }},
        {"its undo", [&] { ASSERT_EQ(UndoCommand(*take, undo), TCommandResult::Done); }},
        {"a paste from a file",
         [&] {
             take->Mark().Set(5, 5);
             ASSERT_EQ(PasteFromFileCommand(*take, undo, pasted, &status_), TCommandResult::Done);
         }},
        {"its undo", [&] { ASSERT_EQ(UndoCommand(*take, undo), TCommandResult::Done); }},
        {"its redo", [&] { ASSERT_EQ(RedoCommand(*take, undo), TCommandResult::Done); }},
        {"a shorter take", [&] { take->SetLength(170001); }},
        {"a longer take", [&] { take->SetLength(250000); }},
    };
    // All steps work on the one take in list order: an undo or redo needs the command before it.
    // The cut to 170001 frames leaves 17 frames in block 664, which the longer take then extends.
    for (const auto& step : steps) {
        step.change();
        // A failed ASSERT leaves only the step's lambda, so this check still runs and the later
        // steps follow.
        EXPECT_EQ(SummaryMismatch(*take, dir_.Path()), "") << "after " << step.what;
    }
}

}  // namespace
