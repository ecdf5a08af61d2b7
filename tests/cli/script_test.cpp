// tamsora-cli script: steps on one take, their undos and redos, and the
// failing step that stops the run.
#include <gtest/gtest.h>

#include <fstream>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Inputs, step file and results live in dir_, while scratch_ is the directory handed to
// RunProgram, so what the program puts there stays apart from the files the tests compare.
class TScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to start an
        // empty path.
        ASSERT_FALSE(CliPath().empty()) << "TAMSORA_CLI must name the tamsora-cli binary (the test CMake sets it)";
        // At two channels of 16 bits a frame takes 4 bytes. Expected results below rest on these
        // lengths: the range message names 3000 frames, and the 200 frames of piece.wav make 800
        // bytes of history.
        WriteFileBytes(in_, MakeWaveImage(TPcmFormat::Make(8000, 16, 2), RampSamples(3000, 2)));
        WriteFileBytes(dir_ / "piece.wav", MakeWaveImage(TPcmFormat::Make(8000, 16, 2), RampSamples(200, 2)));
    }
    TProgramRun Cli(std::vector<std::string> args) {
        args.insert(args.begin(), CliPath());
        return RunProgram(args, scratch_.Path());
    }
    // The temporary stream closes at the end of its statement, so the steps are on disk before the
    // program starts. Every call reuses steps.txt and out.wav, so a result needed later must be
    // read before the next call.
    TProgramRun Script(const std::string& text, std::vector<std::string> options = {}) {
        std::ofstream(dir_ / "steps.txt") << text;
        std::vector<std::string> args = {"script", in_.string(), out_.string(), (dir_ / "steps.txt").string()};
        args.insert(args.end(), options.begin(), options.end());
        return Cli(args);
    }
    // What one edit or apply command makes of the input.
    std::vector<uint8_t> Single(std::vector<std::string> args) {
        const fs::path single = dir_ / "single.wav";
        // The files go between the command and its first argument: "apply volume" becomes "apply
        // IN OUT volume".
        args.insert(args.begin() + 1, {in_.string(), single.string()});
        const TProgramRun run = Cli(args);
        // EXPECT, because gtest's ASSERT macros need a function that returns void.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return ReadFileBytes(single);
    }

    // dir_ must stay declared before in_ and out_, whose initializers use it.
    TTempDir dir_, scratch_;
    fs::path in_ = dir_ / "in.wav", out_ = dir_ / "out.wav";
};

TEST_F(TScriptTest, StepsUndosAndRedosGiveWhatTheSingleCommandsGive) {
    const std::string piece = (dir_ / "piece.wav").string();
    // The first two undos take back stretch and paste, the redo brings the paste back, and the
    // last two undos remove paste and delete. Only the volume change is left.
    const TProgramRun run = Script(
        "# louder, then a few changes taken back\n"
        "apply volume --percent 150 --from 100 --to 2000 --channels 2\n"
        "\n"
        "edit delete --from 10 --to 400\n"
        "edit paste-file \"" + piece + "\" --from 50 --to 50\n"
        "apply stretch --factor 1.5 --from 0 --to 2000\n"
        "undo\n"
        "undo\n"
        "redo\n"
        "undo\n"
        "   undo\n",
        {"--history"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // In the history below, the volume entry is 1900 frames × 2 bytes of one channel = 3800. The
    // total is 3800 + 0 + 800 + 11520 = 16120, and the empty delete entry accounts for no file.
    EXPECT_EQ(ReadFileBytes(out_), Single({"apply", "volume", "--percent", "150", "--from", "100", "--to", "2000",
                                           "--channels", "2"}));
    // The volume change is left to undo, the rest to redo; the redo of the
    // delete holds nothing, that of the paste its 200 frames.
    EXPECT_EQ(run.out,
              "undo\tVolume Adjust\t3800\n"
              "redo\tDelete\t0\n"
              "redo\tPaste from File\t800\n"
              "redo\tTime Stretch\t11520\n"
              "history\t16120 bytes in 3 files\n");
}

TEST_F(TScriptTest, AllTheWayBackGivesTheInputAndAllTheWayForwardTheLatest) {
    const std::string steps =
        "apply echo --delay 100 --feedback 50\n"
        "edit mute --from 500 --to 900 --channels 1\n"
        "edit delete --from 0 --to 100 --channels 2\n"
        "apply transpose --ratio 1.3 --from 200 --to 2500\n";
    ASSERT_EQ(Script(steps).exitCode, 0);
    const std::vector<uint8_t> latest = ReadFileBytes(out_);
    ASSERT_EQ(Script(steps + "undo\nundo\nundo\nundo\n").exitCode, 0);
    EXPECT_EQ(ReadFileBytes(out_), ReadFileBytes(in_));
    ASSERT_EQ(Script(steps + "undo\nundo\nundo\nundo\nredo\nredo\nredo\nredo\n").exitCode, 0);
    EXPECT_EQ(ReadFileBytes(out_), latest);
    // With two levels only the last two changes can be taken back.
    const TProgramRun shallow = Script(steps + "undo\nundo\nundo\n", {"--undo-levels", "2"});
    EXPECT_EQ(shallow.exitCode, 1);
    EXPECT_NE(shallow.err.find("line 7: nothing to undo"), std::string::npos) << shallow.err;
}

TEST_F(TScriptTest, AFailingStepStopsTheRunWithItsLineAndWritesNothing) {
    const struct {
        std::string steps;
        std::string message;
    } cases[] = {
        {"edit mute\napply sparkle\n", "line 2: unknown effect \"sparkle\""},
        {"# nothing yet\nredo\n", "line 2: nothing to redo"},
        {"edit delete --from 10 --to 5\n", "line 1: the range [10, 5) does not fit the take of 3000 frames"},
        {"edit copy-range\n", "line 1: copy-range needs a FILE"},
        {"fade --in\n", "line 1: unknown step \"fade\""},
        {"apply volume --percent \"50\n", "line 1: a quote is not closed"},
        {"edit paste-file " + (dir_ / "none.wav").string() + "\n",
         "Cannot open file " + (dir_ / "none.wav").string() + "\ntamsora-cli: line 1: edit paste-file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        // Clears any earlier output, so the check for a missing file speaks of this run alone.
        fs::remove(out_);
        const TProgramRun run = Script(c.steps);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(out_));
    }
}

TEST_F(TScriptTest, CopyRangeWritesItsFileAndTimesAreReported) {
    const fs::path copy = dir_ / "copy.wav";
    const TProgramRun run = Script("edit copy-range " + copy.string() + " --from 0 --to 100\nedit mute\nundo\n",
                                   {"--times"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Holds only if RampSamples gives the same first 100 frames whatever length is asked for.
    EXPECT_EQ(ReadFileBytes(copy), MakeWaveImage(TPcmFormat::Make(8000, 16, 2), RampSamples(100, 2)));
    EXPECT_EQ(ReadFileBytes(out_), ReadFileBytes(in_));
    EXPECT_NE(run.out.find("line 3\tundo\t"), std::string::npos) << run.out;
}

}  // namespace
