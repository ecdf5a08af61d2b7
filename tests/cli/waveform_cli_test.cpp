// tamsora-cli waveform, run as a separate process: the picture of every
// column, pixel by pixel.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <sstream>

#include "core/pcm_format.h"
#include "test_support.h"

namespace {

constexpr uint32_t kRate = 44100;
// 10 s of silence with clicks in both channels, drawn 1000 × 200: 441 frames
// a column, channel 0 on rows 0 … 99 (baseline 50), channel 1 on 100 … 199.
constexpr int kWidth = 1000, kHeight = 200;
// Rows are counted within one channel's band of 100. The test adds 100 to reach the same rows of
// channel 1.
struct TClick {
    uint32_t frame;
    int16_t value;
    int top, bottom;  // rows of channel 0 the click's column covers, both included
    int grey;
};
// The division truncates: 16000 × 100 / 65535 = 24, so the first click runs from row 26 down to
// the baseline at 50. The same sum for -32768 gives 50, which would be row 100 and belong to
// channel 1, so its bottom is held at 99.
const TClick kClicks[] = {
    {uint32_t(2.27 * kRate), 16000, 50 - 16000 * 100 / 65535, 50, 0},
    {5 * kRate, 32767, 50 - 49, 50, 128},  // full scale: the clipping grey
    {uint32_t(7.48 * kRate), -32768, 50, 99, 128},
};

struct TPgm {
    int width = 0, height = 0, maxValue = 0;
    std::vector<uint8_t> pixels;
    int At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

TPgm ReadPgm(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    std::istringstream header(std::string(bytes.begin(), bytes.end()));
    std::string magic;
    TPgm pgm;
    header >> magic >> pgm.width >> pgm.height >> pgm.maxValue;
    EXPECT_EQ(magic, "P5");
    // After the last number the stream stands on the single whitespace byte that ends the header;
    // the pixels begin one byte further. They are copied as raw bytes because formatted reading
    // would skip pixel values that look like whitespace.
    const size_t start = size_t(header.tellg()) + 1;
    pgm.pixels.assign(bytes.begin() + std::streamoff(start), bytes.end());
    EXPECT_EQ(pgm.pixels.size(), size_t(pgm.width) * pgm.height);
    return pgm;
}

class WaveformCli : public ::testing::Test {
protected:
    TProgramRun Run(std::vector<std::string> args) {
        args.insert(args.begin(), CliPath());
        return RunProgram(args, dir_.Path());
    }
    std::string ClickFile() {
        std::vector<int16_t> samples(size_t(10 * kRate) * 2, 0);
        for (const TClick& click : kClicks) samples[2 * click.frame] = samples[2 * click.frame + 1] = click.value;
        const auto path = dir_ / "clicks.wav";
        WriteFileBytes(path, MakeWaveImage(TPcmFormat::Make(kRate, 16, 2), samples));
        return path.string();
    }
    TTempDir dir_;
    std::vector<std::unique_ptr<TTempDir>> scratch_;
};

TEST_F(WaveformCli, EveryColumnOfTheClickFileShowsItsFramesExactly) {
    const std::string file = ClickFile(), out = (dir_ / "clicks.pgm").string();
    const TProgramRun run = Run({"waveform", file, out, "--width", std::to_string(kWidth), "--height", std::to_string(kHeight)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const TPgm pgm = ReadPgm(out);
    ASSERT_EQ(pgm.width, kWidth);
    ASSERT_EQ(pgm.height, kHeight);
    EXPECT_EQ(pgm.maxValue, 255);
    for (int x = 0; x < kWidth; ++x) {
        // The clicks lie seconds apart, so at most one falls in a column. The click at 5 s is
        // frame 220500, and 220500 / 441 = column 500.
        const TClick* click = nullptr;
        for (const TClick& c : kClicks)
            if (c.frame / 441 == uint32_t(x)) click = &c;
        for (int channel = 0; channel < 2; ++channel)
            for (int row = 0; row < 100; ++row) {
                int expected = row == 50 ? 0 : 255;  // silence: the baseline alone
                // The click's grey also replaces the baseline: in column 500, row 50 must be 128
                // and not 0.
                if (click && row >= click->top && row <= click->bottom) expected = click->grey;
                // ASSERT stops at the first wrong pixel; EXPECT could report up to 200,000 of
                // them.
                ASSERT_EQ(pgm.At(x, 100 * channel + row), expected) << "column " << x << ", channel " << channel << ", row " << row;
            }
    }
}

TEST_F(WaveformCli, DrawsAStretchAndRefusesWhatDoesNotFit) {
    const std::string file = ClickFile(), out = (dir_ / "part.pgm").string();
    // 300 frames over 600 columns: drawn frame by frame, the click reaching its row.
    const uint32_t from = kClicks[0].frame - 100;
    TProgramRun run = Run({"waveform", file, out, "--width", "600", "--height", "200", "--from", std::to_string(from),
                           "--to", std::to_string(from + 300)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    TPgm pgm = ReadPgm(out);
    ASSERT_EQ(pgm.width, 600);
    ASSERT_EQ(pgm.height, 200);
    bool reached = false;
    // Row 26 is off the baseline, so black there can only come from the click. Any column will do.
    for (int x = 0; x < 600; ++x) reached = reached || pgm.At(x, kClicks[0].top) == 0;
    EXPECT_TRUE(reached);

    // Arguments that do not fit end with code 2: a missing height, a zero width, an empty range,
    // or an end one past the file's 441000 frames. A file that cannot be opened ends with 1.
    EXPECT_EQ(Run({"waveform", file, out, "--width", "100"}).exitCode, 2);
    EXPECT_EQ(Run({"waveform", file, out, "--width", "0", "--height", "10"}).exitCode, 2);
    EXPECT_EQ(Run({"waveform", file, out, "--width", "10", "--height", "1"}).exitCode, 2);  // two channels
    EXPECT_EQ(Run({"waveform", file, out, "--width", "10", "--height", "10", "--from", "5", "--to", "5"}).exitCode, 2);
    EXPECT_EQ(Run({"waveform", file, out, "--width", "10", "--height", "10", "--to", "441001"}).exitCode, 2);
    EXPECT_EQ(Run({"waveform", (dir_ / "missing.wav").string(), out, "--width", "10", "--height", "10"}).exitCode, 1);
}

// Runs side by side, as xargs -P starts them, each draw their own file: a
// take number and the files named after it belong to one run at a time.
TEST_F(WaveformCli, ParallelRunsDrawWhatSingleRunsDraw) {
    TTempDir tmp;
    const TScopedEnvironment environment({{"TMPDIR", tmp.Path().string()}});
    constexpr int kRuns = 6, kRounds = 5;
    std::vector<std::string> files;
    std::vector<std::vector<uint8_t>> single;
    const std::vector<std::string> size = {"--width", "400", "--height", "100"};
    for (int i = 0; i < kRuns; ++i) {
        const auto path = dir_ / ("tone" + std::to_string(i) + ".wav");
        const int16_t amplitude = int16_t(4000 * (i + 1));
        WriteFileBytes(path, MakeWaveImage(TPcmFormat::Make(kRate, 16, 2),
                                           ToneSamples(TWaveShape::Sine, amplitude, 100 + 37 * i, 20 * kRate, 2)));
        files.push_back(path.string());
        const std::string out = path.string() + ".pgm";
        std::vector<std::string> args = {"waveform", files.back(), out};
        args.insert(args.end(), size.begin(), size.end());
        ASSERT_EQ(Run(args).exitCode, 0);
        single.push_back(ReadFileBytes(out));
    }
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<TBackgroundProgram>> runs;
        for (int i = 0; i < kRuns; ++i) {
            const TTempDir& scratch = *scratch_.emplace_back(std::make_unique<TTempDir>());
            std::vector<std::string> args = {CliPath(), "waveform", files[i], files[i] + ".parallel.pgm"};
            args.insert(args.end(), size.begin(), size.end());
            runs.push_back(std::make_unique<TBackgroundProgram>(args, scratch.Path()));
        }
        for (int i = 0; i < kRuns; ++i) {
            SCOPED_TRACE("round " + std::to_string(round) + ", file " + std::to_string(i));
            EXPECT_EQ(runs[i]->Wait().exitCode, 0);
            EXPECT_EQ(ReadFileBytes(files[i] + ".parallel.pgm"), single[i]);
        }
    }
    const auto privateDir = tmp.Path() / ("tamsora-" + std::to_string(::getuid()));
    EXPECT_TRUE(std::filesystem::is_empty(privateDir));
}

}  // namespace
