// A disk that fills up in the middle of an operation, files that vanish and
// takes that would pass what a WAVE file can hold: every operation reports
// it and fails, the user's files stay byte for byte as they were, a failed
// operation leaves the take as it was before it, and the take stays usable.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>

#include "core/clipboard.h"
#include "core/file_transfer.h"
#include "core/sample.h"
#include "core/take_commands.h"
#include "core/temp_dir.h"
#include "core/undo_store.h"
#include "effects/effect_commands.h"
#include "effects/effect_list.h"
#include "effects/timescale.h"
#include "playlist/playlist.h"
#include "playlist/playlist_render.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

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

// The ways a disk can be full: a file-size limit, and (as root) a small tmpfs
// that the test fills until a given room is left.
enum class TFullDisk { FileSizeLimit, SmallTmpfs };
const char* Describe(TFullDisk disk) { return disk == TFullDisk::FileSizeLimit ? "file-size limit" : "full tmpfs"; }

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
    void ExpectTakeUsable(TSample& t, const std::vector<int16_t>& expected, const fs::path& where) {
        EXPECT_EQ(TakeSamples(t), expected);
        const auto again = where / "again.wav";
        ASSERT_TRUE(t.Save(again, nullptr));
        EXPECT_EQ(ReadFileBytes(again), MakeWaveImage(kStereo16, expected));
        fs::remove(again);
    }
    void ExpectTakeUsable(const std::vector<int16_t>& expected) { ExpectTakeUsable(*take, expected, dir.Path()); }

    TTempDir dir;
    fs::path target = dir / "user.wav";
    std::vector<uint8_t> original;
    std::vector<int16_t> samples;
    std::unique_ptr<TSample> take;
};

TEST_F(FaultTest, FileOperationsOnAFullDiskKeepTheTargetAndReport) {
    struct {
        const char* name;
        bool (*run)(TSample&, const fs::path&);
    } operations[] = {
        {"save", [](TSample& t, const fs::path& p) { return t.Save(p, nullptr); }},
        {"export", [](TSample& t, const fs::path& p) { return t.Export(TPcmFormat::Make(22050, 16, 2), p, nullptr); }},
        {"copy to file", [](TSample& t, const fs::path& p) { return t.CopyRangeToFile(p, nullptr); }},
        {"render",
         [](TSample& t, const fs::path& p) {
             TPlayList list;
             list.InsertAt(std::make_unique<TSegment>(nullptr, &t, 0, t.Length()), 0);
             list.InsertAt(std::make_unique<TPause>(nullptr, 2000), 1);
             return Render(list, t, p);
         }},
    };
    const size_t filesBefore = std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator());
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
        EXPECT_EQ(size_t(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator())), filesBefore)
            << op.name;
    }
    ExpectTakeUsable(samples);
}

TEST_F(FaultTest, LoadOnAFullDiskFailsWithAMessage) {
    const auto big = dir / "big.wav";
    WriteFileBytes(big, MakeWaveImage(kStereo16, samples));
    TSample other(TestServices(), nullptr, ClaimTestTakeNumber(dir.Path()), dir.Path(), false, false);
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
    fs::create_directory(undo.NextPath());
    WriteFileBytes(undo.NextPath() / "keep", {1});
    take->Mark().Push(1000, kFrames - 1000);
    EXPECT_EQ(MuteCommand(*take, undo, nullptr), TCommandResult::Done);
    EXPECT_FALSE(undo.Available());
    EXPECT_FALSE(TestContext().errors.empty());
    auto muted = samples;
    std::fill(muted.begin() + 2000, muted.end() - 2000, 0);
    ExpectTakeUsable(muted);
}

// The write-backs of the two cache windows: either one failing is reported,
// once, and counted, and the command whose writes did not all reach the disk fails.
TEST_F(FaultTest, AWriteBackThatFailsIsReportedOnceAndTheCommandFails) {
    TDataStore& store = take->Store();
    ASSERT_TRUE(store.Open());
    store.ReadByte(100000);         // read window [68000, 132000): below the limit
    store.WriteByte(100001, 7);
    store.WriteByte(700000, 7);     // write window [668000, 732000): past it
    {
        TFileSizeLimit limit(300000);
        store.ReadByte(400000);     // the refill writes both back: one of them fails
        EXPECT_EQ(store.WriteFailures(), 1u);
        EXPECT_EQ(TestContext().errors, std::vector<std::string>{"Cannot write to temporary file."});
        store.WriteByte(750000, 7);
        store.Close();              // fails again, reported no more
    }
    EXPECT_EQ(store.WriteFailures(), 2u);
    EXPECT_EQ(TestContext().errors.size(), 1u);
    EXPECT_EQ(ReadFileBytes(take->Store().Path())[100001], 7);  // the one that could be written was

    take = MakeTake(dir.Path(), kStereo16, samples);
    TestContext().errors.clear();
    TUndoStore undo(dir.Path(), take->TakeNumber(), *take, nullptr, true);
    take->Mark().Push(150000, kFrames);  // its undo data fits below the limit, its frames lie past it
    {
        TFileSizeLimit limit(300000);
        EXPECT_EQ(MuteCommand(*take, undo, nullptr), TCommandResult::Failed);
    }
    EXPECT_EQ(TestContext().errors.front(), "Cannot write to temporary file.");
    EXPECT_EQ(take->Activity(), kActivityIdle);
}

// Every operation that makes the take longer, on a full disk: it fails with
// a message before it writes, or is taken back, and the take is as before.
TEST_F(FaultTest, GrowingOnAFullDiskFailsAndLeavesTheTakeAsItWas) {
    const std::vector<int16_t> piece = RampSamples(100000, 2);  // 400 KB
    const fs::path pieceFile = dir / "piece.wav";
    WriteFileBytes(pieceFile, MakeWaveImage(kStereo16, piece));
    struct TGrowth {
        const char* name;
        std::function<bool(TSample&, TUndoStore&)> run;
    };
    const TGrowth growths[] = {
        {"paste from file",
         [&](TSample& t, TUndoStore& u) { return PasteFromFileCommand(t, u, pieceFile, nullptr) == TCommandResult::Done; }},
        {"paste from the clipboard",
         [&](TSample& t, TUndoStore& u) {
             TMemoryClipboard clipboard;
             clipboard.SetImage(MakeWaveImage(kStereo16, piece));
             t.SetClipboardFlag(true);
             return PasteCommand(t, u, clipboard, nullptr) == TCommandResult::Done;
         }},
        {"paste into one channel",
         [&](TSample& t, TUndoStore& u) {
             t.SetChannelSelection(2);
             return PasteFromFileCommand(t, u, pieceFile, nullptr) == TCommandResult::Done;
         }},
        {"insert", [](TSample& t, TUndoStore&) { return t.InsertFrames(10, 100000, nullptr); }},
        {"time stretch",
         [](TSample& t, TUndoStore& u) {
             TPreparedEffect stretch;
             stretch.run = [](TSample& s, TProgressToken& p) { return TimeStretch(s, 1.5f, false, p); };
             TTestProgress quiet;
             return RunPreparedEffect(*FindEffect("stretch"), stretch, t, u, quiet) == TCommandResult::Done;
         }},
        {"transpose",
         [](TSample& t, TUndoStore& u) {
             TPreparedEffect transpose;
             transpose.run = [](TSample& s, TProgressToken& p) {
                 return Resample(s, 1 / 1.5f, false, false, p, "Transposing");
             };
             TTestProgress quiet;
             return RunPreparedEffect(*FindEffect("transpose"), transpose, t, u, quiet) == TCommandResult::Done;
         }},
    };
    for (const TFullDisk disk : {TFullDisk::FileSizeLimit, TFullDisk::SmallTmpfs}) {
        TSmallDisk small;
        if (disk == TFullDisk::SmallTmpfs && !small.Mounted()) {
            ASSERT_NE(::geteuid(), 0u) << "a tmpfs could not be mounted";
            continue;  // only root may mount one; the file-size limit stands in for it
        }
        const fs::path where = disk == TFullDisk::SmallTmpfs ? small.Path() : dir.Path();
        for (const TGrowth& growth : growths) {
            SCOPED_TRACE(std::string(Describe(disk)) + ": " + growth.name);
            TestContext().errors.clear();
            fs::remove(where / "filler");
            auto t = MakeTake(where, kStereo16, samples);
            TUndoStore undo(where, t->TakeNumber(), *t, nullptr, true);
            t->Mark().Push(1000, 101000);
            bool grew;
            if (disk == TFullDisk::FileSizeLimit) {
                TFileSizeLimit limit(900000);  // room for the take and its undo data, not for 400 KB more
                grew = growth.run(*t, undo);
            } else {
                small.LeaveFree(100000);
                grew = growth.run(*t, undo);
                fs::remove(where / "filler");
            }
            EXPECT_FALSE(grew);
            EXPECT_FALSE(TestContext().errors.empty());
            EXPECT_EQ(t->Length(), kFrames);
            EXPECT_EQ(t->Activity(), kActivityIdle);
            EXPECT_EQ(t->Store().OpenCount(), 0);
            ExpectTakeUsable(*t, samples, where);
        }
    }
}

TEST_F(FaultTest, InsertingOnAFullDiskIsReportedAndLeavesTheTakeReadable) {
    // The take's own file cannot grow: the paste reports it.
    TUndoStore undo(dir.Path(), take->TakeNumber(), *take, nullptr, true);
    const auto piece = dir / "piece.wav";
    WriteFileBytes(piece, MakeWaveImage(kStereo16, RampSamples(100000, 2)));
    take->Mark().Push(10, 10);
    {
        TFileSizeLimit limit(900000);
        EXPECT_EQ(PasteFromFileCommand(*take, undo, piece, nullptr), TCommandResult::Failed);
    }
    EXPECT_FALSE(TestContext().errors.empty());
    ExpectTakeUsable(samples);
}

TEST_F(FaultTest, ATakeWhoseFileVanishedFailsCleanly) {
    fs::remove(take->Store().Path());
    TUndoStore undo(dir.Path(), take->TakeNumber(), *take, nullptr, true);
    take->Mark().Push(0, 100);
    MuteCommand(*take, undo, nullptr);
    EXPECT_FALSE(take->Save(target, nullptr));
    EXPECT_FALSE(TestContext().errors.empty());
    EXPECT_EQ(ReadFileBytes(target), original);
    EXPECT_EQ(take->Activity(), kActivityIdle);
}

// A take of almost 4 GB (a sparse file, edited in place): every way to make
// it longer, or to write a file longer than it, is refused before anything
// is written, with the one message, and the take keeps its length.
TEST(TakeTooLong, EveryGrowthPastFourGigabytesIsRefusedBeforeWriting) {
    TTempDir dir;
    const uint32_t longest = LongestTakeFrames(kStereo16);
    auto take = MakeSparseTake(dir.Path(), kStereo16, longest - 10);
    const fs::path file = take->Store().Path();
    const uint64_t bytes = fs::file_size(file);
    const fs::path small = dir / "small.wav", out = dir / "out.wav";
    WriteFileBytes(small, MakeWaveImage(kStereo16, RampSamples(100, 2)));
    struct {
        const char* name;
        std::function<bool(TSample&, TUndoStore&)> run;
    } growths[] = {
        {"paste the take into itself",
         [&](TSample& t, TUndoStore& u) { return PasteFromFileCommand(t, u, file, nullptr) == TCommandResult::Done; }},
        {"paste from file",
         [&](TSample& t, TUndoStore& u) { return PasteFromFileCommand(t, u, small, nullptr) == TCommandResult::Done; }},
        {"paste from the clipboard",
         [&](TSample& t, TUndoStore& u) {
             TMemoryClipboard clipboard;
             clipboard.SetImage(MakeWaveImage(kStereo16, RampSamples(100, 2)));
             t.SetClipboardFlag(true);
             return PasteCommand(t, u, clipboard, nullptr) == TCommandResult::Done;
         }},
        {"insert", [](TSample& t, TUndoStore&) { return t.InsertFrames(5, 11, nullptr); }},
        {"time stretch",
         [](TSample& t, TUndoStore&) {
             t.Mark().Set(1000, 41000);
             TTestProgress quiet;
             return TimeStretch(t, 2, false, quiet);
         }},
        {"transpose",
         [](TSample& t, TUndoStore&) {
             t.Mark().Set(1000, 41000);
             TTestProgress quiet;
             return Resample(t, 0.5f, false, false, quiet, "Transposing");
         }},
        {"export at twice the rate",
         [&](TSample& t, TUndoStore&) { return t.Export(TPcmFormat::Make(88200, 16, 2), out, nullptr); }},
        {"export at the highest rate",
         [&](TSample& t, TUndoStore&) { return t.Export(TPcmFormat::Make(999999999, 8, 1), out, nullptr); }},
        {"render it twice",
         [&](TSample& t, TUndoStore&) {
             TPlayList list;
             list.InsertAt(std::make_unique<TSegment>(nullptr, &t, 0, t.Length()), 0);
             list.InsertAt(std::make_unique<TSegment>(nullptr, &t, 0, 20), 1);
             return Render(list, t, out);
         }},
    };
    for (const auto& growth : growths) {
        SCOPED_TRACE(growth.name);
        TestContext().errors.clear();
        take->Mark().Set(0, 0);
        TUndoStore undo(dir.Path(), take->TakeNumber(), *take, nullptr, false);
        EXPECT_FALSE(growth.run(*take, undo));
        EXPECT_EQ(TestContext().errors,
                  std::vector<std::string>{"The take would pass 4 GB, more than a WAVE file can hold."});
        EXPECT_EQ(take->Length(), longest - 10);
        EXPECT_EQ(fs::file_size(file), bytes);
        EXPECT_FALSE(fs::exists(out));
        EXPECT_EQ(take->Activity(), kActivityIdle);
    }
    // Up to the limit it still grows.
    EXPECT_TRUE(take->InsertFrames(take->Length(), 10, nullptr));
    EXPECT_EQ(take->Length(), longest);
}

TEST(TakeTooLong, ExportRefusesRatesPastTheFormatDialogsLimit) {
    TTempDir dir;
    auto take = MakeTake(dir.Path(), kStereo16, RampSamples(10, 2));
    EXPECT_FALSE(take->Export(TPcmFormat::Make(1000000000, 16, 2), dir / "out.wav", nullptr));
    EXPECT_EQ(TestContext().errors, std::vector<std::string>{"Please specify a sampling rate between 1 and 999999999 Hz."});
    EXPECT_FALSE(fs::exists(dir / "out.wav"));
}

}  // namespace
