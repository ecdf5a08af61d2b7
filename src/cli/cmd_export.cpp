// tamsora-cli export IN OUT --rate R --bits 8|16 --channels 1|2
#include "cli_support.h"

namespace {

int RunExport(const std::vector<std::string>& argv) {
    TCliArgs args;
    std::string error;
    if (!args.Parse(argv, {"rate", "bits", "channels"}, {}, error)) return UsageError(error);
    if (args.Positional().size() != 2) return UsageError("export needs IN and OUT");
    uint32_t rate = 0, bits = 0, channels = 0;
    if (!args.Has("rate") || !args.Has("bits") || !args.Has("channels"))
        return UsageError("export needs --rate, --bits and --channels");
    if (!args.GetUnsigned("rate", rate, error) || !args.GetUnsigned("bits", bits, error) ||
        !args.GetUnsigned("channels", channels, error))
        return UsageError(error);
    if (rate == 0 || rate > kMaxSamplingRate || (bits != 8 && bits != 16) || (channels != 1 && channels != 2))
        return UsageError("export needs a rate from 1 to 999999999 Hz, --bits 8 or 16 and --channels 1 or 2");
    TCliStatusLine status;
    TCliTake take;
    if (!LoadCliTake(args.Positional()[0], take, &status)) return kExitError;
    const TPcmFormat target = TPcmFormat::Make(rate, uint16_t(bits), uint16_t(channels));
    return take.take->Export(target, args.Positional()[1], &status) ? kExitOk : kExitError;
}

const TCliRegistrar registrar({"export",
                               "  export IN OUT --rate R --bits 8|16 --channels 1|2\n"
                               "      converts IN to another rate, resolution or channel count",
                               RunExport});

}  // namespace
