// LV2 and LADSPA plug-ins, real ones that scripts/setup.sh installs and the
// misbehaving test plug-ins, scanned and run through the effect host.
#include <signal.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "core/undo_store.h"
#include "effects/effect_commands.h"
#include "effects/effect_settings.h"
#include "effects/equalizer.h"
#include "effect_test_support.h"
#include "effect_host/link/host_messages.h"
#include "effects/plugin_catalog.h"
#include "effects/plugin_controls.h"
#include "effects/plugin_effect.h"
#include "halt_when_running.h"
#include "plugin_dirs.h"

namespace {

class TPluginTest : public TEffectTest {
protected:
    TPluginTest() : dirs(dir.Path()), catalog(dir / "plugins.cache") {}

    // Effects > Plug-ins with the plug-in and values its dialogs chose.
    TCommandResult RunCommand(TSample& take, TUndoStore& undo, const TPluginInfo& plugin, std::vector<float> values) {
        TEffectSettings kept;
        TEqualizerSettings equalizer;
        TEffectParameters parameters(kept, equalizer);
        parameters.plugin = {plugin, std::move(values), {}};
        return RunEffectCommand(TCommand::Plugins, take, undo, parameters, progress);
    }

    // The plug-in's defaults with "PORT=VALUE" assignments.
    static std::vector<float> Values(const TPluginInfo& plugin, double rate, const std::vector<std::string>& sets) {
        std::vector<float> values = DefaultValues(plugin, rate);
        std::string error;
        for (const std::string& set : sets) EXPECT_TRUE(SetControlValue(plugin, rate, set, values, error)) << error;
        return values;
    }

public:
    TPluginInfo Plugin(const std::string& id) {
        std::string error;
        EXPECT_TRUE(catalog.Refresh(error)) << error;
        const auto found = catalog.Find(id);
        if (!found) ADD_FAILURE() << "no plug-in " << id;
        return found.value_or(TPluginInfo{});
    }

protected:
    TPluginDirs dirs;
    TPluginCatalog catalog;
};

// Loud interleaved samples, within ±30000.
std::vector<int16_t> LoudSamples(uint32_t frames, int channels, uint16_t bits) {
    std::vector<int16_t> samples;
    for (uint32_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            const int v = int((f * 211 + uint32_t(c) * 5000) % 60000) - 30000;
            samples.push_back(int16_t(bits == 8 ? v / 256 * 256 : v));
        }
    return samples;
}

struct TGainCase {
    const char* name;
    const char* id;
    const char* set;
    double factor;
    uint16_t channels;
    int16_t selection;
    uint16_t bits;
};

class TPluginGainTest : public TPluginTest, public ::testing::WithParamInterface<TGainCase> {};

// The marked range of the selected channels gets the gain, truncated and
// clamped (and the clamps counted), within one step of the take's resolution;
// everything else stays.
TEST_P(TPluginGainTest, GivesTheExpectedSamples) {
    const TGainCase& c = GetParam();
    const uint32_t frames = 10000, from = 100, to = 9900;  // more than one block of the host
    const auto samples = LoudSamples(frames, c.channels, c.bits);
    auto take = Take(samples, c.channels, 44100, c.bits);
    take->Mark().Set(from, to);
    take->SetChannelSelection(c.selection);
    const TPluginInfo plugin = Plugin(c.id);
    const TPluginRun run = RunPlugin(*take, plugin, Values(plugin, 44100, {c.set}), progress);
    ASSERT_TRUE(run.done);
    EXPECT_TRUE(TestContext().errors.empty());
    const auto out = TakeSamples(*take);
    const int step = 1 << (16 - c.bits);
    uint64_t clamped = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const uint32_t f = uint32_t(i / c.channels);
        const int channel = int(i % c.channels);
        if (f < from || f >= to || !(c.selection & (1 << channel))) {
            ASSERT_EQ(out[i], samples[i]) << i;
            continue;
        }
        const double exact = std::trunc(samples[i] * c.factor);
        clamped += exact > 32767 || exact < -32768;
        const int expected = int(std::clamp(exact, -32768.0, 32767.0)) / step * step;
        ASSERT_NEAR(out[i], expected, step) << i;
    }
    EXPECT_EQ(run.clamped, clamped);
    EXPECT_TRUE(take->IsModified());
    EXPECT_EQ(take->Activity(), kActivityIdle);
    EXPECT_EQ(take->Store().OpenCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Plugins, TPluginGainTest,
    ::testing::Values(TGainCase{"LadspaStereo", "amp_stereo", "Gain=0.5", 0.5, 2, 3, 16},
                      TGainCase{"LadspaMonoOnTheRightChannelClamps", "amp_mono", "Gain=2", 2, 2, 2, 16},
                      TGainCase{"Lv2MonoOnBothChannels", "http://plugin.org.uk/swh-plugins/amp", "gain=-6.0206",
                                0.5, 2, 3, 16},
                      TGainCase{"LadspaStereoOnAMonoTake", "amp_stereo", "Gain=0.25", 0.25, 1, 3, 16},
                      TGainCase{"Lv2EightBits", "http://plugin.org.uk/swh-plugins/amp", "gain=-6.0206", 0.5, 1, 3,
                                8}),
    [](const auto& info) { return std::string(info.param.name); });

struct TLatencyCase {
    const char* id;
    std::vector<std::string> sets;
};

class TPluginLatencyTest : public TPluginTest, public ::testing::WithParamInterface<TLatencyCase> {};

// A look-ahead limiter delays its output and says by how much: impulses
// below its threshold come back at their own frames, alone, also the one
// whose delayed output arrives with the next exchange with the host.
TEST_P(TPluginLatencyTest, AnImpulseStaysAtItsFrame) {
    std::vector<int16_t> samples(2 * (kPluginExchangeFrames + 20000), 0);
    for (const uint32_t f : {5000u, kPluginExchangeFrames - 1}) samples[2 * f] = samples[2 * f + 1] = 8000;
    auto take = Take(samples, 2);
    const TPluginInfo plugin = Plugin(GetParam().id);
    const TPluginRun run = RunPlugin(*take, plugin, Values(plugin, 44100, GetParam().sets), progress);
    ASSERT_TRUE(run.done);
    EXPECT_GT(run.latency, 0u);
    EXPECT_EQ(TakeSamples(*take), samples);
}

// The x42 delay and the test plug-in report their latency only from their
// second block on; what counts is the last word.
INSTANTIATE_TEST_SUITE_P(
    Plugins, TPluginLatencyTest,
    ::testing::Values(TLatencyCase{"fastLookaheadLimiter", {}}, TLatencyCase{"http://gareus.org/oss/lv2/dpl#stereo", {}},
                      TLatencyCase{"http://gareus.org/oss/lv2/nodelay", {"delay=1000", "report_latency=1"}},
                      TLatencyCase{"urn:tamsora:test:late-latency", {}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A latency beyond any believable one (1e19 frames) is taken at 10 seconds,
// and the run ends.
TEST_F(TPluginTest, AnAbsurdLatencyIsCapped) {
    auto take = Take(LoudSamples(5000, 1, 16), 1);
    const TPluginInfo plugin = Plugin("urn:tamsora:test:late-latency");
    const TPluginRun run = RunPlugin(*take, plugin, Values(plugin, 44100, {"delay=1e19"}), progress);
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.latency, 441000u);
}

// A reverb's tail rings on to the end of the range and no further.
TEST_F(TPluginTest, AReverbTailStaysInsideTheRange) {
    const uint32_t frames = 3 * 44100, from = 22050, to = 66150;
    std::vector<int16_t> samples = LoudSamples(frames, 2, 16);
    for (uint32_t f = from; f < to; ++f) samples[2 * f] = samples[2 * f + 1] = 0;
    samples[2 * (from + 1000)] = samples[2 * (from + 1000) + 1] = 20000;
    auto take = Take(samples, 2);
    take->Mark().Set(from, to);
    const TPluginInfo plugin = Plugin("PlateX2");
    ASSERT_TRUE(RunPlugin(*take, plugin, Values(plugin, 44100, {"tail=0.9", "blend=0.8"}), progress).done);
    const auto out = TakeSamples(*take);
    double tail = 0;
    for (uint32_t f = 0; f < frames; ++f) {
        if (f < from || f >= to) {
            ASSERT_EQ(out[2 * f], samples[2 * f]) << f;
            ASSERT_EQ(out[2 * f + 1], samples[2 * f + 1]) << f;
        } else if (f >= to - 2205) {
            tail += std::fabs(out[2 * f]) + std::fabs(out[2 * f + 1]);  // the last 50 ms of the range
        }
    }
    EXPECT_GT(tail / (2 * 2205), 1.0);
}

// The effect hosts this process started that have not been reaped.
std::vector<pid_t> HostProcesses() {
    std::vector<pid_t> hosts;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream children(task.path() / "children");
        for (pid_t pid = 0; children >> pid;) {
            std::string name;
            std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name);
            if (name.starts_with("tamsora-effect")) hosts.push_back(pid);
        }
    }
    return hosts;
}

// True once the process has ended (a zombie, or gone), within a generous bound.
bool Ended(pid_t pid) {
    return WaitUntil(
        [pid] {
            std::string stat;
            std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), stat);
            const size_t close = stat.rfind(')');
            return close == std::string::npos || stat.compare(close, 3, ") Z") == 0;
        },
        std::chrono::seconds(10));
}

// The host of a run is kept for the next (an Apply after its Preview, the
// next command of a script): with the same settings its plug-in starts
// afresh, with others it opens those, and a kept host that ended meanwhile
// is replaced. Every run gives what the first run with its settings gave.
TEST_F(TPluginTest, AKeptHostGivesWhatANewOneGives) {
    const auto samples = LoudSamples(44100, 2, 16);
    const TPluginInfo plugin = Plugin("PlateX2");
    const auto a = Values(plugin, 44100, {"tail=0.9", "blend=0.8"});
    const auto b = Values(plugin, 44100, {"tail=0.3", "blend=0.5"});
    const auto run = [&](const std::vector<float>& values) {
        auto take = Take(samples, 2);
        EXPECT_TRUE(RunPlugin(*take, plugin, values, progress).done);
        return TakeSamples(*take);
    };
    const auto firstA = run(a);
    const std::vector<pid_t> kept = HostProcesses();
    ASSERT_EQ(kept.size(), 1u);
    // The reverb rings on at the end of each run: a second run would start with it.
    EXPECT_EQ(run(a), firstA);
    const auto firstB = run(b);
    EXPECT_NE(firstB, firstA);
    EXPECT_EQ(HostProcesses(), kept);
    ::kill(kept[0], SIGKILL);
    ASSERT_TRUE(Ended(kept[0]));
    EXPECT_EQ(run(b), firstB);
    EXPECT_EQ(run(a), firstA);
    EXPECT_EQ(TestContext().errors, std::vector<std::string>{});
}

// A run with the settings of the run before gives what that one gave: the
// reverb is restarted in place, the echo, which has no activation, opened
// again. Both would otherwise start with the end of the run before.
TEST_F(TPluginTest, ARunAgainWithTheSameSettingsStartsAfresh) {
    // Whole blocks: the echo's last input is the take's, not silence after it.
    const auto samples = LoudSamples(5 * kPluginBlockFrames, 2, 16);
    for (const char* id : {"PlateX2", "tamsora_test_echo"}) {
        SCOPED_TRACE(id);
        const TPluginInfo plugin = Plugin(id);
        std::vector<std::vector<int16_t>> results;
        for (int run = 0; run < 2; ++run) {
            auto take = Take(samples, 2);
            EXPECT_TRUE(RunPlugin(*take, plugin, DefaultValues(plugin, 44100), progress).done);
            results.push_back(TakeSamples(*take));
        }
        EXPECT_EQ(results[1], results[0]);
        EXPECT_NE(results[0], samples);
    }
}

struct TStopCase {
    const char* name;
    const char* id;
    const char* message;
};

class TPluginStopTest : public TPluginTest, public ::testing::WithParamInterface<TStopCase> {};

// A plug-in that crashes (or loops until halted) stops only the host; the
// take stays byte for byte as it was.
TEST_P(TPluginStopTest, ReportsAndKeepsTheTake) {
    const auto samples = LoudSamples(10000, 2, 16);
    auto take = Take(samples, 2);
    const TPluginInfo plugin = Plugin(GetParam().id);
    const bool loop = std::string(GetParam().name) == "LadspaLoop";
    std::optional<THaltWhenRunning> halting;
    if (loop) halting.emplace(TestContext(), *take, status);
    EXPECT_FALSE(RunPlugin(*take, plugin, DefaultValues(plugin, 44100), progress).done);
    EXPECT_EQ(TestContext().errors, (std::vector<std::string>{GetParam().message}));
    EXPECT_EQ(halting && halting->halted, loop);
    ExpectTakeAsItWas(*take, samples);
}

INSTANTIATE_TEST_SUITE_P(
    Plugins, TPluginStopTest,
    ::testing::Values(
        TStopCase{"Lv2Crash", "urn:tamsora:test:crash", "The plug-in Tamsora test crash stopped: crashed (signal 11)"},
        TStopCase{"LadspaCrash", "tamsora_test_crash", "The plug-in Tamsora test crash stopped: crashed (signal 11)"},
        TStopCase{"LadspaLoop", "tamsora_test_loop", "The plug-in Tamsora test loop stopped: was halted"}),
    [](const auto& info) { return std::string(info.param.name); });

// The plug-in and its host, stopped when a limit passes without an answer.
struct TLimitCase {
    const char* name;
    TPluginInfo (*plugin)(TPluginTest& test);
    TPluginLimits limits;
    const char* message;
};

class TPluginLimitTest : public TPluginTest, public ::testing::WithParamInterface<TLimitCase> {
public:
    // A plug-in that no scan of the tests offers (it would hang the scan's trial instance).
    static TPluginInfo StartLoop(TPluginTest&) {
        TPluginInfo info;
        info.kind = TPluginKind::Lv2;
        info.id = "urn:tamsora:test:start-loop";
        info.name = "Tamsora test start loop";
        info.location = "file://" + std::string(TAMSORA_TEST_HANG_BUNDLE) + "/";
        info.audioPorts = 1;
        return info;
    }
    static TPluginInfo RunLoop(TPluginTest& test) { return test.Plugin("tamsora_test_loop"); }
};

TEST_P(TPluginLimitTest, EndsTheHostAndKeepsTheTake) {
    const TLimitCase& c = GetParam();
    const auto samples = LoudSamples(10000, 2, 16);
    auto take = Take(samples, 2);
    const TPluginInfo plugin = c.plugin(*this);
    EXPECT_FALSE(RunPlugin(*take, plugin, DefaultValues(plugin, 44100), progress, c.limits).done);
    EXPECT_EQ(TestContext().errors, (std::vector<std::string>{c.message}));
    ExpectTakeAsItWas(*take, samples);
}

INSTANTIATE_TEST_SUITE_P(
    Plugins, TPluginLimitTest,
    ::testing::Values(TLimitCase{"InInstantiate", TPluginLimitTest::StartLoop, {0.2, 10},
                                 "The plug-in Tamsora test start loop stopped: gave no answer within 0.2 s"},
                      // Three blocks of 0.05 s each.
                      TLimitCase{"InRun", TPluginLimitTest::RunLoop, {30, 0.05},
                                 "The plug-in Tamsora test loop stopped: gave no answer within 0.15 s"}),
    [](const auto& info) { return std::string(info.param.name); });

// Plug-ins with other than one or two channels in and as many out are left
// out; one that needs a host feature Tamsora lacks is listed with the reason
// and refused without undo data.
TEST_F(TPluginTest, OffersWhatItCanRunAndSaysWhyNot) {
    EXPECT_TRUE(Plugin("amp_stereo").Available());
    EXPECT_FALSE(catalog.Find("tamsora_test_spread"));
    const TPluginInfo needs = Plugin("urn:tamsora:test:needs-feature");
    EXPECT_EQ(needs.unavailable, "needs unsupported-feature");
    // What fails only when it starts is found by the scan's trial instance.
    EXPECT_EQ(Plugin("urn:tamsora:test:refuses").unavailable, "cannot be started");
    EXPECT_EQ(Plugin("urn:tamsora:test:unlinked").unavailable,
              "its library cannot be loaded: undefined symbol: tamsora_test_missing_function");
    auto take = Take(RampSamples(1000, 1));
    TUndoStore undo(dir.Path(), take->TakeNumber(), *take, &status, true);
    EXPECT_EQ(RunCommand(*take, undo, needs, {}), TCommandResult::Refused);
    EXPECT_EQ(TestContext().errors, (std::vector<std::string>{"The plug-in Tamsora test needs a feature cannot be "
                                                              "used here: needs unsupported-feature"}));
    EXPECT_FALSE(undo.Available());
}

// The command records undo data under the plug-in's name; Undo gives the take back.
TEST_F(TPluginTest, TheCommandRecordsUndoUnderThePluginsName) {
    const auto samples = RampSamples(5000, 2);
    auto take = Take(samples, 2);
    TUndoStore undo(dir.Path(), take->TakeNumber(), *take, &status, true);
    const TPluginInfo plugin = Plugin("amp_stereo");
    ASSERT_EQ(RunCommand(*take, undo, plugin, Values(plugin, 44100, {"Gain=0.5"})), TCommandResult::Done);
    EXPECT_EQ(undo.OperationName(), "Stereo Amplifier");
    EXPECT_NE(TakeSamples(*take), samples);
    undo.Undo();
    EXPECT_EQ(TakeSamples(*take), samples);
}

// The list comes from the cache while the directories stay as they were, and
// from a new scan once they change.
TEST_F(TPluginTest, TheCacheHoldsUntilTheDirectoriesChange) {
    ASSERT_EQ(Plugin("amp_stereo").name, "Stereo Amplifier");
    std::string cache = ReadFileText(dir / "plugins.cache");
    const size_t at = cache.find("Stereo Amplifier");
    ASSERT_NE(at, std::string::npos);
    cache.replace(at, 16, "Cached Amplifier");
    WriteFileBytes(dir / "plugins.cache", std::vector<uint8_t>(cache.begin(), cache.end()));
    TPluginCatalog again(dir / "plugins.cache");
    std::string error;
    ASSERT_TRUE(again.Refresh(error));
    EXPECT_EQ(again.Find("amp_stereo")->name, "Cached Amplifier");
    EXPECT_FALSE(again.Stale());
    std::filesystem::create_symlink("/usr/lib/ladspa/delay.so", dirs.ladspa / "delay.so");
    EXPECT_TRUE(again.Stale());
    ASSERT_TRUE(again.Refresh(error));
    EXPECT_EQ(again.Find("amp_stereo")->name, "Stereo Amplifier");
    EXPECT_TRUE(again.Find("delay_5s"));
}

}  // namespace
