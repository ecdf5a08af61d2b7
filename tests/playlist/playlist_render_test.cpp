#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/pcm_format.h"
#include "core/wave_header.h"
#include "playlist/playlist.h"
#include "playlist/playlist_render.h"
#include "test_support.h"

namespace {

using TBytes = std::vector<uint8_t>;

// directory_iterator has no defined order, so comparing the result with a fixed list suits a
// directory of one entry.
std::vector<std::filesystem::path> Listing(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    return names;
}

TSegment& AddSegment(TPlayList& list, TSample& take, uint32_t from, uint32_t to, int16_t loops = 1) {
    auto segment = std::make_unique<TSegment>(nullptr, &take, from, to);
    segment->SetLoops(loops);
    // Taken before the move, which leaves the pointer empty; the segment itself stays at its place
    // on the heap.
    TSegment& added = *segment;
    list.InsertAt(std::move(segment), list.Count());
    return added;
}

void AddPause(TPlayList& list, int32_t delay) { list.InsertAt(std::make_unique<TPause>(nullptr, delay), list.Count()); }
void AddKeyWait(TPlayList& list) { list.InsertAt(std::make_unique<TKeyWait>(), list.Count()); }

struct TRenderCase {
    const char* name;
    uint32_t rate;
    uint16_t bits;
    uint16_t channels;
    // Part frames are dropped: 22050 Hz × 10 ms / 1000 is 220.5 and gives 220.
    uint32_t pauseFrames;  // of the 10 ms pause
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TRenderCase.
void PrintTo(const TRenderCase& c, std::ostream* os) { *os << c.name; }

class RenderFormats : public ::testing::TestWithParam<TRenderCase> {};

// Segments with loops, a pause, a key wait and a segment that reaches past
// the take's end give exactly those frames, in order, with silence for the pause.
TEST_P(RenderFormats, GivesTheSegmentFramesAndSilence) {
    const TRenderCase& c = GetParam();
    TTempDir dir;
    const TPcmFormat format = TPcmFormat::Make(c.rate, c.bits, c.channels);
    auto take = MakeTake(dir.Path(), format, RampSamples(64, c.channels));
    const std::vector<int16_t> source = TakeSamples(*take);
    TPlayList list;
    AddSegment(list, *take, 10, 20, 2);
    AddPause(list, 10);
    AddKeyWait(list);
    AddSegment(list, *take, 0, 6);
    AddSegment(list, *take, 60, 80);  // only frames 60 … 63 exist
    // Zero loops means no frames at all, so expected gets nothing for this segment.
    AddSegment(list, *take, 5, 9, 0);

    std::vector<int16_t> expected;
    auto appendFrames = [&](uint32_t from, uint32_t to) {
        // Samples are interleaved: in stereo, frame 10 starts at sample 20.
        expected.insert(expected.end(), source.begin() + from * c.channels, source.begin() + to * c.channels);
    };
    appendFrames(10, 20);
    appendFrames(10, 20);
    expected.insert(expected.end(), size_t(c.pauseFrames) * c.channels, 0);
    appendFrames(0, 6);
    appendFrames(60, 64);

    const auto out = dir / "out.wav";
    ASSERT_TRUE(Render(list, *take, out));
    EXPECT_TRUE(TestContext().errors.empty());
    EXPECT_EQ(ReadFileBytes(out), MakeWaveImage(format, expected));
}

// The lambda turns the case name into the test's suffix, so names must differ and be valid in a
// test name.
INSTANTIATE_TEST_SUITE_P(Formats, RenderFormats,
                         ::testing::Values(TRenderCase{"Stereo16At11025", 11025, 16, 2, 110},
                                           TRenderCase{"Mono8At8000", 8000, 8, 1, 80},
                                           TRenderCase{"Mono16At44100", 44100, 16, 1, 441},
                                           TRenderCase{"Stereo8At22050", 22050, 8, 2, 220}),
                         [](const auto& info) { return std::string(info.param.name); });

// The delay has to become whole frames before it becomes bytes: 11025 × 10 / 1000 gives 110 frames
// of 4 bytes, while 44100 bytes per second would give 441 bytes and split a frame.
TEST(Render, PauseAt11025HzStereoIs440BytesOfZeros) {
    TTempDir dir;
    const TPcmFormat format = TPcmFormat::Make(11025, 16, 2);
    auto take = MakeTake(dir.Path(), format, RampSamples(8, 2));
    TPlayList list;
    AddPause(list, 10);
    const auto out = dir / "pause.wav";
    ASSERT_TRUE(Render(list, *take, out));
    TBytes expected(kWaveHeaderBytes + 440, 0);
    BuildWaveHeader(expected.data(), format, 440);
    EXPECT_EQ(ReadFileBytes(out), expected);
}

TEST(Render, LongPauseDoesNotOverflowTheFrameCount) {
    // 100000 ms × 44100 Hz does not fit 32 bits.
    TTempDir dir;
    const TPcmFormat format = TPcmFormat::Make(44100, 8, 1);
    auto take = MakeTake(dir.Path(), format, RampSamples(8, 1));
    TPlayList list;
    AddPause(list, 100000);
    const auto out = dir / "long.wav";
    ASSERT_TRUE(Render(list, *take, out));
    TPcmFormat read;
    uint32_t dataSize = 0;
    ASSERT_TRUE(ReadWaveHeader(TestServices(), out, read, dataSize));
    EXPECT_EQ(dataSize, 4410000u);
    EXPECT_EQ(std::filesystem::file_size(out), kWaveHeaderBytes + 4410000u);
}

TEST(Render, OnlyAKeyWaitGivesAnEmptyDataChunk) {
    TTempDir dir;
    const TPcmFormat format = TPcmFormat::Make(44100, 16, 2);
    auto take = MakeTake(dir.Path(), format, RampSamples(8, 2));
    TPlayList list;
    AddKeyWait(list);
    const auto out = dir / "empty.wav";
    ASSERT_TRUE(Render(list, *take, out));
    // A key wait has no length in the file, so the header with a data size of 0 is the whole
    // output.
    TBytes expected(kWaveHeaderBytes, 0);
    BuildWaveHeader(expected.data(), format, 0);
    EXPECT_EQ(ReadFileBytes(out), expected);
}

TEST(Render, ReplacesALongerExistingFileWhole) {
    TTempDir dir;
    const TPcmFormat format = TPcmFormat::Make(8000, 16, 1);
    auto take = MakeTake(dir.Path(), format, RampSamples(16, 1));
    TPlayList list;
    AddSegment(list, *take, 0, 4);
    const auto out = dir / "out.wav";
    // Four mono 16-bit frames take 8 data bytes, so a tail of these 10000 bytes left behind would
    // show in the comparison.
    WriteFileBytes(out, TBytes(10000, 0xAA));
    ASSERT_TRUE(Render(list, *take, out));
    const std::vector<int16_t> source = TakeSamples(*take);
    EXPECT_EQ(ReadFileBytes(out), MakeWaveImage(format, {source.begin(), source.begin() + 4}));
}

TEST(Render, RefusesTheTakesOwnFile) {
    TTempDir dir;
    const TPcmFormat format = TPcmFormat::Make(8000, 16, 1);
    auto take = MakeTake(dir.Path(), format, RampSamples(16, 1));
    TPlayList list;
    AddSegment(list, *take, 0, 4);
    const TBytes before = ReadFileBytes(take->Store().Path());
    // The same file under another spelling is still the source.
    const auto sameFile = take->Store().Path().parent_path() / "." / take->Store().Path().filename();
    for (const auto& path : {take->Store().Path(), sameFile}) {
        // Messages pile up in the shared context, so each round starts empty to find just its own.
        TestContext().errors.clear();
        EXPECT_FALSE(Render(list, *take, path));
        EXPECT_EQ(TestContext().errors, std::vector<std::string>{"Cannot overwrite the source file"});
    }
    EXPECT_EQ(ReadFileBytes(take->Store().Path()), before);
}

class FailedRender : public ::testing::Test {
protected:
    void SetUp() override {
        take = MakeTake(takeDir.Path(), format, RampSamples(40000, 2));  // 160000 bytes: two copy chunks
        WriteFileBytes(out, existing);
    }
    // The listing catches what the byte comparison can't: a partly written file left beside
    // out.wav under another name.
    void ExpectOutUntouched() {
        EXPECT_EQ(ReadFileBytes(out), existing);
        EXPECT_EQ(Listing(outDir.Path()), std::vector<std::filesystem::path>{"out.wav"});
    }

    // Members are destroyed in reverse order, so take goes before the directory that holds its
    // file; out is initialised from outDir and must follow it.
    TTempDir takeDir;
    TTempDir outDir;
    TPcmFormat format = TPcmFormat::Make(44100, 16, 2);
    std::unique_ptr<TSample> take;
    std::filesystem::path out = outDir / "out.wav";
    TBytes existing = TBytes{'R', 'I', 'F', 'F', 1, 2, 3, 4, 5};
};

TEST_F(FailedRender, CancelledWithEscapeLeavesTheOldFile) {
    TPlayList list;
    AddSegment(list, *take, 0, 40000);
    TestContext().escapeAfterKeys = 0;
    EXPECT_FALSE(Render(list, *take, out));
    EXPECT_TRUE(TestContext().errors.empty());  // cancelling shows no message
    ExpectOutUntouched();
}

TEST_F(FailedRender, UnreadableSourceLeavesTheOldFile) {
    TPlayList list;
    // Puts silence ahead of the first frames needed from the source, so the old file must survive
    // even with output due before the failure.
    AddPause(list, 5);
    AddSegment(list, *take, 0, 100);
    std::filesystem::remove(take->Store().Path());
    EXPECT_FALSE(Render(list, *take, out));
    EXPECT_EQ(TestContext().errors, std::vector<std::string>{"Cannot open file " + take->Store().Path().string()});
    ExpectOutUntouched();
}

TEST_F(FailedRender, ListTooLongForAWaveFileIsRefusedBeforeWriting) {
    TPlayList list;
    AddSegment(list, *take, 0, 40000, 6000);  // 960000000 bytes
    AddSegment(list, *take, 0, 40000, 6000);
    AddSegment(list, *take, 0, 40000, 6000);
    AddSegment(list, *take, 0, 40000, 6000);  // 3840000000 in all: still fits
    AddPause(list, 3000000);                  // 529200000 more: past 4 GB
    // 3840000000 + 529200000 is 4369200000, past the 4294967295 a 32-bit size can hold; wrapped,
    // it would pass for 74232704.
    EXPECT_FALSE(Render(list, *take, out));
    EXPECT_EQ(TestContext().errors,
              std::vector<std::string>{"The take would pass 4 GB, more than a WAVE file can hold."});
    ExpectOutUntouched();
}

}  // namespace
