#include <gtest/gtest.h>

#include "core/temp_dir.h"
#include "core/file_transfer.h"
#include "core/range_history.h"
#include "core/sample.h"
#include "test_support.h"

namespace {

const TPcmFormat kMono8 = TPcmFormat::Make(8000, 8, 1);
const TPcmFormat kStereo16 = TPcmFormat::Make(44100, 16, 2);

// Stored bytes are unsigned with silence at 128, and a read gives (stored - 128) * 256: 255
// becomes 127 * 256 = 32512. A write drops the low byte, rounding down, so -1 is stored as 127 but
// 255 as 128.
TEST(SampleEncoding, EightBitReadsAndWritesThroughTheHighByte) {
    TTempDir dir;
    auto take = MakeTake(dir.Path(), kMono8, {0, 0, 0});
    ASSERT_TRUE(take->Store().Open());
    struct {
        uint8_t stored;
        int16_t read;
    } reads[] = {{0, -32768}, {128, 0}, {255, 32512}};
    for (const auto& r : reads) {
        take->Store().WriteByte(kWaveHeaderBytes, r.stored);
        EXPECT_EQ(take->ReadSample(0, 0), r.read) << int(r.stored);
    }
    struct {
        int16_t value;
        uint8_t stored;
    } writes[] = {{-32768, 0}, {-1, 127}, {0, 128}, {255, 128}, {32767, 255}};
    for (const auto& w : writes) {
        take->WriteSample(1, 0, w.value);
        EXPECT_EQ(take->Store().ReadByte(kWaveHeaderBytes + 1), w.stored) << w.value;
    }
    take->Store().Close();
}

// Bytes 2 and 3 after the header are the right sample of frame 0. 0x34 then 0x92 make 0x9234 =
// 37428, which is 37428 - 65536 = -28108 as a signed value.
TEST(SampleEncoding, SixteenBitIsLittleEndianTwosComplement) {
    TTempDir dir;
    auto take = MakeTake(dir.Path(), kStereo16, {0, 0});
    ASSERT_TRUE(take->Store().Open());
    take->Store().WriteByte(kWaveHeaderBytes + 2, 0x34);
    take->Store().WriteByte(kWaveHeaderBytes + 3, 0x92);
    EXPECT_EQ(take->ReadSample(0, 1), -28108);
    take->Store().Close();
}

TEST(SampleAccess, ReadsPastTheEndAreSilentAndInterpolationFadesToZero) {
    TTempDir dir;
    auto take = MakeTake(dir.Path(), TPcmFormat::Make(8000, 16, 1), {1000, 2000, 1600});
    ASSERT_TRUE(take->Store().Open());
    EXPECT_EQ(take->ReadSample(3, 0), 0);
    // The position counts sixteenths of a frame: 4 is a quarter of the way from 1000 to 2000,
    // hence 1250.
    EXPECT_EQ(take->ReadSampleInterpolated(0 * 16 + 4, 0, 16), 1250);
    EXPECT_EQ(take->ReadSampleInterpolated(2 * 16 + 8, 0, 16), 800);  // halfway to the silence after the end
    EXPECT_EQ(take->ReadSampleInterpolated(3 * 16, 0, 16), 0);
    take->Store().Close();
}

TEST(SampleAccess, InterpolationTruncatesTowardZero) {
    TTempDir dir;
    auto take = MakeTake(dir.Path(), TPcmFormat::Make(8000, 16, 1), {-3, 0});
    ASSERT_TRUE(take->Store().Open());
    // A right shift in place of the division would round down to -3.
    EXPECT_EQ(take->ReadSampleInterpolated(1, 0, 16), -2);  // -45 / 16 = -2.8 → -2
    take->Store().Close();
}

TEST(SampleHelpers, ClampedWritesCountWhatTheyLimit) {
    TTempDir dir;
    auto take = MakeTake(dir.Path(), TPcmFormat::Make(8000, 16, 1), {0, 0, 0, 0});
    ASSERT_TRUE(take->Store().Open());
    // The values are wider than a sample: the first two lie outside the 16-bit range, one at each
    // end, and are limited and counted.
    const int64_t values[] = {40000, -40000, -5, 32767};
    for (uint32_t f = 0; f < 4; ++f) take->WriteClampedSample(f, 0, values[f]);
    EXPECT_EQ(take->ReadSample(0, 0), 32767);
    EXPECT_EQ(take->ReadSample(1, 0), -32768);
    EXPECT_EQ(take->ReadSample(2, 0), -5);
    EXPECT_EQ(take->ReadSample(3, 0), 32767);
    EXPECT_EQ(take->ClippedSamples(), 2u);  // full scale itself is no clip
    take->ResetClippedSamples();
    EXPECT_EQ(take->ClippedSamples(), 0u);
    take->Store().Close();
}

// Rate and bit depth must match the take's, but the channel count may differ as long as it is
// supported; three channels are refused.
TEST(SampleHelpers, Compatibility) {
    TTempDir dir;
    auto take = MakeTake(dir.Path(), kStereo16, {0, 0});
    EXPECT_TRUE(take->IsCompatibleFormat(1, 44100, 16));  // a mono clipboard for a stereo take
    EXPECT_FALSE(take->IsCompatibleFormat(1, 22050, 16));
    EXPECT_FALSE(take->IsCompatibleFormat(1, 44100, 8));
    EXPECT_FALSE(take->IsCompatibleFormat(3, 44100, 16));
}

// The last field is rounded down: frame 44099 at 25 fps is 24.99 and shows as 24, so it never
// reaches the frame rate. Hours do not wrap at 24; the 27-hour row, 4286520000 frames, still fits
// in 32 bits.
TEST(SampleTime, SmpteText) {
    struct {
        uint32_t frame, rate;
        int fps;
        const char* text;
    } cases[] = {
        {44099, 44100, 25, "00:00:00:24"},   {158760000, 44100, 25, "01:00:00:00"},
        {11024, 11025, 30, "00:00:00:29"},   {44100 + 22050, 44100, 100, "00:00:01:50"},
        {44100u * 3600 * 27, 44100, 25, "27:00:00:00"}, {0, 8000, 24, "00:00:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(TSample::FormatSmpte(c.frame, c.rate, c.fps), c.text) << c.frame;
}

TEST(SampleLength, SetLengthRewritesHeaderAndFileSize) {
    TTempDir dir;
    auto take = MakeTake(dir.Path(), kStereo16, RampSamples(10, 2));
    take->SetModified(false);
    take->SetLength(25);
    EXPECT_EQ(take->DataBytes(), 100u);
    EXPECT_EQ(take->Store().StoreSize(), 144u);
    EXPECT_EQ(FileSizeOf(take->Store().Path()), 144u);
    EXPECT_TRUE(take->IsModified());
    TPcmFormat format;
    uint32_t dataSize = 0;
    ASSERT_TRUE(ReadWaveHeader(TestServices(), take->Store().Path(), format, dataSize));
    EXPECT_EQ(dataSize, 100u);
}

// Pops beyond the pushed activities do nothing, so the take stays idle. Processing counts as
// changing the take, reading does not.
TEST(SampleActivity, StackKeepsTheIdleBottom) {
    TTempDir dir;
    auto take = MakeTake(dir.Path(), kStereo16, {0, 0});
    take->PushActivity(kActivityReading);
    take->PushActivity(kActivityProcessing);
    EXPECT_TRUE(take->IsBusy());
    EXPECT_TRUE(take->IsChanging());
    take->PopActivity();
    EXPECT_EQ(take->Activity(), kActivityReading);
    EXPECT_FALSE(take->IsChanging());
    take->PopActivity();
    take->PopActivity();
    take->PopActivity();
    EXPECT_EQ(take->Activity(), kActivityIdle);
}

TEST(SampleFiles, TakeFileGoesWithTheTakeUnlessDirectEdit) {
    TTempDir dir;
    std::filesystem::path temporary;
    {
        auto take = MakeTake(dir.Path(), kStereo16, {0, 0});
        temporary = take->Store().Path();
        EXPECT_TRUE(FileExists(temporary));
        EXPECT_EQ(temporary.filename().string(), "DATA" + std::to_string(take->TakeNumber()) + ".TMP");
    }
    EXPECT_FALSE(FileExists(temporary));
    const auto own = dir / "own.wav";
    WriteFileBytes(own, MakeWaveImage(kStereo16, {1, 2}));
    {
        TSample take(TestServices(), nullptr, ClaimTestTakeNumber(dir.Path()), dir.Path(), true, false);
        ASSERT_TRUE(take.Load(own, nullptr));
        EXPECT_EQ(take.Store().Path(), own);
    }
    EXPECT_TRUE(FileExists(own));
}

// A sine-like pattern whose falling zero crossings are known.
std::vector<int16_t> Crossings(uint32_t frames, std::initializer_list<uint32_t> negativeAt) {
    // Frames are 100 except for dips of three frames at -100, cut short at the take's end.
    std::vector<int16_t> s(frames, 100);
    for (uint32_t n : negativeAt)
        for (uint32_t f = n; f < std::min(frames, n + 3); ++f) s[f] = -100;
    return s;
}

TEST(ZeroCrossings, EndsMoveOutwardToFallingCrossings) {
    TTempDir dir;
    const auto format = TPcmFormat::Make(8000, 16, 1);
    struct {
        const char* name;
        std::vector<int16_t> samples;
        // Without a crossing the start moves back 1000 frames (2000 to 1000) and the end forward
        // 999 (2100 to 3099). A start that meets the take's beginning first stays where it was,
        // but an end that meets the take's end moves there.
        uint32_t start, end, wantStart, wantEnd;
    } cases[] = {
        // Crossing 99→100 before the start: start goes to 98, the frame before the positive sample.
        {"both sides", Crossings(4000, {100, 600}), 300, 500, 98, 600},
        {"start at 1 stays", Crossings(4000, {}), 1, 10, 1, 1009},
        {"start at 2 stays", Crossings(4000, {}), 2, 10, 2, 1009},
        {"end runs into the take's end", Crossings(600, {}), 300, 500, 300, 600},
        {"no crossing within 1000 frames", Crossings(4000, {}), 2000, 2100, 1000, 3099},
    };
    for (auto& c : cases) {
        auto take = MakeTake(dir.Path(), format, c.samples);
        uint32_t start = c.start, end = c.end;
        take->SnapToZeroCrossings(start, end, 1000);
        EXPECT_EQ(start, c.wantStart) << c.name;
        EXPECT_EQ(end, c.wantEnd) << c.name;
        // The snap must undo its own opening of the store.
        EXPECT_EQ(take->Store().OpenCount(), 0) << c.name;
    }
}

// The left channel is a constant 100 and has no crossing. Had it been searched, the end would run
// on to 2199 instead of stopping at 1500.
TEST(ZeroCrossings, RightOnlySelectionLooksAtTheRightChannel) {
    TTempDir dir;
    std::vector<int16_t> stereo;
    const auto right = Crossings(3000, {1500});
    for (uint32_t f = 0; f < 3000; ++f) {
        stereo.push_back(100);
        stereo.push_back(right[f]);
    }
    auto take = MakeTake(dir.Path(), kStereo16, stereo);
    take->SetChannelSelection(2);
    uint32_t start = 100, end = 1200;
    take->SnapToZeroCrossings(start, end, 1000);
    EXPECT_EQ(end, 1500u);
}

TEST(RangeHistory, PushBackAndClamp) {
    TRangeHistory view;
    view.Push(0, 882000);
    view.ClampTo(500000);
    EXPECT_EQ(view.From(), 0u);
    EXPECT_EQ(view.To(), 500000u);
    // This range is 200000 long and fits within the limit, so clamping shifts it back whole
    // instead of cutting it.
    view.Push(400000, 600000);
    view.ClampTo(500000);
    EXPECT_EQ(view.From(), 300000u);
    EXPECT_EQ(view.To(), 500000u);
    EXPECT_EQ(view.Length(), 200000u);
    view.Back();
    EXPECT_EQ(view.From(), 0u);
    EXPECT_EQ(view.To(), 882000u);  // history entries keep what was pushed
    view.Back();                    // depth 1: nothing
    EXPECT_EQ(view.To(), 882000u);
}

// Older ranges drop out once 49 are held, leaving those from 71 to 119. Going back takes 48 steps
// to 119 - 48 = 71, and further calls do nothing.
TEST(RangeHistory, DepthStopsAtFortyNine) {
    TRangeHistory h;
    for (uint32_t i = 0; i < 120; ++i) h.Push(i, i + 1);
    EXPECT_EQ(h.Depth(), 49);
    for (int i = 0; i < 100; ++i) h.Back();
    EXPECT_EQ(h.From(), 119u - 48u);
}

}  // namespace

namespace {

TEST(SampleAccess, SixteenBitSamplesAcrossAWindowEdge) {
    TTempDir dir;
    const auto format = TPcmFormat::Make(8000, 16, 1);
    const auto samples = RampSamples(100000, 1);
    auto take = MakeTake(dir.Path(), format, samples);
    ASSERT_TRUE(take->Store().Open());
    take->Store().ReadByte(50001);  // read window [18001, 82001): an odd start
    // Guards the setup: with another window, the chosen sample would not straddle its end and the
    // test would prove nothing.
    ASSERT_EQ(take->Store().ReadWindow().start, 18001u);
    // (82000 - 44) / 2 = 40978. The window holds this sample's low byte but not its high byte, so
    // one window cannot serve the read.
    const uint32_t edge = (82000 - kWaveHeaderBytes) / 2;  // its bytes 82000 and 82001 straddle the end
    EXPECT_EQ(take->ReadSample(edge, 0), samples[edge]);
    EXPECT_EQ(take->ReadSample(edge - 1, 0), samples[edge - 1]);
    take->WriteSample(edge, 0, -1234);
    take->Store().ReadByte(20000);  // the write window elsewhere keeps nothing stale
    take->WriteSample(edge + 5000, 0, 4321);
    EXPECT_EQ(take->ReadSample(edge, 0), -1234);
    take->Store().Close();
    // Comparing the whole take also reveals a write that landed on a neighbouring sample.
    auto after = samples;
    after[edge] = -1234;
    after[edge + 5000] = 4321;
    EXPECT_EQ(TakeSamples(*take), after);
}

}  // namespace
