#include "virtual_devices.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <thread>

#include "core/sample.h"
#include "core/services.h"
#include "core/wave_header.h"

namespace {

using TClock = std::chrono::steady_clock;

// Holds a stream to its format's byte rate; a stream that fell behind by more
// than the slack (an idle output between two playbacks) starts a new clock.
class TPacer {
public:
    TPacer(bool realTime, uint32_t bytesPerSecond) : realTime_(realTime), bytesPerSecond_(bytesPerSecond) {}
    void Restart() {
        base_ = TClock::now();
        bytes_ = 0;
    }
    // Sleeps until the moment the bytes passed so far are due. At 176400 bytes per second a first
    // chunk of 1764 bytes is due 10000 µs after the base. Due times come from the running total
    // and not from the previous chunk, so late wake-ups and rounding do not add up.
    void Pass(uint32_t bytes) {
        if (!realTime_ || bytesPerSecond_ == 0) return;
        // The clock starts with the first bytes, so idle time between a restart and the first
        // chunk does not count as lag.
        if (bytes_ == 0) base_ = TClock::now();
        bytes_ += bytes;
        const auto due = base_ + std::chrono::microseconds(bytes_ * 1000000 / bytesPerSecond_);
        const auto now = TClock::now();
        // Without a new clock, a stream that had been idle would rush its next chunks through
        // unpaced until it had caught up. The chunk at hand passes without a wait.
        if (now > due + std::chrono::milliseconds(200)) Restart();
        else std::this_thread::sleep_until(due);
    }

private:
    const bool realTime_;
    const uint32_t bytesPerSecond_;
    TClock::time_point base_{};
    uint64_t bytes_ = 0;
};

// Whole kilohertz are shortened: 1000 gives "1 kHz", while 1500 gives "1500 Hz".
std::string FrequencyText(uint32_t hz) {
    if (hz % 1000 == 0) return std::to_string(hz / 1000) + " kHz";
    return std::to_string(hz) + " Hz";
}

// Generates a sine, with the same value in every channel. Start restarts only the pacing: the
// phase and the frames left carry on from an earlier run of the same stream.
class TToneStream : public TInputStream {
public:
    TToneStream(const TVirtualInput& device, bool realTime, const TPcmFormat& format)
        : format_(format), step_(2 * std::numbers::pi * device.frequency / format.samplesPerSec),
          framesLeft_(device.frameLimit), endless_(device.frameLimit == 0),
          pacer_(realTime, format.avgBytesPerSec) {}
    bool Start() override {
        pacer_.Restart();
        return true;
    }
    uint32_t Read(uint8_t* data, uint32_t bytes) override {
        // Counts whole frames; spare bytes at the end of the request are left unwritten and are
        // not in the returned count.
        uint32_t frames = bytes / format_.blockAlign;
        // Once the limit is used up this gives 0 frames, and Read returns 0.
        if (!endless_) frames = std::min(frames, framesLeft_);
        // frame_ runs on across calls, so the wave continues without a jump from one chunk to the
        // next.
        for (uint32_t f = 0; f < frames; ++f, ++frame_) {
            const int16_t value = int16_t(kVirtualToneAmplitude * std::sin(step_ * double(frame_)));
            for (int c = 0; c < format_.channels; ++c) TSample::WriteImageSample(format_, data, f, c, value);
        }
        if (!endless_) framesLeft_ -= frames;
        const uint32_t moved = frames * format_.blockAlign;
        pacer_.Pass(moved);
        return moved;
    }
    void Stop() override {}

private:
    const TPcmFormat format_;
    const double step_;  // radians per frame
    uint32_t framesLeft_;
    const bool endless_;
    uint64_t frame_ = 0;
    TPacer pacer_;
};

// Plays the data chunk of an already positioned WAVE file; bytesLeft_ keeps Read from running into
// chunks that follow the sound.
class TFileInputStream : public TInputStream {
public:
    TFileInputStream(std::ifstream file, uint64_t bytes, bool realTime, const TPcmFormat& format)
        : file_(std::move(file)), bytesLeft_(bytes), pacer_(realTime, format.avgBytesPerSec) {}
    bool Start() override {
        pacer_.Restart();
        return true;
    }
    uint32_t Read(uint8_t* data, uint32_t bytes) override {
        const uint32_t wanted = uint32_t(std::min<uint64_t>(bytes, bytesLeft_));
        file_.read(reinterpret_cast<char*>(data), wanted);
        const uint32_t moved = uint32_t(file_.gcount());
        // A short read means the file gave less than expected, so the rest is written off and
        // later calls return 0.
        bytesLeft_ = moved < wanted ? 0 : bytesLeft_ - moved;
        pacer_.Pass(moved);
        return moved;
    }
    void Stop() override {}

private:
    std::ifstream file_;
    uint64_t bytesLeft_;
    TPacer pacer_;
};

class TDiscardStream : public TOutputStream {
public:
    TDiscardStream(bool realTime, const TPcmFormat& format) : pacer_(realTime, format.avgBytesPerSec) {}
    uint32_t Write(const uint8_t*, uint32_t bytes) override {
        pacer_.Pass(bytes);
        return bytes;
    }
    void Discard() override {}

private:
    TPacer pacer_;
};

// Appends the sound behind a header written at opening, and counts the bytes for the final one.
class TFileOutputStream : public TOutputStream {
public:
    TFileOutputStream(std::ofstream file, bool realTime, const TPcmFormat& format)
        : file_(std::move(file)), format_(format), pacer_(realTime, format.avgBytesPerSec) {}
    ~TFileOutputStream() override {
        if (dataBytes_ & 1) file_.put(0);  // the RIFF pad byte the header counts
        uint8_t header[kWaveHeaderBytes];
        // The data size is known only now; the new header overwrites the one with size 0 at the
        // start of the file.
        BuildWaveHeader(header, format_, dataBytes_);
        file_.seekp(0);
        file_.write(reinterpret_cast<const char*>(header), kWaveHeaderBytes);
    }
    uint32_t Write(const uint8_t* data, uint32_t bytes) override {
        file_.write(reinterpret_cast<const char*>(data), bytes);
        // Bytes of a failed write are not counted, and the 0 tells the caller that nothing was
        // moved.
        if (!file_) return 0;
        dataBytes_ += bytes;
        pacer_.Pass(bytes);
        return bytes;
    }
    void Discard() override {}

private:
    std::ofstream file_;
    const TPcmFormat format_;
    uint32_t dataBytes_ = 0;
    TPacer pacer_;
};

}  // namespace

std::string TVirtualInput::Name() const {
    if (kind == TKind::File) return "Virtual input: file " + file.filename().string();
    return "Virtual input: tone " + FrequencyText(frequency);
}

std::string TVirtualOutput::Name() const {
    if (kind == TKind::File) return "Virtual output: file " + file.filename().string();
    return "Virtual output: discard";
}

TVirtualDeviceSet TVirtualDeviceSet::Standard(const std::filesystem::path& inputFile,
                                              const std::filesystem::path& outputFile) {
    TVirtualDeviceSet set;
    // An empty initialiser takes the struct's defaults, here the endless 1 kHz tone; the outputs
    // below get the discarding one in the same way.
    set.inputs.push_back({});
    if (!inputFile.empty()) set.inputs.push_back({TVirtualInput::TKind::File, 0, inputFile, 0});
    set.outputs.push_back({});
    if (!outputFile.empty()) set.outputs.push_back({TVirtualOutput::TKind::File, outputFile});
    return set;
}

TVirtualDeviceSet TVirtualDeviceSet::FromEnvironment() {
    const char* input = std::getenv("TAMSORA_VIRTUAL_INPUT");
    const char* output = std::getenv("TAMSORA_VIRTUAL_OUTPUT");
    // An unset variable counts as an empty path, which adds no file device.
    return Standard(input ? input : "", output ? output : "");
}

namespace {

// What was wrong with an input file is not told: the device's opener reports
// that the device could not be had.
class TUntoldMessages : public TMessages {
protected:
    void ShowError(const std::string&) override {}
};

}  // namespace

TWaveResult OpenVirtualInput(const TVirtualInput& device, bool realTime, const TPcmFormat& format,
                             std::unique_ptr<TInputStream>& stream) {
    if (!IsUsableTakeFormat(format)) return kWaveErrorBadFormat;
    if (device.kind == TVirtualInput::TKind::Tone) {
        stream = std::make_unique<TToneStream>(device, realTime, format);
        return kWaveOk;
    }
    TWaveInfo info;
    TUntoldMessages untold;
    if (!ReadWaveInfo(untold, device.file, info)) return kWaveErrorBadDevice;
    if (info.format.channels != format.channels || info.format.samplesPerSec != format.samplesPerSec ||
        info.format.bitsPerSample != format.bitsPerSample)
        return kWaveErrorBadFormat;
    std::ifstream file(device.file, std::ios::binary);
    file.seekg(std::streamoff(info.dataOffset));
    if (!file) return kWaveErrorBadDevice;
    const uint64_t bytes = std::min<uint64_t>(info.dataSize, info.dataAvailable);
    stream = std::make_unique<TFileInputStream>(std::move(file), bytes - bytes % format.blockAlign, realTime, format);
    return kWaveOk;
}

TWaveResult OpenVirtualOutput(const TVirtualOutput& device, bool realTime, const TPcmFormat& format,
                              std::unique_ptr<TOutputStream>& stream) {
    if (!IsUsableTakeFormat(format)) return kWaveErrorBadFormat;
    if (device.kind == TVirtualOutput::TKind::Discard) {
        stream = std::make_unique<TDiscardStream>(realTime, format);
        return kWaveOk;
    }
    std::ofstream file(device.file, std::ios::binary | std::ios::trunc);
    uint8_t header[kWaveHeaderBytes];
    // Reserves the header's place with a data size of 0; the stream's destructor fills in the real
    // size.
    BuildWaveHeader(header, format, 0);
    file.write(reinterpret_cast<const char*>(header), kWaveHeaderBytes);
    // One test covers both a file that could not be opened and a header that could not be written.
    if (!file) return kWaveErrorBadDevice;
    stream = std::make_unique<TFileOutputStream>(std::move(file), realTime, format);
    return kWaveOk;
}
