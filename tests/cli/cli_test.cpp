// tamsora-cli against the real binary, with sox as the peer that writes and
// reads the same WAVE files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/pcm_format.h"
#include "test_support.h"


namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

using TRun = TProgramRun;

// Runs the command-line program as a separate process and judges it by exit code, output streams
// and the files it writes. Small helpers walk and patch WAVE chunks; one fixture finds and runs
// the program, and a second one built on it adds sox to make inputs and read results
// independently. Most sox tests follow one path: sox writes a file, the program edits or exports
// it, and sox's raw samples of the result are compared with bytes worked out from the input. The
// remaining tests build their own images and check messages, usage errors, help and leftover
// temporary files.
std::string Text(const TBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Gives the first candidate that may be executed, or an empty path when there is none, which the
// sox fixture checks for in its SetUp.
fs::path SoxPath() {
    for (const char* candidate : {"/usr/bin/sox", "/usr/local/bin/sox"})
        if (::access(candidate, X_OK) == 0) return candidate;
    return {};
}

// Top-level chunk ids of a RIFF file, in order.
std::vector<std::string> ChunkIds(const TBytes& bytes) {
    std::vector<std::string> ids;
    // The first chunk follows the 12 bytes of RIFF id, size and WAVE id. The loop needs a whole
    // 8-byte chunk header, so shorter input gives an empty list.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        ids.emplace_back(bytes.begin() + at, bytes.begin() + at + 4);
        const uint32_t size = GetLe32(&bytes[at + 4]);
        // Chunks of odd size are followed by a pad byte that their size does not count: 1001 bytes
        // of data move the position by 8 + 1001 + 1 = 1010.
        at += 8 + size + (size & 1);
    }
    return ids;
}

// The file with an INFO list chunk put just before its "data" chunk.
TBytes WithListBeforeData(TBytes bytes) {
    // The same walk as in ChunkIds, stopped at the data chunk; the position found is where the
    // list goes in.
    size_t at = 12;
    while (at + 8 <= bytes.size() && std::string(bytes.begin() + at, bytes.begin() + at + 4) != "data") {
        const uint32_t size = GetLe32(&bytes[at + 4]);
        at += 8 + size + (size & 1);
    }
    // The size 18 covers the list type (4), the inner chunk's id and size (8), the text with its
    // closing zero (5) and one pad byte. With its own header the chunk takes 26 bytes, an even
    // number, so the data chunk stays aligned.
    const TBytes list = {'L', 'I', 'S', 'T', 18, 0, 0, 0, 'I', 'N', 'F', 'O', 'I', 'C', 'M', 'T',
                         5,   0,   0,   0,   'p', 'e', 'e', 'r', 0, 0};
    bytes.insert(bytes.begin() + at, list.begin(), list.end());
    // The RIFF size counts everything after its own 8-byte header, so it has to grow with the
    // insertion.
    PutLe32(&bytes[4], uint32_t(bytes.size() - 8));
    return bytes;
}

// True for a plain 44-byte header: a 16-byte format chunk at 12 and the data chunk right behind it
// at 12 + 8 + 16 = 36. The size test comes first because the other conditions index into the
// header. Tests also use it before patching header fields at fixed offsets.
bool IsTakeLayout(const TBytes& bytes) {
    return bytes.size() >= 44 && Text(TBytes(bytes.begin() + 12, bytes.begin() + 16)) == "fmt " &&
           GetLe32(&bytes[16]) == 16 && Text(TBytes(bytes.begin() + 36, bytes.begin() + 40)) == "data";
}

class TCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* cli = std::getenv("TAMSORA_CLI");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // program to start.
        ASSERT_TRUE(cli && *cli) << "TAMSORA_CLI must name the tamsora-cli binary (the test CMake sets it)";
        ASSERT_EQ(::access(cli, X_OK), 0) << cli << " is not an executable file";
        cli_ = cli;
    }

    TRun Cli(std::vector<std::string> args) {
        // RunProgram takes the program as the first element, and the list is passed by value so
        // that it can be put in front.
        args.insert(args.begin(), cli_.string());
        return RunProgram(args, scratch_.Path());
    }
    // A successful run: exit 0 and nothing on stderr (progress goes there only on a terminal).
    void ExpectCliOk(const std::vector<std::string>& args) {
        const TRun run = Cli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
    }
    // Names a file in the test's own directory, for inputs and outputs alike; the file need not
    // exist.
    std::string In(const std::string& name) const { return (dir_ / name).string(); }

    TTempDir dir_, scratch_;
    fs::path cli_;
};

class TSoxPeerTest : public TCliTest {
protected:
    void SetUp() override {
        TCliTest::SetUp();
        // An ASSERT in the base class returns only from the base class's SetUp, so its failure has
        // to be checked before going on here.
        if (HasFatalFailure()) return;
        sox_ = SoxPath();
        TAMSORA_REQUIRE(!sox_.empty(), "sox is not installed (scripts/setup.sh installs it): no peer to check against");
    }

    TRun Sox(std::vector<std::string> args) {
        args.insert(args.begin(), sox_.string());
        return RunProgram(args, scratch_.Path());
    }
    // A sine file made by sox without dither, so that it is the same every time.
    std::string MakeSoxFile(const std::string& name, uint32_t rate, int bits, int channels, uint32_t frames,
                            const std::vector<std::string>& extra = {}) {
        // Options after "-n" (no input file) describe the output file, and this is why the extra
        // ones are added before its name.
        std::vector<std::string> args = {"-D", "-r", std::to_string(rate), "-n", "-b", std::to_string(bits),
                                         "-c", std::to_string(channels)};
        args.insert(args.end(), extra.begin(), extra.end());
        // The "s" after the number makes sox count samples per channel instead of seconds, which
        // gives the exact frame count.
        const std::vector<std::string> synth = {In(name), "synth", std::to_string(frames) + "s", "sine", "440",
                                                "sine", "660", "vol", "0.5"};
        args.insert(args.end(), synth.begin(), synth.end());
        const TRun run = Sox(args);
        // A failure is recorded but does not stop the test; the name is returned either way.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return In(name);
    }
    // The samples as sox reads them; sox must read them without a warning.
    TBytes SoxRaw(const std::string& path) {
        // Raw output to "-" puts the bare samples on stdout, in the encoding the file has and
        // without a header, so two files can be compared whatever chunks they contain.
        const TRun run = Sox({path, "-t", "raw", "-"});
        EXPECT_EQ(run.exitCode, 0) << path << ": " << run.err;
        EXPECT_EQ(run.err, "") << path;
        return TBytes(run.out.begin(), run.out.end());
    }
    std::string SoxInfo(const std::string& option, const std::string& path) {
        // sox prints the value followed by a line break, so the expected strings end in one.
        const TRun run = Sox({"--info", option, path});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run.out;
    }

    fs::path sox_;
};

// The format and length of a file to be made by MakeSoxFile.
struct TPeerFile {
    const char* name;
    uint32_t rate;
    int bits, channels;
    uint32_t frames;
};

// All four combinations of 8 or 16 bits with one or two channels, each at another rate. The
// shortest has 777 frames, and ranges used on every file must stay below that.
const TPeerFile kPeerFiles[] = {
    {"mono8.wav", 8000, 8, 1, 1001},  // odd data size: a pad byte
    {"stereo8.wav", 11025, 8, 2, 777},
    {"mono16.wav", 22050, 16, 1, 1501},
    {"stereo16.wav", 44100, 16, 2, 3001},
};

TEST_F(TSoxPeerTest, FilesSoxWritesLoadWithTheSameSamples) {
    for (const auto& f : kPeerFiles) {
        SCOPED_TRACE(f.name);
        const std::string in = MakeSoxFile(f.name, f.rate, f.bits, f.channels, f.frames);
        const std::string out = In(std::string("out-") + f.name);
        // The operation "none" edits nothing, so this is a plain load and save.
        ExpectCliOk({"edit", in, out, "none"});
        const TBytes raw = SoxRaw(in);
        // Checks the input by itself, since two empty results would also compare equal.
        EXPECT_EQ(raw.size(), size_t(f.frames) * f.channels * (f.bits / 8));
        EXPECT_EQ(SoxRaw(out), raw);
        EXPECT_TRUE(IsTakeLayout(ReadFileBytes(out)));
        // The count is per channel: 3001 for the stereo file, not 6002.
        EXPECT_EQ(SoxInfo("-s", out), std::to_string(f.frames) + "\n");
    }
}

TEST_F(TSoxPeerTest, ListChunkBeforeTheDataIsReadAndItsTagsFollowTheSound) {
    const std::string made = MakeSoxFile("commented.wav", 44100, 16, 2, 2001, {"--comment", "made by sox"});
    TBytes bytes = ReadFileBytes(made);
    const auto ids = ChunkIds(bytes);
    // sox may keep the comment elsewhere or drop it: then the list goes in here.
    const auto list = std::find(ids.begin(), ids.end(), "LIST"), data = std::find(ids.begin(), ids.end(), "data");
    if (list == ids.end() || list > data) bytes = WithListBeforeData(bytes);
    const std::string in = In("listed.wav");
    WriteFileBytes(in, bytes);
    const auto listedIds = ChunkIds(bytes);
    ASSERT_LT(std::find(listedIds.begin(), listedIds.end(), "LIST"), std::find(listedIds.begin(), listedIds.end(), "data"));

    const std::string out = In("out.wav");
    ExpectCliOk({"edit", in, out, "none"});
    const TBytes raw = SoxRaw(in);
    ASSERT_EQ(raw.size(), 2001u * 4);
    EXPECT_EQ(SoxRaw(out), raw);
    const TBytes written = ReadFileBytes(out);
    EXPECT_TRUE(IsTakeLayout(written));
    ASSERT_GT(written.size(), 44u + raw.size() + 12);
    EXPECT_EQ(Text(TBytes(written.begin() + 44 + long(raw.size()), written.begin() + 48 + long(raw.size()))), "LIST");
    const TProgramRun tags = RunProgram({"/usr/bin/sndfile-metadata-get", "--str-comment", out}, scratch_.Path());
    EXPECT_NE(tags.out.find(": peer"), std::string::npos) << tags.out << tags.err;
    EXPECT_EQ(ReadFileBytes(in), bytes);  // the user's file is only read
}

TEST_F(TSoxPeerTest, WaveFilesOfMoreBitsOrChannelsOpenAs16BitStereoAndUnknownEncodingsAreRefused) {
    const struct {
        const char* name;
        int bits, channels;
        std::vector<std::string> extra;
    } cases[] = {
        {"24.wav", 24, 2, {}},
        {"float.wav", 32, 2, {"-e", "floating-point"}},
        {"quad.wav", 16, 4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = MakeSoxFile(c.name, 44100, c.bits, c.channels, 100, c.extra);
        ExpectCliOk({"edit", in, In("out.wav"), "none"});
        EXPECT_EQ(SoxInfo("-b", In("out.wav")), "16\n");
        EXPECT_EQ(SoxInfo("-c", In("out.wav")), "2\n");
        // Converting the bits or channels must not change the number of frames.
        EXPECT_EQ(SoxInfo("-s", In("out.wav")), "100\n");
    }
    // A format tag that neither the take nor libsndfile knows.
    TBytes bytes = ReadFileBytes(MakeSoxFile("odd.wav", 8000, 16, 1, 100));
    // The patch below relies on the format chunk starting at 12, which puts its format tag at byte
    // 20.
    ASSERT_TRUE(IsTakeLayout(bytes));
    PutLe16(&bytes[20], 0x1234);
    WriteFileBytes(In("odd.wav"), bytes);
    const TRun run = Cli({"edit", In("odd.wav"), In("none.wav"), "none"});
    EXPECT_EQ(run.exitCode, 1);
    // Finding the text at position 0 makes this a test of the beginning only; the reason in
    // brackets is left open.
    EXPECT_EQ(run.err.rfind(In("odd.wav") + " cannot be opened (", 0), 0u) << run.err;
    EXPECT_FALSE(fs::exists(In("none.wav")));
}

TEST_F(TSoxPeerTest, FilesTamsoraWritesReadBackInSox) {
    for (const auto& f : kPeerFiles) {
        SCOPED_TRACE(f.name);
        const std::string in = MakeSoxFile(f.name, f.rate, f.bits, f.channels, f.frames);
        const TBytes raw = SoxRaw(in);
        const size_t frameBytes = size_t(f.channels) * (f.bits / 8);

        const std::string deleted = In("deleted.wav");
        // The end of a range is exclusive: frames 100 to 600 go, 501 of them.
        ExpectCliOk({"edit", in, deleted, "delete", "--from", "100", "--to", "601"});
        // Built from what sox read: the first 100 frames and everything from frame 601 on. For the
        // 16-bit stereo file that leaves out bytes 400 to 2403.
        TBytes expected(raw.begin(), raw.begin() + 100 * frameBytes);
        expected.insert(expected.end(), raw.begin() + 601 * frameBytes, raw.end());
        EXPECT_EQ(SoxRaw(deleted), expected);

        const std::string copied = In("copied.wav");
        ExpectCliOk({"edit", in, copied, "copy-range", "--from", "100", "--to", "601"});
        // The output of copy-range is the copied part itself, not the take it came from.
        EXPECT_EQ(SoxRaw(copied), TBytes(raw.begin() + 100 * frameBytes, raw.begin() + 601 * frameBytes));
        // Copying changes nothing, so there is nothing to undo: --then-undo is no failure.
        ExpectCliOk({"edit", in, copied, "copy-range", "--from", "100", "--to", "601", "--then-undo"});
        EXPECT_EQ(SoxRaw(copied), TBytes(raw.begin() + 100 * frameBytes, raw.begin() + 601 * frameBytes));
        // An odd number of frames, so the 8-bit mono copy also has a data chunk of odd size.
        EXPECT_EQ(SoxInfo("-s", copied), "501\n");
        EXPECT_TRUE(IsTakeLayout(ReadFileBytes(copied)));
    }
}

TEST_F(TSoxPeerTest, DeleteFromTheLeftChannelKeepsTheRight) {
    const std::string in = MakeSoxFile("stereo16.wav", 44100, 16, 2, 1000);
    const TBytes raw = SoxRaw(in);
    const std::string out = In("left.wav");
    // The channels are a mask: 1 is the left, 2 the right and 3 both. With one channel chosen the
    // take cannot get shorter.
    ExpectCliOk({"edit", in, out, "delete", "--from", "10", "--to", "30", "--channels", "1"});
    TBytes expected = raw;
    for (size_t f = 0; f < 1000; ++f) {
        const size_t source = f < 10 ? f : f + 20;  // the left channel closes the gap, silence at its end
        // Only bytes 0 and 1 of each 4-byte frame are the left sample; bytes 2 and 3 keep the
        // input's values. Frame 10 takes its sample from frame 30, and frames 980 to 999 have no
        // source and become 0.
        for (int b = 0; b < 2; ++b) expected[f * 4 + b] = source < 1000 ? raw[source * 4 + b] : 0;
    }
    EXPECT_EQ(SoxRaw(out), expected);
}

TEST_F(TSoxPeerTest, ExportToHalfRateEightBitMonoKeepsTheLeftHighBytes) {
    const std::string in = MakeSoxFile("stereo16.wav", 44100, 16, 2, 3001);
    const TBytes raw = SoxRaw(in);
    const std::string out = In("export.wav");
    ExpectCliOk({"export", in, out, "--rate", "22050", "--bits", "8", "--channels", "1", "--quality", "linear"});
    EXPECT_EQ(SoxInfo("-r", out), "22050\n");
    EXPECT_EQ(SoxInfo("-c", out), "1\n");
    EXPECT_EQ(SoxInfo("-b", out), "8\n");
    const TBytes exported = SoxRaw(out);  // 8-bit WAVE data is unsigned: sox gives the bytes as stored
    ASSERT_EQ(exported.size(), 1500u);
    for (size_t j = 0; j < exported.size(); ++j)
        ASSERT_EQ(exported[j], uint8_t(raw[j * 2 * 4 + 1] ^ 0x80)) << "frame " << j;
}

TEST_F(TSoxPeerTest, UndoneEditsGiveBackTheInputByteForByte) {
    const struct {
        // The clip has the format of the take it goes with.
        TPeerFile take, clip;
    } takes[] = {
        {{"stereo16.wav", 44100, 16, 2, 3001}, {"clip16.wav", 44100, 16, 2, 500}},
        {{"mono8.wav", 8000, 8, 1, 1001}, {"clip8.wav", 8000, 8, 1, 301}},
    };
    const struct {
        // "CLIP" holds the place of the clip's path, which differs from take to take and is filled
        // in when the arguments are built.
        std::vector<std::string> op;
        std::vector<std::string> range;
    } ops[] = {
        {{"delete"}, {"--from", "100", "--to", "600"}},
        {{"mute"}, {"--from", "100", "--to", "600"}},
        {{"paste-file", "CLIP"}, {"--from", "200", "--to", "200"}},
        {{"paste-clip", "CLIP"}, {"--from", "200", "--to", "300"}},
        {{"mix-clip", "CLIP"}, {"--from", "100", "--to", "900"}},
    };
    for (const auto& t : takes) {
        const std::string in = MakeSoxFile(t.take.name, t.take.rate, t.take.bits, t.take.channels, t.take.frames);
        const std::string clip = MakeSoxFile(t.clip.name, t.clip.rate, t.clip.bits, t.clip.channels, t.clip.frames);
        const TBytes original = ReadFileBytes(in);
        // Byte-for-byte equality with the output is possible only if the input already has the
        // layout that the program writes.
        ASSERT_TRUE(IsTakeLayout(original));
        for (const auto& o : ops)
            for (const char* channels : {"1", "3"}) {
                SCOPED_TRACE(std::string(t.take.name) + " " + o.op[0] + " --channels " + channels);
                std::vector<std::string> args = {"edit", in, In("out.wav")};
                for (const std::string& a : o.op) args.push_back(a == "CLIP" ? clip : a);
                args.insert(args.end(), o.range.begin(), o.range.end());
                // The mono take accepts 3 here too, though a mask of 2 alone is a usage error for
                // it.
                args.insert(args.end(), {"--channels", channels});
                ExpectCliOk(args);
                // Without this check an edit that does nothing would pass the undo test. Comparing
                // inside EXPECT_TRUE keeps a failure from printing both files.
                EXPECT_TRUE(ReadFileBytes(In("out.wav")) != original) << "the edit changed nothing";
                // The same command runs again from the untouched input and overwrites the output,
                // this time with the undo at its end.
                args.push_back("--then-undo");
                ExpectCliOk(args);
                // One-channel pastes too: the take gets back the length it had.
                EXPECT_TRUE(ReadFileBytes(In("out.wav")) == original) << "the undo left a difference";
            }
    }
}

TEST_F(TSoxPeerTest, InfoPrintsTheFormatAndTheSmpteLength) {
    const std::string in = MakeSoxFile("stereo16.wav", 44100, 16, 2, 3001);
    TRun run = Cli({"info", in});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string facts = "rate: 44100\nchannels: 2\nbits: 16\nframes: 3001\nlength: 00:00:00:01\n";
    EXPECT_EQ(run.out, facts + "loudness: not measured\ntrue peak: not measured\n");
    // Too short for the loudness's 400 ms gating blocks; two tones of half
    // scale each add up to a true peak near full scale.
    run = Cli({"info", in, "--loudness"});
    EXPECT_EQ(run.out.substr(0, run.out.find("loudness")), facts);
    EXPECT_NE(run.out.find("\nloudness: -inf LUFS\ntrue peak: -"), std::string::npos) << run.out;
}

TEST_F(TCliTest, InfoCountsHoursMinutesSecondsAndFrames) {
    // 10 frames a second: 1 h 1 min 1 s and a half, at 25 SMPTE frames a second.
    WriteFileBytes(In("slow.wav"), MakeWaveImage(TPcmFormat::Make(10, 8, 1), std::vector<int16_t>(36615, 0)));
    const TRun run = Cli({"info", In("slow.wav"), "--loudness"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "rate: 10\nchannels: 1\nbits: 8\nframes: 36615\nlength: 01:01:01:12\n"
                       "loudness: unknown\ntrue peak: unknown\n");  // no measurement below 16 Hz
}

TEST_F(TCliTest, FailuresExitOneWithTheMessageOnStderr) {
    WriteFileBytes(In("text.wav"), {'n', 'o', 't', ' ', 's', 'o', 'u', 'n', 'd', '\n'});
    const std::string good = In("good.wav");
    WriteFileBytes(good, MakeWaveImage(TPcmFormat::Make(8000, 16, 2), RampSamples(50, 2)));
    const std::string missing = In("missing.wav");
    // The messages are compared whole, so each one has to name the file that caused it: for the
    // paste operations that is the clip, not the take.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"info", In("text.wav")}, In("text.wav") + " is not a valid WAVE file.\n"},
        {{"edit", In("text.wav"), In("out.wav"), "none"}, In("text.wav") + " is not a valid WAVE file.\n"},
        {{"export", In("text.wav"), In("out.wav"), "--rate", "8000", "--bits", "8", "--channels", "1"},
         In("text.wav") + " is not a valid WAVE file.\n"},
        {{"info", missing}, "Cannot open file " + missing + "\n"},
        {{"edit", good, In("out.wav"), "paste-file", missing}, "Cannot open file " + missing + "\n"},
        {{"edit", good, In("out.wav"), "paste-clip", missing}, "Cannot open file " + missing + "\n"},
        {{"edit", good, In("no-dir/out.wav"), "none"}, "Cannot write to " + In("no-dir/out.wav") + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const TRun run = Cli(c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.message);
        EXPECT_TRUE(run.out.empty());
        // Also holds where the take itself opened and only the clip was missing: no partial output
        // appears.
        EXPECT_FALSE(fs::exists(In("out.wav")));
    }
}

TEST_F(TCliTest, UsageErrorsExitTwo) {
    const std::string stereo = In("stereo.wav"), mono = In("mono.wav"), out = In("out.wav");
    // Both inputs are valid files of 50 frames, so in the cases that name them only the arguments
    // can be at fault. "--to 51" is just one past the end.
    WriteFileBytes(stereo, MakeWaveImage(TPcmFormat::Make(8000, 16, 2), RampSamples(50, 2)));
    WriteFileBytes(mono, MakeWaveImage(TPcmFormat::Make(8000, 16, 1), RampSamples(50, 1)));
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"info"},
        {"info", stereo, mono},
        {"info", stereo, "--bogus"},
        {"edit", stereo, out},
        {"edit", stereo, out, "twist"},
        {"edit", stereo, out, "paste-file"},
        {"edit", stereo, out, "none", "extra"},
        {"edit", stereo, out, "none", "--from"},
        {"edit", stereo, out, "delete", "--from", "ten"},
        {"edit", stereo, out, "delete", "--from", "-1"},
        {"edit", stereo, out, "delete", "--from", "30", "--to", "20"},
        {"edit", stereo, out, "delete", "--to", "51"},
        {"edit", stereo, out, "mute", "--channels", "4"},
        {"edit", stereo, out, "mute", "--channels", "0"},
        {"edit", mono, out, "mute", "--channels", "2"},
        {"edit", stereo, out, "mix-clip", stereo, "--take-volume", "1.5"},
        {"export", stereo, out},
        {"export", stereo, out, "--rate", "8000", "--bits", "12", "--channels", "1"},
        {"export", stereo, out, "--rate", "8000", "--bits", "8", "--channels", "3"},
        {"export", stereo, out, "--rate", "0", "--bits", "8", "--channels", "1"},
    };
    for (const auto& args : cases) {
        // The joined arguments tell the cases apart in a failure message, as many share their
        // first words.
        std::string line;
        for (const auto& a : args) line += a + " ";
        SCOPED_TRACE(line);
        const TRun run = Cli(args);
        EXPECT_EQ(run.exitCode, 2);
        if (args.empty()) EXPECT_FALSE(run.out.empty());  // without arguments the help is the answer
        else EXPECT_EQ(run.err.rfind("tamsora-cli: ", 0), 0u) << run.err;
        // The same output name serves all cases, so none of them may create it.
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(TCliTest, HelpListsTheCommands) {
    const TRun run = Cli({"--help"});
    // Help that was asked for is a success, while a run without arguments prints it and exits with
    // 2.
    EXPECT_EQ(run.exitCode, 0);
    const std::string help = run.out;
    EXPECT_EQ(help.rfind("Usage: tamsora-cli", 0), 0u) << help;
    for (const char* command : {"  info FILE", "  export IN OUT", "  edit IN OUT OP"})
        EXPECT_NE(help.find(command), std::string::npos) << command;
}

TEST_F(TCliTest, LongCopiesStayQuietAndLeaveNoTemporaryFiles) {
    const std::string in = In("long.wav");
    const TBytes image = MakeWaveImage(TPcmFormat::Make(44100, 16, 2), RampSamples(40000, 2));  // 2 copy chunks
    WriteFileBytes(in, image);
    ExpectCliOk({"edit", in, In("same.wav"), "none"});
    // The test's own image has the plain header too, so the whole file can be compared and not
    // just the samples.
    EXPECT_EQ(ReadFileBytes(In("same.wav")), image);
    // Deletes 38000 of the 40000 frames, so the undo has to bring back nearly the whole take.
    ExpectCliOk({"edit", in, In("undone.wav"), "delete", "--from", "1000", "--to", "39000", "--then-undo"});
    EXPECT_EQ(ReadFileBytes(In("undone.wav")), image);
    ExpectCliOk({"export", in, In("small.wav"), "--rate", "11025", "--bits", "8", "--channels", "1"});
    // The takes' and undo files live in the private directory below $TMPDIR and go with the run.
    const char* tmp = std::getenv("TMPDIR");
    // Works out the directory as the program is expected to: an unset or empty TMPDIR means /tmp,
    // and the user id is part of the name.
    const fs::path privateDir = fs::path(tmp && *tmp ? tmp : "/tmp") / ("tamsora-" + std::to_string(::getuid()));
    // The directory itself outlives the run, and only its contents must be gone. Files of another
    // run under the same user and TMPDIR would be counted as well.
    ASSERT_TRUE(fs::is_directory(privateDir));
    EXPECT_TRUE(fs::is_empty(privateDir));
}

}  // namespace
