#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "audio/audio_devices.h"
#include "audio/notification_queue.h"
#include "core/sample.h"
#include "test_support.h"

// Hands one device notification to the take as the sample window would;
// false when none came within the time.
bool DeliverOne(TWaveNotificationQueue& queue, TSample& take, bool& finished,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Delivers notifications until the take reports its transfer finished;
// returns how many it took, or -1 when they stopped coming first.
int DeliverUntilFinished(TWaveNotificationQueue& queue, TSample& take);
// Waits until the queue holds count notifications.
bool WaitForQueued(TWaveNotificationQueue& queue, size_t count);
// Waits until the input device has moved every frame it had to give.
bool WaitForRecordPosition(TSample& take, uint32_t frame);

// The bytes after the 44-byte header of a WAVE file.
std::vector<uint8_t> WaveData(const std::filesystem::path& path);

// A device set wrapper whose devices refuse chosen operations: the first
// allowedAdds input buffers are accepted and later ones refused; output
// writes whose (0-based) number is in refusedWrites are refused.
class TRefusingDevices : public TWaveDeviceServices {
public:
    explicit TRefusingDevices(TWaveDeviceServices& inner) : inner_(inner) {}
    int allowedAdds = 1 << 30;
    std::set<int> refusedWrites;

    int InputDeviceCount() override { return inner_.InputDeviceCount(); }
    int OutputDeviceCount() override { return inner_.OutputDeviceCount(); }
    std::string InputDeviceName(int device) override { return inner_.InputDeviceName(device); }
    std::string OutputDeviceName(int device) override { return inner_.OutputDeviceName(device); }
    TWaveResult OpenInput(int device, const TPcmFormat& format, TWaveNotifySink& sink, uint32_t transfer,
                          std::unique_ptr<TWaveInDevice>& opened) override;
    TWaveResult OpenOutput(int device, const TPcmFormat& format, TWaveNotifySink& sink, uint32_t transfer,
                           std::unique_ptr<TWaveOutDevice>& opened) override;
    TWaveResult GetOutputVolume(int device, uint32_t& volume) override { return inner_.GetOutputVolume(device, volume); }
    TWaveResult SetOutputVolume(int device, uint32_t volume) override { return inner_.SetOutputVolume(device, volume); }

private:
    TWaveDeviceServices& inner_;
    int adds_ = 0;
    int writes_ = 0;
};

// Virtual devices as fast as the buffers come, installed for one test.
class TVirtualDeviceTest : public ::testing::Test {
protected:
    void Install(TVirtualDeviceSet set);
    std::unique_ptr<TSample> EmptyTake(const TPcmFormat& format);

    TTempDir dir;
    TWaveNotificationQueue queue;
    std::unique_ptr<TAudioDevices> devices;
};
