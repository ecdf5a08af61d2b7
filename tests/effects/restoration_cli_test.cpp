// The restoration effects through tamsora-cli, judged by sox's decoding and
// against sox's own noise reduction on the same file.
#include "restoration_fixtures.h"
#include "sox_cli_test.h"

using namespace restoration;
namespace fs = std::filesystem;

namespace {

class RestorationCliTest : public TSoxCliTest {
protected:
    fs::path Write(const std::string& name, const std::vector<double>& x) { return WriteWave(name, Rounded(x), kRate); }
};

TEST_F(RestorationCliTest, DenoiseLowersTheNoiseAsFarAsSoxUpToItsLargestReductionAndKeepsTheTone) {
    std::vector<double> x = PinkNoise(6 * kRate, -30);
    AddSine(x, 8231, 1000, 2 * kRate, 6 * kRate);
    const fs::path in = Write("in.wav", x);
    const std::string profile = (dir / "noise.txt").string(), soxProfile = (dir / "noise.sox").string();
    ASSERT_EQ(Run({"noise-profile", in.string(), profile, "--from", "0", "--to", std::to_string(2 * kRate)}).exitCode, 0);
    ASSERT_EQ(RunProgram({"/usr/bin/sox", in.string(), "-n", "trim", "0", "2", "noiseprof", soxProfile}, dir.Path())
                  .exitCode,
              0);
    const fs::path bySox = dir / "sox.wav";
    ASSERT_EQ(RunProgram({"/usr/bin/sox", in.string(), bySox.string(), "noisered", soxProfile, "0.21"}, dir.Path())
                  .exitCode,
              0);
    const std::vector<int16_t> original = Decoded(in);
    const size_t a = kRate / 10, b = 2 * kRate - kRate / 10;
    const auto lowered = [&](const std::vector<int16_t>& y) { return RmsDb(original, a, b) - RmsDb(y, a, b); };
    const double soxLowered = lowered(Decoded(bySox));
    for (const int reduction : {36, 48}) {
        const fs::path out = dir / ("out" + std::to_string(reduction) + ".wav");
        const TProgramRun run = Run({"apply", in.string(), out.string(), "denoise", "--profile", profile,
                                     "--reduction", std::to_string(reduction)});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<int16_t> y = Decoded(out);
        EXPECT_NEAR(lowered(y), reduction, 1.5) << reduction;
        EXPECT_NEAR(ToneDb(y, 1000, 3 * kRate, 5 * kRate), ToneDb(original, 1000, 3 * kRate, 5 * kRate), 0.5);
        // sox drives noise-only bins towards silence; 48 dB is the most asked of Tamsora.
        if (reduction == 48) {
            EXPECT_GT(lowered(y), std::min(soxLowered, 48.0) - 1) << "sox: " << soxLowered;
        }
    }
}

TEST_F(RestorationCliTest, EachRestorationTellsWhatIsWrongOrWhatItDid) {
    std::vector<double> x(kRate, 0.0);
    AddSine(x, 8000, 440, 0, kRate);
    for (const uint32_t at : {10000u, 20000u, 30000u}) x[at] += 9000;
    const fs::path in = Write("in.wav", x), out = dir / "out.wav";
    const TProgramRun declick = Run({"apply", in.string(), out.string(), "declick"});
    EXPECT_EQ(declick.exitCode, 0) << declick.err;
    EXPECT_NE(declick.err.find("Click Removal: 3 clicks repaired"), std::string::npos) << declick.err;

    const TProgramRun hum = Run({"apply", in.string(), out.string(), "dehum", "--frequency", "55"});
    EXPECT_EQ(hum.exitCode, 1);
    EXPECT_NE(hum.err.find("dehum takes --frequency 50 or 60"), std::string::npos) << hum.err;

    WriteFileBytes(dir / "bad.txt", {'x', '\n'});
    const TProgramRun denoise = Run({"apply", in.string(), out.string(), "denoise", "--profile", (dir / "bad.txt").string()});
    EXPECT_EQ(denoise.exitCode, 1);
    EXPECT_NE(denoise.err.find("is not a valid noise profile: it is not a noise profile."), std::string::npos)
        << denoise.err;

    const TProgramRun learn = Run({"noise-profile", in.string(), (dir / "p.txt").string(), "--to", "100"});
    EXPECT_EQ(learn.exitCode, 1);
    EXPECT_NE(learn.err.find("The noise stretch is too short"), std::string::npos) << learn.err;
}

}  // namespace
