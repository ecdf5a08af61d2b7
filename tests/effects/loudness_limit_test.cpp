// Loudness normalisation that needs more gain than the peaks allow: the
// limiter keeps the true peak at the ceiling and the loudness still reaches
// the target: the loudness as `info --loudness` measures it, the peaks as sox decodes them.
#include <cmath>

#include "restoration_fixtures.h"
#include "sox_cli_test.h"

using namespace restoration;
namespace fs = std::filesystem;

namespace {

class LoudnessLimitTest : public TSoxCliTest {
protected:
    // The integrated loudness and true peak that info --json reports.
    void Measure(const fs::path& file, double& lufs, double& peakDb) {
        const TProgramRun info = Run({"info", "--loudness", "--json", file.string()});
        ASSERT_EQ(info.exitCode, 0) << info.err;
        lufs = std::stod(info.out.substr(info.out.find("\"loudness_lufs\":") + 16));
        peakDb = std::stod(info.out.substr(info.out.find("\"true_peak_dbtp\":") + 17));
    }
    // The largest |sample| as sox decodes the file, in dBFS.
    double SoxPeakDb(const fs::path& file) {
        const TProgramRun stat = RunProgram({"/usr/bin/sox", file.string(), "-n", "stat"}, dir.Path());
        const size_t at = stat.err.find("Maximum amplitude:");
        EXPECT_NE(at, std::string::npos) << stat.err;
        return 20 * std::log10(std::stod(stat.err.substr(at + 18)));
    }
};

// A quiet tone with a short loud hit four times a second: about −27 LUFS
// with peaks near full scale.
std::vector<int16_t> Percussive() {
    const uint32_t frames = 10 * kRate;
    std::vector<double> x(frames, 0.0);
    AddSine(x, 1000, 220, 0, frames);
    for (uint32_t at = 0; at + 200 < frames; at += kRate / 4)
        for (uint32_t i = 0; i < 200; ++i) x[at + i] += 30000 * std::exp(-double(i) / 40) * std::sin(0.3 * i);
    return Rounded(x);
}

TEST_F(LoudnessLimitTest, TheTargetIsReachedWithThePeaksLimitedToTheCeiling) {
    const fs::path in = WriteWave("in.wav", Percussive(), kRate);
    double before = 0, beforePeak = 0;
    Measure(in, before, beforePeak);
    ASSERT_LT(before, -20);  // far below the targets, so the gain would clip
    for (const double ceiling : {-1.0, -3.0}) {
        const fs::path out = dir / "out.wav";
        const TProgramRun run = Run({"apply", in.string(), out.string(), "loudness", "--lufs", "-16", "--ceiling-db",
                                     std::to_string(ceiling)});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err.find("clipped"), std::string::npos) << run.err;
        double lufs = 0, peak = 0;
        Measure(out, lufs, peak);
        EXPECT_NEAR(lufs, -16, 0.1) << ceiling;
        EXPECT_LE(peak, ceiling + 0.05) << ceiling;
        EXPECT_LE(SoxPeakDb(out), ceiling) << ceiling;
    }
}

TEST_F(LoudnessLimitTest, WithoutTheLimiterAGainThatWouldClipIsRefused) {
    const fs::path in = WriteWave("in.wav", Percussive(), kRate), out = dir / "out.wav";
    const TProgramRun run = Run({"apply", in.string(), out.string(), "loudness", "--lufs", "-16", "--no-limit"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Reaching -16.0 LUFS needs a gain of +"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("the sound would clip"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(out));
    // A target the peaks allow needs no limiter and is a plain gain.
    ASSERT_EQ(Run({"apply", in.string(), out.string(), "loudness", "--lufs", "-40", "--no-limit"}).exitCode, 0);
    double lufs = 0, peak = 0;
    Measure(out, lufs, peak);
    EXPECT_NEAR(lufs, -40, 0.1);
}

TEST_F(LoudnessLimitTest, ATargetTheLimitedSoundCannotReachLeavesTheFileAsItWas) {
    const fs::path in = WriteWave("in.wav", Percussive(), kRate), out = dir / "out.wav";
    const TProgramRun run = Run({"apply", in.string(), out.string(), "loudness", "--lufs", "-1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Limited to a true peak of -1.0 dBTP, the sound reaches"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
