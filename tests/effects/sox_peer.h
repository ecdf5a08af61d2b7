#pragma once
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "effect_test_support.h"

// Effects run by tamsora-cli on files that sox makes, judged by what sox
// reads back from them and by what sox's own effects give.
class TSoxPeerEffectTest : public TEffectTest {
protected:
    void SetUp() override {
        cli_ = CliPath();
        ASSERT_FALSE(cli_.empty()) << "TAMSORA_CLI must name the tamsora-cli binary (the test CMake sets it)";
        TAMSORA_REQUIRE(::access(kSox, X_OK) == 0, "sox is not installed (scripts/setup.sh installs it)");
    }

    TProgramRun Sox(std::vector<std::string> args) {
        args.insert(args.begin(), kSox);
        return RunProgram(args, dir.Path());
    }
    TProgramRun Cli(std::vector<std::string> args) {
        args.insert(args.begin(), cli_);
        return RunProgram(args, dir.Path());
    }
    std::string File(const std::string& name) const { return (dir / name).string(); }
    // A file sox makes without dither from its synth arguments, 16-bit at 44.1 kHz.
    std::string Made(const std::string& name, int channels, std::vector<std::string> synth) {
        std::vector<std::string> args = {"-D", "-n", "-r", "44100", "-b", "16", "-c", std::to_string(channels),
                                         File(name), "synth"};
        args.insert(args.end(), synth.begin(), synth.end());
        const TProgramRun run = Sox(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return File(name);
    }
    // The samples as sox decodes them, 16-bit.
    std::vector<int16_t> Decoded(const std::string& path) {
        const TProgramRun run = Sox({path, "-t", "raw", "-e", "signed", "-b", "16", "-"});
        EXPECT_EQ(run.exitCode, 0) << path << ": " << run.err;
        std::vector<int16_t> samples(run.out.size() / 2);
        std::memcpy(samples.data(), run.out.data(), samples.size() * 2);
        return samples;
    }
    // A line of sox's stat for the file ("Maximum amplitude", "RMS     amplitude"), as a fraction.
    double Stat(const std::string& path, const std::string& name) {
        const TProgramRun run = Sox({path, "-n", "stat"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const size_t at = run.err.find(name + ":");
        if (at == std::string::npos) return -1;
        return std::stod(run.err.substr(at + name.size() + 1));
    }

    static constexpr const char* kSox = "/usr/bin/sox";
    std::string cli_;
};
