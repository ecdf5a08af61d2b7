/*
 * Joins real and virtual sound devices into one numbering per direction and opens streams on
 * either kind. The real devices take the numbers from 0 and the virtual ones follow, so each call
 * checks the range, compares with the real count and then forwards or subtracts. Both kinds yield
 * a plain stream, which is wrapped in a queued device that adds buffers, notifications and, for
 * output, volume.
 */
#include "audio_devices.h"

TAudioDevices::TAudioDevices(TVirtualDeviceSet virtualDevices, bool realDevices)
    : real_(realDevices ? std::make_unique<TPortAudioDevices>() : nullptr), virtual_(std::move(virtualDevices)) {}

// If the number of real devices changes, the numbers of all virtual devices shift with it.
void TAudioDevices::Refresh() {
    if (real_) real_->Refresh();
}

int TAudioDevices::InputDeviceCount() { return RealInputCount() + int(virtual_.inputs.size()); }
int TAudioDevices::OutputDeviceCount() { return RealOutputCount() + int(virtual_.outputs.size()); }

std::string TAudioDevices::InputDeviceName(int device) {
    if (device < 0 || device >= InputDeviceCount()) return {};
    if (device < RealInputCount()) return real_->InputName(device);
    // With two real inputs, device 3 is the virtual input at index 1.
    return virtual_.inputs[size_t(device - RealInputCount())].Name();
}

std::string TAudioDevices::OutputDeviceName(int device) {
    if (device < 0 || device >= OutputDeviceCount()) return {};
    if (device < RealOutputCount()) return real_->OutputName(device);
    return virtual_.outputs[size_t(device - RealOutputCount())].Name();
}

TWaveResult TAudioDevices::OpenInput(int device, const TPcmFormat& format, TWaveNotifySink& sink, uint32_t transfer,
                                     std::unique_ptr<TWaveInDevice>& opened) {
    if (device < 0 || device >= InputDeviceCount()) return kWaveErrorBadDevice;
    std::unique_ptr<TInputStream> stream;
    const TWaveResult result =
        device < RealInputCount()
            ? real_->OpenInput(device, format, stream)
            : OpenVirtualInput(virtual_.inputs[size_t(device - RealInputCount())], virtual_.realTime, format, stream);
    // The caller's pointer is set only on success; after an error it keeps what it held.
    if (result == kWaveOk) opened = std::make_unique<TQueuedInDevice>(std::move(stream), format, sink, transfer);
    return result;
}

TWaveResult TAudioDevices::OpenOutput(int device, const TPcmFormat& format, TWaveNotifySink& sink, uint32_t transfer,
                                      std::unique_ptr<TWaveOutDevice>& opened) {
    if (device < 0 || device >= OutputDeviceCount()) return kWaveErrorBadDevice;
    std::unique_ptr<TOutputStream> stream;
    const TWaveResult result =
        device < RealOutputCount()
            ? real_->OpenOutput(device, format, stream)
            : OpenVirtualOutput(virtual_.outputs[size_t(device - RealOutputCount())], virtual_.realTime, format,
                                stream);
    if (result == kWaveOk)
        opened = std::make_unique<TQueuedOutDevice>(std::move(stream), format, sink, transfer, Volume(device));
    return result;
}

// The cell is created at full volume on first use and then shared: an open output holds the same
// atomic value, so SetOutputVolume reaches a device that is already playing. Callers check the
// range first, as any number would get an entry here.
TVolumeCell& TAudioDevices::Volume(int device) {
    TVolumeCell& cell = volumes_[device];
    if (!cell) cell = std::make_shared<std::atomic<uint32_t>>(kWaveFullVolume);
    return cell;
}

TWaveResult TAudioDevices::GetOutputVolume(int device, uint32_t& volume) {
    if (device < 0 || device >= OutputDeviceCount()) return kWaveErrorBadDevice;
    volume = Volume(device)->load();
    return kWaveOk;
}

TWaveResult TAudioDevices::SetOutputVolume(int device, uint32_t volume) {
    if (device < 0 || device >= OutputDeviceCount()) return kWaveErrorBadDevice;
    Volume(device)->store(volume);
    return kWaveOk;
}

// Real devices come first in the numbering, so the index found is also the device number for the
// open calls. Of several devices with the same name the first wins.
int TAudioDevices::FindRealDevice(bool input, const std::string& name) {
    const int count = input ? RealInputCount() : RealOutputCount();
    for (int i = 0; i < count; ++i)
        if ((input ? InputDeviceName(i) : OutputDeviceName(i)) == name) return i;
    return -1;
}
