#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/wave_device.h"
#include "queued_devices.h"

// The sound devices PortAudio finds: ALSA's, which include the PulseAudio
// server through ALSA's "pulse" and "default" devices when one runs.
class TPortAudioDevices {
public:
    TPortAudioDevices();
    ~TPortAudioDevices();
    TPortAudioDevices(const TPortAudioDevices&) = delete;
    TPortAudioDevices& operator=(const TPortAudioDevices&) = delete;

    // Looks for devices again, so that a sound server started after this
    // program is found; does nothing while a stream is open (the device
    // numbers of open streams must stay valid).
    void Refresh();

    int InputCount() const { return int(inputs_.size()); }
    int OutputCount() const { return int(outputs_.size()); }
    std::string InputName(int device) const;
    std::string OutputName(int device) const;

    TWaveResult OpenInput(int device, const TPcmFormat& format, std::unique_ptr<TInputStream>& stream);
    TWaveResult OpenOutput(int device, const TPcmFormat& format, std::unique_ptr<TOutputStream>& stream);

private:
    struct TEntry {
        int index;  // PortAudio's device index
        std::string name;
    };
    void Initialize();
    void Terminate();

    bool initialized_ = false;
    std::vector<TEntry> inputs_;
    std::vector<TEntry> outputs_;
    std::shared_ptr<std::atomic<int>> openStreams_ = std::make_shared<std::atomic<int>>(0);
};
