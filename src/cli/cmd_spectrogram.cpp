// tamsora-cli spectrogram: the spectrogram of a range as a PGM of palette indices.
#include "cli_support.h"
#include "spectral/palette.h"
#include "spectral/spectrogram_image.h"

namespace {

// Defaults of SpectrogramAccuracy and SpectrogramBandWidth in tamso.ini.
constexpr uint32_t kDefaultAccuracy = 1;
constexpr uint32_t kDefaultBandWidth = 1;

int RunSpectrogram(TAppContext& services, const std::vector<std::string>& args) {
    TCliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, Options({{"from", "to", "accuracy", "bandwidth"}, kReadOptions}), kReadFlags, error))
        return UsageError(error);
    if (parsed.Positional().size() != 2) return UsageError("spectrogram needs FILE and OUT.pgm");
    uint32_t accuracy = kDefaultAccuracy, bandWidth = kDefaultBandWidth;
    if (parsed.Has("accuracy") && !parsed.GetUnsigned("accuracy", accuracy, error)) return UsageError(error);
    if (accuracy > 2) return UsageError("--accuracy must be 0, 1 or 2");
    if (parsed.Has("bandwidth") && !parsed.GetUnsigned("bandwidth", bandWidth, error)) return UsageError(error);
    if (bandWidth != 1 && bandWidth != 2 && bandWidth != 4) return UsageError("--bandwidth must be 1, 2 or 4");
    if (OutputOverwritesInput(services, parsed.Positional()[1], {parsed.Positional()[0]})) return kExitError;
    TCliStatusLine status;
    TCliTake take;
    if (!LoadCliTake(services, parsed.Positional()[0], parsed, take, &status, TCliTakeUse::Read)) return kExitError;
    TSample& t = *take.take;
    if (!ApplyRangeOptions(parsed, t, error)) return UsageError(error);
    if (!CheckSpectrogramRange(t)) return kExitError;
    TSpectrogramImage image;
    if (ComputeSpectrogram(t, int16_t(accuracy), int16_t(bandWidth), &status, image) !=
        TSpectrogramOutcome::Complete)
        return kExitError;
    // Grey values are the palette indices.
    return WriteCliOutput(services, parsed.Positional()[1],
                          [&](const std::filesystem::path& path) {
                              return WritePgm(services, path, int(image.width), int(image.Height()),
                                              kPaletteEntries, image.pixels);
                          })
               ? kExitOk
               : kExitError;
}

const TCliRegistrar registrar({"spectrogram",
                               "  spectrogram FILE OUT.pgm [--from FRAME --to FRAME] [--accuracy 0|1|2]\n"
                               "              [--bandwidth 1|2|4]\n"
                               "      Writes the spectrogram of the range (default: the whole take; more\n"
                               "      than 512 frames) as a binary PGM whose grey values are the palette\n"
                               "      indices 0 (-90 dB or less) ... 236 (-10 dB or more), each channel's\n"
                               "      highest band on top. Accuracy 0 very fine, 1 fine (default), 2 coarse;\n"
                               "      bandwidth 1, 2, 4: up to a half, fourth, eighth of the sampling rate.\n"
                               "      An OUT.pgm of - writes the picture to standard output.",
                               RunSpectrogram});

}  // namespace
