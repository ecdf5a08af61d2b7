#pragma once
#include <cstdint>
#include <vector>

#include "effect_descriptor.h"
#include "effect_host/link/plugin_info.h"
#include "plugin_choice.h"

class TSample;
class TProgressToken;

struct TPluginRun {
    bool done = false;
    // Samples whose result lay outside the 16-bit range and were clamped.
    uint64_t clamped = 0;
    // Frames by which the plug-in's output lagged its input, made good.
    uint64_t latency = 0;
};

// Runs the marked range and the selected channels of the take through the
// plug-in in the effect host, in blocks, with values for its controls in
// port order. Samples go to the plug-in as floats (full scale ±1) and come
// back truncated and clamped to 16 bits. The plug-in's latency is made good
// (the output lines up with the input), whatever it sends after the range's
// end (a reverb's tail) is cut there, and nothing outside the range changes.
// A two-channel plug-in gets both channels of a stereo take, or the one
// channel twice of a mono take, which then gets the mean of its outputs; a
// one-channel plug-in runs once per selected channel. The take changes only
// when the plug-in has finished: a plug-in that cannot start, crashes, exits
// or is halted leaves it as it was, after "The plug-in … stopped: …" or why
// it cannot run; so does one that lets a limit pass without an answer. The
// latency made good is the one the plug-in reported after its last block.
// The samples clamped count as the take's clipped samples.
TPluginRun RunPlugin(TSample& take, const TPluginInfo& plugin, const std::vector<float>& values,
                     TProgressToken& progress, const TPluginLimits& limits = {});

// The plug-ins' descriptor: Effects > Plug-ins with the plug-in and values
// its dialogs chose, and "plugin --id ID [--set PORT=VALUE]..." on the
// command line. Its undo name is the plug-in's; a plug-in that cannot run
// here is refused, with the reason, before any undo data is stored.
extern const TEffectDescriptor kPluginEffect;
