// tamsora-cli over every sound file type: info --json, pipes, the output
// type, and batches run by xargs -P and GNU parallel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class FormatsCliTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(CliPath().empty()) << "TAMSORA_CLI must name tamsora-cli"; }
    TProgramRun Run(const std::vector<std::string>& argv) { return RunProgram(argv, scratch_.Path()); }
    TProgramRun Cli(std::vector<std::string> args) {
        args.insert(args.begin(), CliPath());
        return Run(args);
    }
    TProgramRun Shell(const std::string& script) { return Run({"/bin/sh", "-c", script}); }
    std::string Sox(const std::string& name, const std::vector<std::string>& format, const std::string& seconds = "0.3") {
        std::vector<std::string> args = {"/usr/bin/sox", "-D", "-n"};
        args.insert(args.end(), format.begin(), format.end());
        for (const std::string& a : {In(name), std::string("synth"), seconds, std::string("sine"), std::string("440"),
                                     std::string("sine"), std::string("660"), std::string("gain"), std::string("-3")})
            args.push_back(a);
        const TProgramRun run = Run(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return In(name);
    }
    std::string Soxi(const std::string& flag, const std::string& file) {
        std::string out = Run({"/usr/bin/soxi", "-" + flag, file}).out;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    std::string In(const std::string& name) const { return (dir_ / name).string(); }
    TTempDir dir_, scratch_;
};

TEST_F(FormatsCliTest, InfoTellsWhatTheFileHoldsAndJsonIsOneLine) {
    const std::string flac = Sox("deep.flac", {"-r", "96000", "-b", "24", "-c", "2"});
    TProgramRun run = Cli({"info", flac, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "{\"file\":\"" + flac +
                           "\",\"type\":\"FLAC\",\"encoding\":\"24-bit\",\"source_rate\":96000,\"source_channels\":2,"
                           "\"rate\":96000,\"channels\":2,\"bits\":16,\"frames\":28800,\"length\":\"00:00:00:07\","
                           "\"converted\":true,\"cut_short\":false,"
                           "\"description\":\"FLAC 24-bit 96000 Hz, opened as 16-bit\","
                           "\"loudness_lufs\":null,\"true_peak_dbtp\":null,\"tags\":{\"comment\":\"Processed by SoX\"}}\n");
    run = Cli({"info", flac, "--json", "--loudness"});
    // 0.3 s is shorter than a gating block: no integrated loudness.
    EXPECT_NE(run.out.find(",\"loudness_lufs\":null,\"true_peak_dbtp\":-3.0,\"tags\":"), std::string::npos) << run.out;
    const std::string facts = "rate: 96000\nchannels: 2\nbits: 16\nframes: 28800\nlength: 00:00:00:07\n"
                              "source: FLAC 24-bit 96000 Hz, opened as 16-bit\n";
    run = Cli({"info", flac});
    EXPECT_EQ(run.out, facts + "loudness: not measured\ntrue peak: not measured\ntag comment: Processed by SoX\n");
    run = Cli({"info", flac, "--loudness"});
    EXPECT_EQ(run.out, facts + "loudness: -inf LUFS\ntrue peak: -3.0 dBTP\ntag comment: Processed by SoX\n");

    const std::string six = Sox("six.wav", {"-r", "8000", "-b", "16", "-c", "6"});
    run = Cli({"info", six, "--channels-from", "5"});
    EXPECT_NE(run.out.find("channels: 1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("opened as mono from channel 5"), std::string::npos) << run.out;
    run = Cli({"info", six, "--channels-from", "7"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "six.wav has 6 channels, no channel 7.\n");
    run = Cli({"info", six, "--channels-from", "left"});
    EXPECT_EQ(run.err, "--channels-from takes 1+2, mix or a channel number, not left\n");
}

TEST_F(FormatsCliTest, InfoFromTheHeaderAgreesWithSoxi) {
    const struct {
        const char* name;
        std::vector<std::string> format;
        const char* tags;  // sox's comment where the type holds it; AIFF's in its Comments chunk
    } files[] = {
        {"deep.flac", {"-r", "96000", "-b", "24", "-c", "2"}, "{\"comment\":\"Processed by SoX\"}"},
        {"mono.aiff", {"-r", "22050", "-b", "16", "-c", "1"}, "{\"comment\":\"Processed by SoX\"}"},
        {"wide.w64", {"-r", "44100", "-b", "24", "-c", "2"}, "{}"},
        {"float.wav", {"-r", "32000", "-e", "floating-point", "-b", "32", "-c", "2"}, "{}"},
        {"six.flac", {"-r", "48000", "-b", "16", "-c", "6"}, "{\"comment\":\"Processed by SoX\"}"},
        {"talk.ogg", {"-r", "44100", "-c", "2"}, "{\"comment\":\"Processed by SoX\"}"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string file = Sox(f.name, f.format, "1.3");
        const TProgramRun run = Cli({"info", file, "--json"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string channels = Soxi("c", file);
        EXPECT_NE(run.out.find(",\"source_rate\":" + Soxi("r", file) + ",\"source_channels\":" + channels + ","),
                  std::string::npos) << run.out;
        EXPECT_NE(run.out.find(",\"channels\":" + std::string(channels == "1" ? "1" : "2") + ","), std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find(",\"frames\":" + Soxi("s", file) + ","), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(",\"cut_short\":false,"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(",\"tags\":" + std::string(f.tags) + "}\n"), std::string::npos) << run.out;
    }
}

TEST_F(FormatsCliTest, InfoOfAFileThatEndsEarlySaysCutShort) {
    // A FLAC stream that stops early, and PCM files whose sound chunk
    // declares more than follows it (libsndfile opens what is there).
    const struct {
        const char* name;
        std::vector<std::string> format;
    } files[] = {
        {"cut.flac", {"-r", "44100", "-b", "16", "-c", "2"}},
        {"cut.aiff", {"-r", "8000", "-b", "24", "-c", "1"}},
        {"cut.wav", {"-r", "8000", "-b", "24", "-c", "1"}},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string whole = Sox(std::string("whole-") + f.name, f.format, "10");
        const std::string claimed = Soxi("s", whole);
        std::vector<uint8_t> bytes = ReadFileBytes(whole);
        bytes.resize(bytes.size() / 2);
        WriteFileBytes(In(f.name), bytes);
        const TProgramRun run = Cli({"info", In(f.name), "--json"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, In(f.name) + " was cut short: the sound before the cut is opened.\n");
        EXPECT_EQ(Soxi("s", In(f.name)), claimed);  // the header still claims the whole length
        EXPECT_NE(run.out.find(",\"cut_short\":true,"), std::string::npos) << run.out;
        const size_t at = run.out.find("\"frames\":");
        ASSERT_NE(at, std::string::npos) << run.out;
        EXPECT_LT(std::stoull(run.out.substr(at + 9)), std::stoull(claimed) * 3 / 4) << run.out;
    }
}

// A file of a 1 kHz tone at each channel's level in dBFS, 48 kHz, as the
// EBU's loudness test signals are made.
std::vector<std::string> ToneCommand(const std::string& file, const std::vector<double>& levels) {
    std::vector<std::string> args = {"/usr/bin/sox", "-D", "-n", "-r", "48000", "-b", "24", "-c",
                                     std::to_string(levels.size()), file, "synth", "5", "sine", "1000", "remix"};
    for (const double level : levels) args.push_back("1v" + std::to_string(std::pow(10.0, level / 20)));
    return args;
}

double JsonField(const std::string& json, const std::string& name) {
    const size_t at = json.find("\"" + name + "\":");
    if (at == std::string::npos) return NAN;
    return std::strtod(json.c_str() + at + name.size() + 3, nullptr);
}

TEST_F(FormatsCliTest, LoudnessWeighsEveryChannelOfTheFile) {
    const struct {
        const char* name;
        std::vector<double> levels;  // dBFS per channel
        uint32_t mask;               // the WAVE file's channel mask; 0: the usual order of the channel count
        double lufs;
    } cases[] = {
        {"stereo.wav", {-23, -23}, 0, -23.0},                        // EBU Tech 3341 case 1
        {"mono.wav", {-23}, 0, -26.0},                               // one channel counts once
        {"five.wav", {-28, -28, -24, -30, -30}, 0, -23.0},           // case 6: 5.0, surrounds +1.5 dB
        {"five-one.wav", {-28, -28, -24, -20, -30, -30}, 0, -23.0},  // the LFE left out
        {"five-one.flac", {-28, -28, -24, -20, -30, -30}, 0, -23.0},
        // Front left, right and centre, LFE and back centre (at weight 1).
        {"masked.wav", {-28, -28, -24, -20, -30}, 0x10F, -23.9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = In(c.name);
        ASSERT_EQ(Run(ToneCommand(file, c.levels)).exitCode, 0);
        if (c.mask) {
            // sox writes an extensible header with no channel mask: put one in.
            std::vector<uint8_t> bytes = ReadFileBytes(file);
            ASSERT_EQ(bytes[20] | bytes[21] << 8, 0xFFFE);
            for (int b = 0; b < 4; ++b) bytes[size_t(40 + b)] = uint8_t(c.mask >> (8 * b));
            WriteFileBytes(file, bytes);
        }
        // Whatever the take keeps of the file, the file's loudness is measured.
        for (const std::vector<std::string>& keep : {std::vector<std::string>{}, {"--channels-from", "mix"},
                                                     {"--channels-from", "1"}}) {
            std::vector<std::string> args = {"info", file, "--json", "--loudness"};
            args.insert(args.end(), keep.begin(), keep.end());
            const TProgramRun run = Cli(args);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_NEAR(JsonField(run.out, "loudness_lufs"), c.lufs, 0.1) << run.out;
            const double loudest = *std::max_element(c.levels.begin(), c.levels.end());
            EXPECT_NEAR(JsonField(run.out, "true_peak_dbtp"), loudest, 0.1) << run.out;
        }
    }
}

TEST_F(FormatsCliTest, LoudnessNormalisationOfASurroundFileGoesByAllItsChannels) {
    // EBU Tech 3341 case 6 reads -23 LUFS: 3 dB up to -20 LUFS takes its
    // front pair from -28 to -25 dBFS.
    const std::string five = In("five.wav"), out = In("out.wav");
    ASSERT_EQ(Run(ToneCommand(five, {-28, -28, -24, -30, -30})).exitCode, 0);
    const TProgramRun run = Cli({"apply", five, out, "loudness", "--lufs", "-20"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const TProgramRun stat = Run({"/usr/bin/sox", out, "-n", "stat"});
    const size_t at = stat.err.find("Maximum amplitude:");
    ASSERT_NE(at, std::string::npos) << stat.err;
    EXPECT_NEAR(20 * std::log10(std::strtod(stat.err.c_str() + at + 18, nullptr)), -25.0, 0.1) << stat.err;

    // From standard input only the take is left: no wrong figure, a refusal.
    for (const std::string& command : {std::string("info - --loudness"), "apply - " + out + " loudness"}) {
        const TProgramRun piped = Shell("'" + CliPath() + "' " + command + " < '" + five + "'");
        EXPECT_EQ(piped.exitCode, 1) << command;
        EXPECT_EQ(piped.err, "The loudness of more than two channels is measured from the file: name it instead of -.\n")
            << command;
    }
}

TEST_F(FormatsCliTest, TagsOfTheInputGoToEveryOutput) {
    const std::string flac = Sox("tagged.flac", {"-r", "44100", "-b", "16", "-c", "2"}, "1");
    ASSERT_EQ(Run({"/usr/bin/metaflac", "--remove-all-tags", "--set-tag=TITLE=Song", "--set-tag=ARTIST=Band", flac})
                  .exitCode,
              0);
    const auto metaflac = [this](const std::string& file) {
        return Run({"/usr/bin/metaflac", "--export-tags-to=-", file}).out;
    };
    const auto libsndfile = [this](const std::string& file) {
        return Run({"/usr/bin/sndfile-metadata-get", "--str-title", "--str-artist", file}).out;
    };
    const struct {
        std::vector<std::string> args;
        std::string out;
        std::function<std::string(const std::string&)> read;
        std::vector<std::string> expected;
    } cases[] = {
        {{"edit", flac, In("deleted.flac"), "delete", "--from", "0", "--to", "1000"}, In("deleted.flac"), metaflac,
         {"TITLE=Song\n", "ARTIST=Band\n"}},
        {{"edit", flac, In("deleted.wav"), "delete", "--from", "0", "--to", "1000"}, In("deleted.wav"), libsndfile,
         {": Song\n", ": Band\n"}},
        {{"edit", flac, In("piece.wav"), "copy-range", "--from", "0", "--to", "1000"}, In("piece.wav"), libsndfile,
         {": Song\n", ": Band\n"}},
        {{"apply", flac, In("quiet.ogg"), "volume", "--percent", "50"}, In("quiet.ogg"),
         [this](const std::string& file) { return Run({"/usr/bin/vorbiscomment", "-l", file}).out; },
         {"TITLE=Song\n", "ARTIST=Band\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        const TProgramRun run = Cli(c.args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string read = c.read(c.out);
        for (const std::string& expected : c.expected)
            EXPECT_NE(Lower(read).find(Lower(expected)), std::string::npos) << expected << " in " << read;
    }
}

TEST_F(FormatsCliTest, InfoListsTheTagsSafeForTheTerminalAndJson) {
    const std::string flac = Sox("info.flac", {"-r", "8000", "-b", "16", "-c", "1"});
    ASSERT_EQ(Run({"/usr/bin/metaflac", "--remove-all-tags", "--set-tag=TITLE=Bell\x1b[31m \"red\"",
                   "--set-tag=TRACKNUMBER=4", flac})
                  .exitCode,
              0);
    TProgramRun run = Cli({"info", flac});
    EXPECT_NE(run.out.find("\ntag title: Bell\\x1B[31m \"red\"\ntag tracknumber: 4\n"), std::string::npos) << run.out;
    run = Cli({"info", flac, "--json"});
    EXPECT_NE(run.out.find(",\"tags\":{\"title\":\"Bell\\u001b[31m \\\"red\\\"\",\"tracknumber\":\"4\"}}\n"),
              std::string::npos)
        << run.out;
}

TEST_F(FormatsCliTest, MinusReadsFromAndWritesToPipes) {
    const std::string wave = Sox("in.wav", {"-r", "22050", "-b", "16", "-c", "2"});
    const std::string flac = Sox("in.flac", {"-r", "22050", "-b", "16", "-c", "2"});
    TProgramRun run = Shell("cat '" + wave + "' | '" + CliPath() + "' edit - - none > '" + In("piped.wav") + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(In("piped.wav")), ReadFileBytes(wave));
    // FLAC in through a pipe, WAVE out through one, into sox.
    run = Shell("'" + CliPath() + "' apply - - volume --percent 50 < '" + flac + "' | /usr/bin/sox -t wav - -n stat 2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "Samples read:             13230") << run.out;
    run = Shell("'" + CliPath() + "' info - < '" + flac + "'");
    EXPECT_EQ(run.out.substr(0, 12), "rate: 22050\n");
}

TEST_F(FormatsCliTest, TheExtensionOrFormatPicksTheTypeWritten) {
    const std::string wave = Sox("in.wav", {"-r", "44100", "-b", "16", "-c", "2"});
    struct TCase {
        std::vector<std::string> extra;
        const char* out;
        const char* type;  // as sox names it, and the extension it knows it by
    };
    for (const TCase& c : {TCase{{}, "a.FLAC", "flac"}, TCase{{}, "b.aif", "aiff"}, TCase{{}, "c.ogg", "ogg"},
                           TCase{{"--format", "mp3"}, "d.bin", "mp3"}, TCase{{}, "e.raw", "wav"},
                           TCase{{"--format", "w64", "--encoding-quality", "3"}, "f.w64", "w64"}}) {
        std::vector<std::string> args = {"edit", wave, In(c.out), "none"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const TProgramRun run = Cli(args);
        EXPECT_EQ(run.exitCode, 0) << c.out << ": " << run.err;
        EXPECT_EQ(run.err, "");
        // sox knows the type of a file by its extension.
        const std::string typed = In(c.out) + "." + c.type;
        fs::rename(In(c.out), typed);
        EXPECT_EQ(Soxi("t", typed), c.type == std::string("ogg") ? "vorbis" : c.type) << c.out;
    }
    // Opus holds 48000 Hz, not 44100.
    TProgramRun run = Cli({"edit", wave, In("g.opus"), "none"});
    EXPECT_EQ(run.err, "tamsora-cli: Opus files hold 8000, 12000, 16000, 24000 or 48000 Hz: written at 48000 Hz.\n");
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"edit", wave, In("x.wav"), "none", "--format", "tiff"},
          {"edit", wave, In("x.ogg"), "none", "--encoding-quality", "11"},
          {"export", wave, In("x.wav"), "--rate", "8000", "--bits", "16", "--channels", "1", "--quality", "best"}}) {
        run = Cli(bad);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_FALSE(fs::exists(In("x.wav")) || fs::exists(In("x.ogg")));
    }
}

// The RMS amplitude sox's stat reports of seconds [from, from + length) of a file.
double SoxRms(const TProgramRun& stat) {
    const size_t at = stat.err.find("RMS     amplitude:");
    return at == std::string::npos ? -1 : std::stod(stat.err.substr(at + 18));
}

TEST_F(FormatsCliTest, ExportFiltersAliasesUnlessQualityIsLinear) {
    // A linear sweep from 100 Hz to 20 kHz: after 1.1 s it lies above what 22050 Hz holds.
    const std::string sweep = In("sweep.wav");
    ASSERT_EQ(Run({"/usr/bin/sox", "-D", "-n", "-r", "44100", "-b", "16", "-c", "1", sweep, "synth", "2", "sine",
                   "100:20000", "gain", "-3"})
                  .exitCode,
              0);
    ASSERT_EQ(Run({"/usr/bin/sox", sweep, "-r", "22050", In("sox.wav")}).exitCode, 0);
    for (const auto& [out, quality] : {std::pair{"default.wav", ""}, std::pair{"high.wav", "high"},
                                       std::pair{"linear.wav", "linear"}}) {
        std::vector<std::string> args = {"export", sweep, In(out), "--rate", "22050", "--bits", "16", "--channels", "1"};
        if (*quality) args.insert(args.end(), {"--quality", quality});
        const TProgramRun run = Cli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }
    EXPECT_EQ(ReadFileBytes(In("default.wav")), ReadFileBytes(In("high.wav")));
    const auto rms = [&](const std::string& name, const char* from, const char* length) {
        return SoxRms(Run({"/usr/bin/sox", In(name), "-n", "trim", from, length, "stat"}));
    };
    // Where the sweep is above 11025 Hz, only aliases could come out.
    EXPECT_LT(rms("sox.wav", "1.3", "0.6"), 1e-3);
    EXPECT_LT(rms("default.wav", "1.3", "0.6"), 1e-3);
    EXPECT_GT(rms("linear.wav", "1.3", "0.6"), 0.1);
    EXPECT_NEAR(20 * std::log10(rms("default.wav", "0.1", "0.8") / rms("sox.wav", "0.1", "0.8")), 0, 0.1);
}

TEST_F(FormatsCliTest, OutIsWrittenAsTheTypeItNames) {
    const std::string wave = Sox("in.wav", {"-r", "44100", "-b", "16", "-c", "2"});
    struct TCase {
        std::vector<std::string> args;  // after IN and OUT
        const char* out;
        const char* magic;    // the file's first four bytes
        uint32_t frames;
    };
    for (const TCase& c : {TCase{{"none"}, "a.caf", "caff", 13230}, TCase{{"none"}, "b.rf64", "RF64", 13230},
                           TCase{{"none", "--format", "caf"}, "c.wav", "caff", 13230},
                           TCase{{"copy-range", "--from", "100", "--to", "4510"}, "d.flac", "fLaC", 4410},
                           TCase{{"copy-range", "--to", "4410", "--format", "aiff"}, "e.wav", "FORM", 4410},
                           TCase{{"copy-range", "--from", "1000"}, "f.rf64", "RF64", 12230}}) {
        SCOPED_TRACE(c.out);
        std::vector<std::string> args = {"edit", wave, In(c.out)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const TProgramRun run = Cli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::vector<uint8_t> bytes = ReadFileBytes(In(c.out));
        ASSERT_GE(bytes.size(), 4u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), c.magic);
        EXPECT_EQ(Soxi("s", In(c.out)), std::to_string(c.frames));
        // sox decodes the frames of IN that were asked for.
        const std::string from = c.args[0] == "copy-range" && c.args[1] == "--from" ? c.args[2] : "0";
        const TProgramRun theirs = Run({"/usr/bin/sox", wave, "-t", "s16", "-", "trim", from + "s", std::to_string(c.frames) + "s"});
        const TProgramRun ours = Run({"/usr/bin/sox", In(c.out), "-t", "s16", "-"});
        EXPECT_TRUE(ours.out == theirs.out);
    }
    EXPECT_EQ(Soxi("t", In("a.caf")), "caf");
    EXPECT_EQ(Soxi("t", In("d.flac")), "flac");
}

// --encoding-quality Q of an MP3 file is the encoder's variable bit rate
// setting V(10 - Q), as sox's -C -V.2 asks for it.
TEST_F(FormatsCliTest, Mp3QualityFollowsTheEncodersScale) {
    const std::string noise = In("noise.wav");
    ASSERT_EQ(Run({"/usr/bin/sox", "-D", "-n", "-r", "44100", "-b", "16", "-c", "2", noise, "synth", "5", "pinknoise",
                   "gain", "-10"})
                  .exitCode,
              0);
    for (const int quality : {10, 5, 2}) {
        SCOPED_TRACE(quality);
        const std::string ours = In("ours" + std::to_string(quality) + ".mp3"),
                          theirs = In("sox" + std::to_string(quality) + ".mp3");
        ASSERT_EQ(Cli({"edit", noise, ours, "none", "--encoding-quality", std::to_string(quality)}).exitCode, 0);
        ASSERT_EQ(Run({"/usr/bin/sox", noise, "-C", "-" + std::to_string(10 - quality) + ".2", theirs}).exitCode, 0);
        EXPECT_NEAR(double(fs::file_size(ours)) / double(fs::file_size(theirs)), 1.0, 0.03);
    }
}

TEST_F(FormatsCliTest, BitsATypeDoesNotHoldAreNoted) {
    // A 12-bit WAVE file: its samples are whole steps of 16.
    std::vector<int16_t> samples;
    for (int i = 0; i < 800; ++i) samples.push_back(int16_t((i * 37 % 4096 - 2048) * 16));
    WriteFileBytes(In("twelve.wav"), MakeWaveImage(TPcmFormat::Make(8000, 12, 1), samples));
    for (const auto& [out, name] : {std::pair{"t.flac", "FLAC"}, std::pair{"t.aiff", "AIFF"}, std::pair{"t.w64", "W64"}}) {
        const TProgramRun run = Cli({"edit", In("twelve.wav"), In(out), "none"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "tamsora-cli: The 12-bit sound is written as a 16-bit " + std::string(name) + " file.\n");
        EXPECT_EQ(Soxi("b", In(out)), "16");
        EXPECT_TRUE(Run({"/usr/bin/sox", In(out), "-t", "s16", "-"}).out ==
                    std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2));
    }
}

TEST_F(FormatsCliTest, ACutShortFileSaysSoInInfo) {
    const std::string deep = Sox("deep.wav", {"-r", "48000", "-b", "24", "-c", "2"});
    std::vector<uint8_t> bytes = ReadFileBytes(deep);
    bytes.resize(bytes.size() / 2);
    WriteFileBytes(In("cut.wav"), bytes);
    const TProgramRun run = Cli({"info", In("cut.wav"), "--json"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, In("cut.wav") + " was cut short: the sound before the cut is opened.\n");
    EXPECT_NE(run.out.find("\"cut_short\":true"), std::string::npos) << run.out;
}

TEST_F(FormatsCliTest, BatchesRunInParallel) {
    std::string files;
    for (int i = 0; i < 6; ++i) files += " '" + Sox("take" + std::to_string(i) + ".flac", {"-r", "48000", "-b", "24", "-c", "2"}) + "'";
    const std::string cli = "'" + CliPath() + "'";
    TProgramRun run = Shell("/usr/bin/parallel --will-cite -j 4 " + cli +
                            " export {} {.}.wav --rate 22050 --bits 16 --channels 1 :::" + files);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = Shell("printf '%s\\n'" + files + " | /usr/bin/xargs -P 4 -I{} " + cli + " apply {} {}.mp3 fade --in");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (int i = 0; i < 6; ++i) {
        const std::string base = In("take" + std::to_string(i));
        EXPECT_EQ(Soxi("r", base + ".wav"), "22050");
        EXPECT_EQ(Soxi("c", base + ".wav"), "1");
        EXPECT_EQ(Soxi("s", base + ".wav"), "6615");
        EXPECT_EQ(Soxi("t", base + ".flac.mp3"), "mp3");
    }
}

}  // namespace
