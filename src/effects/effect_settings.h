#pragma once
#include <cstdint>

// The effect settings kept while the program runs (in memory only; the
// equalizer's are TEqualizerSettings, stored with the program's settings).
// The shell owns one and hands it to the effect commands: each dialog writes
// its values here on OK, the effects' descriptors read them.
// Settings that the classic program left unset until first use start at the
// values their dialog's fixed starting positions give.
struct TEffectSettings {
    float echoDelay = 0.2f;     // seconds
    uint8_t echoFeedback = 50;  // percent
    float reverbTime = 1.5f;    // seconds
    float reverbLevel = 0.3f;   // fraction 0 … 1
    int16_t reverbAlgorithm = -1;  // index into the algorithm list; −1 none chosen
    int32_t flangerDelay = 10;       // maximum delay, tenths of a millisecond
    float flangerFrequency = 1.0f;   // Hz
    float chorusDelay = 0.5f;        // maximum delay, ms
    float chorusFrequency = 5.0f;    // Hz
    int16_t chorusVolume = 100;      // percent
    float transposeRatio = 1.0f;
    bool lowPass = false;
    bool maintainDuration = false;
    float stretchFactor = 1.0f;
    int16_t stereoLeftDelay = 30;   // ms
    int16_t stereoRightDelay = 50;  // ms
    float stereoGain = 0.3f;        // linear cross-feed gain
    int16_t fadeDirection = 1;      // 0 in, 1 out
    bool fadeLinear = false;         // false: exponential
    float mixTakeVolume = 0.5011872f;       // linear, −6 dB
    float mixClipboardVolume = 0.5011872f;  // linear, −6 dB
    float normalizePeakDb = -1.0f;   // dBFS
    float loudnessTarget = -23.0f;   // LUFS
};
