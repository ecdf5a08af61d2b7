// tamsora-cli waveform: a stretch of a take drawn as the sample window draws it, into a PGM.
#include "cli_support.h"
#include "view/waveform_image.h"

namespace {

// The largest width and height accepted.
constexpr uint32_t kMaxSide = 65535;

int RunWaveform(TAppContext& services, const std::vector<std::string>& args) {
    TCliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, Options({{"from", "to", "width", "height"}, kReadOptions}), kReadFlags, error))
        return UsageError(error);
    if (parsed.Positional().size() != 2) return UsageError("waveform needs FILE and OUT.pgm");
    if (!parsed.Has("width") || !parsed.Has("height")) return UsageError("waveform needs --width and --height");
    uint32_t width = 0, height = 0;
    if (!parsed.GetUnsigned("width", width, error) || !parsed.GetUnsigned("height", height, error))
        return UsageError(error);
    if (width < 1 || width > kMaxSide) return UsageError("--width must be 1 to " + std::to_string(kMaxSide));
    if (height < 1 || height > kMaxSide) return UsageError("--height must be 1 to " + std::to_string(kMaxSide));
    if (OutputOverwritesInput(services, parsed.Positional()[1], {parsed.Positional()[0]})) return kExitError;
    TCliStatusLine status;
    TCliTake take;
    if (!LoadCliTake(services, parsed.Positional()[0], parsed, take, &status, TCliTakeUse::Read)) return kExitError;
    TSample& t = *take.take;
    if (height < t.Format().channels) return UsageError("--height must give every channel a row");
    if (!ApplyRangeOptions(parsed, t, error)) return UsageError(error);
    if (t.Mark().Length() == 0) return UsageError("the range to draw is empty");
    TWaveformImage image{int(width), int(height)};
    if (!DrawWaveformImage(t, t.Mark().From(), t.Mark().To(), image)) return kExitError;
    return WriteCliOutput(services, parsed.Positional()[1],
                          [&](const std::filesystem::path& path) {
                              return WritePgm(services, path, image.Width(), image.Height(), kImageBackground,
                                              image.Pixels());
                          })
               ? kExitOk
               : kExitError;
}

const TCliRegistrar registrar({"waveform",
                               "  waveform FILE OUT.pgm --width W --height H [--from FRAME --to FRAME]\n"
                               "      Draws the range (default: the whole take) as the sample window does,\n"
                               "      every column showing exactly the lowest and highest sample of its\n"
                               "      frames, into a binary PGM of W x H: 255 background, 0 the waveform,\n"
                               "      128 the columns that reach full scale (clipping); the channels stacked\n"
                               "      from the top, each H / channels high with its baseline in the middle.\n"
                               "      An OUT.pgm of - writes the picture to standard output.",
                               RunWaveform});

}  // namespace
