#include "core/temp_dir.h"
#include "audio_test_support.h"

#include <thread>

namespace {

// Accepts the first allowed_ buffers and refuses every later one: with 2, calls 0 and 1 pass and
// the third fails. Refused calls are counted too. The counter is a reference, so it must outlive
// the device.
class TRefusingIn : public TWaveInDevice {
public:
    TRefusingIn(std::unique_ptr<TWaveInDevice> inner, int& adds, int allowed)
        : inner_(std::move(inner)), adds_(adds), allowed_(allowed) {}
    TWaveResult AddBuffer(TWaveBufferHeader& header) override {
        return adds_++ < allowed_ ? inner_->AddBuffer(header) : kWaveErrorNoMemory;
    }
    TWaveResult Start() override { return inner_->Start(); }
    TWaveResult Reset() override { return inner_->Reset(); }
    uint32_t Position() override { return inner_->Position(); }

private:
    std::unique_ptr<TWaveInDevice> inner_;
    int& adds_;
    const int allowed_;
};

// Refuses single calls by their number, counted from 0: with {1} the second write fails and the
// third passes again. The set is copied, so changing the original does not affect a device already
// open.
class TRefusingOut : public TWaveOutDevice {
public:
    TRefusingOut(std::unique_ptr<TWaveOutDevice> inner, int& writes, const std::set<int>& refused)
        : inner_(std::move(inner)), writes_(writes), refused_(refused) {}
    TWaveResult Write(TWaveBufferHeader& header) override {
        return refused_.count(writes_++) ? kWaveErrorNoMemory : inner_->Write(header);
    }
    TWaveResult Reset() override { return inner_->Reset(); }
    uint32_t Position() override { return inner_->Position(); }

private:
    std::unique_ptr<TWaveOutDevice> inner_;
    int& writes_;
    const std::set<int> refused_;
};

}  // namespace

// Returns false if nothing arrives in time, and then leaves finished as it was. Input data goes to
// the recording side, and any other message to the playing side.
bool DeliverOne(TWaveNotificationQueue& queue, TSample& take, bool& finished, std::chrono::milliseconds timeout) {
    const auto notification = queue.Take(timeout);
    if (!notification) return false;
    finished = notification->message == TWaveMessage::InputData ? take.Transport().OnRecordBufferDone(notification->transfer)
                                                               : take.Transport().OnPlayBufferDone(notification->transfer);
    return true;
}

// The count includes the notification that finished the transfer, so the least result is 1. -1
// means that a notification did not come in time.
int DeliverUntilFinished(TWaveNotificationQueue& queue, TSample& take) {
    for (int delivered = 1;; ++delivered) {
        bool finished = false;
        if (!DeliverOne(queue, take, finished)) return -1;
        if (finished) return delivered;
    }
}

// True once the queue holds at least count entries, which stay in it.
bool WaitForQueued(TWaveNotificationQueue& queue, size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (queue.Size() < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool WaitForRecordPosition(TSample& take, uint32_t frame) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (take.Transport().RecordPosition() < frame) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The loop ends as soon as the position reaches the frame or passes it. Only an exact hit
    // counts, so overshooting gives false.
    return take.Transport().RecordPosition() == frame;
}

std::vector<uint8_t> WaveData(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    // A file shorter than its header gives no data, the same result as a file that holds a header
    // only.
    if (bytes.size() < kWaveHeaderBytes) return {};
    return {bytes.begin() + kWaveHeaderBytes, bytes.end()};
}

TWaveResult TRefusingDevices::OpenInput(int device, const TPcmFormat& format, TWaveNotifySink& sink, uint32_t transfer,
                                        std::unique_ptr<TWaveInDevice>& opened) {
    std::unique_ptr<TWaveInDevice> inner;
    const TWaveResult result = inner_.OpenInput(device, format, sink, transfer, inner);
    // The wrapper is made only when the inner device opened. Otherwise opened stays as it was and
    // the caller gets the inner error.
    if (result == kWaveOk) opened = std::make_unique<TRefusingIn>(std::move(inner), adds_, allowedAdds);
    return result;
}

TWaveResult TRefusingDevices::OpenOutput(int device, const TPcmFormat& format, TWaveNotifySink& sink,
                                         uint32_t transfer, std::unique_ptr<TWaveOutDevice>& opened) {
    std::unique_ptr<TWaveOutDevice> inner;
    const TWaveResult result = inner_.OpenOutput(device, format, sink, transfer, inner);
    // The wrapper copies the refused numbers at this point, so a test has to set them before the
    // output is opened.
    if (result == kWaveOk) opened = std::make_unique<TRefusingOut>(std::move(inner), writes_, refusedWrites);
    return result;
}

void TVirtualDeviceTest::Install(TVirtualDeviceSet set) {
    // Real-time pacing is switched off whatever the caller asked for, so that tests do not last as
    // long as their sound.
    set.realTime = false;
    devices = std::make_unique<TAudioDevices>(std::move(set), false);
}

std::unique_ptr<TSample> TVirtualDeviceTest::EmptyTake(const TPcmFormat& format) {
    return std::make_unique<TSample>(TestServices(), &format, ClaimTestTakeNumber(dir.Path()), dir.Path(), false,
                                     false);
}
