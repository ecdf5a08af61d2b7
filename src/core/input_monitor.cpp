#include "input_monitor.h"

#include <algorithm>
#include <cmath>

#include "services.h"
#include "level_meter.h"

TInputMonitor::~TInputMonitor() { Close(); }

bool TInputMonitor::Start(TMessages& messages, TWaveDeviceServices& devices, TWaveNotifySink& sink, int device,
                          const TPcmFormat& format, TLevelMeter& meter) {
    Stop();
    ++transferTag_;
    if (devices.OpenInput(device, format, sink, transferTag_, device_) != kWaveOk) device_.reset();
    const uint32_t frames = std::max<uint32_t>(1, uint32_t(std::lround(format.samplesPerSec * kBufferSeconds)));
    bool ok = device_ != nullptr;
    for (TBuffer& buffer : buffers_) {
        if (!ok) break;
        buffer.data.assign(size_t(frames) * format.blockAlign, 0);
        buffer.header = {buffer.data.data(), uint32_t(buffer.data.size()), 0, 0};
        ok = device_->PrepareHeader(buffer.header) == kWaveOk && device_->AddBuffer(buffer.header) == kWaveOk;
    }
    if (ok) ok = device_->Start() == kWaveOk;
    if (!ok) {
        Close();
        messages.ErrorBox(
            "Cannot find any ready audio input devices capable of recording with the specified sample format.", "");
        return false;
    }
    meter_ = &meter;
    meter.Start(format);
    next_ = 0;
    return true;
}

void TInputMonitor::OnBufferDone(uint32_t transfer) {
    if (transfer != transferTag_ || !device_) return;
    TBuffer& buffer = buffers_[size_t(next_)];
    // Relies on buffers returning in the order they were queued: 0, 1, 2, 3, then 0 again.
    next_ = (next_ + 1) % kBufferCount;
    meter_->Feed(buffer.data.data(), buffer.header.bytesRecorded);
    meter_->AdvanceAll();
    buffer.header.bytesRecorded = 0;
    if (device_->AddBuffer(buffer.header) != kWaveOk) Stop();
}

void TInputMonitor::Stop() {
    if (!device_) return;
    meter_->Silence();
    Close();
}

void TInputMonitor::Close() {
    if (!device_) return;
    // Every buffer comes back at once; their notifications carry a tag that is then no longer listened to.
    device_->Reset();
    // After a Start that failed partway, the buffers it did not reach have no data and were never
    // prepared.
    for (TBuffer& buffer : buffers_)
        if (buffer.header.data) device_->UnprepareHeader(buffer.header);
    device_.reset();
    for (TBuffer& buffer : buffers_) buffer = {};
}
