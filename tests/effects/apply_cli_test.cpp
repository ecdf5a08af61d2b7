#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "effect_test_support.h"
#include "effects/effect_list.h"

namespace {

// tamsora-cli apply, run as a program.
class TApplyCliTest : public TEffectTest {
protected:
    // Returns the exit code, or -1 when TAMSORA_CLI is unset or the shell did not end normally.
    // The command goes through a shell unquoted, so a space in a path would split it. Each call
    // replaces the stdout and stderr files, so their text must be read before the next Run.
    int Run(const std::string& arguments) {
        const char* cli = std::getenv("TAMSORA_CLI");
        if (!cli) return -1;
        const std::string command = std::string(cli) + " apply " + arguments + " >" + (dir / "stdout").string() +
                                    " 2>" + (dir / "stderr").string();
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Always writes to in.wav, so a second call in the same test replaces the first input.
    std::string In(const std::vector<int16_t>& samples, uint16_t channels) {
        const auto path = dir / "in.wav";
        WriteFileBytes(path, MakeWaveImage(TPcmFormat::Make(44100, 16, channels), samples));
        return path.string();
    }
    std::string Out() const { return (dir / "out.wav").string(); }
    std::vector<uint8_t> Bytes(const std::string& path) { return ReadFileBytes(path); }
    std::vector<int16_t> OutSamples() {
        const auto bytes = ReadFileBytes(Out());
        std::vector<int16_t> s;
        // Skips a 44-byte header and joins little-endian byte pairs, so it fits only 16-bit output
        // with a canonical header. The cast restores the sign: bytes 00 80 become -32768.
        for (size_t i = 44; i + 1 < bytes.size(); i += 2) s.push_back(int16_t(bytes[i] | (bytes[i + 1] << 8)));
        return s;
    }
};

// The range is half-open: --from 2 --to 6 reverses samples 2 to 5 and leaves sample 6 in place.
TEST_F(TApplyCliTest, ReversesTheMarkedRange) {
    const auto in = In(RampSamples(10, 1), 1);
    ASSERT_EQ(Run(in + " " + Out() + " reverse --from 2 --to 6"), 0);
    const auto samples = RampSamples(10, 1);
    EXPECT_EQ(OutSamples(), (std::vector<int16_t>{samples[0], samples[1], samples[5], samples[4], samples[3],
                                                  samples[2], samples[6], samples[7], samples[8], samples[9]}));
}

TEST_F(TApplyCliTest, EchoOfTheRightChannelOnly) {
    // A single impulse in frame 0 of 1000 stereo frames. The delay counts frames, so the echo
    // falls in frame 100, at index 200 for the left and 201 for the right channel. With 50 %
    // feedback the right one is 16000 / 2 = 8000, and the left stays 0.
    std::vector<int16_t> samples(2 * 1000, 0);
    samples[0] = samples[1] = 16000;
    const auto in = In(samples, 2);
    ASSERT_EQ(Run(in + " " + Out() + " echo --delay 100 --feedback 50 --channels 2"), 0);
    const auto out = OutSamples();
    EXPECT_EQ(out[200], 0);
    EXPECT_EQ(out[201], 8000);
}

// Undo gives back the take byte for byte, length-changing effects included.
TEST_F(TApplyCliTest, ThenUndoGivesBackTheInput) {
    const auto in = In(RampSamples(40001, 2), 2);
    for (const std::string effect :
         {"transpose --ratio 1.4983", "transpose --ratio 0.6674 --lowpass", "transpose --ratio 0.8409 --keep-duration",
          "transpose --ratio 1.26 --keep-duration --lowpass", "stretch --factor 1.5", "stretch --factor 0.3",
          "stretch --factor 1.97", "fade --out", "chorus --frequency 5 --delay 22 --volume 100",
          "external --module " EFX_INVERT}) {
        ASSERT_EQ(Run(in + " " + Out() + " " + effect + " --from 777 --to 39000 --then-undo"), 0) << effect;
        // Compares whole files, header included, so an undo that restores the samples but not the
        // length or the sizes fails as well.
        EXPECT_EQ(Bytes(Out()), Bytes(in)) << effect;
    }
}

TEST_F(TApplyCliTest, EqualizerFileAndOverallGain) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // program reads it. It sets no band, and -6.0206 dB is a factor of 10^(-6.0206 / 20) = 0.5, so
    // the samples come out exactly halved.
    std::ofstream(dir / "flat.EQ") << "[Tamsora]\n";
    const auto in = In({1000, -1000, 4000}, 1);
    ASSERT_EQ(Run(in + " " + Out() + " eq --file " + (dir / "flat.EQ").string() + " --overall-db -6.0206"), 0);
    EXPECT_EQ(OutSamples(), (std::vector<int16_t>{500, -500, 2000}));
}

TEST_F(TApplyCliTest, CancelledModuleWritesNothing) {
    const auto in = In(RampSamples(100, 1), 1);
    EXPECT_EQ(Run(in + " " + Out() + " external --module " EFX_CANCEL), 1);
    EXPECT_FALSE(std::filesystem::exists(Out()));
}

// A module that calls exit(0) ends only the effect host: the command fails and writes nothing.
TEST_F(TApplyCliTest, ModuleThatExitsFailsAndWritesNothing) {
    const auto in = In(RampSamples(500, 1), 1);
    // The module's own status of 0 must not pass for success: it appears in the message, while the
    // command exits with 1.
    EXPECT_EQ(Run(in + " " + Out() + " external --module " EFX_TEST_EXIT_AFTER), 1);
    EXPECT_FALSE(std::filesystem::exists(Out()));
    std::ifstream error(dir / "stderr");
    std::string line;
    std::getline(error, line);
    EXPECT_EQ(line, "The effect module Test module stopped: exited (status 0)");
}

// The command line is valid and the fault lies in the mono input, so the exit code is 1 and not
// the 2 of a usage error.
TEST_F(TApplyCliTest, StereoEnhancementOfAMonoFileFails) {
    const auto in = In(RampSamples(100, 1), 1);
    EXPECT_EQ(Run(in + " " + Out() + " stereo --left-ms 30 --right-ms 50 --gain 0.5"), 1);
    std::ifstream error(dir / "stderr");
    std::string line;
    std::getline(error, line);
    EXPECT_EQ(line, "This is no stereo take.  Export to stereo and reload before trying again.");
}

TEST_F(TApplyCliTest, ClippedSamplesAreReportedOnStderrAndTheRunSucceeds) {
    const auto in = In({20000, -20000, 10000, 0}, 1);
    ASSERT_EQ(Run(in + " " + Out() + " volume --percent 200"), 0);
    // At 200 % the first two samples would be 40000 and -40000 and are held at the 16-bit limits.
    // They are 2 of 4 samples, hence 50.0 % in the report. Clipping is no failure, so the exit
    // code stays 0.
    EXPECT_EQ(OutSamples(), (std::vector<int16_t>{32767, -32768, 20000, 0}));
    EXPECT_EQ(ReadFileText(dir / "stderr"), "Volume Adjust: 2 samples clipped (50.0 %)\n");
    ASSERT_EQ(Run(in + " " + Out() + " volume --percent 100"), 0);
    EXPECT_EQ(ReadFileText(dir / "stderr"), "");
}

TEST_F(TApplyCliTest, NormalizeToAPeakAndToALoudness) {
    const auto in = In(ToneSamples(TWaveShape::Sine, 3000, 100, 44100, 2), 2);
    ASSERT_EQ(Run(in + " " + Out() + " normalize --peak-db -3"), 0);
    int peak = 0;
    for (int16_t s : OutSamples()) peak = std::max(peak, std::abs(int(s)));
    EXPECT_NEAR(20 * std::log10(peak / 32768.0), -3.0, 0.01);
    ASSERT_EQ(Run(in + " " + Out() + " normalize"), 0);  // −1 dBFS without --peak-db
    peak = 0;
    for (int16_t s : OutSamples()) peak = std::max(peak, std::abs(int(s)));
    EXPECT_NEAR(20 * std::log10(peak / 32768.0), -1.0, 0.01);

    ASSERT_EQ(Run(in + " " + Out() + " loudness --lufs -16"), 0);
    const TProgramRun info = RunProgram({std::getenv("TAMSORA_CLI"), "info", Out(), "--loudness"}, dir.Path());
    EXPECT_NE(info.out.find("\nloudness: -16.0 LUFS\n"), std::string::npos) << info.out;
    const auto silent = In(Constant(8000, 0), 1);
    EXPECT_EQ(Run(silent + " " + Out() + " normalize"), 1);
    EXPECT_EQ(ReadFileText(dir / "stderr"), "tamsora-cli: The marked range is silent: there is nothing to normalize.\n");
}

// What a program wrote to stderr, less the warnings AddressSanitizer adds
// there when an allocation it refuses returns null.
std::string WithoutSanitizerWarnings(const std::string& err) {
    std::istringstream lines(err);
    std::string kept;
    // getline removes the newline and the loop puts one back, so a last line without a newline
    // gains one.
    for (std::string line; std::getline(lines, line);)
        if (line.find("WARNING: AddressSanitizer failed to allocate") == std::string::npos) kept += line + "\n";
    return kept;
}

// A delay line that cannot get its memory: one message, exit 1, nothing
// written. The program runs with 64 MB of address space (or, under
// AddressSanitizer or ThreadSanitizer, which need far more, with allocations
// above 64 MB refused); the line here needs 80 MB.
TEST_F(TApplyCliTest, AnEffectWithoutItsMemoryFailsOnceAndWritesNothing) {
    TAMSORA_REQUIRE(!CliPath().empty(), "TAMSORA_CLI is not set");
    const auto in = dir / "long.wav";
    WriteFileBytes(in, MakeWaveImage(TPcmFormat::Make(44100, 8, 1), std::vector<int16_t>(20000000, 256)));
    TProgramLimits limits;
    TScopedEnvironment environment;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#if defined(__SANITIZE_ADDRESS__)
    const char* const variable = "ASAN_OPTIONS";
#else
    const char* const variable = "TSAN_OPTIONS";
#endif
    const char* options = std::getenv(variable);
    environment.Set(variable, std::string(options ? options : "") + ":allocator_may_return_null=1:max_allocation_size_mb=64");
#else
    limits.addressBytes = 64u << 20;
#endif
    const TProgramRun run = RunProgram({CliPath(), "apply", in.string(), Out(), "echo", "--delay", "30000000",
                                        "--feedback", "50"},
                                       dir.Path(), limits);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(WithoutSanitizerWarnings(run.err), "Cannot allocate memory.\n");
    EXPECT_FALSE(std::filesystem::exists(Out()));
}

// A reverb whose loops, over the range, would take more than 64 MB is
// refused before it takes any (five 1000-second loops over 5 minutes of
// sound: 265 MB); over a short range the same loops are short and it runs.
TEST_F(TApplyCliTest, AReverbBeyondItsMemoryBoundIsRefusedNamingTheFile) {
    const auto rev = dir / "huge.rev";
    std::ofstream(rev) << "[REV_Algorithm]\nName=Huge\nCombFilters=4\nAllPassFilters=1\n"
                          "CF1_Cycle=1000\nCF2_Cycle=1000\nCF3_Cycle=1000\nCF4_Cycle=1000\n"
                          "APF1_Cycle=1000\nAPF1_Time=1\n";
    const std::pair<uint32_t, bool> cases[] = {{300 * 44100, false}, {44100, true}};
    for (const auto& [frames, runs] : cases) {
        SCOPED_TRACE(frames);
        const auto in = dir / "in.wav";
        WriteFileBytes(in, MakeWaveImage(TPcmFormat::Make(44100, 8, 1), std::vector<int16_t>(frames, 256)));
        std::filesystem::remove(Out());
        const TProgramRun run = RunProgram(
            {CliPath(), "apply", in.string(), Out(), "reverb", "--algorithm", rev.string(), "--time", "2", "--level",
             "0.5"},
            dir.Path());
        EXPECT_EQ(run.exitCode, runs ? 0 : 1) << run.err;
        EXPECT_EQ(std::filesystem::exists(Out()), runs);
        if (!runs) {
            EXPECT_EQ(run.err,
                      "The delay lines of the reverb algorithm " + rev.string() + " would take more than 64 MB.\n");
        }
    }
}

// The help is made from the effects' descriptors: every effect with its
// options, then a line for each option with its help, in the options' order.
TEST_F(TApplyCliTest, HelpListsEveryEffectWithItsOptions) {
    ASSERT_EQ(Run("--help"), 0);
    std::ifstream file(dir / "stdout");
    const std::string help((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const TEffectDescriptor* effect : EffectDescriptors()) {
        const std::string name = effect->name;
        // The space or newline after the name ends the match, so an effect whose name begins with
        // another's is not taken for it.
        size_t at = help.find("\n        " + name + (effect->options.empty() ? "\n" : " "));
        ASSERT_NE(at, std::string::npos) << name;
        at = help.find('\n', at + 1);
        for (const TEffectOption& option : effect->options) {
            const bool choice = option.kind == TOptionKind::Choice;
            // A choice has no flag of its own name; the help lists it under its first alternative.
            const std::string flag = "--" + std::string(choice ? option.choices[0] : option.name);
            // The search continues from the end of the previous option's line, so an option listed
            // out of order is not found. That position is the newline itself, which lets the
            // leading newline of the pattern match the very next line.
            at = help.find("\n            " + flag, at);
            ASSERT_NE(at, std::string::npos) << name << " " << flag;
            const size_t end = help.find('\n', at + 1);
            EXPECT_NE(help.substr(at, end - at).find(option.help), std::string::npos) << name << " " << flag;
            at = end;
        }
    }
}

// Covers an unknown effect, a missing or out-of-range value, options that exclude each other, and
// a range that ends at 200 in a take of 100 samples. That last one depends on the input file but
// still counts as a usage error.
TEST_F(TApplyCliTest, UsageErrors) {
    const auto in = In(RampSamples(100, 1), 1);
    for (const std::string arguments :
         {"sparkle", "volume", "volume --percent 70000", "echo --delay 10 --feedback 101", "dc --percent 5",
          "compress --threshold 0 --ratio 0.5", "fade --in --out", "transpose --ratio 0", "reverse --from 50 --to 200"})
        EXPECT_EQ(Run(in + " " + Out() + " " + arguments), 2) << arguments;
    // An input and an output without any effect is a usage error too.
    EXPECT_EQ(Run(in + " " + Out()), 2);
}

}  // namespace
