// The pieces of the conversions: the quantizer, the channel mixes and the file types.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formats/channel_mix.h"
#include "formats/quantizer.h"
#include "formats/resampler.h"
#include "formats/sound_file_type.h"

namespace {

TEST(QuantizerTest, RoundsClampsAndMapsNanToSilence) {
    TQuantizer plain(false);
    EXPECT_EQ(plain.To16(1.49), 1);
    // Rounding half away from zero or to even would both give −2, so this pins down which way a
    // negative half goes.
    EXPECT_EQ(plain.To16(-1.5), -1);
    EXPECT_EQ(plain.To16(40000.0), 32767);
    // Converting a double this far out of range to an integer is undefined in C++, so the clamp
    // has to come before the conversion.
    EXPECT_EQ(plain.To16(-1e300), -32768);
    EXPECT_EQ(plain.To16(std::numeric_limits<double>::infinity()), 32767);
    EXPECT_EQ(plain.To16(std::nan("")), 0);
    EXPECT_EQ(plain.To8(-32768.0), 0);
    EXPECT_EQ(plain.To8(0.0), 128);
    // To8 takes values on the 16-bit scale and gives unsigned bytes around 128. Here 32767 / 256 +
    // 128 is about 255.996, which must stop at 255, as 256 does not fit a byte.
    EXPECT_EQ(plain.To8(32767.0), 255);
    TQuantizer dithered(true);
    for (int i = 0; i < 10000; ++i) {
        // Dither of up to one step either way moves 100.25 to between 99.25 and 101.25, which
        // rounds to 99, 100 or 101, so the limits hold for whatever the dither draws.
        const int16_t v = dithered.To16(100.25);
        ASSERT_GE(v, 99);
        ASSERT_LE(v, 101);
    }
    EXPECT_EQ(dithered.To16(std::nan("")), 0);
}

TEST(ChannelMixTest, ChoicesAndDownmixWeights) {
    TChannelChoice choice;
    EXPECT_TRUE(ParseChannelChoice("mix", choice));
    EXPECT_EQ(choice.pick, TChannelPick::Downmix);
    EXPECT_TRUE(ParseChannelChoice("3", choice));
    EXPECT_EQ(choice.pick, TChannelPick::One);
    // The text counts channels from 1, the field from 0.
    EXPECT_EQ(choice.channel, 2);
    // The mixes below go on using choice, so a refused text must leave it at channel index 2.
    for (const char* bad : {"", "0", "x", "2x", "1+3"}) EXPECT_FALSE(ParseChannelChoice(bad, choice)) << bad;

    // Two channels or fewer are taken as they are, whatever the choice.
    EXPECT_TRUE(MakeChannelMix(2, choice, {}).IsIdentity(2));
    EXPECT_TRUE(MakeChannelMix(1, choice, {}).IsIdentity(1));
    const TChannelMix one = MakeChannelMix(6, choice, {});
    EXPECT_EQ(one.outputs, 1);
    EXPECT_EQ(one.picks, std::vector<int>{2});

    // 5.1 without a channel map: L R C LFE BL BR.
    const TChannelMix mix = MakeChannelMix(6, {TChannelPick::Downmix, 0}, {});
    // One row of six source weights for the left output, then one for the right, hence the 6 + s
    // below.
    ASSERT_EQ(mix.weights.size(), 12u);
    // Dividing by the sum, about 2.414, makes each row add up to 1 (0.414 + 0.293 + 0.293), so
    // full scale on the sources cannot overflow the output. The low frequency channel gets no
    // weight.
    const double h = std::sqrt(0.5), sum = 1 + 2 * h;
    const std::vector<double> left = {1 / sum, 0, h / sum, 0, h / sum, 0};
    const std::vector<double> right = {0, 1 / sum, h / sum, 0, 0, h / sum};
    for (size_t s = 0; s < 6; ++s) {
        EXPECT_NEAR(mix.weights[s], left[s], 1e-12) << s;
        EXPECT_NEAR(mix.weights[6 + s], right[s], 1e-12) << s;
    }
}

TEST(SoundFileTypeTest, ExtensionsKeysAndRates) {
    EXPECT_EQ(TypeFromExtension("Song.FLAC"), TSoundFileType::Flac);
    EXPECT_EQ(TypeFromExtension("a.oga"), TSoundFileType::OggVorbis);
    EXPECT_EQ(TypeFromExtension("a.aif"), TSoundFileType::Aiff);
    EXPECT_EQ(TypeFromExtension("a.RF64"), TSoundFileType::Rf64);
    EXPECT_EQ(TypeFromExtension("a.caf"), TSoundFileType::Caf);
    EXPECT_EQ(TypeFromExtension("a.raw"), std::nullopt);
    EXPECT_EQ(TypeFromExtension("noextension"), std::nullopt);
    EXPECT_EQ(TypeFromKey("Vorbis"), TSoundFileType::OggVorbis);
    EXPECT_EQ(RateForType(TSoundFileType::Opus, 44100), 48000u);
    EXPECT_EQ(RateForType(TSoundFileType::Opus, 11025), 12000u);
    EXPECT_EQ(RateForType(TSoundFileType::Opus, 96000), 48000u);
    EXPECT_EQ(RateForType(TSoundFileType::Mp3, 22050), 22050u);
    EXPECT_EQ(RateForType(TSoundFileType::Flac, 96000), 96000u);
    EXPECT_EQ(TypeRatesText(TSoundFileType::Flac), "");
}

TEST(ResamplerTest, RatesFurtherApartThanOneStepConvertInBoundedPieces) {
    // 1000 Hz to 999999999 Hz takes two steps (one libsoxr conversion fails);
    // 0.04 s of 50 Hz is 2 cycles.
    THighQualityResampler resampler(1000, 999999999, 1);
    ASSERT_TRUE(resampler.Valid());
    std::vector<float> input;
    for (int n = 0; n < 40; ++n) input.push_back(float(0.5 * std::sin(2 * M_PI * 50 * n / 1000.0)));
    constexpr size_t kRoom = 4096;
    size_t given = 0, frames = 0, crossings = 0;
    bool positive = false;
    std::vector<float> output;
    while (true) {
        size_t used = 0;
        output.clear();
        ASSERT_TRUE(resampler.Process(given < input.size() ? input.data() + given : nullptr, input.size() - given, used,
                                      kRoom, output));
        ASSERT_LE(output.size(), kRoom);
        // Draining (all input given) ends when nothing more comes out.
        if (output.empty() && given == input.size()) break;
        given += used;
        for (const float v : output) {
            if (positive ? v < -0.1f : v > 0.1f) ++crossings;
            if (std::abs(v) > 0.1f) positive = v > 0;
        }
        frames += output.size();
    }
    EXPECT_NEAR(double(frames), 40 * 999999.999, 1e3);
    EXPECT_NEAR(double(crossings), 4, 1);
}

}  // namespace
