// tamsora-cli spectrum: the 1024-point spectrum at a frame, as text.
#include <cstdio>

#include "cli_support.h"
#include "spectral/level_mapping.h"
#include "spectral/spectrum.h"

namespace {

int RunSpectrum(TAppContext& services, const std::vector<std::string>& args) {
    TCliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, Options({{"at"}, kReadOptions}), kReadFlags, error)) return UsageError(error);
    if (parsed.Positional().size() != 1) return UsageError("spectrum needs exactly one FILE");
    uint32_t at = 0;
    if (parsed.Has("at") && !parsed.GetUnsigned("at", at, error)) return UsageError(error);
    TCliStatusLine status;
    TCliTake take;
    if (!LoadCliTake(services, parsed.Positional()[0], parsed, take, &status, TCliTakeUse::Read)) return kExitError;
    TSample& t = *take.take;
    if (at > t.Length())
        return UsageError("--at " + std::to_string(at) + " lies past the take of " + std::to_string(t.Length()) +
                          " frames");
    t.Mark().Push(at, t.Length());
    TSpectrum spectrum;
    if (!ComputeSpectrum(t, spectrum)) return kExitError;
    for (uint16_t ch = 0; ch < spectrum.channels; ++ch) {
        std::printf("channel %u\n", unsigned(ch));
        for (uint32_t k = 0; k < kSpectrumPoints; ++k)
            std::printf("%u %.2f\n", k, double(LevelDb(spectrum.magnitude[ch][k])));
    }
    return kExitOk;
}

const TCliRegistrar registrar({"spectrum",
                               "  spectrum FILE [--at FRAME]\n"
                               "      Prints, per channel (after a \"channel N\" line), the level of every bin\n"
                               "      of the Hamming-windowed 1024-point spectrum at FRAME (default 0) as\n"
                               "      \"bin level_dB\" lines, 20*log10 of the magnitude (-inf for none); the\n"
                               "      block moves back to end with the take when it would reach past it.",
                               RunSpectrum});

}  // namespace
