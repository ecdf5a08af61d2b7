#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/pcm_format.h"
#include "test_support.h"

// tamsora-cli run on files a test made, its results judged as sox decodes
// them: a fresh directory, the CLI's runs in it, sox's samples of a file.
class TSoxCliTest : public ::testing::Test {
protected:
    void SetUp() override { TAMSORA_REQUIRE(std::filesystem::exists("/usr/bin/sox"), "needs sox"); }

    // A mono 16-bit WAVE file of the samples, at the rate given.
    std::filesystem::path WriteWave(const std::string& name, const std::vector<int16_t>& samples, uint32_t rate) {
        const std::filesystem::path path = dir / name;
        WriteFileBytes(path, MakeWaveImage(TPcmFormat::Make(rate, 16, 1), samples));
        return path;
    }
    TProgramRun Run(std::vector<std::string> args) {
        args.insert(args.begin(), CliPath());
        return RunProgram(args, dir.Path());
    }
    // The file as sox decodes it to 16-bit samples.
    std::vector<int16_t> Decoded(const std::filesystem::path& file) {
        const TProgramRun run = RunProgram({"/usr/bin/sox", "-D", file.string(), "-t", "s16", "-"}, dir.Path());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::vector<int16_t> samples(run.out.size() / 2);
        std::memcpy(samples.data(), run.out.data(), samples.size() * 2);
        return samples;
    }

    TTempDir dir;
};
