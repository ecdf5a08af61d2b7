#include <gtest/gtest.h>

#include "core/temp_dir.h"
#include "core/file_transfer.h"
#include "core/take_recovery.h"
#include "core/wave_header.h"
#include "test_support.h"

namespace {

const TPcmFormat kStereo16 = TPcmFormat::Make(44100, 16, 2);

// A temporary take file as a crash leaves it: its header still says what it
// said when the take was made, its data runs on.
void WriteCrashedTake(const std::filesystem::path& path, uint32_t headerFrames, uint32_t frames) {
    auto image = MakeWaveImage(kStereo16, RampSamples(frames, 2));
    BuildWaveHeader(image.data(), kStereo16, headerFrames * kStereo16.blockAlign);
    WriteFileBytes(path, image);
}

TEST(TakeRecovery, FindsOnlyTakesNoLiveInstanceHolds) {
    TTempDir dir;
    auto live = MakeTake(dir.Path(), kStereo16, RampSamples(10, 2));
    WriteCrashedTake(dir / "DATA77.TMP", 0, 500);
    WriteFileBytes(dir / "DATA78.TMP", {1, 2, 3});  // no header a take writes
    WriteFileBytes(dir / "notes.TMP", MakeWaveImage(kStereo16, {0, 0}));
    const auto orphans = FindOrphanTakes(dir.Path());
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_EQ(orphans[0].path, dir / "DATA77.TMP");
    EXPECT_EQ(orphans[0].frames, 500u);
    EXPECT_EQ(orphans[0].format, kStereo16);
}

TEST(TakeRecovery, RepairGivesTheHeaderTheFramesTheFileHolds) {
    TTempDir dir;
    const auto path = dir / "DATA3.TMP";
    WriteCrashedTake(path, 0, 300);
    // A partly written last frame.
    auto bytes = ReadFileBytes(path);
    bytes.push_back(7);
    WriteFileBytes(path, bytes);
    const auto orphans = FindOrphanTakes(dir.Path());
    ASSERT_EQ(orphans.size(), 1u);
    ASSERT_TRUE(RepairOrphanTake(orphans[0]));
    TPcmFormat format;
    uint32_t dataSize = 0;
    ASSERT_TRUE(ReadWaveHeader(path, format, dataSize));
    EXPECT_EQ(dataSize, 300u * 4);
    EXPECT_EQ(FileSizeOf(path), 44u + 1200u);
    TSample take(nullptr, ClaimTakeNumber(dir.Path()), dir.Path(), false, false);
    ASSERT_TRUE(take.Load(path, nullptr));
    EXPECT_EQ(TakeSamples(take), RampSamples(300, 2));
}

TEST(TakeRecovery, DiscardRemovesTheTakeAndItsUndoAndSummaryFiles) {
    TTempDir dir;
    WriteCrashedTake(dir / "DATA12.TMP", 10, 10);
    WriteFileBytes(dir / "undo12.tmp", {1});
    WriteFileBytes(dir / "undo13.tmp", {1});
    WriteFileBytes(dir / "peaks12-1.tmp", {1});
    WriteFileBytes(dir / "peaks12-2.tmp", {1});
    DiscardOrphanTake(FindOrphanTakes(dir.Path()).at(0));
    EXPECT_FALSE(FileExists(dir / "DATA12.TMP"));
    EXPECT_FALSE(FileExists(dir / "undo12.tmp"));
    EXPECT_FALSE(FileExists(dir / "peaks12-1.tmp"));
    EXPECT_FALSE(FileExists(dir / "peaks12-2.tmp"));
    EXPECT_TRUE(FileExists(dir / "undo13.tmp"));
}

TEST(TakeRecovery, AFallBackToATemporaryCopyIsHeldToo) {
    TTempDir dir;
    // A direct-edit take of a file with a LIST chunk works on a temporary copy.
    auto image = MakeWaveImage(kStereo16, RampSamples(20, 2));
    const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
    image.insert(image.begin() + 36, list.begin(), list.end());
    PutLe32(&image[4], GetLe32(&image[4]) + 12);
    WriteFileBytes(dir / "user.wav", image);
    TSample take(nullptr, ClaimTakeNumber(dir.Path()), dir.Path(), true, false);
    ASSERT_TRUE(take.Load(dir / "user.wav", nullptr));
    ASSERT_FALSE(take.Store().DirectEdit());
    EXPECT_TRUE(FindOrphanTakes(dir.Path()).empty());
}

}  // namespace
