#pragma once
#include <map>
#include <memory>

#include "core/wave_device.h"
#include "portaudio_devices.h"
#include "queued_devices.h"
#include "virtual_devices.h"

// The wave device services of the program: the real devices first, then the
// virtual ones, numbered in that order per direction. Output volumes are kept
// per device number and applied in software by the open device.
class TAudioDevices : public TWaveDeviceServices {
public:
    // realDevices false: the virtual devices alone (tests, machines without sound).
    TAudioDevices(TVirtualDeviceSet virtualDevices, bool realDevices);

    // Looks for real devices again (see TPortAudioDevices::Refresh).
    void Refresh();
    int RealInputCount() const { return real_ ? real_->InputCount() : 0; }
    int RealOutputCount() const { return real_ ? real_->OutputCount() : 0; }
    // The number of the real input (or output) device of that name, or -1.
    int FindRealDevice(bool input, const std::string& name);

    int InputDeviceCount() override;
    int OutputDeviceCount() override;
    std::string InputDeviceName(int device) override;
    std::string OutputDeviceName(int device) override;
    TWaveResult OpenInput(int device, const TPcmFormat& format, TWaveNotifySink& sink, uint32_t transfer,
                          std::unique_ptr<TWaveInDevice>& opened) override;
    TWaveResult OpenOutput(int device, const TPcmFormat& format, TWaveNotifySink& sink, uint32_t transfer,
                           std::unique_ptr<TWaveOutDevice>& opened) override;
    TWaveResult GetOutputVolume(int device, uint32_t& volume) override;
    TWaveResult SetOutputVolume(int device, uint32_t volume) override;

private:
    TVolumeCell& Volume(int device);

    std::unique_ptr<TPortAudioDevices> real_;
    TVirtualDeviceSet virtual_;
    std::map<int, TVolumeCell> volumes_;
};
