#include <stdlib.h>

#include "core/undo_store.h"
#include "effect_test_support.h"
#include "effects/module.h"

namespace {

// The invert example's block size, for one test.
class TBlockSize {
public:
    // The object has to outlive the Apply call it is meant for. Its destructor removes the
    // variable, so a value set before it is not restored.
    explicit TBlockSize(const char* bytes) { setenv("INVERT_EFX_BLOCK_SIZE", bytes, 1); }
    ~TBlockSize() { unsetenv("INVERT_EFX_BLOCK_SIZE"); }
};

class TModuleTest : public TEffectTest {
protected:
    // Loads and runs a module over the marked range; false when either step refused.
    bool Apply(TSample& take, const char* module) {
        char name[kEffectModuleNameBytes];
        TLoadedModule loaded;
        if (!LoadEffectModule(take, module, name, 0, loaded)) return false;
        moduleName = name;
        return RunEffectModule(take, loaded, name, progress);
    }
    std::string moduleName;
};

// Flips every bit of the sample. Unlike plain negation this stays in range for each input: −32768
// becomes 32767.
int16_t Inverted(int16_t x) { return int16_t(-x - 1); }

TEST_F(TModuleTest, InvertExampleInvertsTheSelectedChannelInDefaultBlocks) {
    const auto samples = RampSamples(1024, 2);  // 4096 bytes: four blocks of 1024
    auto take = Take(samples, 2);
    // Bit 0 selects the left channel, so the right samples must come back untouched.
    take->SetChannelSelection(1);
    ASSERT_TRUE(Apply(*take, EFX_INVERT));
    EXPECT_EQ(moduleName, "Invert");
    const auto out = TakeSamples(*take);
    for (size_t f = 0; f < 1024; ++f) {
        ASSERT_EQ(out[f * 2], Inverted(samples[f * 2])) << f;
        ASSERT_EQ(out[f * 2 + 1], samples[f * 2 + 1]) << f;
    }
    EXPECT_TRUE(take->IsModified());
    EXPECT_EQ(take->Activity(), kActivityIdle);
    EXPECT_EQ(take->Store().OpenCount(), 0);
    EXPECT_EQ(status.drawn.front(), "Invert - 0% done");
}

// Blocks are cut at byte offsets from the range's start: 1001-byte blocks
// start inside samples, which the module follows; the last partial block
// (here 3.5 blocks of 1000 bytes) is left alone.
TEST_F(TModuleTest, OnlyWholeBlocksFromTheRangeStartArePassed) {
    for (const char* size : {"1000", "1001"}) {
        TBlockSize blockSize(size);
        const auto samples = RampSamples(1100, 2);
        auto take = Take(samples, 2);
        take->Mark().Set(100, 100 + 875);  // 3500 bytes
        ASSERT_TRUE(Apply(*take, EFX_INVERT));
        const auto out = TakeSamples(*take);
        // Integer division drops the partial block: 3 × 1000 = 3000 bytes, or 3 × 1001 = 3003.
        const size_t whole = size_t(3500 / std::stoi(size)) * std::stoi(size);  // bytes passed
        for (size_t i = 0; i < out.size(); ++i) {
            // Below index 200 the unsigned subtraction wraps around, so each use of this offset is
            // guarded by i >= 200.
            const size_t byte = (i - 200) * 2;  // offset of the sample in the range
            const bool passed = i >= 200 && byte + 1 < whole;
            // With 3003 bytes passed, the sample at offset 3002 has its low byte inverted and its
            // high byte not, so it matches neither expected value and is skipped.
            if (i >= 200 && byte < whole && !passed) continue;  // its low byte only
            ASSERT_EQ(out[i], passed ? Inverted(samples[i]) : samples[i]) << size << " " << i;
        }
    }
}

TEST_F(TModuleTest, ARangeShorterThanOneBlockStaysAsItIs) {
    const auto samples = RampSamples(255, 2);  // 1020 bytes
    auto take = Take(samples, 2);
    ASSERT_TRUE(Apply(*take, EFX_INVERT));
    EXPECT_EQ(TakeSamples(*take), samples);
    // A run that passes no block still counts as done and sets the flag.
    EXPECT_TRUE(take->IsModified());
}

TEST_F(TModuleTest, EightBitBlocksHoldTheFileBytes) {
    // An 8-bit WAVE file stores unsigned bytes centred on 128, here 0, 128, 255 and 129. Inverted
    // they are 255, 127, 0 and 126, which read back as the values below.
    auto take = Take({-32768, 0, 32512, 256}, 1, 8000, 8);
    TBlockSize blockSize("2");
    ASSERT_TRUE(Apply(*take, EFX_INVERT));
    EXPECT_EQ(TakeSamples(*take), (std::vector<int16_t>{32512, -256, -32768, -512}));
}

TEST_F(TModuleTest, CancelledModuleChangesNothingAndStoresNoUndo) {
    const auto samples = RampSamples(2000, 1);
    auto take = Take(samples);
    char name[kEffectModuleNameBytes];
    TLoadedModule loaded;
    EXPECT_FALSE(LoadEffectModule(*take, EFX_CANCEL, name, 0, loaded));
    EXPECT_TRUE(TestContext().errors.empty());
    EXPECT_EQ(TakeSamples(*take), samples);
    EXPECT_FALSE(take->IsModified());
}

// A module that cannot be used. The loads field tells whether the refusal comes at loading or only
// when the module is run.
struct TFailureCase {
    const char* name;
    const char* module;
    bool loads;
    const char* message;
};

class TModuleFailureTest : public TModuleTest, public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(TModuleFailureTest, ReportsAndChangesNothing) {
    const auto samples = RampSamples(2000, 1);
    auto take = Take(samples);
    char name[kEffectModuleNameBytes];
    TLoadedModule module;
    const bool loaded = LoadEffectModule(*take, GetParam().module, name, 0, module);
    EXPECT_EQ(loaded, GetParam().loads);
    if (loaded) {
        EXPECT_FALSE(RunEffectModule(*take, module, name, progress));
    }
    EXPECT_EQ(TestContext().errors, (std::vector<std::string>{GetParam().message}));
    EXPECT_EQ(TakeSamples(*take), samples);
    EXPECT_FALSE(take->IsModified());
    EXPECT_EQ(take->Activity(), kActivityIdle);
}

INSTANTIATE_TEST_SUITE_P(
    Modules, TModuleFailureTest,
    ::testing::Values(
        TFailureCase{"Missing", "/nonexistent/none.EFX", false, "Cannot load DLL file containing the external effect."},
        TFailureCase{"NotALibrary", __FILE__, false, "Cannot load DLL file containing the external effect."},
        TFailureCase{"NoInit", EFX_TEST_NO_INIT, false, "Cannot initialize external effect."},
        TFailureCase{"NoQuery", EFX_TEST_NO_QUERY, true, "Effect DLL contains no QueryBlockSize function."},
        TFailureCase{"NoProcess", EFX_TEST_NO_PROCESS, true, "Effect DLL contains no processing algorithm."}),
    [](const auto& info) { return std::string(info.param.name); });

// Blocks before the refusal stay changed; the modified flag stays clear.
TEST_F(TModuleTest, ProcessingStopsWhereTheModuleSaysSo) {
    const auto samples = RampSamples(500, 1);  // 1000 bytes: ten blocks of 100
    auto take = Take(samples);
    EXPECT_FALSE(Apply(*take, EFX_TEST_STOP_AFTER));
    const auto out = TakeSamples(*take);
    const auto bytes = ReadFileBytes(take->Store().Path());
    const auto original = MakeWaveImage(take->Format(), samples);
    // The samples start after the 44-byte header. Two blocks of 100 bytes had each byte raised by
    // one, so the change ends at 244; the cast lets 255 wrap to 0 as the byte does.
    for (size_t i = 44; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], uint8_t(original[i] + (i < 244 ? 1 : 0))) << i;
    EXPECT_FALSE(take->IsModified());
    EXPECT_EQ(take->Activity(), kActivityIdle);
}

// A module that writes no terminating zero gets its name cut at 79
// characters; the undo name is cut at 39.
TEST_F(TModuleTest, LongNamesAreCut) {
    auto take = Take(RampSamples(500, 1));
    char name[kEffectModuleNameBytes];
    TLoadedModule loaded;
    ASSERT_TRUE(LoadEffectModule(*take, EFX_TEST_LONG_NAME, name, 0, loaded));
    EXPECT_EQ(std::string(name), std::string(79, 'n'));
    TUndoStore undo(dir.Path(), take->TakeNumber(), *take, &status, true);
    undo.Record(name, 0, 500, TUndoChange::WholeInPlace);
    EXPECT_TRUE(RunEffectModule(*take, loaded, name, progress));
    undo.Commit();
    EXPECT_EQ(undo.OperationName(), std::string(39, 'n'));
}

}  // namespace
