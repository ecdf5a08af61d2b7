// tamsora-cli when things go wrong around it: a full temporary directory or
// a file-size limit, signals, and requests for takes past 4 GB. Every
// failure is an exit code other than 0 with a message, the output stays as it
// was, and nothing is left in the temporary directory.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "core/take_state.h"
#include "core/wave_header.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

const TPcmFormat kStereo16 = TPcmFormat::Make(44100, 16, 2);
const std::string kTooLong = "The take would pass 4 GB, more than a WAVE file can hold.\n";

class CliFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        cli_ = CliPath();
        TAMSORA_REQUIRE(!cli_.empty(), "TAMSORA_CLI is not set");
        UseTemporaryDirectory(tmp_.Path());
        WriteFileBytes(out_, MakeWaveImage(kStereo16, {7, 7}));
        outBefore_ = ReadFileBytes(out_);
    }

    // The programs' temporary directory.
    void UseTemporaryDirectory(const fs::path& dir) {
        tmpdir_ = dir;
        environment_.Set("TMPDIR", dir);
    }
    fs::path PrivateDir() const { return tmpdir_ / ("tamsora-" + std::to_string(::getuid())); }
    // Whatever the program left in its private temporary directory.
    std::vector<std::string> LeftOver() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(PrivateDir(), ec)) names.push_back(entry.path().filename());
        return names;
    }
    TTakeStateData TakeState() const {
        TTakeStateData state;
        ReadTakeState(TTakeState::PathFor(PrivateDir(), 1), state);
        return state;
    }

    std::vector<std::string> Args(std::vector<std::string> args) const {
        args.insert(args.begin(), cli_);
        return args;
    }
    TProgramRun Cli(std::vector<std::string> args, const TProgramLimits& limits = {}) {
        return RunProgram(Args(std::move(args)), scratch_.Path(), limits);
    }
    // The run failed the sound way: exit 1 with a message, OUT as it was, nothing left behind.
    void ExpectCleanFailure(const TProgramRun& run) {
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err, "");
        EXPECT_EQ(ReadFileBytes(out_), outBefore_);
        EXPECT_EQ(LeftOver(), std::vector<std::string>{});
    }
    fs::path TextFile(const std::string& name, const std::string& text) {
        const fs::path path = files_ / name;
        WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
        return path;
    }
    std::string Input(const std::string& name, uint32_t frames) {
        const fs::path path = files_ / name;
        WriteFileBytes(path, MakeWaveImage(kStereo16, RampSamples(frames, 2)));
        return path.string();
    }

    // A command line run by sh for its redirections: "$0" is tamsora-cli, "$1" … the arguments.
    std::vector<std::string> Shell(const std::string& script, std::vector<std::string> args) const {
        args.insert(args.begin(), {"/bin/sh", "-c", script, cli_});
        return args;
    }
    // The command run in scratch_, standard output redirected as the
    // redirection says: a file named "-" would be left there.
    TProgramRun CliInScratch(std::vector<std::string> args, const std::string& redirection = "") {
        args.insert(args.begin(), scratch_.Path());
        return RunProgram(Shell("cd \"$1\" && shift && exec \"$0\" \"$@\" " + redirection, args), scratch_.Path());
    }
    // Whether a file whose name starts with prefix is in the private temporary directory.
    bool LeftWith(const std::string& prefix) const {
        for (const std::string& name : LeftOver())
            if (name.rfind(prefix, 0) == 0) return true;
        return false;
    }

    std::string cli_;
    TScopedEnvironment environment_;
    TTempDir tmp_, scratch_, files_;
    fs::path tmpdir_;
    fs::path out_ = files_ / "out.wav";
    std::vector<uint8_t> outBefore_;
};

// Operations that need more room than the temporary directory has: a 2 MB
// take that would grow by 1.2 MB or more. The file-size limit stands for a
// full disk everywhere; a 3000 KB tmpfs is the real thing (as root).
TEST_F(CliFaultTest, AFullTemporaryDirectoryFailsTheOperationAndKeepsTheOutput) {
    const std::string in = Input("in.wav", 500000), piece = Input("piece.wav", 300000);
    const std::vector<std::vector<std::string>> operations = {
        {"apply", in, out_, "stretch", "--factor", "2"},
        {"apply", in, out_, "transpose", "--ratio", "0.5"},
        {"edit", in, out_, "paste-file", piece, "--from", "1000", "--to", "1000"},
        {"edit", in, out_, "paste-clip", piece, "--from", "1000", "--to", "1000"},
    };
    TSmallDisk small;
    for (const bool tmpfs : {false, true}) {
        if (tmpfs && !small.Mounted()) {
            ASSERT_NE(::geteuid(), 0u) << "a tmpfs could not be mounted";
            continue;  // only root may mount one; the file-size limit stands in for it
        }
        if (tmpfs) UseTemporaryDirectory(small.Path());
        for (const auto& operation : operations) {
            SCOPED_TRACE((tmpfs ? "full tmpfs: " : "file-size limit: ") + operation[0] + " " + operation[3]);
            ExpectCleanFailure(Cli(operation, {tmpfs ? 0u : 2500000u, 0}));
        }
    }
}

TEST_F(CliFaultTest, UndoAskedForWithoutRoomForItsDataFails) {
    TSmallDisk small;
    TAMSORA_REQUIRE_SMALL_DISK(small);
    UseTemporaryDirectory(small.Path());
    // The take fills more than half the disk: its undo data has no room.
    const std::string in = Input("in.wav", 400000);
    ExpectCleanFailure(Cli({"apply", in, out_, "volume", "--percent", "50", "--then-undo"}));
    // Without the undo the volume change itself works, with the message about the undo data.
    const TProgramRun run = Cli({"apply", in, out_, "volume", "--percent", "50"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "Not enough space to store undo data\n");
    EXPECT_EQ(LeftOver(), std::vector<std::string>{});
}

TEST_F(CliFaultTest, TheFileSizeLimitFailsAWriteInsteadOfEndingTheProgram) {
    const std::string in = Input("in.wav", 100000);  // 400 KB
    const TProgramRun run = Cli({"edit", in, out_, "paste-file", in}, {300000, 0});
    ExpectCleanFailure(run);
    EXPECT_EQ(run.err.rfind("Cannot write to file ", 0), 0u) << run.err;
}

// TERM, HUP and INT while an effect runs: the program takes its temporary
// take, undo data and state with it and ends with 128 + the signal.
TEST_F(CliFaultTest, ASignalTakesTheTemporaryFilesWithTheProgram) {
    const std::string in = Input("in.wav", 44100 * 120);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        TBackgroundProgram program(Args({"apply", in, out_, "stretch", "--factor", "1.5"}), scratch_.Path());
        ASSERT_TRUE(WaitUntil([&] { return TakeState().running == "Time Stretch" || !program.Running(); }));
        program.Signal(signal);
        const TProgramRun run = program.Wait();
        EXPECT_EQ(run.exitCode, 128 + signal);
        EXPECT_EQ(ReadFileBytes(out_), outBefore_);
        EXPECT_EQ(LeftOver(), std::vector<std::string>{});
    }
}

TEST_F(CliFaultTest, ATerminatedPlaybackLeavesNothingBehind) {
    const std::string in = Input("in.wav", 44100 * 30);
    const std::string device = CliDeviceNumber("Output devices", "Virtual output", scratch_.Path());
    ASSERT_FALSE(device.empty());
    TBackgroundProgram program(Args({"play", in, "--device", device}), scratch_.Path());
    ASSERT_TRUE(WaitUntil([&] { return TakeState().source == in || !program.Running(); }));
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait().exitCode, 128 + SIGTERM);
    EXPECT_EQ(LeftOver(), std::vector<std::string>{});
}

TEST_F(CliFaultTest, TakesPastFourGigabytesAreRefusedAtOnce) {
    const std::string in = Input("in.wav", 100000);
    struct {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    } cases[] = {
        // 97392 s of 44100 Hz stereo would wrap the frame count to half a second.
        {{"record", out_, "--seconds", "97392"}, 1, kTooLong},
        {{"record", out_, "--seconds", "1e300"}, 1, kTooLong},
        {{"export", in, out_, "--rate", "999999999", "--bits", "16", "--channels", "2"}, 1, kTooLong},
        {{"export", in, out_, "--rate", "4294967295", "--bits", "16", "--channels", "2"}, 2,
         "tamsora-cli: export needs a rate from 1 to 999999999 Hz, --bits 8 or 16 and --channels 1 or 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[3]);
        const TProgramRun run = Cli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(ReadFileBytes(out_), outBefore_);
        EXPECT_EQ(LeftOver(), std::vector<std::string>{});
    }
}

TEST_F(CliFaultTest, AFailedWriteToStandardOutputFailsTheRun) {
    const std::string in = Input("in.wav", 20000);
    const fs::path script = TextFile("steps.txt", "apply reverse\n");
    const std::vector<std::vector<std::string>> commands = {
        {"info", in},
        {"info", "--json", in},
        {"spectrum", in},
        {"script", in, out_, script, "--history"},
        {"waveform", in, "-", "--width", "40", "--height", "20"},
        {"spectrogram", in, "-"},
        {"edit", in, "-", "copy-range", "--to", "1000"},
        {"apply", in, "-", "reverse"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0] + " " + command[1]);
        const TProgramRun run = CliInScratch(command, ">/dev/full");
        ExpectCleanFailure(run);
        EXPECT_EQ(run.err, "Cannot write to the standard output\n");
        EXPECT_FALSE(fs::exists(scratch_ / "-"));
    }
}

TEST_F(CliFaultTest, AnOutOfDashWritesWhatAFileWouldHold) {
    const std::string in = Input("in.wav", 20000);
    const fs::path file = files_ / "written.wav";
    const std::vector<std::vector<std::string>> commands = {
        {"waveform", in, "OUT", "--width", "40", "--height", "20"},
        {"spectrogram", in, "OUT"},
        {"edit", in, "OUT", "copy-range", "--from", "100", "--to", "1100"},
        {"edit", in, "OUT", "copy-range", "--to", "1000", "--format", "flac"},
    };
    for (auto command : commands) {
        SCOPED_TRACE(command[0]);
        command[2] = file;
        ASSERT_EQ(Cli(command).exitCode, 0);
        command[2] = "-";
        const TProgramRun run = CliInScratch(command);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::vector<uint8_t> expected = ReadFileBytes(file);
        EXPECT_EQ(std::vector<uint8_t>(run.out.begin(), run.out.end()), expected);
        EXPECT_FALSE(fs::exists(scratch_ / "-"));
        EXPECT_EQ(LeftOver(), std::vector<std::string>{});
    }
    // What copy-range wrote last is a FLAC file of the range to sox.
    EXPECT_EQ(RunProgram({"/usr/bin/soxi", "-t", file}, scratch_.Path()).out, "flac\n");
    EXPECT_EQ(RunProgram({"/usr/bin/soxi", "-s", file}, scratch_.Path()).out, "1000\n");
}

TEST_F(CliFaultTest, ScriptsAndStretchesThatWouldDoNothingAreRefused) {
    const std::string in = Input("in.wav", 20000);
    const fs::path directory = files_ / "steps";
    fs::create_directory(directory);
    struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"script", in, out_, directory}, "Cannot open file " + directory.string() + "\n"},
        {{"apply", in, out_, "stretch", "--factor", "2", "--to", "3199"},
         "tamsora-cli: the range of 3199 frames is shorter than the time stretch's two blocks of 1600 frames\n"},
        {{"apply", in, out_, "stretch", "--factor", "0.3", "--to", "10000"},
         "tamsora-cli: stretched by 0.3, the range of 10000 frames would hold fewer than two blocks of 1600 frames\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[3]);
        const TProgramRun run = Cli(c.args);
        ExpectCleanFailure(run);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST_F(CliFaultTest, APastedFileIsNeverOverwrittenByOut) {
    const std::string in = Input("in.wav", 20000);
    const fs::path script = TextFile("steps.txt", "edit paste-file " + out_.string() + "\n");
    for (const std::string op : {"paste-file", "paste-clip", "mix-clip"}) {
        SCOPED_TRACE(op);
        const TProgramRun run = Cli({"edit", in, out_, op, out_});
        ExpectCleanFailure(run);
        EXPECT_EQ(run.err, "Cannot overwrite the source file\n");
    }
    const TProgramRun run = Cli({"script", in, out_, script});
    ExpectCleanFailure(run);
    EXPECT_EQ(run.err, "Cannot overwrite the source file\ntamsora-cli: line 1: edit paste-file " + out_.string() + " failed\n");
}

// A reader of the output that goes away, a signal while standard input is
// copied or while a slow reader takes the output: every end takes the
// temporary files with it.
TEST_F(CliFaultTest, NothingIsLeftWhenTheStandardStreamsStopTheRun) {
    const std::string in = Input("in.wav", 100000);
    {
        SCOPED_TRACE("reader gone");
        RunProgram(Shell("\"$0\" apply \"$1\" - reverse | head -c 10 >/dev/null", {in}), scratch_.Path());
        EXPECT_EQ(LeftOver(), std::vector<std::string>{});
    }
    const fs::path fifo = scratch_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        SCOPED_TRACE("terminated while reading standard input");
        TBackgroundProgram program(Shell("exec \"$0\" apply - \"$1\" reverse <\"$2\"", {out_, fifo}), scratch_.Path());
        int writer = -1;
        ASSERT_TRUE(WaitUntil([&] { return (writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }));
        const std::vector<uint8_t> part(1000, 0);
        ASSERT_EQ(::write(writer, part.data(), part.size()), ssize_t(part.size()));
        ASSERT_TRUE(WaitUntil([&] { return LeftWith("stdin-"); }));
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait().exitCode, 128 + SIGTERM);
        ::close(writer);
        EXPECT_EQ(ReadFileBytes(out_), outBefore_);
        EXPECT_EQ(LeftOver(), std::vector<std::string>{});
    }
    {
        SCOPED_TRACE("terminated while a slow reader takes the output");
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        TBackgroundProgram program(Shell("exec \"$0\" apply \"$1\" - reverse >\"$2\"", {in, fifo}), scratch_.Path());
        // The first bytes arrive once the output is being copied; then the pipe fills and the copy waits.
        pollfd ready{reader, POLLIN, 0};
        ASSERT_TRUE(WaitUntil([&] { return ::poll(&ready, 1, 0) == 1; }));
        ASSERT_TRUE(LeftWith("stdout-"));
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait().exitCode, 128 + SIGTERM);
        ::close(reader);
        EXPECT_EQ(LeftOver(), std::vector<std::string>{});
    }
}

TEST_F(CliFaultTest, StandardInputPastFourGigabytesStopsThere) {
    const TProgramRun run = RunProgram(Shell("exec \"$0\" info - </dev/zero", {}), scratch_.Path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, kTooLong);
    EXPECT_EQ(LeftOver(), std::vector<std::string>{});
}

// A 2.2 GB take (a sparse file) that an operation would take past 4 GB is
// refused from its header: with a file-size limit of 1 MB, loading it would
// fail with another message.
TEST_F(CliFaultTest, AGrowthPastFourGigabytesIsRefusedBeforeLoading) {
    const fs::path big = files_ / "big.wav";
    const uint32_t bytes = 2200000000u;
    std::vector<uint8_t> header(kWaveHeaderBytes);
    BuildWaveHeader(header.data(), kStereo16, bytes);
    WriteFileBytes(big, header);
    fs::resize_file(big, uint64_t(bytes) + kWaveHeaderBytes);
    const std::vector<std::vector<std::string>> operations = {
        {"apply", big, out_, "stretch", "--factor", "2"},
        {"apply", big, out_, "transpose", "--ratio", "0.5"},
        {"edit", big, out_, "paste-file", big},
        {"edit", big, out_, "paste-clip", big},
    };
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation[0] + " " + operation[3]);
        const TProgramRun run = Cli(operation, {1000000, 0});
        ExpectCleanFailure(run);
        EXPECT_EQ(run.err, kTooLong);
    }
}

// Encoders write their last blocks when the file is closed: a disk that
// fills then, as while the frames go in, fails the run, and the output, also
// when it is the input, stays as it was.
TEST_F(CliFaultTest, AnEncoderThatFindsTheDiskFullFailsAndKeepsTheOutput) {
    TSmallDisk small;
    TAMSORA_REQUIRE_SMALL_DISK(small);
    const fs::path in = files_ / "noise.wav";
    WriteFileBytes(in, MakeWaveImage(TPcmFormat::Make(48000, 16, 2), NoiseSamples(14400, 2, 5, 2)));
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    for (const std::string type : {"flac", "ogg", "opus", "mp3"}) {
        SCOPED_TRACE(type);
        const fs::path whole = files_ / ("whole." + type), target = small.Path() / ("out." + type);
        ASSERT_EQ(Cli({"edit", in, whole, "none"}).exitCode, 0);
        const uint64_t size = fs::file_size(whole);
        ASSERT_GT(size, 4096u);
        WriteFileBytes(target, old);
        // Room for all but the last page of the file.
        small.LeaveFree((size - 1) / 4096 * 4096);
        const TProgramRun run = Cli({"edit", in, target, "none"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "Cannot write to file " + target.string() + "\n");
        EXPECT_EQ(ReadFileBytes(target), old);
        EXPECT_EQ(DirectoryNames(small.Path()), (std::vector<std::string>{"filler", target.filename()}));
        EXPECT_EQ(LeftOver(), std::vector<std::string>{});
        fs::remove(small.Path() / "filler");
        fs::remove(target);
    }
    // In place: the song is OUT as well as IN.
    const fs::path song = small.Path() / "song.opus";
    fs::copy_file(files_ / "whole.opus", song);
    const std::vector<uint8_t> before = ReadFileBytes(song);
    small.LeaveFree((before.size() - 1) / 4096 * 4096);
    const TProgramRun run = Cli({"apply", song, song, "volume", "--percent", "50"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(ReadFileBytes(song), before);
    EXPECT_EQ(DirectoryNames(small.Path()), (std::vector<std::string>{"filler", "song.opus"}));
}

// Memory that runs out is a message and exit 1; a conversion to a rate a
// billion times higher goes in pieces of bounded size until the disk is full.
// Under AddressSanitizer, which needs far more address space than the limit
// and whose operator new ends the program when it fails, only the second runs,
// without the limit.
TEST_F(CliFaultTest, MemoryRunningOutIsAMessageAndRateConversionStaysWithinBounds) {
#if defined(__SANITIZE_ADDRESS__)
    const TProgramLimits memory;
#else
    const TProgramLimits memory{0, 600ull << 20};
    const std::string in = Input("in.wav", 1000);
    const fs::path clip = files_ / "huge.wav";
    WriteFileBytes(clip, {});
    fs::resize_file(clip, 2ull << 30);
    TProgramRun run = Cli({"edit", in, out_, "paste-clip", clip}, memory);
    ExpectCleanFailure(run);
    EXPECT_EQ(run.err, "Cannot allocate memory.\n");
#endif

    TSmallDisk small;
    TAMSORA_REQUIRE_SMALL_DISK(small);
    const fs::path slow = files_ / "rate1.wav";
    WriteFileBytes(slow, MakeWaveImage(TPcmFormat::Make(1, 16, 1), RampSamples(5000, 1)));
    const fs::path target = small.Path() / "fast.w64";
    const TProgramRun conversion =
        Cli({"export", slow, target, "--rate", "999999999", "--bits", "16", "--channels", "1"}, memory);
    EXPECT_EQ(conversion.exitCode, 1);
    EXPECT_EQ(conversion.err, "Cannot write to file " + target.string() + "\n");
    EXPECT_EQ(DirectoryNames(small.Path()), std::vector<std::string>{});
    EXPECT_EQ(LeftOver(), std::vector<std::string>{});
}

}  // namespace
