// tamsora-cli devices
#include <cstdio>

#include "audio/audio_devices.h"
#include "cli_support.h"

namespace {

int RunDevices(TAppContext& services, const std::vector<std::string>& argv) {
    TCliArgs args;
    std::string error;
    if (!args.Parse(argv, {}, {}, error)) return UsageError(error);
    if (!args.Positional().empty()) return UsageError("devices takes no arguments");
    TAudioDevices devices(TVirtualDeviceSet::FromEnvironment(), true);
    std::printf("Input devices:\n");
    for (int i = 0; i < devices.InputDeviceCount(); ++i) std::printf("  %d: %s\n", i, devices.InputDeviceName(i).c_str());
    std::printf("Output devices:\n");
    for (int i = 0; i < devices.OutputDeviceCount(); ++i)
        std::printf("  %d: %s\n", i, devices.OutputDeviceName(i).c_str());
    return kExitOk;
}

const TCliRegistrar registrar(
    {"devices",
     "  devices\n"
     "      lists the input and output devices with the numbers --device takes: the sound\n"
     "      devices first, then the virtual ones (a 1 kHz tone, a discarding output, and the\n"
     "      WAVE files named by TAMSORA_VIRTUAL_INPUT and TAMSORA_VIRTUAL_OUTPUT)",
     RunDevices});

}  // namespace
