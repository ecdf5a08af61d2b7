#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/sample.h"
#include "test_support.h"

// A fresh directory and a recording status line per test, and takes made
// from samples (interleaved) with the whole take marked.
class TEffectTest : public ::testing::Test {
protected:
    std::unique_ptr<TSample> Take(const std::vector<int16_t>& samples, uint16_t channels = 1, uint32_t rate = 44100,
                                  uint16_t bits = 16) {
        return MakeTake(dir.Path(), TPcmFormat::Make(rate, bits, channels), samples);
    }
    static std::vector<int16_t> Constant(size_t count, int16_t value) { return std::vector<int16_t>(count, value); }
    // One channel of interleaved samples.
    static std::vector<int16_t> Channel(const std::vector<int16_t>& samples, int channel, int channels) {
        std::vector<int16_t> out;
        for (size_t i = size_t(channel); i < samples.size(); i += size_t(channels)) out.push_back(samples[i]);
        return out;
    }

    TTempDir dir;
    TRecordingStatusLine status;
    TTestProgress progress{&status};  // reports to status
    TTestProgress quiet;              // reports nowhere
};

// What a failed or stopped effect leaves: the take's file holding samples as
// before, the take unmodified and idle, its store closed.
inline void ExpectTakeAsItWas(TSample& take, const std::vector<int16_t>& samples) {
    EXPECT_EQ(ReadFileBytes(take.Store().Path()), MakeWaveImage(take.Format(), samples));
    EXPECT_FALSE(take.IsModified());
    EXPECT_EQ(take.Activity(), kActivityIdle);
    EXPECT_EQ(take.Store().OpenCount(), 0);
}
