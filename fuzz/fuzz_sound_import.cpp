// Opening any file through libsndfile into a take, then writing what opened
// as FLAC and opening that again: every take must hold whole frames of its
// own format, and the FLAC round trip must give back the same samples (in
// 8 or 16 bits, what FLAC files hold here). The
// first byte picks the channels kept of a file of more than two and the
// name's extension (which decides who reports a file nobody reads).
#include <cstdlib>

#include "core/file_transfer.h"
#include "core/sample.h"
#include "formats/sound_import.h"
#include "formats/sound_writer.h"
#include "fuzz_support.h"

namespace {

std::vector<int16_t> Samples(TSample& take) {
    std::vector<int16_t> samples;
    if (!take.Store().Open()) std::abort();
    for (uint32_t f = 0; f < take.Length(); ++f)
        for (int c = 0; c < take.Format().channels; ++c) samples.push_back(take.ReadSample(f, c));
    take.Store().Close();
    return samples;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t selector = size > 0 ? data[0] : 0;
    static const char* const kNames[] = {"input.flac", "input.wav", "input.mp3", "input"};
    const auto path = WriteFuzzInput(data, size, kNames[selector & 3]);
    TImportOptions options;
    options.dither = (selector & 4) != 0;
    options.askChannels = [selector](const std::string&, int channels, TChannelChoice& choice) {
        const int pick = (selector >> 3) % 3;
        choice = pick == 0 ? TChannelChoice{TChannelPick::FirstTwo, 0}
               : pick == 1 ? TChannelChoice{TChannelPick::Downmix, 0}
                           : TChannelChoice{TChannelPick::One, (selector >> 5) % channels};
        return true;
    };
    TSample take(FuzzServices(), nullptr, 1, FuzzDir(), false, false);
    TSoundSource source;
    if (!LoadSoundFile(take, path, options, nullptr, source)) return 0;
    const TPcmFormat& format = take.Format();
    if (!IsUsableTakeFormat(format) || take.Length() == 0 || !(format == source.takeFormat) ||
        take.DataBytes() != take.Length() * format.blockAlign || FileSizeOf(take.Store().Path()) < take.DataBytes() + 44u)
        std::abort();
    // Large takes would make every run slow; the opening is what is fuzzed.
    if (take.Length() > 100000 || format.samplesPerSec > 655350) return 0;
    const auto flac = FuzzDir() / "again.flac";
    if (!WriteSoundFile(take, {TSoundFileType::Flac, format, 0.5, TRateConversion::Linear}, flac, "", nullptr, nullptr))
        return 0;
    TSample again(FuzzServices(), nullptr, 2, FuzzDir(), false, false);
    TSoundSource written;
    const TPcmFormat& read = again.Format();
    // FLAC holds a take of other bits than 8 or 16 in the next of the two.
    const uint16_t bits = format.bitsPerSample <= 8 ? 8 : 16;
    if (!LoadSoundFile(again, flac, {}, nullptr, written) || read.samplesPerSec != format.samplesPerSec ||
        read.channels != format.channels || read.bitsPerSample != bits || Samples(again) != Samples(take))
        std::abort();
    return 0;
}
