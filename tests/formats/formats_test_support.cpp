#include "formats_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fs = std::filesystem;

std::string RunTool(std::vector<std::string> argv, const fs::path& scratch) {
    const TProgramRun run = RunProgram(argv, scratch);
    EXPECT_EQ(run.exitCode, 0) << argv[0] << " " << (argv.size() > 1 ? argv[1] : "") << ": " << run.err;
    return run.out;
}

namespace {

std::vector<uint8_t> SoxRaw(const fs::path& file, const char* type, const fs::path& scratch) {
    const fs::path raw = scratch / "decoded.raw";
    // The options turn dither off, so that decoding the same file twice gives the same bytes.
    RunTool({"/usr/bin/sox", "-D", file.string(), "-t", type, raw.string()}, scratch);
    return ReadFileBytes(raw);
}

}  // namespace

std::vector<int16_t> SoxSamples16(const fs::path& file, const fs::path& scratch) {
    const std::vector<uint8_t> bytes = SoxRaw(file, "s16", scratch);
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(GetLe16(&bytes[2 * i]));
    return samples;
}

std::vector<int32_t> SoxSamples32(const fs::path& file, const fs::path& scratch) {
    const std::vector<uint8_t> bytes = SoxRaw(file, "s32", scratch);
    std::vector<int32_t> samples(bytes.size() / 4);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int32_t(GetLe32(&bytes[4 * i]));
    return samples;
}

std::string Soxi(const std::string& flag, const fs::path& file, const fs::path& scratch) {
    std::string out = RunTool({"/usr/bin/soxi", "-" + flag, file.string()}, scratch);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

TLoaded LoadTake(const fs::path& dir, const fs::path& file, const TImportOptions& options) {
    static int16_t number = 0;
    TLoaded loaded;
    loaded.take = std::make_unique<TSample>(TestServices(), nullptr, ++number, dir, false, false);
    if (!LoadSoundFile(*loaded.take, file, options, nullptr, loaded.source)) loaded.take.reset();
    return loaded;
}

double PeakFrequency(const std::vector<int16_t>& samples, int channels, int channel, uint32_t rate) {
    // 8192 frames at most keep the scan of some 990 frequencies quick; a shorter sound is used
    // whole.
    const size_t frames = std::min<size_t>(samples.size() / size_t(channels), 8192);
    double best = 0, bestFrequency = 0;
    // Goertzel's recurrence at every 5 Hz up to 5 kHz.
    for (double f = 50; f <= 5000 && f < rate / 2.0; f += 5) {
        const double coefficient = 2 * std::cos(2 * M_PI * f / rate);
        double s1 = 0, s2 = 0;
        for (size_t n = 0; n < frames; ++n) {
            const double s0 = samples[n * size_t(channels) + size_t(channel)] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        // Silence has no power above 0 at any step, so it returns 0.
        if (power > best) {
            best = power;
            bestFrequency = f;
        }
    }
    return bestFrequency;
}
