#include "audio/audio_devices.h"
#include "core/wave_device.h"
#include "effects/plugins/plugin_catalog.h"
#include "si_app.h"
#include "window_commands.h"

int main(int argc, char** argv) {
    SIApp app(argc, argv);
    InstallWindowCommands();
    // The plug-in list is brought up to date while the program starts.
    PluginCatalog().RefreshInBackground();
    // The sound devices of the machine, then a tone input and a discarding output.
    TAudioDevices devices(TVirtualDeviceSet::Standard({}, {}), true);
    SetWaveDevices(&devices);
    const int status = app.Run();
    SetWaveDevices(nullptr);
    return status;
}
