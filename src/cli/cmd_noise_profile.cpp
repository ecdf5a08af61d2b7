// tamsora-cli noise-profile: the spectrum of a stretch of noise, for denoise.
#include <cstdio>

#include "cli_support.h"
#include "effects/noise_profile.h"

namespace {

int RunNoiseProfile(TAppContext& services, const std::vector<std::string>& args) {
    TCliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, Options({kRangeOptions, kReadOptions}), kReadFlags, error)) return UsageError(error);
    if (parsed.Positional().size() != 2) return UsageError("noise-profile needs IN and PROFILE");
    TCliStatusLine status;
    TCliTake take;
    if (!LoadCliTake(services, parsed.Positional()[0], parsed, take, &status, TCliTakeUse::Read)) return kExitError;
    if (!ApplyRangeOptions(parsed, *take.take, error)) return UsageError(error);
    TNoiseProfile profile;
    if (!LearnNoiseProfile(*take.take, profile, error) ||
        !WriteNoiseProfile(services, profile, parsed.Positional()[1], error)) {
        std::fprintf(stderr, "tamsora-cli: %s\n", error.c_str());
        return kExitError;
    }
    return kExitOk;
}

const TCliRegistrar registrar({"noise-profile",
                               "  noise-profile IN PROFILE [--from F] [--to T] [--channels C]\n"
                               "      Learns the noise of the range [F, T) of IN, which should hold nothing but\n"
                               "      noise (at least 46 ms), and writes its spectrum to PROFILE for\n"
                               "      \"apply ... denoise --profile PROFILE\": a text file, \"Tamsora noise\n"
                               "      profile 1\", then rate, size and channels lines and one line of bin\n"
                               "      powers a channel.",
                               RunNoiseProfile});

}  // namespace
