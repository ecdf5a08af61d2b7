// A take survives a crash of the program: tamsora-cli is killed while it
// records and while it runs an effect, and the take is recovered.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "core/pcm_format.h"
#include "core/wave_header.h"
#include "test_support.h"

extern char** environ;

namespace {

class RecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        cli_ = CliPath();
        if (cli_.empty()) GTEST_SKIP() << "TAMSORA_CLI is not set";
        // The killed program's temporary directory is this test's own.
        const char* tmpdir = std::getenv("TMPDIR");
        savedTmpdir_ = tmpdir ? tmpdir : "";
        setenv("TMPDIR", tmp_.Path().c_str(), 1);
    }
    void TearDown() override {
        if (savedTmpdir_.empty()) unsetenv("TMPDIR");
        else setenv("TMPDIR", savedTmpdir_.c_str(), 1);
    }

    TProgramRun Cli(std::vector<std::string> args) {
        args.insert(args.begin(), cli_);
        return RunProgram(args, scratch_.Path());
    }

    // Starts tamsora-cli, waits, kills it without a chance to clean up.
    void RunAndKill(std::vector<std::string> args, std::chrono::milliseconds after) {
        args.insert(args.begin(), cli_);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        std::this_thread::sleep_for(after);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the program ended before it was killed";
    }

    // Number of the device called name in `tamsora-cli devices`.
    std::string DeviceNumber(const std::string& section, const std::string& name) {
        std::istringstream lines(Cli({"devices"}).out);
        bool inSection = false;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(section, 0) == 0) inSection = true;
            else if (!line.empty() && line[0] != ' ') inSection = false;
            else if (inSection && line.find(name) != std::string::npos) return line.substr(2, line.find(':') - 2);
        }
        return "";
    }

    std::string cli_;
    std::string savedTmpdir_;
    TTempDir tmp_, scratch_, out_;
};

TEST_F(RecoveryTest, RecordingKilledHalfwayIsRecovered) {
    const std::string device = DeviceNumber("Input devices", "Virtual input: tone 1 kHz");
    ASSERT_FALSE(device.empty());
    RunAndKill({"record", (out_ / "never.wav").string(), "--seconds", "60", "--device", device},
               std::chrono::milliseconds(1500));
    EXPECT_FALSE(std::filesystem::exists(out_ / "never.wav"));
    const TProgramRun list = Cli({"recover"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_NE(list.out.find("16-bit stereo, 44100 Hz"), std::string::npos) << list.out;
    const TProgramRun saved = Cli({"recover", "--save", out_.Path().string()});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    const std::string path = saved.out.substr(0, saved.out.find('\n'));
    TPcmFormat format;
    uint32_t dataSize = 0;
    ASSERT_TRUE(ReadWaveHeader(path, format, dataSize));
    // About a second of tone, recorded in 32000-byte buffers.
    EXPECT_GE(dataSize, 32000u);
    EXPECT_LE(dataSize, 60u * 176400u);
    const auto bytes = ReadFileBytes(path);
    int16_t peak = 0;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) peak = std::max<int16_t>(peak, int16_t(GetLe16(&bytes[i])));
    EXPECT_GT(peak, 10000);
    EXPECT_EQ(Cli({"recover"}).out, "");  // nothing left over
}

TEST_F(RecoveryTest, EffectKilledHalfwayLeavesATakeThatLoads) {
    const auto in = out_ / "in.wav";
    WriteFileBytes(in, MakeWaveImage(TPcmFormat::Make(44100, 16, 2), RampSamples(44100 * 120, 2)));
    RunAndKill({"apply", in.string(), (out_ / "out.wav").string(), "stretch", "--factor", "1.5"},
               std::chrono::milliseconds(700));
    const TProgramRun saved = Cli({"recover", "--save", out_.Path().string()});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    ASSERT_FALSE(saved.out.empty());
    TPcmFormat format;
    uint32_t dataSize = 0;
    EXPECT_TRUE(ReadWaveHeader(saved.out.substr(0, saved.out.find('\n')), format, dataSize));
    EXPECT_EQ(format, TPcmFormat::Make(44100, 16, 2));
    EXPECT_EQ(Cli({"recover", "--discard"}).exitCode, 0);
    EXPECT_EQ(Cli({"recover"}).out, "");
}

}  // namespace
