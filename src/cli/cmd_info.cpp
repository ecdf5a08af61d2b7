// tamsora-cli info FILE
#include <cstdio>

#include "cli_support.h"

namespace {

constexpr int kSmpteFramesPerSecond = 25;

int RunInfo(const std::vector<std::string>& argv) {
    TCliArgs args;
    std::string error;
    if (!args.Parse(argv, {}, {}, error)) return UsageError(error);
    if (args.Positional().size() != 1) return UsageError("info needs exactly one FILE");
    TCliStatusLine status;
    TCliTake take;
    if (!LoadCliTake(args.Positional()[0], take, &status, TCliTakeUse::Read)) return kExitError;
    const TSample& t = *take.take;
    std::printf("rate: %u\nchannels: %u\nbits: %u\nframes: %u\nlength: %s\n", t.Format().samplesPerSec,
                t.Format().channels, t.Format().bitsPerSample, t.Length(),
                t.FormatSmpte(t.Length(), kSmpteFramesPerSecond).c_str());
    return kExitOk;
}

const TCliRegistrar registrar({"info", "  info FILE\n      prints rate, channels, bits, frames and the SMPTE length (25 fps)", RunInfo});

}  // namespace
