// A disk that fills up in the middle of an operation, and files that vanish:
// every operation reports it, the user's files stay byte for byte as they
// were, and the take stays usable.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "core/temp_dir.h"
#include "core/file_transfer.h"
#include "core/sample.h"
#include "core/take_commands.h"
#include "core/undo_store.h"
#include "playlist/playlist.h"
#include "playlist/playlist_render.h"
#include "test_support.h"

namespace {

const TPcmFormat kStereo16 = TPcmFormat::Make(44100, 16, 2);
constexpr uint32_t kFrames = 200000;  // 800 KB: several copy chunks

// While alive, no file of this process may grow past the limit: writes beyond
// it fail as on a full disk (the signal that would end the process is ignored).
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    sighandler_t previous_;
};

class FaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        samples = RampSamples(kFrames, 2);
        take = MakeTake(dir.Path(), kStereo16, samples);
        WriteFileBytes(target, MakeWaveImage(kStereo16, {1, 2, 3, 4}));
        original = ReadFileBytes(target);
        TestContext().errors.clear();
    }

    // The take can still be read whole and saved once the disk has room again.
    void ExpectTakeUsable(const std::vector<int16_t>& expected) {
        EXPECT_EQ(TakeSamples(*take), expected);
        const auto again = dir / "again.wav";
        ASSERT_TRUE(take->Save(again, nullptr));
        EXPECT_EQ(ReadFileBytes(again), MakeWaveImage(kStereo16, expected));
    }

    TTempDir dir;
    std::filesystem::path target = dir / "user.wav";
    std::vector<uint8_t> original;
    std::vector<int16_t> samples;
    std::unique_ptr<TSample> take;
};

TEST_F(FaultTest, FileOperationsOnAFullDiskKeepTheTargetAndReport) {
    struct {
        const char* name;
        bool (*run)(TSample&, const std::filesystem::path&);
    } operations[] = {
        {"save", [](TSample& t, const std::filesystem::path& p) { return t.Save(p, nullptr); }},
        {"export",
         [](TSample& t, const std::filesystem::path& p) { return t.Export(TPcmFormat::Make(22050, 16, 2), p, nullptr); }},
        {"copy to file", [](TSample& t, const std::filesystem::path& p) { return t.CopyRangeToFile(p, nullptr); }},
        {"render",
         [](TSample& t, const std::filesystem::path& p) {
             TPlayList list;
             list.InsertAt(std::make_unique<TSegment>(nullptr, &t, 0, t.Length()), 0);
             list.InsertAt(std::make_unique<TPause>(nullptr, 2000), 1);
             return Render(list, t, p);
         }},
    };
    for (const auto& op : operations) {
        TestContext().errors.clear();
        take->SetModified(true);
        take->Mark().Push(0, kFrames);
        {
            TFileSizeLimit limit(300000);
            EXPECT_FALSE(op.run(*take, target)) << op.name;
        }
        EXPECT_EQ(ReadFileBytes(target), original) << op.name;
        EXPECT_FALSE(TestContext().errors.empty()) << op.name;
        EXPECT_TRUE(take->IsModified()) << op.name;
        // No half-written file is left beside the target.
        size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++files;
        EXPECT_EQ(files, 4u) << op.name;  // the take's file, its two summary files and the user's
    }
    ExpectTakeUsable(samples);
}

TEST_F(FaultTest, LoadOnAFullDiskFailsWithAMessage) {
    const auto big = dir / "big.wav";
    WriteFileBytes(big, MakeWaveImage(kStereo16, samples));
    TSample other(nullptr, ClaimTakeNumber(dir.Path()), dir.Path(), false, false);
    {
        TFileSizeLimit limit(300000);
        EXPECT_FALSE(other.Load(big, nullptr));
    }
    ASSERT_EQ(TestContext().errors.size(), 1u);
    EXPECT_EQ(TestContext().errors[0].rfind("Cannot write to file ", 0), 0u) << TestContext().errors[0];
    EXPECT_TRUE(other.IsEmpty());
    EXPECT_EQ(ReadFileBytes(big), MakeWaveImage(kStereo16, samples));
}

TEST_F(FaultTest, UndoFileThatCannotBeWrittenLeavesNothingToUndoAndTheEditWorks) {
    TUndoStore undo(dir.Path(), take->TakeNumber(), *take, nullptr, true);
    // Something else holds the name: a directory with a file in it.
    std::filesystem::create_directory(undo.Path());
    WriteFileBytes(undo.Path() / "keep", {1});
    take->Mark().Push(1000, kFrames - 1000);
    EXPECT_EQ(MuteCommand(*take, undo, nullptr), TCommandResult::Done);
    EXPECT_FALSE(undo.Available());
    EXPECT_FALSE(TestContext().errors.empty());
    auto muted = samples;
    std::fill(muted.begin() + 2000, muted.end() - 2000, 0);
    ExpectTakeUsable(muted);
}

TEST_F(FaultTest, ChangesThatCannotReachAFullDiskAreReported) {
    take->Mark().Push(0, kFrames);
    {
        TFileSizeLimit limit(300000);  // the take's file holds 800 KB
        take->MuteRange(nullptr);
    }
    EXPECT_FALSE(TestContext().errors.empty());
    EXPECT_EQ(TestContext().errors.back(), "Cannot write to temporary file.");
    EXPECT_EQ(take->Activity(), kActivityIdle);
}

TEST_F(FaultTest, InsertingOnAFullDiskIsReportedAndLeavesTheTakeReadable) {
    // The take's own file cannot grow: the paste reports it.
    TUndoStore undo(dir.Path(), take->TakeNumber(), *take, nullptr, true);
    const auto piece = dir / "piece.wav";
    WriteFileBytes(piece, MakeWaveImage(kStereo16, RampSamples(100000, 2)));
    take->Mark().Push(10, 10);
    {
        TFileSizeLimit limit(900000);
        PasteFromFileCommand(*take, undo, piece, nullptr);
    }
    EXPECT_FALSE(TestContext().errors.empty());
    // Whatever length the take ended with, every frame of it reads.
    EXPECT_EQ(TakeSamples(*take).size(), size_t(take->Length()) * 2);
}

TEST_F(FaultTest, ATakeWhoseFileVanishedFailsCleanly) {
    std::filesystem::remove(take->Store().Path());
    TUndoStore undo(dir.Path(), take->TakeNumber(), *take, nullptr, true);
    take->Mark().Push(0, 100);
    MuteCommand(*take, undo, nullptr);
    EXPECT_FALSE(take->Save(target, nullptr));
    EXPECT_FALSE(TestContext().errors.empty());
    EXPECT_EQ(ReadFileBytes(target), original);
    EXPECT_EQ(take->Activity(), kActivityIdle);
}

}  // namespace
