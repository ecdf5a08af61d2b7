// Output files that are not what they seem (FIFOs, devices, directories,
// planted links, the take's own source under another name) and saves that
// die halfway.
#include "core/file_checks.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/file_transfer.h"
#include "core/sample.h"
#include "core/temp_dir.h"
#include "playlist/playlist.h"
#include "playlist/playlist_render.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

const TPcmFormat kStereo16 = TPcmFormat::Make(44100, 16, 2);
constexpr uid_t kOtherUser = 65534;  // nobody

// Looks at the name itself without following a link, so a symlink reports S_IFLNK and not its
// target's type. It returns 0 when nothing is there, which matches no file type. The node is never
// opened, so a FIFO cannot block the test.
mode_t NodeType(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

bool IsWaveFile(const fs::path& path) {
    const TBytes bytes = ReadFileBytes(path);
    // The size test comes first, since taking four bytes from a shorter file would read past its
    // end.
    return bytes.size() >= kWaveHeaderBytes && std::string(bytes.begin(), bytes.begin() + 4) == "RIFF";
}

// A new take that moves its temporary file to the target when first saved.
std::unique_ptr<TSample> NewMovingTake(const fs::path& dir) {
    auto take = std::make_unique<TSample>(TestServices(), &kStereo16, ClaimTestTakeNumber(dir), dir, false, true);
    if (!take->InsertFrames(0, 16, nullptr)) return nullptr;
    return take;
}

// The operations that write a take's sound into a file the user names.
struct TWriter {
    const char* name;
    // A plain function pointer, so that a test can pick out one writer by comparing it, as the
    // source-file test does with Save.
    bool (*write)(TSample& take, const fs::path& target);
};

bool Save(TSample& take, const fs::path& target) { return take.Save(target, nullptr); }
// The target format differs from the take's in rate, width and channels, so the sound is converted
// and not merely copied.
bool Export(TSample& take, const fs::path& target) { return take.Export(TPcmFormat::Make(22050, 8, 1), target, nullptr); }
bool CopyRange(TSample& take, const fs::path& target) { return take.CopyRangeToFile(target, nullptr); }
bool RenderSegment(TSample& take, const fs::path& target) {
    TPlayList list;
    // The segment points at the caller's take without owning it; the list is gone before the take
    // is.
    list.InsertAt(std::make_unique<TSegment>(nullptr, &take, 0, 8), 0);
    return Render(list, take, target);
}

// Each writer meets each of the nine hostile targets below, which makes 36 runs.
const TWriter kWriters[] = {{"Save", Save}, {"Export", Export}, {"CopyRangeToFile", CopyRange}, {"Render", RenderSegment}};

// Makes the target in dir; links point at victim. The expected message, or
// empty when the write goes through to the victim.
struct THostileTarget {
    const char* what;
    fs::path (*make)(const fs::path& dir, const fs::path& victim, std::string& refusal);
};

// The path is the one at the end of the links: a link "out" to the node "null" is refused with the
// name of "null".
std::string NotRegular(const fs::path& path) { return path.string() + " is not a regular file."; }
std::string NotFollowed(const fs::path& path) {
    return path.string() + " is another user's link in a shared directory; it is not followed.";
}

fs::path SharedDir(const fs::path& dir, uid_t owner) {
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    // The mode is set by chmod because the umask would trim the one given at creation. 01777 is
    // world-writable with the sticky bit, as /tmp usually is.
    EXPECT_EQ(::chmod(shared.c_str(), 01777), 0);
    EXPECT_EQ(::chown(shared.c_str(), owner, gid_t(-1)), 0) << "the tests run as root";
    return shared;
}

fs::path LinkOf(const fs::path& link, const fs::path& to, uid_t owner) {
    fs::create_symlink(to, link);
    // lchown changes the owner of the link itself; chown would follow it and change the file it
    // points to.
    EXPECT_EQ(::lchown(link.c_str(), owner, gid_t(-1)), 0) << "the tests run as root";
    return link;
}

const THostileTarget kHostileTargets[] = {
    {"a FIFO",
     [](const fs::path& dir, const fs::path&, std::string& refusal) {
         // Opening a FIFO for writing blocks while nobody reads it, so a writer that opened it
         // before looking at its type would hang here.
         EXPECT_EQ(::mkfifo((dir / "out").c_str(), 0600), 0);
         refusal = NotRegular(dir / "out");
         return dir / "out";
     }},
    {"a device node like /dev/null",
     [](const fs::path& dir, const fs::path&, std::string& refusal) {
         EXPECT_EQ(::mknod((dir / "out").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << "the tests run as root";
         refusal = NotRegular(dir / "out");
         return dir / "out";
     }},
    {"a directory",
     [](const fs::path& dir, const fs::path&, std::string& refusal) {
         fs::create_directory(dir / "out");
         refusal = NotRegular(dir / "out");
         return dir / "out";
     }},
    {"the caller's link to a device node",
     [](const fs::path& dir, const fs::path&, std::string& refusal) {
         EXPECT_EQ(::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
         refusal = NotRegular(dir / "null");
         // The link itself may be followed; it is the device at its end that is refused.
         return LinkOf(dir / "out", dir / "null", ::geteuid());
     }},
    {"another user's link in a sticky world-writable directory",
     [](const fs::path& dir, const fs::path& victim, std::string& refusal) {
         // The directory belongs to the caller and the link to kOtherUser, so neither exception to
         // the rule applies.
         const fs::path link = LinkOf(SharedDir(dir, ::geteuid()) / "out", victim, kOtherUser);
         refusal = NotFollowed(link);
         return link;
     }},
    {"the caller's link to another user's link in a sticky directory",
     [](const fs::path& dir, const fs::path& victim, std::string& refusal) {
         // The first link is harmless and the second is not, so a check of the given path alone
         // would pass it. The message names the planted link, which shows that each step of the
         // chain is looked at.
         const fs::path planted = LinkOf(SharedDir(dir, ::geteuid()) / "planted", victim, kOtherUser);
         refusal = NotFollowed(planted);
         return LinkOf(dir / "out", planted, ::geteuid());
     }},
    {"a file behind another user's link to a directory, in a sticky directory",
     [](const fs::path& dir, const fs::path& victim, std::string& refusal) {
         const fs::path link = LinkOf(SharedDir(dir, ::geteuid()) / "elsewhere", victim.parent_path(), kOtherUser);
         refusal = NotFollowed(link);
         return link / victim.filename();
     }},
    {"the caller's link in a sticky directory",
     [](const fs::path& dir, const fs::path& victim, std::string&) {
         return LinkOf(SharedDir(dir, ::geteuid()) / "out", victim, ::geteuid());
     }},
    {"the link of the sticky directory's owner",
     [](const fs::path& dir, const fs::path& victim, std::string&) {
         // The link and its directory have the same owner, so it is followed although the caller
         // owns neither.
         return LinkOf(SharedDir(dir, kOtherUser) / "out", victim, kOtherUser);
     }},
    {"another user's link in a directory that is not shared",
     [](const fs::path& dir, const fs::path& victim, std::string&) {
         return LinkOf(dir / "out", victim, kOtherUser);
     }},
};

TEST(OutputFiles, OnlyRegularFilesAndLinksThatMayBeFollowedAreWritten) {
    const TBytes victimBytes = {'v', 'i', 'c', 't', 'i', 'm'};
    for (const TWriter& writer : kWriters) {
        for (const THostileTarget& target : kHostileTargets) {
            SCOPED_TRACE(std::string(writer.name) + " to " + target.what);
            TestContext().errors.clear();
            // Three separate directories, so that the take's temporary files never show up in the
            // listing of the victim's directory below.
            TTempDir takes, dir, victims;
            const fs::path victim = victims / "victim.wav";
            WriteFileBytes(victim, victimBytes);
            std::string refusal;
            const fs::path path = target.make(dir.Path(), victim, refusal);
            // Noted before the write, so that a refused target can be shown to be the same kind of
            // node afterwards.
            const mode_t type = NodeType(path);
            auto take = MakeTake(takes.Path(), kStereo16, RampSamples(16, 2));
            if (refusal.empty()) {
                EXPECT_TRUE(writer.write(*take, path));
                EXPECT_TRUE(TestContext().errors.empty());
                EXPECT_TRUE(IsWaveFile(victim));
                EXPECT_EQ(NodeType(path), S_IFLNK);  // the link stays
            } else {
                EXPECT_FALSE(writer.write(*take, path));
                // Exactly one message is expected, so a refusal must not be followed by a second,
                // more general error.
                EXPECT_EQ(TestContext().errors, std::vector<std::string>{refusal});
                EXPECT_EQ(ReadFileBytes(victim), victimBytes);
                EXPECT_EQ(NodeType(path), type);
            }
            // Holds for refused and successful writes alike: a partial file left next to the
            // victim would be listed here.
            EXPECT_EQ(DirectoryNames(victims.Path()), std::vector<std::string>{"victim.wav"});
        }
    }
}

// Such a take can hand over its temporary file by a rename, which replaces a FIFO or a link
// without ever opening it. The checks on the target must therefore apply on this way too.
TEST(OutputFiles, SavingANewTakeByRenameRefusesTheSameTargets) {
    for (const THostileTarget& target : kHostileTargets) {
        SCOPED_TRACE(target.what);
        TestContext().errors.clear();
        TTempDir takes, dir, victims;
        const fs::path victim = victims / "victim.wav";
        WriteFileBytes(victim, {1, 2, 3});
        std::string refusal;
        const fs::path path = target.make(dir.Path(), victim, refusal);
        auto take = NewMovingTake(takes.Path());
        ASSERT_TRUE(take);
        // Remembered because a refused save must leave the take working on this same file.
        const fs::path temporary = take->Store().Path();
        if (refusal.empty()) {
            EXPECT_TRUE(take->Save(path, nullptr));
            EXPECT_TRUE(IsWaveFile(victim));
            EXPECT_EQ(NodeType(path), S_IFLNK);
            // The store takes the path as the user gave it, here the link and not the victim
            // behind it.
            EXPECT_EQ(take->Store().Path(), path);
        } else {
            EXPECT_FALSE(take->Save(path, nullptr));
            EXPECT_EQ(TestContext().errors, std::vector<std::string>{refusal});
            EXPECT_EQ(ReadFileBytes(victim), (TBytes{1, 2, 3}));
            // The take stays modified, so its changes still count as unsaved after the refusal.
            EXPECT_TRUE(take->IsModified());
            EXPECT_EQ(take->Store().Path(), temporary);
        }
    }
}

TEST(OutputFiles, TheTakesSourceFileIsRefusedUnderEverySpelling) {
    TTempDir takes, user;
    const fs::path in = user / "in.wav";
    const TBytes image = MakeWaveImage(kStereo16, RampSamples(16, 2));
    WriteFileBytes(in, image);
    fs::create_symlink(in, user / "link.wav");
    fs::create_hard_link(in, user / "hard.wav");
    const fs::path spellings[] = {in, user / "link.wav", user / "hard.wav", user / ".." / user.Path().filename() / "in.wav"};
    for (const TWriter& writer : kWriters) {
        if (writer.write == Save) continue;  // saving writes the edited take back: below
        for (const fs::path& spelling : spellings) {
            SCOPED_TRACE(std::string(writer.name) + " to " + spelling.string());
            TestContext().errors.clear();
            TSample take(TestServices(), nullptr, ClaimTestTakeNumber(takes.Path()), takes.Path(), false, false);
            ASSERT_TRUE(take.Load(in, nullptr));
            take.Mark().Push(0, take.Length());
            EXPECT_FALSE(writer.write(take, spelling));
            EXPECT_EQ(TestContext().errors, std::vector<std::string>{"Cannot overwrite the source file"});
            EXPECT_EQ(ReadFileBytes(in), image);
        }
    }

    // Saving writes the edited take back in place, and the file it was saved
    // to becomes its source.
    TestContext().errors.clear();
    TSample take(TestServices(), nullptr, ClaimTestTakeNumber(takes.Path()), takes.Path(), false, false);
    ASSERT_TRUE(take.Load(in, nullptr));
    ASSERT_TRUE(take.Store().Open());
    take.WriteSample(0, 0, 1234);
    take.Store().Close();
    EXPECT_TRUE(take.Save(user / "link.wav", nullptr));
    EXPECT_EQ(ReadFileBytes(in), ReadFileBytes(take.Store().Path()));
    EXPECT_TRUE(take.Save(user / "other.wav", nullptr));
    EXPECT_EQ(take.SourcePath(), user / "other.wav");
    EXPECT_TRUE(take.Export(TPcmFormat::Make(22050, 8, 1), in, nullptr));  // no longer the source
    EXPECT_TRUE(TestContext().errors.empty());
    EXPECT_FALSE(take.Export(TPcmFormat::Make(22050, 8, 1), user / "other.wav", nullptr));
}

// At its first progress text, tells the test through a pipe and waits to be killed.
class TWaitToBeKilled : public TStatusLine {
public:
    explicit TWaitToBeKilled(int fd) : fd_(fd) {}

protected:
    void DrawText(const std::string&, const std::string&) override {
        const char halfway = 1;
        // One byte is the whole signal. If it cannot be sent, the child ends with status 2, and
        // _exit keeps it from running the test program's exit handlers.
        if (::write(fd_, &halfway, 1) != 1) ::_exit(2);
        // pause returns after a handled signal, so the loop keeps the save from ever going on.
        for (;;) ::pause();
    }

private:
    int fd_;
};

TEST(ReplacementFile, ASaveKilledHalfwayLeavesTheTargetAndNothingBesideIt) {
    TTempDir takes, user;
    // The save has to be long enough to show progress while it is still copying, since the child
    // stops at the first progress text.
    auto take = MakeTake(takes.Path(), kStereo16, RampSamples(80000, 2));  // 320000 bytes: three copy chunks
    take->SetModified(true);
    const fs::path target = user / "out.wav";
    const TBytes old = {'o', 'l', 'd'};
    WriteFileBytes(target, old);
    int halfway[2];
    ASSERT_EQ(::pipe(halfway), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not return into the test framework or destroy its copies of the directory
    // objects, which could remove the parent's files. It ends by the kill or by _exit.
    if (child == 0) {
        ::close(halfway[0]);
        TWaitToBeKilled status(halfway[1]);
        take->Save(target, &status);
        ::_exit(3);  // the save ended without showing its progress
    }
    ::close(halfway[1]);
    char byte = 0;
    // The parent has closed its own writing end, so a child that dies early gives an end of file,
    // a read of 0, instead of a wait without end.
    ASSERT_EQ(::read(halfway[0], &byte, 1), 1) << "the save in the child did not get halfway";
    ::close(halfway[0]);
    // SIGKILL cannot be caught, so no destructor or handler gets to tidy up in the child. What is
    // found afterwards is what a crash would leave.
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that ended by itself with status 2 or 3 fails here, so the checks below do speak for
    // an interrupted save.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // As no cleanup ran, a partial file with a name of its own would still be listed beside the
    // target.
    EXPECT_EQ(DirectoryNames(user.Path()), std::vector<std::string>{"out.wav"});
    EXPECT_EQ(ReadFileBytes(target), old);
}

TEST(ReplacementFile, ASaveRemovesThePartialFilesThatDeadWritersLeftForItsName) {
    TTempDir takes, user;
    const auto plant = [&](const std::string& name) {
        WriteFileBytes(user / name, {'p', 'a', 'r', 't'});
        return user / name;
    };
    // The only planted file that the save may remove: it carries the target's name and a
    // six-character ending, belongs to the caller, and nobody holds a lock on it.
    plant(".out.wav.tamsora-Dead01");
    const fs::path live = plant(".out.wav.tamsora-Live01");
    const int lock = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    // An flock lock belongs to the open file, not to the process. A second open of the same file
    // by the save therefore meets the lock even though the test itself holds it, which lets one
    // process play both writers. It must be held until the save is over.
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);  // its writer is still at work
    const fs::path foreign = plant(".out.wav.tamsora-Other1");
    // Another owner's file stays although its name fits and it is not locked.
    ASSERT_EQ(::chown(foreign.c_str(), kOtherUser, gid_t(-1)), 0);
    plant(".in.wav.tamsora-Dead02");  // another target's
    plant(".out.wav.tamsora-Dead");   // not the naming of a partial file
    auto take = MakeTake(takes.Path(), kStereo16, RampSamples(16, 2));
    EXPECT_TRUE(take->Save(user / "out.wav", nullptr));
    ::close(lock);
    // Only the ending Dead01 is gone and out.wav is new. Each of the four survivors fails a
    // different condition: target name, ending, lock or owner.
    EXPECT_EQ(DirectoryNames(user.Path()), (std::vector<std::string>{".in.wav.tamsora-Dead02", ".out.wav.tamsora-Dead",
                                                            ".out.wav.tamsora-Live01", ".out.wav.tamsora-Other1",
                                                            "out.wav"}));
    EXPECT_TRUE(TestContext().errors.empty());
}

}  // namespace
