// A take survives a crash of the program: tamsora-cli is killed while it
// records and while it runs an effect, and the take is recovered, named by
// the file it came from; a take without unsaved changes is not offered.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <functional>

#include "core/pcm_format.h"
#include "core/take_state.h"
#include "core/wave_header.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

const TPcmFormat kStereo16 = TPcmFormat::Make(44100, 16, 2);

class RecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        cli_ = CliPath();
        TAMSORA_REQUIRE(!cli_.empty(), "TAMSORA_CLI is not set");
        // The killed program's temporary directory is this test's own.
        environment_.Set("TMPDIR", tmp_.Path());
    }

    std::vector<std::string> Args(std::vector<std::string> args) {
        args.insert(args.begin(), cli_);
        return args;
    }
    TProgramRun Cli(std::vector<std::string> args) { return RunProgram(Args(std::move(args)), scratch_.Path()); }

    fs::path PrivateDir() const { return tmp_ / ("tamsora-" + std::to_string(::getuid())); }
    // The size of the first temporary take in the private directory, 0 when there is none.
    uint64_t TakeFileBytes() const {
        std::error_code ec;
        const auto size = fs::file_size(PrivateDir() / "DATA1.TMP", ec);
        return ec ? 0 : size;
    }
    // What the first take's state file says.
    TTakeStateData TakeState() const {
        TTakeStateData state;
        ReadTakeState(TTakeState::PathFor(PrivateDir(), 1), state);
        return state;
    }

    // Starts tamsora-cli, waits for the condition, kills it without a chance to clean up.
    void RunAndKill(std::vector<std::string> args, const std::function<bool()>& when) {
        TBackgroundProgram program(Args(std::move(args)), scratch_.Path());
        ASSERT_TRUE(WaitUntil([&] { return when() || !program.Running(); }));
        program.Signal(SIGKILL);
        ASSERT_EQ(program.Wait().signal, SIGKILL) << "the program ended before it was killed";
    }

    std::string DeviceNumber(const std::string& section, const std::string& name) {
        return CliDeviceNumber(section, name, scratch_.Path());
    }

    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::string cli_;
    TTempDir tmp_, scratch_, out_;
    TScopedEnvironment environment_;
};

TEST_F(RecoveryTest, RecordingKilledHalfwayIsRecovered) {
    const std::string device = DeviceNumber("Input devices", "Virtual input: tone 1 kHz");
    ASSERT_FALSE(device.empty());
    // Killed once two buffers have reached the take's file.
    RunAndKill({"record", (out_ / "never.wav").string(), "--seconds", "60", "--device", device},
               [&] { return TakeFileBytes() >= kWaveHeaderBytes + 64000; });
    EXPECT_FALSE(fs::exists(out_ / "never.wav"));
    const TProgramRun list = Cli({"recover"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_NE(list.out.find("New take \u2014 unsaved changes, 16-bit stereo, 44100 Hz"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("Recording was interrupted"), std::string::npos) << list.out;
    const TProgramRun saved = Cli({"recover", "--save", out_.Path().string()});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    ASSERT_EQ(Lines(saved.out), std::vector<std::string>{(out_ / "recovered-1-take.wav").string()});
    TPcmFormat format;
    uint32_t dataSize = 0;
    ASSERT_TRUE(ReadWaveHeader(TestServices(), out_ / "recovered-1-take.wav", format, dataSize));
    EXPECT_GE(dataSize, 64000u);
    EXPECT_LE(dataSize, 60u * 176400u);
    const auto bytes = ReadFileBytes(out_ / "recovered-1-take.wav");
    int16_t peak = 0;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) peak = std::max<int16_t>(peak, int16_t(GetLe16(&bytes[i])));
    EXPECT_GT(peak, 10000);
    EXPECT_EQ(Cli({"recover"}).out, "");  // nothing left over
}

TEST_F(RecoveryTest, EffectKilledHalfwayGivesBackTheTakeAsItWasBeforeIt) {
    const auto in = out_ / "in.wav";
    const std::vector<uint8_t> original = MakeWaveImage(kStereo16, RampSamples(44100 * 120, 2));
    WriteFileBytes(in, original);
    // Killed while the stretch runs: its gap is open, so the take's file has grown.
    RunAndKill({"apply", in.string(), (out_ / "out.wav").string(), "stretch", "--factor", "1.5"}, [&] {
        return TakeState().running == "Time Stretch" && TakeFileBytes() > original.size();
    });
    const TProgramRun list = Cli({"recover"});
    EXPECT_NE(list.out.find("in.wav \u2014 unsaved changes, 16-bit stereo, 44100 Hz"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("Time Stretch was interrupted; --save also writes the take as it was before it"),
              std::string::npos)
        << list.out;

    const TProgramRun saved = Cli({"recover", "--save", out_.Path().string()});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    const fs::path left = out_ / "recovered-1-in.wav", before = out_ / "recovered-1-in-before.wav";
    EXPECT_EQ(Lines(saved.out), (std::vector<std::string>{left.string(), before.string()}));
    TPcmFormat format;
    uint32_t dataSize = 0;
    EXPECT_TRUE(ReadWaveHeader(TestServices(), left, format, dataSize));
    EXPECT_EQ(format, kStereo16);
    EXPECT_EQ(ReadFileBytes(before), original);
    // The undo data went with the take it belonged to.
    EXPECT_EQ(Cli({"recover"}).out, "");
    EXPECT_TRUE(fs::is_empty(PrivateDir()));
}

TEST_F(RecoveryTest, ARecoveredTakeKeepsTheTagsOfItsFile) {
    const auto in = out_ / "tagged.wav";
    std::vector<uint8_t> wave = MakeWaveImage(kStereo16, RampSamples(44100 * 120, 2));
    const std::string list("LIST\x16\0\0\0INFOINAM\x0a\0\0\0Kept tags\0", 30);
    wave.insert(wave.end(), list.begin(), list.end());
    PutLe32(&wave[4], uint32_t(wave.size() - 8));
    WriteFileBytes(in, wave);
    RunAndKill({"apply", in.string(), (out_ / "out.wav").string(), "stretch", "--factor", "1.5"},
               [&] { return TakeState().running == "Time Stretch"; });
    const TProgramRun saved = Cli({"recover", "--save", out_.Path().string()});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    const std::vector<std::string> written = Lines(saved.out);
    // The take as the interruption left it, and as it was before when its undo data gives that back.
    ASSERT_FALSE(written.empty());
    for (const std::string& file : written) {
        const TProgramRun tags = RunProgram({"/usr/bin/sndfile-metadata-get", "--str-title", file}, scratch_.Path());
        EXPECT_NE(tags.out.find(": Kept tags\n"), std::string::npos) << file << ": " << tags.out << tags.err;
    }
}

TEST_F(RecoveryTest, ATakeWithoutUnsavedChangesIsNotOffered) {
    const auto in = out_ / "in.wav";
    WriteFileBytes(in, MakeWaveImage(kStereo16, RampSamples(44100 * 30, 2)));
    const std::string device = DeviceNumber("Output devices", "Virtual output");
    ASSERT_FALSE(device.empty());
    // Playing in real time: killed once the take is loaded and its state written.
    RunAndKill({"play", in.string(), "--device", device},
               [&] { return TakeState().source == in && TakeFileBytes() == fs::file_size(in); });
    EXPECT_EQ(Cli({"recover"}).out, "");
    const TProgramRun saved = Cli({"recover", "--save", out_.Path().string()});
    EXPECT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(saved.out, "");
    EXPECT_TRUE(fs::is_empty(PrivateDir()));  // the leftover copy is gone
}

}  // namespace
