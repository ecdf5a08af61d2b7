// tamsora-cli export IN OUT --rate R --bits 8|16 --channels 1|2 [--quality linear|high] [--format TYPE]
#include "cli_support.h"
#include "formats/sound_writer.h"

namespace {

int RunExport(TAppContext& services, const std::vector<std::string>& argv) {
    TCliArgs args;
    std::string error;
    if (!args.Parse(argv, Options({{"rate", "bits", "channels", "quality"}, kReadOptions, kWriteOptions}), kReadFlags,
                    error))
        return UsageError(error);
    if (args.Positional().size() != 2) return UsageError("export needs IN and OUT");
    uint32_t rate = 0, bits = 0, channels = 0;
    if (!args.Has("rate") || !args.Has("bits") || !args.Has("channels"))
        return UsageError("export needs --rate, --bits and --channels");
    if (!args.GetUnsigned("rate", rate, error) || !args.GetUnsigned("bits", bits, error) ||
        !args.GetUnsigned("channels", channels, error))
        return UsageError(error);
    if (rate == 0 || rate > kMaxSamplingRate || (bits != 8 && bits != 16) || (channels != 1 && channels != 2))
        return UsageError("export needs a rate from 1 to 999999999 Hz, --bits 8 or 16 and --channels 1 or 2");
    const std::string quality = args.Get("quality", "high");
    if (quality != "linear" && quality != "high") return UsageError("--quality takes linear or high");
    TWriteChoice choice;
    const std::string& out = args.Positional()[1];
    if (!OutputType(args, out, choice.type, error) || !EncodingQuality(args, choice.quality, error))
        return UsageError(error);
    choice.format = TPcmFormat::Make(rate, uint16_t(bits), uint16_t(channels));
    choice.conversion = quality == "high" ? TRateConversion::HighQuality : TRateConversion::Linear;
    TCliStatusLine status;
    TCliTake take;
    if (!LoadCliTake(services, args.Positional()[0], args, take, &status, TCliTakeUse::Read)) return kExitError;
    return WriteCliOutput(services, out,
                          [&](const std::filesystem::path& path) {
                              std::string note;
                              const bool written = WriteSoundFile(
                                  *take.take, choice, path, "Exporting (press escape to cancel) ", &status, &note);
                              if (written) PrintNote(note);
                              return written;
                          })
               ? kExitOk
               : kExitError;
}

const TCliRegistrar registrar({"export",
                               "  export IN OUT --rate R --bits 8|16 --channels 1|2 [--quality linear|high]\n"
                               "         [--format TYPE] [--encoding-quality 0-10]\n"
                               "      converts IN to another rate, resolution or channel count; the rate with\n"
                               "      libsoxr's filters (--quality high, the default, as the desktop's Export)\n"
                               "      or by linear interpolation (--quality linear, which lets aliases through)",
                               RunExport});

}  // namespace
