// tamsora-cli plugins and apply … plugin, run as a program.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <tuple>

#include "effect_test_support.h"
#include "plugin_dirs.h"

namespace {

// Starts the command-line program as a separate process and checks its exit code, its two output
// streams and the wave file it writes. The fixture builds the plug-in directories first, so Cli
// runs with the search paths that dirs has put in the environment. Listing, applying and refusing
// each get a test of their own.
class TPluginCliTest : public TEffectTest {
protected:
    // The inherited dir exists before dirs is built and outlives it, so the search paths are unset
    // before the directory goes.
    TPluginCliTest() : dirs(dir / "plugins") {}
    TProgramRun Cli(std::vector<std::string> args) {
        args.insert(args.begin(), CliPath());
        return RunProgram(args, dir.Path());
    }
    TPluginDirs dirs;
};

TEST_F(TPluginCliTest, ListsEachPluginWithItsControls) {
    const TProgramRun run = Cli({"plugins"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("amp_stereo\tStereo Amplifier\tLADSPA\tRichard Furse (LADSPA example plugins)\t\n"
                           "  Gain: 0 or more, default 1, logarithmic\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("http://plugin.org.uk/swh-plugins/amp\tSimple amplifier\tLV2\tSteve Harris\tAmplifier\n"
                           "  gain: -70 to 70, default 0\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("urn:tamsora:test:needs-feature\tTamsora test needs a feature\tLV2\t\tUtility\t"
                           "unavailable: needs unsupported-feature\n"),
              std::string::npos);
    EXPECT_EQ(run.out.find("tamsora_test_spread"), std::string::npos);
    // Found by the scan's trial instance; an escape in a name reaches no terminal.
    EXPECT_NE(run.out.find("urn:tamsora:test:refuses\tTamsora test refuses \\x1B[2J\tLV2\t\tUtility\t"
                           "unavailable: cannot be started\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    EXPECT_NE(run.out.find("urn:tamsora:test:unlinked\tTamsora test unlinked\tLV2\t\tUtility\tunavailable: its library "
                           "cannot be loaded: undefined symbol: tamsora_test_missing_function\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("  frequency: 0 to 0.4 × the sampling rate Hz, default 440 Hz\n"
                           "  any: any value, default 0.5\n"),
              std::string::npos);
    const TProgramRun at = Cli({"plugins", "--rate", "44100"});
    ASSERT_EQ(at.exitCode, 0) << at.err;
    EXPECT_NE(at.out.find("  frequency: 0 to 17640 Hz, default 440 Hz\n"), std::string::npos);
}

// 16-bit samples of a file as sox decodes it.
std::vector<int16_t> SoxSamples(const std::filesystem::path& file, const std::filesystem::path& scratch) {
    const auto raw = scratch / "decoded.raw";
    EXPECT_EQ(RunProgram({"/usr/bin/sox", file.string(), "-t", "s16", raw.string()}, scratch).exitCode, 0);
    const std::vector<uint8_t> bytes = ReadFileBytes(raw);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The reference hosts of LV2 and LADSPA give the same sound, to the
// rounding of the last bit: also the default of a control that follows the
// sampling rate (440 Hz, not 440 × the rate).
TEST_F(TPluginCliTest, ReferenceHostsGiveTheSameSamples) {
    const auto in = dir / "in.wav", ours = dir / "ours.wav", theirs = dir / "theirs.wav";
    std::vector<int16_t> samples(20000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(int((i * 7919) % 16001) - 8000);
    WriteFileBytes(in, MakeWaveImage(TPcmFormat::Make(44100, 16, 1), samples));
    const struct {
        std::vector<std::string> plugin;
        std::vector<std::string> reference;
    } cases[] = {
        {{"--id", "http://plugin.org.uk/swh-plugins/singlePara", "--set", "gain=12"},
         {"/usr/bin/lv2apply", "-i", in.string(), "-o", theirs.string(), "-c", "gain", "12",
          "http://plugin.org.uk/swh-plugins/singlePara"}},
        {{"--id", "amp_mono", "--set", "Gain=0.5"},
         {"/usr/bin/applyplugin", in.string(), theirs.string(), "/usr/lib/ladspa/amp.so", "amp_mono", "0.5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference[0]);
        std::vector<std::string> args{"apply", in.string(), ours.string(), "plugin"};
        args.insert(args.end(), c.plugin.begin(), c.plugin.end());
        const TProgramRun run = Cli(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const TProgramRun reference = RunProgram(c.reference, dir.Path());
        ASSERT_EQ(reference.exitCode, 0) << reference.err;
        const auto a = SoxSamples(ours, dir.Path()), b = SoxSamples(theirs, dir.Path());
        ASSERT_EQ(a.size(), b.size());
        int largest = 0;
        for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
        EXPECT_LE(largest, 1);
        EXPECT_NE(a, samples);
    }
}

// A script keeps the host of its plug-in steps: a reverb applied again
// after an undo rings as it did the first time, and a step with other values
// runs with those; sox reads the samples that runs of their own give.
TEST_F(TPluginCliTest, AScriptsPluginStepsGiveWhatSeparateRunsGive) {
    const auto in = dir / "in.wav", scripted = dir / "scripted.wav", script = dir / "steps.txt";
    const auto once = dir / "once.wav", twice = dir / "twice.wav";
    std::vector<int16_t> samples(2 * 20000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(int((i * 7919) % 16001) - 8000);
    WriteFileBytes(in, MakeWaveImage(TPcmFormat::Make(44100, 16, 2), samples));
    const std::vector<std::string> first{"plugin", "--id", "PlateX2", "--set", "tail=0.9"};
    const std::vector<std::string> second{"plugin", "--id", "PlateX2", "--set", "tail=0.3"};
    const auto line = [](const std::vector<std::string>& words) {
        std::string text = "apply";
        for (const std::string& word : words) text += " " + word;
        return text + "\n";
    };
    const std::string steps = line(first) + "undo\n" + line(first) + line(second);
    WriteFileBytes(script, std::vector<uint8_t>(steps.begin(), steps.end()));
    const TProgramRun run = Cli({"script", in.string(), scripted.string(), script.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const auto& [from, to, step] : {std::tuple{in, once, first}, std::tuple{once, twice, second}}) {
        std::vector<std::string> args{"apply", from.string(), to.string()};
        args.insert(args.end(), step.begin(), step.end());
        const TProgramRun alone = Cli(args);
        ASSERT_EQ(alone.exitCode, 0) << alone.err;
    }
    const auto ours = SoxSamples(scripted, dir.Path());
    EXPECT_EQ(ours, SoxSamples(twice, dir.Path()));
    EXPECT_NE(ours, SoxSamples(once, dir.Path()));
}

// A FIFO (or anything but a file) as the cache is not waited on: the list
// comes from a scan, and the cache is a file again.
TEST_F(TPluginCliTest, AFifoAsTheCacheIsScannedPast) {
    const auto config = dir / "config";
    std::filesystem::create_directories(config / "tamsora");
    const auto cache = config / "tamsora" / "plugins.cache";
    ASSERT_EQ(::mkfifo(cache.c_str(), 0600), 0);
    TScopedEnvironment environment({{"XDG_CONFIG_HOME", config.string()}});
    const TProgramRun run = Cli({"plugins"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("amp_stereo\tStereo Amplifier"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_regular_file(cache));
}

// What a plug-in clips is reported as every effect's clipping is.
TEST_F(TPluginCliTest, ReportsWhatThePluginClipped) {
    const auto in = dir / "in.wav", out = dir / "out.wav";
    std::vector<int16_t> samples(1000, 10000);
    std::fill(samples.begin(), samples.begin() + 100, 0);
    WriteFileBytes(in, MakeWaveImage(TPcmFormat::Make(44100, 16, 1), samples));
    const TProgramRun run = Cli({"apply", in.string(), out.string(), "plugin", "--id", "amp_mono", "--set", "Gain=10"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "Mono Amplifier: 900 samples clipped (90.0 %)\n");
    std::fill(samples.begin() + 100, samples.end(), 32767);
    EXPECT_EQ(ReadFileBytes(out), MakeWaveImage(TPcmFormat::Make(44100, 16, 1), samples));
}

// A plug-in that stops answering is ended when its limit passes; the run
// fails and writes nothing.
TEST_F(TPluginCliTest, APluginThatHangsIsEndedAfterItsLimit) {
    const auto in = dir / "in.wav", out = dir / "out.wav";
    WriteFileBytes(in, MakeWaveImage(TPcmFormat::Make(44100, 16, 1), RampSamples(1000, 1)));
    const TProgramRun run =
        Cli({"apply", in.string(), out.string(), "plugin", "--id", "tamsora_test_loop", "--block-limit", "0.2"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "The plug-in Tamsora test loop stopped: gave no answer within 0.2 s\n");
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(TPluginCliTest, AppliesAPluginWithItsValues) {
    const auto in = dir / "in.wav", out = dir / "out.wav";
    WriteFileBytes(in, MakeWaveImage(TPcmFormat::Make(44100, 16, 1), {1000, -1000, 4000, 0, 3}));
    // --from 1 leaves frame 0 at 1000. From there on the gain halves the samples, and 3 becomes
    // 1.5, truncated to 1.
    const TProgramRun run =
        Cli({"apply", in.string(), out.string(), "plugin", "--id", "amp_mono", "--set", "Gain=0.5", "--from", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(out), MakeWaveImage(TPcmFormat::Make(44100, 16, 1), {1000, -500, 2000, 0, 1}));
}

TEST_F(TPluginCliTest, RefusesWhatDoesNotFitAndFailsWhenThePluginStops) {
    const auto in = dir / "in.wav", out = dir / "out.wav";
    WriteFileBytes(in, MakeWaveImage(TPcmFormat::Make(44100, 16, 1), RampSamples(1000, 1)));
    // Missing options are usage errors; what the plug-in refuses fails the command.
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"--id", "no_such_plugin"}, 1},
        {{"--id", "amp_mono", "--set", "Gain=-1"}, 1},
        {{"--id", "amp_mono", "--set", "Volume=1"}, 1},
        {{"--set", "Gain=1"}, 2},
        {{"--id", "tamsora_test_crash"}, 1},
        {{"--id", "urn:tamsora:test:needs-feature"}, 1},
    };
    for (const auto& [options, code] : cases) {
        std::vector<std::string> args{"apply", in.string(), out.string(), "plugin"};
        args.insert(args.end(), options.begin(), options.end());
        const TProgramRun run = Cli(args);
        EXPECT_EQ(run.exitCode, code) << options[1] << ": " << run.err;
        // The cases share one output path, so a file left by any of them would show here, also
        // after a crash in the plug-in.
        EXPECT_FALSE(std::filesystem::exists(out)) << options[1];
    }
    const TProgramRun crash = Cli({"apply", in.string(), out.string(), "plugin", "--id", "tamsora_test_crash"});
    // Signal 11 is SIGSEGV on Linux. The whole error text is compared, so any additional output
    // would fail the test.
    EXPECT_EQ(crash.err, "The plug-in Tamsora test crash stopped: crashed (signal 11)\n");
    const TProgramRun unknown = Cli({"apply", in.string(), out.string(), "plugin", "--id", "no_such_plugin"});
    EXPECT_EQ(unknown.err, "tamsora-cli: no plug-in has the id \"no_such_plugin\" (tamsora-cli plugins lists them)\n");
}

}  // namespace
