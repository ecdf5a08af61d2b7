#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effect_host/link/plugin_info.h"

// What the program asks the host to run: which plug-in, at which rate, in
// how many instances (one per channel for a one-channel plug-in on a stereo
// take), with which control values (port index and value).
struct TPluginRequest {
    TPluginKind kind = TPluginKind::Lv2;
    std::string id;
    std::string location;
    uint32_t descriptorIndex = 0;
    double rate = 44100;
    uint32_t instances = 1;
    std::vector<std::pair<uint32_t, float>> controls;
};

// The instances of one plug-in, activated and ready to run blocks of
// kPluginBlockFrames frames.
class TPluginRunner {
public:
    virtual ~TPluginRunner() = default;
    // Audio inputs of one instance, and as many outputs.
    virtual uint32_t AudioPorts() const = 0;
    // inputs and outputs: instances × AudioPorts() buffers each, instance-major.
    virtual void Run(float* const* inputs, float* const* outputs) = 0;
    // Deactivates and activates every instance: the plug-in forgets what it
    // ran, for a new run with the same settings. False, with nothing done,
    // for a plug-in without activation, whose state only a new instance resets.
    virtual bool Restart() = 0;
    // The latency the plug-in reports after the last run, in frames (0 without a latency port).
    virtual float Latency() const = 0;
};

// Null, with why in error, when the plug-in cannot be loaded or started.
std::unique_ptr<TPluginRunner> OpenLv2Plugin(const TPluginRequest& request, std::string& error);
std::unique_ptr<TPluginRunner> OpenLadspaPlugin(const TPluginRequest& request, std::string& error);
