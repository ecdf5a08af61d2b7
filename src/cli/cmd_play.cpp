// tamsora-cli play FILE [--from F --to T] [--channels C] [--repeat R] [--device N]
#include <unistd.h>

#include <cstdio>

#include "audio/audio_devices.h"
#include "audio/transfer_loop.h"
#include "cli_support.h"

namespace {

// Loads FILE, applies the range options and plays the result on one output device, with the
// running position on stderr. StartPlayback starts the transfer with the queue, and RunTransfer
// then works through that same queue. The start and end come from the take's mark, so
// ApplyRangeOptions has to run before they are read.
constexpr int kSmpteFramesPerSecond = 25;

int RunPlay(TAppContext& services, const std::vector<std::string>& argv) {
    TCliArgs args;
    std::string error;
    const std::set<std::string> options = Options({kRangeOptions, kReadOptions, {"repeat", "device"}});
    if (!args.Parse(argv, options, kReadFlags, error)) return UsageError(error);
    if (args.Positional().size() != 1) return UsageError("play needs exactly one FILE");
    uint32_t repeat = 1;
    int32_t device = 0;
    if ((args.Has("repeat") && !args.GetUnsigned("repeat", repeat, error)) ||
        (args.Has("device") && !args.GetInt("device", device, error)))
        return UsageError(error);
    if (repeat < 1 || repeat > 32767) return UsageError("--repeat must be 1 to 32767");
    TCliStatusLine status;
    TCliTake loaded;
    if (!LoadCliTake(services, args.Positional()[0], args, loaded, &status)) return kExitError;
    TSample& take = *loaded.take;
    if (!ApplyRangeOptions(args, take, error)) return UsageError(error);
    // As the sample window plays: the marked range, or from its start to the end.
    const uint32_t starts[] = {take.Mark().From()};
    const uint32_t ends[] = {take.Mark().Length() ? take.Mark().To() : take.Length()};
    const int16_t repeats[] = {int16_t(repeat)};

    TAudioDevices devices(TVirtualDeviceSet::FromEnvironment(), true);
    TWaveNotificationQueue queue;
    bool played = take.Transport().StartPlayback(devices, queue, device, starts, ends, repeats, 1);
    const bool terminal = isatty(STDERR_FILENO);
    if (played) {
        played = RunTransfer(queue, take, [&] {
            if (terminal)
                std::fprintf(stderr, "\rPlaying - %s",
                             take.FormatSmpte(take.Transport().PlayPosition(true), kSmpteFramesPerSecond).c_str());
            return false;
        }, true);
        if (terminal) std::fprintf(stderr, "\n");
    }
    return played ? kExitOk : kExitError;
}

const TCliRegistrar registrar(
    {"play",
     "  play FILE [--from F --to T] [--channels C] [--repeat R] [--device N]\n"
     "      plays the range (default the whole take) R times (default 1) on output device N\n"
     "      (default 0, see devices), only the selected channels heard; shows the position;\n"
     "      Ctrl+C stops",
     RunPlay});

}  // namespace
