#include <cmath>

#include "effects/level.h"
#include "sox_peer.h"

namespace {

using TLimiterTest = TSoxPeerEffectTest;

// No sample passes the ceiling, as sox measures the file, and the loudest
// come close to it; on a steady tone the level settles where sox's compand,
// set up as a limiter at the same ceiling, leaves it.
TEST_F(TLimiterTest, NoSamplePassesTheCeiling) {
    const std::string swelling =
        Made("swelling.wav", 2, {"3", "sine", "440", "sine", "660", "tremolo", "3", "60", "gain", "-n", "-0.05"});
    const std::string steady = Made("steady.wav", 2, {"3", "sine", "440", "sine", "660", "gain", "-n", "-0.05"});
    for (const double ceilingDb : {-6.0, -1.0, -0.3}) {
        const std::string db = std::to_string(ceilingDb);
        const double ceiling = std::pow(10.0, ceilingDb / 20);
        const auto limit = [&](const std::string& in) {
            const TProgramRun run = Cli({"apply", in, File("ours.wav"), "limit", "--ceiling-db", db, "--release-ms", "80"});
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(run.err.find("clipped"), std::string::npos) << run.err;
        };
        limit(swelling);
        EXPECT_LE(Stat(File("ours.wav"), "Maximum amplitude"), ceiling) << db;
        EXPECT_GE(-Stat(File("ours.wav"), "Minimum amplitude"), ceiling * 0.98) << db;
        limit(steady);
        const std::string points = "-90,-90," + db + "," + db + ",0," + db;
        ASSERT_EQ(Sox({"-D", steady, File("peer.wav"), "compand", "0.001,0.08", points, "0", "-90", "0.006"}).exitCode, 0);
        const double ours = Stat(File("ours.wav"), "RMS     amplitude");
        const double theirs = Stat(File("peer.wav"), "RMS     amplitude");
        EXPECT_NEAR(20 * std::log10(ours / theirs), 0.0, 0.5) << db;
    }
}

// Quiet sound well before and after a peak passes unchanged; the gain goes
// down only within the look-ahead before the peak. In 8 bits too, where a
// sample holds only whole steps of 256.
TEST_F(TLimiterTest, SoundBelowTheCeilingAwayFromPeaksIsUnchanged) {
    for (const uint16_t bits : {16, 8}) {
        std::vector<int16_t> samples = ToneSamples(TWaveShape::Sine, 4000, 100, 30000, 1);
        for (uint32_t i = 10000; i < 10100; ++i) samples[i] = int16_t(samples[i] * 8);
        auto take = Take(samples, 1, 44100, bits);
        samples = TakeSamples(*take);
        ASSERT_TRUE(Limit(*take, -6, 20, quiet));
        const std::vector<int16_t> out = TakeSamples(*take);
        const double ceiling = 32768 * std::pow(10.0, -6 / 20.0);
        for (size_t i = 0; i < out.size(); ++i) ASSERT_LE(std::abs(out[i]), ceiling) << i << " in " << bits << " bits";
        EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 9700),
                  std::vector<int16_t>(samples.begin(), samples.begin() + 9700));
        EXPECT_NE(out[9990], samples[9990]);
        EXPECT_EQ(std::vector<int16_t>(out.begin() + 25000, out.end()),
                  std::vector<int16_t>(samples.begin() + 25000, samples.end()));
        EXPECT_TRUE(take->IsModified());
        EXPECT_EQ(take->ClippedSamples(), 0u);
    }
}

}  // namespace
