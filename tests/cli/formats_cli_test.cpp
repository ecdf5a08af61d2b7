// tamsora-cli over every sound file type: info --json, pipes, the output
// type, and batches run by xargs -P and GNU parallel.
#include <gtest/gtest.h>

#include <cctype>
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
                           // 0.3 s is shorter than a gating block: no integrated loudness.
                           "\"loudness_lufs\":null,\"true_peak_dbtp\":-3.0,\"tags\":{\"comment\":\"Processed by SoX\"}}\n");
    run = Cli({"info", flac});
    EXPECT_EQ(run.out, "rate: 96000\nchannels: 2\nbits: 16\nframes: 28800\nlength: 00:00:00:07\n"
                       "source: FLAC 24-bit 96000 Hz, opened as 16-bit\nloudness: -inf LUFS\ntrue peak: -3.0 dBTP\n"
                       "tag comment: Processed by SoX\n");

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

TEST_F(FormatsCliTest, ExportKeepsTodaysBytesUnlessQualityIsHigh) {
    const std::string wave = Sox("in.wav", {"-r", "44100", "-b", "16", "-c", "2"});
    const std::vector<std::string> to32k = {"--rate", "32000", "--bits", "16", "--channels", "2"};
    auto exportTo = [&](const std::string& out, std::vector<std::string> extra) {
        std::vector<std::string> args = {"export", wave, In(out)};
        args.insert(args.end(), to32k.begin(), to32k.end());
        args.insert(args.end(), extra.begin(), extra.end());
        const TProgramRun run = Cli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return ReadFileBytes(In(out));
    };
    const std::vector<uint8_t> linear = exportTo("linear.wav", {}), named = exportTo("named.wav", {"--quality", "linear"});
    const std::vector<uint8_t> high = exportTo("high.wav", {"--quality", "high"});
    EXPECT_EQ(linear, named);
    EXPECT_EQ(high.size(), linear.size());
    EXPECT_NE(high, linear);
    exportTo("high.flac", {"--quality", "high"});
    EXPECT_EQ(Soxi("r", In("high.flac")), "32000");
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
