// Takes written in every type, read back by sox (and opusdec for Opus).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/file_transfer.h"
#include "core/temp_dir.h"
#include "formats/sound_writer.h"
#include "formats_test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRate = 44100;
// Half a second at kRate. Frames are counted per channel, so a stereo take of this length holds
// 44100 values.
constexpr uint32_t kFrames = 22050;

// 1 kHz on the left, 1.5 kHz on the right, half scale.
std::vector<int16_t> Tones(uint32_t frames, uint32_t rate, double left = 1000, double right = 1500) {
    // The values come out interleaved, left then right for each frame, so the result has 2 ×
    // frames entries. Frame 0 is 0 on both channels because the sine starts at phase zero.
    std::vector<int16_t> samples;
    for (uint32_t f = 0; f < frames; ++f)
        for (const double hz : {left, right})
            samples.push_back(int16_t(std::lround(16000 * std::sin(2 * M_PI * hz * f / rate))));
    return samples;
}

// Of the middle half, away from where the tone starts and stops.
double Rms(const std::vector<int16_t>& samples) {
    // Sums over the interleaved values of both channels together. For 44100 values the window runs
    // from 11025 up to, but not including, 33075. Fewer than two values make an empty window, and
    // the max with 1 then turns 0 / 0 into a result of 0.
    double sum = 0;
    const size_t from = samples.size() / 4, to = samples.size() * 3 / 4;
    for (size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(std::max<size_t>(to - from, 1)));
}

// Gives each test a fresh 16-bit stereo take of the two tones in its own directory. dir_ is
// declared before take_, so the take is destroyed while its directory object still exists.
class WriterTest : public ::testing::Test {
protected:
    void SetUp() override { take_ = MakeTake(dir_.Path(), TPcmFormat::Make(kRate, 16, 2), Tones(kFrames, kRate)); }
    // The defaults ask for no note and linear conversion, so a test names only what it varies. A
    // test that needs HighQuality has to pass nullptr for the note first.
    bool Write(TSoundFileType type, const TPcmFormat& format, const fs::path& target, std::string* note = nullptr,
               TRateConversion conversion = TRateConversion::Linear) {
        return WriteSoundFile(*take_, {type, format, 0.5, conversion}, target, "Exporting", nullptr, note);
    }
    TTempDir dir_;
    std::unique_ptr<TSample> take_;
};

struct TLosslessCase {
    TSoundFileType type;
    const char* extension;
    // The type name soxi is expected to print, kept apart from the extension because the two can
    // differ: "wav" and "wave" would not match.
    const char* soxType;
    uint16_t bits;
};

// GoogleTest finds this overload by the argument's type and shows, say, "flac 16" for a failing
// case instead of the struct's raw bytes.
void PrintTo(const TLosslessCase& c, std::ostream* out) { *out << c.extension << " " << c.bits; }

// WriterTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class LosslessTest : public WriterTest, public ::testing::WithParamInterface<TLosslessCase> {};

TEST_P(LosslessTest, SoxReadsTheSameSamples) {
    const TLosslessCase& c = GetParam();
    const fs::path file = dir_ / (std::string("out.") + c.extension);
    // Rate and channel count equal the take's, so the sample depth is all that can change the
    // values compared below.
    ASSERT_TRUE(Write(c.type, TPcmFormat::Make(kRate, c.bits, 2), file));
    EXPECT_EQ(Soxi("t", file, dir_.Path()), c.soxType);
    // soxi counts samples per channel here, hence kFrames and not twice that number.
    EXPECT_EQ(Soxi("s", file, dir_.Path()), std::to_string(kFrames));
    EXPECT_EQ(Soxi("b", file, dir_.Path()), std::to_string(c.bits));
    // The mask for 8 bits rounds towards minus infinity: 16000 is 0x3E80 and becomes 0x3E00,
    // 15872, while -1 is 0xFFFF and becomes 0xFF00, -256. A writer that rounded to nearest or
    // added dither would fail the comparison.
    std::vector<int16_t> expected = TakeSamples(*take_);
    // 8 bits keep each sample's high byte.
    if (c.bits == 8)
        for (int16_t& v : expected) v = int16_t(uint16_t(v) & 0xFF00);
    EXPECT_EQ(SoxSamples16(file, dir_.Path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Types, LosslessTest,
                         ::testing::Values(TLosslessCase{TSoundFileType::Flac, "flac", "flac", 16},
                                           TLosslessCase{TSoundFileType::Flac, "flac", "flac", 8},
                                           TLosslessCase{TSoundFileType::Aiff, "aiff", "aiff", 16},
                                           TLosslessCase{TSoundFileType::Aiff, "aiff", "aiff", 8},
                                           TLosslessCase{TSoundFileType::W64, "w64", "w64", 16},
                                           TLosslessCase{TSoundFileType::Wave, "wav", "wav", 16},
                                           TLosslessCase{TSoundFileType::Wave, "wav", "wav", 8}));

TEST_F(WriterTest, LossyFilesKeepTheLengthAndTheTones) {
    struct TCase {
        TSoundFileType type;
        const char* extension;
        uint32_t rate;     // that the file holds
        // For MP3 this is 2 × 1152 + 576 = 2880 frames, because the codec works in whole blocks
        // and the decoded length need not match the input's.
        uint32_t padding;  // frames the codec may add or drop
    };
    for (const TCase& c : {TCase{TSoundFileType::OggVorbis, "ogg", 44100, 0},
                           TCase{TSoundFileType::Mp3, "mp3", 44100, 2 * 1152 + 576},
                           TCase{TSoundFileType::Opus, "opus", 48000, 960}}) {
        SCOPED_TRACE(c.extension);
        const fs::path file = dir_ / (std::string("out.") + c.extension);
        std::string note;
        // All three types get the same 44100 Hz request. Opus has no such rate, so that file must
        // come out at 48000 Hz and the note must say so; the other two must leave the note empty.
        ASSERT_TRUE(Write(c.type, TPcmFormat::Make(kRate, 16, 2), file, &note));
        fs::path decoded = file;
        if (c.type == TSoundFileType::Opus) {
            EXPECT_EQ(note, "Opus files hold 8000, 12000, 16000, 24000 or 48000 Hz: written at 48000 Hz.");
            decoded = dir_ / "opus.wav";
            // Opus goes through opusdec into a WAVE file first, and the checks below then read
            // that file with sox like the others.
            RunTool({"/usr/bin/opusdec", "--quiet", file.string(), decoded.string()}, dir_.Path());
        } else {
            EXPECT_EQ(note, "");
        }
        EXPECT_EQ(Soxi("r", decoded, dir_.Path()), std::to_string(c.rate));
        const std::vector<int16_t> samples = SoxSamples16(decoded, dir_.Path());
        // For Opus 22050 × 48000 / 44100 = 24000 frames are expected; the other two keep 22050.
        // The extra 1.0 in the tolerance allows for rounding in the rate conversion.
        const double expectedFrames = double(kFrames) * c.rate / kRate;
        EXPECT_NEAR(double(samples.size() / 2), expectedFrames, c.padding + 1.0);
        // The rate must be the decoded file's. Opus samples read as 44100 Hz would put the 1000 Hz
        // tone near 919 Hz, outside the tolerance of 10. Different tones on the two channels also
        // expose swapped channels.
        EXPECT_NEAR(PeakFrequency(samples, 2, 0, c.rate), 1000, 10);
        EXPECT_NEAR(PeakFrequency(samples, 2, 1, c.rate), 1500, 10);
    }
}

// The level in dB of a 440 Hz sine fitted to the middle half of one channel
// over what is left when it is taken away.
double ToneSnr(const std::vector<int16_t>& samples, int channel, uint32_t rate) {
    const size_t frames = samples.size() / 2, from = frames / 4, to = frames * 3 / 4;
    double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
    for (size_t n = from; n < to; ++n) {
        const double s = std::sin(2 * M_PI * 440 * double(n) / rate), c = std::cos(2 * M_PI * 440 * double(n) / rate);
        const double x = samples[2 * n + size_t(channel)];
        ss += s * s, sc += s * c, cc += c * c, xs += x * s, xc += x * c;
    }
    const double det = ss * cc - sc * sc, a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
    double tone = 0, rest = 0;
    for (size_t n = from; n < to; ++n) {
        const double fit = a * std::sin(2 * M_PI * 440 * double(n) / rate) + b * std::cos(2 * M_PI * 440 * double(n) / rate);
        const double error = samples[2 * n + size_t(channel)] - fit;
        tone += fit * fit, rest += error * error;
    }
    return 10 * std::log10(tone / std::max(rest, 1e-9));
}

TEST_F(WriterTest, StereoMp3KeepsTheToneAndTheSilentChannelAndIsRepeatable) {
    take_ = MakeTake(dir_.Path(), TPcmFormat::Make(kRate, 16, 2), Tones(kFrames, kRate, 440, 0));
    ASSERT_TRUE(Write(TSoundFileType::Mp3, take_->Format(), dir_ / "tone.mp3"));
    RunTool({"/usr/bin/mpg123", "--quiet", "-w", (dir_ / "mpg123.wav").string(), (dir_ / "tone.mp3").string()},
            dir_.Path());
    for (const fs::path& decoded : {dir_ / "mpg123.wav", dir_ / "tone.mp3"}) {
        SCOPED_TRACE(decoded.filename());
        const std::vector<int16_t> samples = SoxSamples16(decoded, dir_.Path());
        ASSERT_GT(samples.size(), kFrames);
        EXPECT_GT(ToneSnr(samples, 0, kRate), 30);
        int16_t loudest = 0;
        for (size_t i = 1; i < samples.size(); i += 2) loudest = std::max<int16_t>(loudest, int16_t(std::abs(samples[i])));
        EXPECT_LE(loudest, 8);
    }
    ASSERT_TRUE(Write(TSoundFileType::Mp3, take_->Format(), dir_ / "again.mp3"));
    EXPECT_EQ(ReadFileBytes(dir_ / "again.mp3"), ReadFileBytes(dir_ / "tone.mp3"));
}

TEST_F(WriterTest, TodaysConversionGivesEveryTypeTheSamplesOfTheWaveExport) {
    // Half the take's rate and one channel instead of two, so both rate and channel conversion
    // have to agree between the two paths.
    const TPcmFormat format = TPcmFormat::Make(22050, 16, 1);
    ASSERT_TRUE(take_->Export(format, dir_ / "export.wav", nullptr));
    ASSERT_TRUE(Write(TSoundFileType::Flac, format, dir_ / "export.flac"));
    // Compared as decoded samples, since the two containers differ in their bytes.
    EXPECT_EQ(SoxSamples16(dir_ / "export.flac", dir_.Path()), SoxSamples16(dir_ / "export.wav", dir_.Path()));
    // A WAVE file with today's conversion is the Export itself, byte for byte.
    ASSERT_TRUE(Write(TSoundFileType::Wave, format, dir_ / "again.wav"));
    EXPECT_EQ(ReadFileBytes(dir_ / "again.wav"), ReadFileBytes(dir_ / "export.wav"));
}

TEST_F(WriterTest, HighQualityConversionKeepsToneAndLengthAndStopsAliases) {
    ASSERT_TRUE(Write(TSoundFileType::Wave, TPcmFormat::Make(48000, 16, 2), dir_ / "up.wav", nullptr,
                      TRateConversion::HighQuality));
    const std::vector<int16_t> up = SoxSamples16(dir_ / "up.wav", dir_.Path());
    // 22050 × 48000 / 44100 gives 24000 frames; two frames of slack cover the resampler's rounding
    // at the ends.
    EXPECT_NEAR(double(up.size() / 2), kFrames * 48000.0 / kRate, 2);
    EXPECT_NEAR(PeakFrequency(up, 2, 0, 48000), 1000, 10);
    // A 44-byte header followed by two bytes per value and nothing else. up.size() counts the
    // values of both channels, so it needs no further factor for stereo.
    EXPECT_EQ(ReadFileBytes(dir_ / "up.wav").size(), 44 + up.size() * 2);

    // 15 kHz cannot be held at 22050 Hz: linear interpolation folds it back
    // to 7050 Hz at full strength, libsoxr filters it out.
    take_ = MakeTake(dir_.Path(), TPcmFormat::Make(kRate, 16, 2), Tones(kFrames, kRate, 15000, 15000));
    const TPcmFormat down = TPcmFormat::Make(22050, 16, 2);
    ASSERT_TRUE(Write(TSoundFileType::Wave, down, dir_ / "linear.wav"));
    ASSERT_TRUE(Write(TSoundFileType::Wave, down, dir_ / "high.wav", nullptr, TRateConversion::HighQuality));
    // A sine of amplitude 16000 has an RMS of about 11314. The folded tone must stay above 5000,
    // which shows that this input really provokes aliasing and that the next check means
    // something.
    EXPECT_GT(Rms(SoxSamples16(dir_ / "linear.wav", dir_.Path())), 5000);
    // 20 is about 55 dB below the input's RMS. Rms skips the outer quarters, where the filter
    // still responds to the tone's abrupt start and end.
    EXPECT_LT(Rms(SoxSamples16(dir_ / "high.wav", dir_.Path())), 20);
}

TEST_F(WriterTest, AFailedOrCancelledWriteLeavesTheTargetAsItWas) {
    const fs::path target = dir_ / "kept.flac";
    // A target with known contents lets the end of the test tell an untouched file from one that
    // was truncated or replaced.
    WriteFileBytes(target, {'o', 'l', 'd'});
    // FLAC holds no rate this high.
    EXPECT_FALSE(Write(TSoundFileType::Flac, TPcmFormat::Make(999999999, 16, 2), target));
    // Fatal on a mismatch, because the next line indexes errors[0].
    ASSERT_EQ(TestContext().errors.size(), 1u);
    // rfind with position 0 can match only at the start, so a result of 0 means the message begins
    // with this text; whatever follows it is left open.
    EXPECT_EQ(TestContext().errors[0].rfind("Cannot write to file " + target.string(), 0), 0u) << TestContext().errors[0];
    // Emptied so that the cancelled write below can be shown to add no message: a failure is
    // reported, a cancel is silent.
    TestContext().errors.clear();
    TestContext().escapeAfterKeys = 0;
    EXPECT_FALSE(Write(TSoundFileType::Flac, take_->Format(), target));
    EXPECT_TRUE(TestContext().errors.empty());
    EXPECT_EQ(ReadFileBytes(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    // The take, its state file, its two summary files and the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 5);
}

TEST_F(WriterTest, AWaveFilePastFourGigabytesIsRefused) {
    // 1.1 s at 999999999 Hz, 4 bytes a frame.
    take_ = MakeTake(dir_.Path(), TPcmFormat::Make(kRate, 16, 2), Tones(50000, kRate));
    // 50000 / 44100 s × 999999999 Hz × 4 bytes is about 4.54 × 10^9, above 2^32 = 4294967296. The
    // fixture's half-second take would come to only about 2 × 10^9 bytes, hence the longer one.
    EXPECT_FALSE(Write(TSoundFileType::Wave, TPcmFormat::Make(999999999, 16, 2), dir_ / "huge.wav", nullptr,
                       TRateConversion::HighQuality));
    EXPECT_EQ(TestContext().errors, std::vector<std::string>{"The take would pass 4 GB, more than a WAVE file can hold."});
    // A refusal must not leave even an empty or partial file behind.
    EXPECT_FALSE(fs::exists(dir_ / "huge.wav"));
}

TEST_F(WriterTest, SavingInAnotherTypeLeavesTheTakeUnmodifiedAndWaveGoesThroughTheTakesOwnSave) {
    // Set first so that the check after saving can see the flag being cleared.
    take_->SetModified(true);
    ASSERT_TRUE(SaveSoundFile(*take_, TSoundFileType::Flac, 0.5, dir_ / "saved.flac", nullptr, nullptr));
    EXPECT_FALSE(take_->IsModified());
    EXPECT_EQ(SoxSamples16(dir_ / "saved.flac", dir_.Path()), TakeSamples(*take_));
    ASSERT_TRUE(SaveSoundFile(*take_, TSoundFileType::Wave, 0.5, dir_ / "saved.wav", nullptr, nullptr));
    // The expected image is built from freshly computed tones, not from the take, so a save that
    // altered the take's samples would show up here.
    EXPECT_EQ(ReadFileBytes(dir_ / "saved.wav"), MakeWaveImage(take_->Format(), Tones(kFrames, kRate)));
}

TEST_F(WriterTest, AWaveTakeEditedInPlaceAndSavedInAnotherTypeLeavesItsWaveFileAlone) {
    const fs::path wave = dir_ / "direct.wav";
    const std::vector<uint8_t> image = MakeWaveImage(TPcmFormat::Make(kRate, 16, 2), Tones(kFrames, kRate));
    WriteFileBytes(wave, image);
    TSample take(TestServices(), nullptr, ClaimTestTakeNumber(dir_.Path()), dir_.Path(), true, false);
    ASSERT_TRUE(take.Load(wave, nullptr));
    ASSERT_EQ(take.Store().Path(), wave);
    ASSERT_TRUE(SaveSoundFile(take, TSoundFileType::Flac, 0.5, dir_ / "saved.flac", nullptr, nullptr));
    take.Mark().Push(0, kFrames / 2);
    ASSERT_TRUE(take.MuteRange(nullptr));
    EXPECT_EQ(ReadFileBytes(wave), image);
    ASSERT_TRUE(SaveSoundFile(take, TSoundFileType::Flac, 0.5, dir_ / "saved.flac", nullptr, nullptr));
    std::vector<int16_t> muted = Tones(kFrames, kRate);
    std::fill(muted.begin(), muted.begin() + kFrames, 0);
    EXPECT_EQ(SoxSamples16(dir_ / "saved.flac", dir_.Path()), muted);
}

}  // namespace
