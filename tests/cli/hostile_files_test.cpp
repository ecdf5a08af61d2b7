// tamsora-cli given files that are not what they seem: an output that is one
// of the inputs, FIFOs and devices, a temporary directory without a free take
// number, and inputs larger than what it may write.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/data_store.h"
#include "core/pcm_format.h"
#include "playlist/playlist.h"
#include "playlist/playlist_file.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

const TPcmFormat kStereo16 = TPcmFormat::Make(44100, 16, 2);

class HostileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        cli_ = CliPath();
        ASSERT_FALSE(cli_.empty()) << "TAMSORA_CLI must name the tamsora-cli binary (the test CMake sets it)";
        WriteFileBytes(in_, MakeWaveImage(kStereo16, RampSamples(1000, 2)));
        TPlayList list;
        list.InsertAt(std::make_unique<TSegment>(nullptr, nullptr, 0, 1000), 0);
        ASSERT_TRUE(SavePlayList(TestServices(), list, list_));
    }

    TProgramRun Cli(std::vector<std::string> args) {
        args.insert(args.begin(), cli_);
        return RunProgram(args, scratch_.Path());
    }
    // The arguments with "IN", "LIST" and "OUT" replaced.
    std::vector<std::string> Args(std::vector<std::string> args, const fs::path& out) const {
        for (std::string& arg : args) {
            if (arg == "IN") arg = in_.string();
            else if (arg == "LIST") arg = list_.string();
            else if (arg == "OUT") arg = out.string();
        }
        return args;
    }

    TTempDir dir_, scratch_;
    std::string cli_;
    fs::path in_ = dir_ / "in.wav";
    fs::path list_ = dir_ / "list.plf";
};

TEST_F(HostileFiles, AnOutputThatIsAnInputIsRefusedUnderEverySpelling) {
    fs::create_symlink(in_, dir_ / "link.wav");
    fs::create_hard_link(in_, dir_ / "hard.wav");
    fs::create_symlink(list_, dir_ / "link.plf");
    const fs::path inputs[] = {in_, dir_ / "link.wav", dir_ / "hard.wav", dir_ / ".." / dir_.Path().filename() / "in.wav"};
    const std::vector<std::string> commands[] = {
        {"export", "IN", "OUT", "--rate", "8000", "--bits", "8", "--channels", "1"},
        {"render", "LIST", "IN", "OUT"},
        {"spectrogram", "IN", "OUT"},
        {"edit", "IN", "OUT", "copy-range", "--from", "0", "--to", "10"},
    };
    const TBytes wave = ReadFileBytes(in_), playlist = ReadFileBytes(list_);
    std::vector<std::vector<std::string>> runs;
    for (const auto& command : commands)
        for (const fs::path& out : inputs) runs.push_back(Args(command, out));
    runs.push_back(Args({"render", "LIST", "IN", "OUT"}, dir_ / "link.plf"));
    // A decoded file: the take is a temporary copy, and the file still its source.
    const fs::path flac = dir_ / "in.flac";
    ASSERT_EQ(Cli({"edit", in_.string(), flac.string(), "none"}).exitCode, 0);
    const TBytes flacBytes = ReadFileBytes(flac);
    runs.push_back({"export", flac.string(), flac.string(), "--rate", "8000", "--bits", "8", "--channels", "1"});
    runs.push_back({"export", flac.string(), flac.string(), "--rate", "8000", "--bits", "8", "--channels", "1",
                    "--format", "flac"});
    for (const auto& args : runs) {
        SCOPED_TRACE(args[0] + " to " + args[args[0] == "render" ? 3 : 2]);
        const TProgramRun run = Cli(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "Cannot overwrite the source file\n");
        EXPECT_EQ(ReadFileBytes(in_), wave);
        EXPECT_EQ(ReadFileBytes(list_), playlist);
    }
    EXPECT_EQ(ReadFileBytes(flac), flacBytes);
}

TEST_F(HostileFiles, EditAndApplyStillWriteTheEditedTakeBackInPlace) {
    fs::create_symlink(in_, dir_ / "link.wav");
    const TProgramRun edit = Cli({"edit", in_.string(), in_.string(), "mute", "--from", "0", "--to", "500"});
    EXPECT_EQ(edit.exitCode, 0) << edit.err;
    const TProgramRun apply = Cli({"apply", (dir_ / "link.wav").string(), in_.string(), "reverse"});
    EXPECT_EQ(apply.exitCode, 0) << apply.err;
    const std::vector<int16_t> ramp = RampSamples(1000, 2);
    std::vector<int16_t> expected;
    for (int f = 999; f >= 0; --f)
        for (int c = 0; c < 2; ++c) expected.push_back(f < 500 ? 0 : ramp[size_t(f) * 2 + size_t(c)]);
    EXPECT_EQ(ReadFileBytes(in_), MakeWaveImage(kStereo16, expected));
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.wav"));
    // A file of another type is written back as that type.
    const std::string flac = (dir_ / "in.flac").string();
    ASSERT_EQ(Cli({"edit", in_.string(), flac, "none"}).exitCode, 0);
    const TProgramRun back = Cli({"apply", flac, flac, "reverse"});
    EXPECT_EQ(back.exitCode, 0) << back.err;
    const TProgramRun decoded = Cli({"edit", flac, (dir_ / "back.wav").string(), "none"});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    std::vector<int16_t> twice;  // reversed back: the muted ramp
    for (int f = 0; f < 1000; ++f)
        for (int c = 0; c < 2; ++c) twice.push_back(f < 500 ? 0 : ramp[size_t(f) * 2 + size_t(c)]);
    EXPECT_EQ(ReadFileBytes(dir_ / "back.wav"), MakeWaveImage(kStereo16, twice));
}

TEST_F(HostileFiles, FifosAndDevicesAreRefusedNamingTheFile) {
    const fs::path fifo = dir_ / "fifo", device = dir_ / "null";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << "the tests run as root";
    const std::string out = (dir_ / "out.wav").string();
    const struct {
        std::vector<std::string> args;
        fs::path named;
    } cases[] = {
        {{"info", fifo.string()}, fifo},
        {{"edit", fifo.string(), out, "none"}, fifo},
        {{"playlist", fifo.string(), in_.string()}, fifo},
        {{"playlist", list_.string(), fifo.string()}, fifo},
        {{"render", fifo.string(), in_.string(), out}, fifo},
        {{"apply", in_.string(), out, "external", "--module", fifo.string()}, fifo},
        {{"edit", in_.string(), fifo.string(), "none"}, fifo},
        {{"edit", in_.string(), device.string(), "none"}, device},
        {{"export", in_.string(), device.string(), "--rate", "8000", "--bits", "8", "--channels", "1"}, device},
        {{"spectrogram", in_.string(), fifo.string()}, fifo},
        {{"render", list_.string(), in_.string(), device.string()}, device},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) line += " " + arg;
        SCOPED_TRACE(line);
        const TProgramRun run = Cli(c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.named.string() + " is not a regular file.\n"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(out));
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_character_file(device));
}

// Points TMPDIR, which the CLI's private directory lives in, at a directory
// of the test's own for its lifetime.
class TTmpdirOverride {
public:
    explicit TTmpdirOverride(const fs::path& dir) {
        const char* saved = std::getenv("TMPDIR");
        if (saved) saved_ = saved;
        ::setenv("TMPDIR", dir.c_str(), 1);
    }
    ~TTmpdirOverride() {
        if (saved_.empty()) ::unsetenv("TMPDIR");
        else ::setenv("TMPDIR", saved_.c_str(), 1);
    }

private:
    std::string saved_;
};

TEST_F(HostileFiles, WithEveryTakeNumberInUseNoTakeFileIsTakenOver) {
    TTempDir tmp;
    const fs::path takes = tmp / ("tamsora-" + std::to_string(::getuid()));
    fs::create_directory(takes);
    fs::permissions(takes, fs::perms::owner_all);
    // The files a crashed run left, every number used.
    for (int n = 1; n <= INT16_MAX; ++n)
        ::close(::open(TDataStore::TemporaryPath(takes, int16_t(n)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    WriteFileBytes(TDataStore::TemporaryPath(takes, 1), {1});
    WriteFileBytes(TDataStore::TemporaryPath(takes, INT16_MAX), {0xFF});
    const TTmpdirOverride tmpdir(tmp.Path());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", in_.string()}, {"edit", in_.string(), (dir_ / "out.wav").string(), "none"}}) {
        SCOPED_TRACE(args[0]);
        const TProgramRun run = Cli(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "Every take number is in use in " + takes.string() + "\n");
    }
    EXPECT_EQ(ReadFileBytes(TDataStore::TemporaryPath(takes, 1)), TBytes{1});
    EXPECT_EQ(ReadFileBytes(TDataStore::TemporaryPath(takes, INT16_MAX)), TBytes{0xFF});
    EXPECT_EQ(std::distance(fs::directory_iterator(takes), fs::directory_iterator()), INT16_MAX);
}

// Commands that only read their input read it where it lies: they work
// while the files they may write are limited to far less than its size.
TEST_F(HostileFiles, ReadOnlyCommandsMakeNoCopyOfTheirInput) {
    WriteFileBytes(in_, MakeWaveImage(kStereo16, RampSamples(300000, 2)));  // 1.2 MB
    const std::string out = (dir_ / "out").string();
    const std::vector<std::string> commands[] = {
        {"info", "IN"},
        {"spectrum", "IN", "--at", "1000"},
        {"spectrogram", "IN", "OUT", "--from", "0", "--to", "4096"},
        {"playlist", "LIST", "IN"},
        {"render", "LIST", "IN", "OUT"},
        {"export", "IN", "OUT", "--rate", "4000", "--bits", "8", "--channels", "1"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        std::vector<std::string> args = Args(command, out);
        args.insert(args.begin(), {"/usr/bin/prlimit", "--fsize=200000", cli_});
        const TProgramRun run = RunProgram(args, scratch_.Path());
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }
}

}  // namespace
