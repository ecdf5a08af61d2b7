// tamsora-cli spectrum and spectrogram, run as a separate process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/pcm_format.h"
#include "spectral_test_support.h"
#include "test_support.h"

namespace {

using TCliRun = TProgramRun;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the line ends, and a final newline adds no empty last line, so indices match
    // the printed lines.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class SpectralCli : public ::testing::Test {
protected:
    void SetUp() override {
        cli_ = CliPath();
        TAMSORA_REQUIRE(!cli_.empty(), "TAMSORA_CLI is not set");
    }

    std::string Wave(const std::string& name, const TPcmFormat& format, const std::vector<int16_t>& samples) {
        const auto path = dir_ / name;
        WriteFileBytes(path, MakeWaveImage(format, samples));
        return path.string();
    }

    TCliRun Run(std::vector<std::string> args) {
        // The program itself goes first, as argument zero; args is a copy, so the caller's list is
        // unchanged.
        args.insert(args.begin(), cli_);
        return RunProgram(args, dir_.Path());
    }

    TTempDir dir_;
    std::string cli_;
};

// Parses "bin level" lines after "channel N" headers.
std::vector<std::vector<double>> Levels(const std::string& out) {
    std::vector<std::vector<double>> channels;
    for (const std::string& line : Lines(out)) {
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test.
        if (line.rfind("channel ", 0) == 0) {
            channels.emplace_back();
            continue;
        }
        std::istringstream in(line);
        uint32_t bin = 0;
        std::string level;
        in >> bin >> level;
        // Bins have to count up from 0 within their channel. A gap, a repeat or a level before the
        // first header empties the whole result, so a malformed listing fails the callers' size
        // checks instead of shifting the bins.
        if (channels.empty() || bin != channels.back().size()) return {};
        // Silence becomes a finite number far below any real level, which tests can compare for
        // equality.
        channels.back().push_back(level == "-inf" ? -1e9 : std::stod(level));
    }
    return channels;
}

TEST_F(SpectralCli, SpectrumPrintsEveryBinOfEveryChannel) {
    // The tone makes 100 cycles in 1024 frames, so it falls exactly on bin 100 whatever rate the
    // header names. The second channel, at frequency 0, is silent.
    const auto take = Wave("tone.wav", TPcmFormat::Make(44100, 16, 2), SineSamples(3000, 1024, {100, 0}));
    const TCliRun run = Run({"spectrum", take});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto levels = Levels(run.out);
    ASSERT_EQ(levels.size(), 2u);
    ASSERT_EQ(levels[0].size(), 1024u);
    ASSERT_EQ(levels[1].size(), 1024u);
    EXPECT_NEAR(levels[0][100], -11.4, 0.1);
    EXPECT_LT(levels[0][300], -80);
    EXPECT_EQ(levels[1][100], -1e9);  // a silent channel has no level at all
    // Hamming gain (0.54 − 0.46/1024) / 2 = 0.26978: 20·log10 = −11.380.
    EXPECT_EQ(Lines(run.out)[101], "100 -11.38");
}

TEST_F(SpectralCli, SpectrumAtAFrameNearTheEndAnalysesTheLastBlock) {
    std::vector<int16_t> samples = SineSamples(4000, 1024, {30});
    // Only the last 1024 of the 4000 frames keep the tone. A block starting at 3900 would run past
    // the end, so the full level in bin 30 shows that it was moved back to start at 2976.
    std::fill(samples.begin(), samples.begin() + 2976, int16_t(0));
    const auto take = Wave("late.wav", TPcmFormat::Make(44100, 16, 1), samples);
    const TCliRun run = Run({"spectrum", take, "--at", "3900"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NEAR(Levels(run.out)[0][30], -11.4, 0.1);
    // One frame past the take's 4000 is a bad argument, exit code 2, unlike the code 1 for a take
    // that is too short.
    EXPECT_EQ(Run({"spectrum", take, "--at", "4001"}).exitCode, 2);
}

TEST_F(SpectralCli, SpectrumOfAShortTakeFails) {
    // One frame less than the 1024 a block needs.
    const auto take = Wave("short.wav", TPcmFormat::Make(44100, 16, 1), std::vector<int16_t>(1023, 0));
    const TCliRun run = Run({"spectrum", take});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Take is too small to create spectrum.\n");
}

TEST_F(SpectralCli, SpectrogramWritesPaletteIndicesAsPgm) {
    const auto take = Wave("tone.wav", TPcmFormat::Make(44100, 16, 1), SineSamples(30000, 512, {40}));
    const auto out = (dir_ / "image.pgm").string();
    const TCliRun run = Run({"spectrogram", take, out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string pgm = ReadFileText(out);
    const std::string header = "P5\n320 256\n236\n";
    // Fixes the size, one byte per pixel, before pixel() indexes into the text.
    ASSERT_EQ(pgm.size(), header.size() + 320 * 256);
    EXPECT_EQ(pgm.substr(0, header.size()), header);
    // Rows follow each other from the top. The cast matters where char is signed: 232 would
    // otherwise read as a negative number.
    const auto pixel = [&](uint32_t x, uint32_t row) { return uint8_t(pgm[header.size() + row * 320 + x]); };
    // The tone sits on bin 40 of 512, and low bins are near the bottom of the picture, so it is
    // expected in row 216. Being steady, it has to give the same index in all 320 columns.
    const uint32_t toneRow = 256 - 40;
    for (uint32_t x = 0; x < 320; ++x) ASSERT_EQ(pixel(x, toneRow), 232) << x;
    EXPECT_EQ(pixel(5, 10), 0);
}

TEST_F(SpectralCli, SpectrogramOptionsChooseTheResolution) {
    // Two samples a frame, so the take is 4000 frames long.
    const auto take = Wave("stereo.wav", TPcmFormat::Make(22050, 16, 2), std::vector<int16_t>(2 * 4000, 0));
    const auto out = (dir_ / "image.pgm").string();
    ASSERT_EQ(Run({"spectrogram", take, out, "--accuracy", "0", "--bandwidth", "4"}).exitCode, 0);
    // The 15 characters are the complete header. Accuracy 0 doubles both sides of the default 320
    // by 256 image, and accuracy 2 below halves them.
    EXPECT_EQ(ReadFileText(out).substr(0, 15), "P5\n640 512\n236\n");
    // Frames 100 to 613 are 513 frames, just enough for a picture; the next test has 512 refused
    // at the default accuracy.
    ASSERT_EQ(Run({"spectrogram", take, out, "--accuracy", "2", "--from", "100", "--to", "613"}).exitCode, 0);
    EXPECT_EQ(ReadFileText(out).substr(0, 15), "P5\n160 128\n236\n");
}

TEST_F(SpectralCli, SpectrogramRefusesShortRangesAndBadOptions) {
    const auto take = Wave("tone.wav", TPcmFormat::Make(44100, 16, 1), std::vector<int16_t>(4000, 0));
    const auto out = (dir_ / "image.pgm").string();
    const TCliRun small = Run({"spectrogram", take, out, "--from", "100", "--to", "612"});
    EXPECT_EQ(small.exitCode, 1);
    EXPECT_EQ(small.err, "Marked area is too small for spectrogram.\n");
    // Checked before any other run uses the same path: a refused range must not leave an output
    // file behind.
    EXPECT_FALSE(std::filesystem::exists(out));
    // The remaining runs are usage errors with exit code 2: values outside the accepted sets, an
    // end beyond the take's 4000 frames, and no output path.
    EXPECT_EQ(Run({"spectrogram", take, out, "--accuracy", "3"}).exitCode, 2);
    EXPECT_EQ(Run({"spectrogram", take, out, "--bandwidth", "3"}).exitCode, 2);
    EXPECT_EQ(Run({"spectrogram", take, out, "--to", "5000"}).exitCode, 2);
    EXPECT_EQ(Run({"spectrogram", take}).exitCode, 2);
}

}  // namespace
