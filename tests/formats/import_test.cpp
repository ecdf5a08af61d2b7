// Files that sox makes, opened as takes: length, rate and samples against
// sox's own decoding of the same file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "formats/sound_writer.h"
#include "formats_test_support.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kTwoTones = {"synth", "0.4", "sine", "441", "sine", "662", "gain", "-2"};

struct TSoxCase {
    // Also the ending of the test's name, so it must be unique and hold nothing but letters,
    // digits and underscores.
    const char* name;
    std::vector<std::string> format;  // sox's options for the file it writes
    const char* extension;
    const char* description;
    int tolerance;  // LSB of 16 bits: 0 exact; 1 for dithered 24-bit and float sources; more for lossy ones
    // Not the same as a tolerance of 0: the CAF row compares exactly and still expects false here.
    bool keepsEverything;
};

// GoogleTest finds this by its name and uses it to print a failing case; otherwise it would show
// the bytes of the struct.
void PrintTo(const TSoxCase& c, std::ostream* out) { *out << c.name; }

class SoxFileTest : public ::testing::TestWithParam<TSoxCase> {
protected:
    TTempDir dir_;
};

// The value a take should hold for each sample sox decodes to 32 bits.
std::vector<double> Reference(const fs::path& file, const fs::path& scratch) {
    std::vector<double> values;
    // Brings 32-bit values to the 16-bit scale and keeps the fraction, which a deeper source
    // needs: 98304 becomes 1.5.
    for (const int32_t v : SoxSamples32(file, scratch)) values.push_back(v / 65536.0);
    return values;
}

TEST_P(SoxFileTest, OpensWithTheRightLengthRateAndSamples) {
    const TSoxCase& c = GetParam();
    const fs::path file = dir_ / (std::string("in.") + c.extension);
    // With -n sox reads no input and the sound comes from synth. Its command line wants the format
    // options before the output file and the effects after it.
    std::vector<std::string> make = {"/usr/bin/sox", "-n"};
    make.insert(make.end(), c.format.begin(), c.format.end());
    make.push_back(file.string());
    make.insert(make.end(), kTwoTones.begin(), kTwoTones.end());
    RunTool(make, dir_.Path());

    const TLoaded loaded = LoadTake(dir_.Path(), file);
    // A failed load leaves take null, and the lines below dereference it; the messages show why it
    // failed.
    ASSERT_TRUE(loaded.take) << ::testing::PrintToString(TestContext().errors);
    EXPECT_TRUE(TestContext().errors.empty());
    TSample& take = *loaded.take;
    // Length counts frames, as soxi -s does, so stereo files need no factor of two here.
    EXPECT_EQ(std::to_string(take.Length()), Soxi("s", file, dir_.Path()));
    EXPECT_EQ(std::to_string(take.Format().samplesPerSec), Soxi("r", file, dir_.Path()));
    EXPECT_EQ(loaded.source.Describe(), c.description);
    EXPECT_EQ(loaded.source.KeepsEverything(), c.keepsEverything);
    EXPECT_FALSE(take.IsModified());
    EXPECT_FALSE(take.IsEmpty());

    const std::vector<int16_t> ours = TakeSamples(take);
    const std::vector<double> theirs = Reference(file, dir_.Path());
    // The loop below indexes both by one counter, so a difference in length has to end the test
    // first.
    ASSERT_EQ(ours.size(), theirs.size());
    double worst = 0;
    // The reference is rounded, so the difference is a whole number. Dithered values lie less than
    // 1.5 from the exact one and the rounded reference at most 0.5, so they differ by less than 2,
    // hence the tolerance of 1 for deeper sources.
    for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(ours[i] - std::round(theirs[i])));
    EXPECT_LE(worst, c.tolerance);
    // The summary of extremes was made on the way.
    TFrameExtremes first;
    EXPECT_TRUE(take.Extremes().KnownEntry(0, 0, first));
    // An empty text means that the summary built during the import agrees with the samples.
    EXPECT_EQ(SummaryMismatch(take, dir_.Path()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Types, SoxFileTest,
    ::testing::Values(
        TSoxCase{"Flac16", {"-r", "44100", "-b", "16", "-c", "2"}, "flac", "FLAC 16-bit 44100 Hz", 0, true},
        TSoxCase{"Flac24", {"-r", "96000", "-b", "24", "-c", "2"}, "flac", "FLAC 24-bit 96000 Hz, opened as 16-bit", 1, false},
        TSoxCase{"Wave24", {"-r", "48000", "-b", "24", "-c", "2"}, "wav", "WAVE 24-bit 48000 Hz, opened as 16-bit", 1, false},
        TSoxCase{"WaveFloat",
                 {"-r", "48000", "-e", "floating-point", "-b", "32", "-c", "1"},
                 "wav",
                 "WAVE 32-bit float 48000 Hz, opened as 16-bit",
                 1,
                 false},
        TSoxCase{"Aiff16", {"-r", "22050", "-b", "16", "-c", "2"}, "aiff", "AIFF 16-bit 22050 Hz", 0, true},
        TSoxCase{"Aiff8", {"-r", "8000", "-b", "8", "-c", "1"}, "aiff", "AIFF 8-bit 8000 Hz", 0, true},
        TSoxCase{"W64", {"-r", "44100", "-b", "16", "-c", "2"}, "w64", "W64 16-bit 44100 Hz", 0, true},
        TSoxCase{"Caf", {"-r", "32000", "-b", "16", "-c", "1"}, "caf", "CAF 16-bit 32000 Hz", 0, true},
        TSoxCase{"OggVorbis", {"-r", "44100", "-c", "2"}, "ogg", "Ogg Vorbis 44100 Hz, opened as 16-bit", 2, false}),
    [](const ::testing::TestParamInfo<TSoxCase>& info) { return std::string(info.param.name); });

class ImportTest : public ::testing::Test {
protected:
    // Makes a file in dir_ with sox and returns its path. format describes the file and synth the
    // sound, in sox's own words; a failure of sox shows up as a failed check in RunTool.
    fs::path Sox(const std::string& name, const std::vector<std::string>& format, const std::vector<std::string>& synth) {
        const fs::path file = dir_ / name;
        std::vector<std::string> make = {"/usr/bin/sox", "-n"};
        make.insert(make.end(), format.begin(), format.end());
        make.push_back(file.string());
        make.insert(make.end(), synth.begin(), synth.end());
        RunTool(make, dir_.Path());
        return file;
    }
    TTempDir dir_;
};

TEST_F(ImportTest, DitherSpansOneStepAroundTheExactValueAndRepeatsItself) {
    // 997 has no factor in common with 48000, so the sine does not repeat within the second, and
    // its 24-bit values fall on many different fractions of a 16-bit step.
    const fs::path file = Sox("deep.wav", {"-r", "48000", "-b", "24", "-c", "1"}, {"synth", "1", "sine", "997", "gain", "-6"});
    const std::vector<double> exact = Reference(file, dir_.Path());
    // Loads the file with or without dither and gives the error of each sample in 16-bit steps. A
    // failed load gives an empty list, which the size check below stops before the sums are
    // divided by its length.
    auto errors = [&](bool dither) {
        TImportOptions options;
        options.dither = dither;
        const TLoaded loaded = LoadTake(dir_.Path(), file, options);
        EXPECT_TRUE(loaded.take);
        std::vector<double> out;
        if (!loaded.take) return out;
        const std::vector<int16_t> ours = TakeSamples(*loaded.take);
        for (size_t i = 0; i < ours.size(); ++i) out.push_back(ours[i] - exact[i]);
        return out;
    };
    const std::vector<double> dithered = errors(true), rounded = errors(false);
    ASSERT_EQ(dithered.size(), exact.size());
    double sum = 0, squares = 0, worst = 0;
    for (const double e : dithered) {
        sum += e;
        squares += e * e;
        worst = std::max(worst, std::abs(e));
    }
    // Rounding after TPDF dither of ±1 step: within 1.5 steps of the exact value,
    // unbiased, with the noise power of 1/4 step² (the dither's 1/6 and the rounding's 1/12).
    EXPECT_LT(worst, 1.5);
    // With noise of about half a step, the mean of 48000 errors strays by some 0.002, so 0.02
    // leaves room for chance but catches a rounding that leans one way.
    EXPECT_NEAR(sum / double(dithered.size()), 0.0, 0.02);
    EXPECT_NEAR(squares / double(dithered.size()), 0.25, 0.03);
    // Without dither the nearest step is at most half a step away.
    for (const double e : rounded) ASSERT_LE(std::abs(e), 0.5);
    // Loads the file a third time: the dither has to start from the same state for each import, so
    // that opening a file again gives the same take.
    EXPECT_EQ(errors(true), dithered);
}

TEST_F(ImportTest, DitherLeavesSoundThatSixteenBitsHoldExactly) {
    const fs::path original = Sox("sixteen.wav", {"-r", "44100", "-b", "16", "-c", "2"}, kTwoTones);
    const fs::path silence = Sox("silence.wav", {"-r", "44100", "-b", "24", "-c", "2"}, {"trim", "0", "0.2"});
    const std::vector<int16_t> expected = SoxSamples16(original, dir_.Path());
    struct TCase {
        const char* name;
        std::vector<std::string> format;
    };
    for (const TCase& c : {TCase{"deep.wav", {"-b", "24"}}, TCase{"deep.flac", {"-b", "24"}},
                           TCase{"float.wav", {"-e", "floating-point", "-b", "32"}}, TCase{"deep.w64", {"-b", "32"}}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> convert = {"/usr/bin/sox", original.string()};
        convert.insert(convert.end(), c.format.begin(), c.format.end());
        convert.push_back((dir_ / c.name).string());
        RunTool(convert, dir_.Path());
        const TLoaded loaded = LoadTake(dir_.Path(), dir_ / c.name);
        ASSERT_TRUE(loaded.take);
        EXPECT_EQ(TakeSamples(*loaded.take), expected);
    }
    const TLoaded loaded = LoadTake(dir_.Path(), silence);
    ASSERT_TRUE(loaded.take);
    EXPECT_EQ(TakeSamples(*loaded.take), std::vector<int16_t>(size_t(loaded.take->Length()) * 2, 0));
}

TEST_F(ImportTest, SixChannelsGiveTheChosenChannels) {
    // The six channels carry six different tones, so a wrong or swapped channel cannot pass for
    // the right one.
    const fs::path file = Sox("six.wav", {"-r", "48000", "-b", "16", "-c", "6"},
                              {"synth", "0.2", "sine", "100", "sine", "200", "sine", "300", "sine", "400", "sine", "500",
                               "sine", "600", "gain", "-1"});
    const std::vector<int16_t> all = SoxSamples16(file, dir_.Path());
    const size_t frames = all.size() / 6;
    // Answers the question about channels with text and loads the file. The callback checks what
    // it is asked: the name without its directory, the number of channels, and the first two as
    // the choice offered.
    auto open = [&](const char* text) {
        TImportOptions options;
        options.askChannels = [text](const std::string& name, int channels, TChannelChoice& choice) {
            EXPECT_EQ(name, "six.wav");
            EXPECT_EQ(channels, 6);
            EXPECT_EQ(choice.pick, TChannelPick::FirstTwo);
            // The callback's result says whether to go on, and a text that does not parse would
            // therefore cancel the import.
            return ParseChannelChoice(text, choice);
        };
        return LoadTake(dir_.Path(), file, options);
    };

    TLoaded first = open("1+2");
    ASSERT_TRUE(first.take);
    EXPECT_EQ(first.source.Describe(), "WAVE 16-bit 48000 Hz, 6 channels, opened as stereo from channels 1+2");
    EXPECT_FALSE(first.source.KeepsEverything());
    std::vector<int16_t> expected;
    // Channels 1+2 are the first two samples of each frame of six.
    for (size_t f = 0; f < frames; ++f) expected.insert(expected.end(), {all[6 * f], all[6 * f + 1]});
    EXPECT_EQ(TakeSamples(*first.take), expected);

    TLoaded fourth = open("4");
    ASSERT_TRUE(fourth.take);
    EXPECT_EQ(fourth.take->Format().channels, 1);
    expected.clear();
    // Channel 4 is at index 3, as the text counts from 1.
    for (size_t f = 0; f < frames; ++f) expected.push_back(all[6 * f + 3]);
    EXPECT_EQ(TakeSamples(*fourth.take), expected);

    // sox marks the channels front left, right, centre, low frequency, back left, right.
    TLoaded mixed = open("mix");
    ASSERT_TRUE(mixed.take);
    EXPECT_EQ(mixed.source.Describe(), "WAVE 16-bit 48000 Hz, 6 channels, opened as a stereo downmix");
    const std::vector<int16_t> down = TakeSamples(*mixed.take);
    ASSERT_EQ(down.size(), 2 * frames);
    // The same weights as for a file without a channel map: left is (front left + 0.707 centre +
    // 0.707 back left) / 2.414, right likewise, and s[3], the low frequency channel, is left out.
    const double h = std::sqrt(0.5), sum = 1 + 2 * h;
    double worst = 0;
    for (size_t f = 0; f < frames; ++f) {
        const int16_t* s = &all[6 * f];
        worst = std::max(worst, std::abs(down[2 * f] - (s[0] + h * s[2] + h * s[4]) / sum));
        worst = std::max(worst, std::abs(down[2 * f + 1] - (s[1] + h * s[2] + h * s[5]) / sum));
    }
    // The mix falls between whole steps, so the limit is that of dithered rounding, 1.5 steps, not
    // equality.
    EXPECT_LT(worst, 1.5);

    // Cancelling the question opens nothing and says nothing.
    TImportOptions cancel;
    cancel.askChannels = [](const std::string&, int, TChannelChoice&) { return false; };
    // The callback returned false, so there is no take; the next check shows that this does not
    // count as an error.
    EXPECT_FALSE(LoadTake(dir_.Path(), file, cancel).take);
    EXPECT_TRUE(TestContext().errors.empty());
}

TEST_F(ImportTest, CutShortFilesOpenWhatDecodesAndSaySo) {
    struct TCase {
        const char* extension;
        std::vector<std::string> format;
    };
    const std::vector<std::string> floats = {"-e", "floating-point", "-b", "32"};
    int number = 0;
    for (const TCase& c : {TCase{"flac", {}}, TCase{"mp3", {}}, TCase{"wav", {"-b", "16"}}, TCase{"wav", {"-b", "24"}},
                           TCase{"wav", floats}, TCase{"aiff", {"-b", "16"}}, TCase{"aiff", {"-b", "24"}},
                           TCase{"w64", {"-b", "16"}}, TCase{"w64", floats}, TCase{"rf64", {}}}) {
        const std::string name = std::to_string(++number) + "." + c.extension;
        SCOPED_TRACE(name);
        TestContext().errors.clear();
        std::vector<std::string> format = {"-r", "44100", "-c", "2"};
        format.insert(format.end(), c.format.begin(), c.format.end());
        // sox writes no RF64: a WAVE file of its own becomes one.
        const bool rf64 = c.extension == std::string("rf64");
        fs::path whole = Sox("whole" + (rf64 ? name + ".wav" : name), format,
                             {"synth", "2", "sine", "440", "sine", "660", "gain", "-3"});
        if (rf64) {
            const TLoaded wave = LoadTake(dir_.Path(), whole);
            ASSERT_TRUE(wave.take);
            whole = dir_ / ("whole" + name);
            ASSERT_TRUE(WriteSoundFile(*wave.take, {TSoundFileType::Rf64, wave.take->Format()}, whole, "", nullptr, nullptr));
        }
        const TLoaded full = LoadTake(dir_.Path(), whole);
        ASSERT_TRUE(full.take);
        EXPECT_TRUE(TestContext().errors.empty()) << TestContext().errors.front();
        EXPECT_FALSE(full.source.cutShort);

        std::vector<uint8_t> bytes = ReadFileBytes(whole);
        bytes.resize(bytes.size() * 6 / 10 + 7);
        const fs::path cut = dir_ / ("cut" + name);
        WriteFileBytes(cut, bytes);
        const TLoaded part = LoadTake(dir_.Path(), cut);
        ASSERT_TRUE(part.take);
        EXPECT_EQ(TestContext().errors,
                  std::vector<std::string>{cut.string() + " was cut short: the sound before the cut is opened."});
        EXPECT_TRUE(part.source.cutShort);
        EXPECT_GT(part.take->Length(), full.take->Length() / 3);
        EXPECT_LT(part.take->Length(), full.take->Length() * 7 / 10);
        // What did decode is the start of the whole file's sound.
        const std::vector<int16_t> start = TakeSamples(*part.take), wholeSamples = TakeSamples(*full.take);
        EXPECT_TRUE(std::equal(start.begin(), start.begin() + 20000, wholeSamples.begin()));
    }
}

TEST_F(ImportTest, AWaveFileWrittenIntoAPipeIsNotCutShort) {
    // sox writing into a pipe cannot go back to give the header the sizes.
    const fs::path raw = Sox("sound.raw", {"-r", "8000", "-e", "signed", "-b", "16", "-c", "1"}, {"synth", "0.1", "sine", "440"});
    const fs::path piped = dir_ / "piped.wav";
    RunTool({"/bin/sh", "-c", "/usr/bin/sox -t raw -r 8000 -e signed -b 16 -c 1 - -t wav - <'" + raw.string() + "' >'" +
                                  piped.string() + "'"},
            dir_.Path());
    const TLoaded loaded = LoadTake(dir_.Path(), piped);
    ASSERT_TRUE(loaded.take);
    EXPECT_EQ(loaded.take->Length(), 800u);
    EXPECT_FALSE(loaded.source.cutShort);
    EXPECT_EQ(TestContext().errors, std::vector<std::string>{});
}

TEST_F(ImportTest, ATakeThatWouldPassFourGigabytesIsRefused) {
    // A W64 file whose data chunk holds 5 GB: sparse, so it takes no disk.
    const fs::path small = Sox("small.w64", {"-r", "44100", "-b", "16", "-c", "2"}, {"synth", "0.01", "sine", "440"});
    std::vector<uint8_t> bytes = ReadFileBytes(small);
    // 5368709120 bytes, past the 4294967295 that 32 bits can hold. The ull is needed because the
    // shift would overflow an int.
    const uint64_t data = 5ull << 30;
    // A chunk starts with a 16-byte GUID and an 8-byte size that counts these 24 bytes too. The
    // walk adds the size rounded up to 8, so 42 moves on by 48, until a GUID starts with the d of
    // data. The low four bytes of the size are enough in this small file.
    size_t at = 40;  // after the riff and wave GUIDs with the size; chunks are 8-byte aligned
    while (at + 24 <= bytes.size() && bytes[at] != 'd') at += size_t((GetLe32(&bytes[at + 16]) + 7) & ~7u);
    // The walk also ends when it runs out of chunks; the writes below need a data header that was
    // really found.
    ASSERT_LT(at + 24, bytes.size());
    // Writes the 64-bit size lowest byte first, with the chunk's own 24-byte header counted in.
    for (int i = 0; i < 8; ++i) bytes[at + 16 + size_t(i)] = uint8_t((data + 24) >> (8 * i));
    const uint64_t total = at + 24 + data;
    // The size of the whole file stands right after the first GUID, at byte 16, and has to agree
    // with the data chunk's.
    for (int i = 0; i < 8; ++i) bytes[16 + size_t(i)] = uint8_t(total >> (8 * i));
    const fs::path big = dir_ / "big.w64";
    WriteFileBytes(big, bytes);
    // Lengthened to the size its headers claim; otherwise the file would look cut short, which is
    // another case with another message.
    fs::resize_file(big, total);
    EXPECT_FALSE(LoadTake(dir_.Path(), big).take);
    EXPECT_EQ(TestContext().errors, std::vector<std::string>{"The take would pass 4 GB, more than a WAVE file can hold."});
}

TEST_F(ImportTest, EscapeCancelsWithoutAMessage) {
    const fs::path file = Sox("long.flac", {"-r", "44100", "-b", "16", "-c", "2"}, {"synth", "2", "sine", "440"});
    TestContext().escapeAfterKeys = 0;
    // Interrupting ends like a cancelled question about channels: no take, and no message to click
    // away.
    EXPECT_FALSE(LoadTake(dir_.Path(), file).take);
    EXPECT_TRUE(TestContext().errors.empty());
}

TEST_F(ImportTest, PlainWaveFilesStayWithTheTakesOwnReader) {
    const TPcmFormat format = TPcmFormat::Make(11025, 8, 2);
    const fs::path file = dir_ / "plain.wav";
    WriteFileBytes(file, MakeWaveImage(format, RampSamples(300, 2)));
    static int16_t number = 900;
    TSample take(TestServices(), nullptr, ++number, dir_.Path(), true, false);
    TSoundSource source;
    ASSERT_TRUE(LoadSoundFile(take, file, {}, nullptr, source));
    EXPECT_TRUE(source.nativeWave);
    EXPECT_TRUE(source.KeepsEverything());
    EXPECT_EQ(take.Store().Path(), file);  // edited in place
    EXPECT_EQ(take.Format(), format);
}

TEST_F(ImportTest, FilesThatAreNoSoundSayWhy) {
    WriteFileBytes(dir_ / "notes.txt", {'h', 'e', 'l', 'l', 'o', '\n'});
    // The same bytes under two extensions: .wav is refused as a WAVE file, while .txt gets the
    // general message, so the extension decides which reader speaks.
    WriteFileBytes(dir_ / "notes.wav", {'h', 'e', 'l', 'l', 'o', '\n'});
    for (const char* name : {"notes.txt", "notes.wav", "missing.flac"}) EXPECT_FALSE(LoadTake(dir_.Path(), dir_ / name).take);
    // The whole list is compared, so the three failures must give one message apiece, in the order
    // the files were tried. missing.flac is not written above and fails on opening.
    EXPECT_EQ(TestContext().errors,
              (std::vector<std::string>{(dir_ / "notes.txt").string() +
                                            " is not a sound file that Tamsora can read (Format not recognised).",
                                        (dir_ / "notes.wav").string() + " is not a valid WAVE file.",
                                        "Cannot open file " + (dir_ / "missing.flac").string()}));
}

}  // namespace
