#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/wave_device.h"
#include "queued_devices.h"

// Devices without sound hardware: inputs that play a generated tone or a
// WAVE file into the buffers, outputs that write what they are given to a
// WAVE file or discard it. Paced in real time like a sound card, or as fast
// as the buffers come (deterministic tests).
struct TVirtualInput {
    enum class TKind { Tone, File };
    TKind kind = TKind::Tone;
    uint32_t frequency = 1000;  // Hz, tone
    std::filesystem::path file;  // file: same rate, channels and bits as the recording
    uint32_t frameLimit = 0;     // tone: frames to give before running dry; 0 = endless

    std::string Name() const;  // "Virtual input: tone 1 kHz", "Virtual input: file take.wav"
};

struct TVirtualOutput {
    enum class TKind { Discard, File };
    TKind kind = TKind::Discard;
    std::filesystem::path file;  // rewritten by every playback; its header is completed on close

    std::string Name() const;  // "Virtual output: discard", "Virtual output: file out.wav"
};

struct TVirtualDeviceSet {
    std::vector<TVirtualInput> inputs;
    std::vector<TVirtualOutput> outputs;
    bool realTime = true;

    // A 1 kHz tone and a discarding output, plus a file input and a file
    // output when those paths are not empty.
    static TVirtualDeviceSet Standard(const std::filesystem::path& inputFile, const std::filesystem::path& outputFile);
    // Standard with the files named by TAMSORA_VIRTUAL_INPUT and TAMSORA_VIRTUAL_OUTPUT.
    static TVirtualDeviceSet FromEnvironment();
};

// Peak of the generated tone: half of full scale.
constexpr int16_t kVirtualToneAmplitude = 16384;

TWaveResult OpenVirtualInput(const TVirtualInput& device, bool realTime, const TPcmFormat& format,
                             std::unique_ptr<TInputStream>& stream);
TWaveResult OpenVirtualOutput(const TVirtualOutput& device, bool realTime, const TPcmFormat& format,
                              std::unique_ptr<TOutputStream>& stream);
