// tamsora-cli info FILE
#include <cmath>
#include <cstdio>
#include <limits>

#include "cli_support.h"
#include "effects/loudness.h"

namespace {

constexpr int kSmpteFramesPerSecond = 25;

int RunInfo(const std::vector<std::string>& argv) {
    TCliArgs args;
    std::string error;
    if (!args.Parse(argv, {}, {}, error)) return UsageError(error);
    if (args.Positional().size() != 1) return UsageError("info needs exactly one FILE");
    TCliStatusLine status;
    TCliTake take;
    if (!LoadCliTake(args.Positional()[0], take, &status)) return kExitError;
    TSample& t = *take.take;
    std::printf("rate: %u\nchannels: %u\nbits: %u\nframes: %u\nlength: %s\n", t.Format().samplesPerSec,
                t.Format().channels, t.Format().bitsPerSample, t.Length(),
                t.FormatSmpte(t.Length(), kSmpteFramesPerSecond).c_str());
    TLoudness loudness;
    if (!MeasureLoudness(t, true, &status, loudness)) return kExitError;
    status.EndLine();
    if (!loudness.measured) {
        std::printf("loudness: unknown\ntrue peak: unknown\n");
        return kExitOk;
    }
    const double truePeak = loudness.truePeak > 0 ? 20 * std::log10(loudness.truePeak)
                                                  : -std::numeric_limits<double>::infinity();
    std::printf("loudness: %.1f LUFS\ntrue peak: %.1f dBTP\n", loudness.integrated, truePeak);
    return kExitOk;
}

const TCliRegistrar registrar({"info", "  info FILE\n      prints rate, channels, bits, frames, the SMPTE length (25 fps), and the\n"
                                "      integrated loudness (EBU R128, -inf when silent or shorter than 0.4 s)\n"
                                "      and true peak of all channels", RunInfo});

}  // namespace
