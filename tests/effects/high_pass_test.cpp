#include <algorithm>
#include <cstdlib>

#include "sox_peer.h"

namespace {

using THighPassTest = TSoxPeerEffectTest;

// The high-pass gives what sox's Butterworth high-pass gives: once for a
// slope of 12 dB per octave, twice in series for 24, on both channels.
TEST_F(THighPassTest, FollowsSoxHighpass) {
    const std::string in = Made("in.wav", 2, {"2", "sine", "60", "sine", "2500", "gain", "-2"});
    struct {
        std::vector<std::string> ours;
        std::vector<std::string> sox;
    } cases[] = {
        {{"--cutoff", "300"}, {"highpass", "300"}},
        {{"--cutoff", "300", "--slope", "24"}, {"highpass", "300", "highpass", "300"}},
        {{"--cutoff", "20", "--slope", "12"}, {"highpass", "20"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> apply = {"apply", in, File("ours.wav"), "highpass"};
        apply.insert(apply.end(), c.ours.begin(), c.ours.end());
        const TProgramRun run = Cli(apply);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> peer = {"-D", in, File("peer.wav")};
        peer.insert(peer.end(), c.sox.begin(), c.sox.end());
        ASSERT_EQ(Sox(peer).exitCode, 0);
        const std::vector<int16_t> ours = Decoded(File("ours.wav")), theirs = Decoded(File("peer.wav"));
        ASSERT_EQ(ours.size(), theirs.size()) << c.ours[1];
        int worst = 0;
        for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(ours[i] - theirs[i]));
        EXPECT_LE(worst, 1) << c.ours[1];
        EXPECT_LT(Stat(File("ours.wav"), "RMS     amplitude"), Stat(in, "RMS     amplitude"));
    }
}

TEST_F(THighPassTest, RefusesOtherSlopesAndCutoffsAtHalfTheRate) {
    const std::string in = Made("in.wav", 1, {"0.1", "sine", "440"});
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--cutoff", "300", "--slope", "18"}, {"--cutoff", "22050"}}) {
        std::vector<std::string> apply = {"apply", in, File("out.wav"), "highpass"};
        apply.insert(apply.end(), options.begin(), options.end());
        const TProgramRun run = Cli(apply);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.err.find(options.size() == 4 ? "12 or 24 dB" : "half the sampling rate"), std::string::npos)
            << run.err;
        EXPECT_FALSE(std::filesystem::exists(File("out.wav")));
    }
}

}  // namespace
