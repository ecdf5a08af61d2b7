#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pcm_format.h"
#include "wave_device.h"

class TLevelMeter;
class TMessages;

// Listens to an input device without recording: a small ring of short
// buffers whose sound goes to a level meter, each buffer given back to the
// device as it returns. The sink should be the monitor's own, so that its
// notifications are not mistaken for a recording's.
class TInputMonitor {
public:
    static constexpr int kBufferCount = 4;
    static constexpr double kBufferSeconds = 0.05;

    TInputMonitor() = default;
    ~TInputMonitor();
    TInputMonitor(const TInputMonitor&) = delete;
    TInputMonitor& operator=(const TInputMonitor&) = delete;

    // False, reported, when the device does not take the format or its
    // buffers; the meter is started anew and must outlive the monitoring.
    bool Start(TMessages& messages, TWaveDeviceServices& devices, TWaveNotifySink& sink, int device,
               const TPcmFormat& format, TLevelMeter& meter);
    // One notification of the monitor's device; those of an earlier
    // monitoring are ignored.
    void OnBufferDone(uint32_t transfer);
    void Stop();
    bool Running() const { return device_ != nullptr; }

private:
    struct TBuffer {
        std::vector<uint8_t> data;
        TWaveBufferHeader header;
    };
    void Close();

    std::array<TBuffer, kBufferCount> buffers_;
    std::unique_ptr<TWaveInDevice> device_;  // after the buffers: closes before they go
    TLevelMeter* meter_ = nullptr;
    uint32_t transferTag_ = 0;
    int next_ = 0;  // the buffer that comes back next
};
