// tamsora-cli record OUT --seconds S [--rate R --bits B --channels C] [--device N]
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "audio/audio_devices.h"
#include "audio/transfer_loop.h"
#include "cli_support.h"
#include "core/temp_dir.h"

namespace {

// Records from an input device into a new temporary take, cuts it to the time asked for and saves
// it as OUT. Options and size limit are checked before a take number is claimed or a device is
// started. RunTransfer then runs until the callback sees enough frames, after which come the error
// check, the cut and the save, in that order. The cut only shortens: a recording stopped early
// keeps the length it reached.
constexpr int kSmpteFramesPerSecond = 25;

int RunRecord(TAppContext& services, const std::vector<std::string>& argv) {
    TCliArgs args;
    std::string error;
    if (!args.Parse(argv, Options({{"seconds", "rate", "bits", "channels", "device"}, kWriteOptions}), {}, error))
        return UsageError(error);
    if (args.Positional().size() != 1) return UsageError("record needs exactly one OUT file");
    if (!args.Has("seconds")) return UsageError("record needs --seconds");
    if (!CheckWriteOptions(args, args.Positional()[0], error)) return UsageError(error);
    double seconds = 0;
    uint32_t rate = 44100, bits = 16, channels = 2;
    int32_t device = 0;
    if (!args.GetDouble("seconds", seconds, error) || (args.Has("rate") && !args.GetUnsigned("rate", rate, error)) ||
        (args.Has("bits") && !args.GetUnsigned("bits", bits, error)) ||
        (args.Has("channels") && !args.GetUnsigned("channels", channels, error)) ||
        (args.Has("device") && !args.GetInt("device", device, error)))
        return UsageError(error);
    const TPcmFormat format = TPcmFormat::Make(rate, uint16_t(bits), uint16_t(channels));
    if (seconds <= 0 || !IsUsableTakeFormat(format) || (bits != 8 && bits != 16))
        return UsageError("record needs --seconds above 0, --bits 8 or 16, --channels 1 or 2 and a rate above 0");
    // Counted wide: a long recording must be refused, not wrap to a short one.
    const double wanted = std::trunc(seconds * rate);
    if (!(wanted * format.blockAlign <= double(kMaxWaveDataBytes))) {
        services.ErrorBox(kTakeTooLongMessage, "");
        return kExitError;
    }
    const uint32_t frames = uint32_t(wanted);

    const std::filesystem::path dir = PrivateTempDir("", services);
    if (dir.empty()) return kExitError;
    const int16_t number = services.TakeNumbers().Claim(dir);
    if (number == 0) return kExitError;
    TSample take(services, &format, number, dir, false, false);
    TAudioDevices devices(TVirtualDeviceSet::FromEnvironment(), true);
    TWaveNotificationQueue queue;
    bool recorded = take.Transport().StartRecording(devices, queue, device);
    const bool terminal = isatty(STDERR_FILENO);
    if (recorded) {
        recorded = RunTransfer(queue, take, [&] {
            const uint32_t position = take.Transport().RecordPosition();
            if (terminal)
                std::fprintf(stderr, "\rRecording - %s", take.FormatSmpte(position, kSmpteFramesPerSecond).c_str());
            return position >= frames;
        }, true);
        if (terminal) std::fprintf(stderr, "\n");
    }
    if (!recorded) return kExitError;
    if (!take.Transport().RecordingError().empty()) {
        services.ErrorBox(take.Transport().RecordingError(), "");
        return kExitError;
    }
    // The device is stopped a little after the position passed the time asked for.
    take.SetLength(std::min(take.Length(), frames));
    TCliStatusLine status;
    return SaveCliTake(take, args.Positional()[0], args, &status) ? kExitOk : kExitError;
}

const TCliRegistrar registrar(
    {"record",
     "  record OUT --seconds S [--rate R --bits B --channels C] [--device N]\n"
     "      records S seconds from input device N (default 0, see devices) into a new take\n"
     "      (default 44100 Hz, 16 bits, 2 channels) and saves it as OUT; Ctrl+C stops early",
     RunRecord});

}  // namespace
