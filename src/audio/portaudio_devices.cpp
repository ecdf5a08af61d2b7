#include "portaudio_devices.h"

#include <dlfcn.h>
#include <portaudio.h>

#include <vector>

namespace {

// ALSA and JACK print their probing on stderr while PortAudio looks for
// devices (about a hundred lines with no server). Both libraries come in with
// PortAudio; their quiet handlers are installed through the loaded symbols so
// that this file needs neither's headers.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
void QuietJack(const char*) {}

void SilenceLibraryNoise() {
    using TAlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using TJackHandler = void (*)(const char*);
    if (auto set = reinterpret_cast<int (*)(TAlsaHandler)>(dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler")))
        set(&QuietAlsa);
    for (const char* name : {"jack_set_error_function", "jack_set_info_function"})
        if (auto set = reinterpret_cast<void (*)(TJackHandler)>(dlsym(RTLD_DEFAULT, name))) set(&QuietJack);
}

// Beyond the reported latency, for the sound server's own buffering.
constexpr double kDrainMarginSeconds = 0.02;

PaSampleFormat SampleFormat(const TPcmFormat& format) {
    // PortAudio's 8-bit format is unsigned around 128, like the take's.
    return format.BytesPerSample() == 1 ? paUInt8 : paInt16;
}

// Counts itself among the open streams for as long as it lives.
class TStreamBase {
public:
    TStreamBase(PaStream* stream, std::shared_ptr<std::atomic<int>> openStreams, const TPcmFormat& format)
        : stream_(stream), openStreams_(std::move(openStreams)), format_(format), blockAlign_(format.blockAlign) {
        ++*openStreams_;
    }
    ~TStreamBase() {
        Pa_CloseStream(stream_);
        --*openStreams_;
    }

protected:
    PaStream* stream_;
    std::shared_ptr<std::atomic<int>> openStreams_;
    const TPcmFormat format_;
    const uint16_t blockAlign_;
};

class TPortAudioInput : public TInputStream, private TStreamBase {
public:
    using TStreamBase::TStreamBase;
    bool Start() override { return Pa_IsStreamActive(stream_) == 1 || Pa_StartStream(stream_) == paNoError; }
    uint32_t Read(uint8_t* data, uint32_t bytes) override {
        const PaError result = Pa_ReadStream(stream_, data, bytes / blockAlign_);
        return result == paNoError || result == paInputOverflowed ? bytes : 0;
    }
    void Stop() override {
        if (Pa_IsStreamActive(stream_) == 1) Pa_AbortStream(stream_);
    }
};

class TPortAudioOutput : public TOutputStream, private TStreamBase {
public:
    using TStreamBase::TStreamBase;
    // Lets what was written play out before the stream closes.
    ~TPortAudioOutput() override {
        if (Pa_IsStreamActive(stream_) != 1) return;
        // Stopping drops what the stream still holds; silence pushes the sound out first.
        const PaStreamInfo* info = Pa_GetStreamInfo(stream_);
        const double seconds = (info ? info->outputLatency : 0) + kDrainMarginSeconds;
        const uint8_t silenceByte = format_.BytesPerSample() == 1 ? 128 : 0;
        std::vector<uint8_t> silence(size_t(seconds * format_.samplesPerSec) * blockAlign_, silenceByte);
        Pa_WriteStream(stream_, silence.data(), silence.size() / blockAlign_);
        Pa_StopStream(stream_);
    }
    uint32_t Write(const uint8_t* data, uint32_t bytes) override {
        if (Pa_IsStreamActive(stream_) != 1 && Pa_StartStream(stream_) != paNoError) return 0;
        const PaError result = Pa_WriteStream(stream_, data, bytes / blockAlign_);
        return result == paNoError || result == paOutputUnderflowed ? bytes : 0;
    }
    void Discard() override {
        if (Pa_IsStreamActive(stream_) == 1) Pa_AbortStream(stream_);
    }
};

TWaveResult OpenStream(int index, bool input, const TPcmFormat& format, PaStream*& stream) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
    if (!info) return kWaveErrorBadDevice;
    PaStreamParameters parameters{};
    parameters.device = index;
    parameters.channelCount = format.channels;
    parameters.sampleFormat = SampleFormat(format);
    // The device's high latency (tens of milliseconds) rides out a busy machine;
    // the low one (under 10 ms) let the sound break up under load.
    parameters.suggestedLatency = input ? info->defaultHighInputLatency : info->defaultHighOutputLatency;
    const PaStreamParameters* in = input ? &parameters : nullptr;
    const PaStreamParameters* out = input ? nullptr : &parameters;
    if (Pa_IsFormatSupported(in, out, format.samplesPerSec) != paFormatIsSupported) return kWaveErrorBadFormat;
    if (Pa_OpenStream(&stream, in, out, format.samplesPerSec, paFramesPerBufferUnspecified, paClipOff, nullptr,
                      nullptr) != paNoError)
        return kWaveErrorBadFormat;
    return kWaveOk;
}

}  // namespace

TPortAudioDevices::TPortAudioDevices() {
    SilenceLibraryNoise();
    Initialize();
}

TPortAudioDevices::~TPortAudioDevices() { Terminate(); }

void TPortAudioDevices::Initialize() {
    initialized_ = Pa_Initialize() == paNoError;
    if (!initialized_) return;
    const int count = Pa_GetDeviceCount();
    for (int i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (!info) continue;
        if (info->maxInputChannels > 0) inputs_.push_back({i, info->name});
        if (info->maxOutputChannels > 0) outputs_.push_back({i, info->name});
    }
}

void TPortAudioDevices::Terminate() {
    inputs_.clear();
    outputs_.clear();
    if (initialized_) Pa_Terminate();
    initialized_ = false;
}

void TPortAudioDevices::Refresh() {
    if (*openStreams_ > 0) return;
    Terminate();
    Initialize();
}

std::string TPortAudioDevices::InputName(int device) const {
    return device >= 0 && device < InputCount() ? inputs_[size_t(device)].name : std::string();
}

std::string TPortAudioDevices::OutputName(int device) const {
    return device >= 0 && device < OutputCount() ? outputs_[size_t(device)].name : std::string();
}

TWaveResult TPortAudioDevices::OpenInput(int device, const TPcmFormat& format, std::unique_ptr<TInputStream>& stream) {
    if (device < 0 || device >= InputCount()) return kWaveErrorBadDevice;
    PaStream* opened = nullptr;
    const TWaveResult result = OpenStream(inputs_[size_t(device)].index, true, format, opened);
    if (result == kWaveOk) stream = std::make_unique<TPortAudioInput>(opened, openStreams_, format);
    return result;
}

TWaveResult TPortAudioDevices::OpenOutput(int device, const TPcmFormat& format,
                                          std::unique_ptr<TOutputStream>& stream) {
    if (device < 0 || device >= OutputCount()) return kWaveErrorBadDevice;
    PaStream* opened = nullptr;
    const TWaveResult result = OpenStream(outputs_[size_t(device)].index, false, format, opened);
    if (result == kWaveOk) stream = std::make_unique<TPortAudioOutput>(opened, openStreams_, format);
    return result;
}
