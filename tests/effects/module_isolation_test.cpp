// Modules run in the effect host: one that crashes, aborts, exits or loops
// until halted stops only the host, and the take stays as it was.
#include <optional>

#include "effect_test_support.h"
#include "effects/module.h"
#include "halt_when_running.h"

namespace {

// One way for a module to stop. When loads is false the fault comes while the module is being
// loaded, and the run is skipped.
struct TStopCase {
    const char* name;
    const char* module;
    bool loads;
    const char* message;
};

class TModuleIsolationTest : public TEffectTest, public ::testing::WithParamInterface<TStopCase> {};

TEST_P(TModuleIsolationTest, TheProgramReportsTheStopAndKeepsTheTake) {
    const TStopCase& c = GetParam();
    const auto samples = RampSamples(500, 1);  // ten blocks of 100 bytes; the fault comes at the third
    auto take = Take(samples);
    const bool loop = std::string(c.name) == "Loop";
    std::optional<THaltWhenRunning> halting;
    if (loop) halting.emplace(TestContext(), *take, status);
    char name[kEffectModuleNameBytes];
    TLoadedModule module;
    const bool loaded = LoadEffectModule(*take, c.module, name, 0, module);
    EXPECT_EQ(loaded, c.loads);
    if (loaded) {
        EXPECT_FALSE(RunEffectModule(*take, module, name, progress));
    }
    EXPECT_EQ(TestContext().errors, (std::vector<std::string>{c.message}));
    EXPECT_EQ(halting && halting->halted, loop);
    ExpectTakeAsItWas(*take, samples);
}

// The last case is named by its file in the message, because it crashes before it can give a name;
// the others report the name they set on loading.
INSTANTIATE_TEST_SUITE_P(
    Modules, TModuleIsolationTest,
    ::testing::Values(
        TStopCase{"Crash", EFX_TEST_CRASH_AFTER, true, "The effect module Test module stopped: crashed (signal 11)"},
        TStopCase{"Abort", EFX_TEST_ABORT_AFTER, true, "The effect module Test module stopped: crashed (signal 6)"},
        TStopCase{"Exit", EFX_TEST_EXIT_AFTER, true, "The effect module Test module stopped: exited (status 0)"},
        TStopCase{"Loop", EFX_TEST_LOOP_AFTER, true, "The effect module Test module stopped: was halted"},
        TStopCase{"CrashInInit", EFX_TEST_CRASH_IN_INIT, false,
                  "The effect module test_crash_in_init.EFX stopped: crashed (signal 11)"}),
    [](const auto& info) { return std::string(info.param.name); });

// After a module that stopped, the next one runs as usual.
TEST_F(TModuleIsolationTest, AModuleRunsAfterOneThatCrashed) {
    const auto samples = RampSamples(1024, 1);
    auto take = Take(samples);
    char name[kEffectModuleNameBytes];
    TLoadedModule module;
    ASSERT_TRUE(LoadEffectModule(*take, EFX_TEST_CRASH_AFTER, name, 0, module));
    EXPECT_FALSE(RunEffectModule(*take, module, name, progress));
    ASSERT_TRUE(LoadEffectModule(*take, EFX_INVERT, name, 0, module));
    EXPECT_TRUE(RunEffectModule(*take, module, name, progress));
    const auto out = TakeSamples(*take);
    for (size_t i = 0; i < samples.size(); ++i) ASSERT_EQ(out[i], int16_t(-samples[i] - 1)) << i;
}

}  // namespace
