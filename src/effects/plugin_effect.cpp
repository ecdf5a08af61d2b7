#include "plugin_effect.h"

#include <algorithm>
#include <cmath>

#include "core/app_context.h"
#include "core/sample.h"
#include "effects/plugin_controls.h"
#include "effects/effect_frame.h"
#include "effects/effect_host.h"
#include "effects/link/host_messages.h"
#include "effects/link/host_wire.h"
#include "effects/scratch_file.h"

namespace {

constexpr uint32_t B = kPluginBlockFrames;
// The longest latency believed, in seconds; a plug-in that reports more is taken at this.
constexpr double kLatencySeconds = 10;

// How the take's channels meet the plug-in's audio ports. Buffer b (instance
// × ports + port) is fed from take channel input[b]; selected channel k gets
// the mean of the output buffers output[k].
struct TLanes {
    uint32_t instances = 0;
    uint32_t ports = 0;
    std::vector<int> input;
    std::vector<std::vector<int>> output;
};

TLanes PlanLanes(int takeChannels, const TChannelList& selected, uint32_t ports) {
    TLanes lanes;
    lanes.ports = ports;
    if (ports == 2) {
        lanes.instances = 1;
        lanes.input = {0, takeChannels == 2 ? 1 : 0};
        for (int k = 0; k < selected.count; ++k)
            lanes.output.push_back(takeChannels == 2 ? std::vector<int>{selected.channel[k]} : std::vector<int>{0, 1});
    } else {
        lanes.instances = uint32_t(selected.count);
        for (int k = 0; k < selected.count; ++k) {
            lanes.input.push_back(selected.channel[k]);
            lanes.output.push_back({k});
        }
    }
    return lanes;
}

// Truncated toward zero, then clamped (and counted) to the 16-bit range; NaN gives 0.
int16_t ToSample(float value, uint64_t& clamped) {
    if (std::isnan(value)) return 0;
    const double scaled = std::trunc(double(value) * 32768.0);
    if (scaled > 32767 || scaled < -32768) {
        ++clamped;
        return scaled > 0 ? 32767 : -32768;
    }
    return int16_t(scaled);
}

// The reported latency in whole frames, at most maxFrames (a plug-in may
// report any float); 0 for less than a frame or no number.
uint64_t LatencyFrames(float reported, uint64_t maxFrames) {
    if (!(reported >= 1)) return 0;
    return uint64_t(std::llround(std::min(double(reported), double(maxFrames))));
}

// False, after a message, for a plug-in that the scan found cannot run here.
bool Runnable(TMessages& messages, const TPluginInfo& plugin) {
    if (plugin.Available()) return true;
    messages.ErrorBox("The plug-in " + plugin.name + " cannot be used here: " + plugin.unavailable, "");
    return false;
}

void ReportStop(TMessages& messages, const TPluginInfo& plugin, const TEffectHost& host) {
    messages.ErrorBox("The plug-in " + plugin.name + " stopped: " + host.StopReason(), "");
}

// Starts the plug-in in the host for these lanes; false after a message.
bool OpenInHost(TMessages& messages, TEffectHost& host, const TPluginInfo& plugin, const std::vector<float>& values,
                double rate, const TLanes& lanes, int16_t takeNumber, double limitSeconds) {
    TWireWriter request;
    request.U32(uint32_t(plugin.kind)).Str(plugin.id).Str(plugin.location).U32(plugin.descriptorIndex).F64(rate);
    request.U32(lanes.instances).U32(uint32_t(std::min(values.size(), plugin.controls.size())));
    for (size_t i = 0; i < values.size() && i < plugin.controls.size(); ++i)
        request.U32(plugin.controls[i].index).F32(values[i]);
    std::vector<uint8_t> reply;
    if (!host.Call(kOpenPlugin, request.Data(), reply, takeNumber, limitSeconds)) {
        ReportStop(messages, plugin, host);
        return false;
    }
    TWireReader answer(reply);
    uint32_t running = 0, inputs = 0, outputs = 0;
    std::string why;
    if (!answer.U32(running) || !answer.Str(why) || !answer.U32(inputs) || !answer.U32(outputs)) {
        host.Abandon();
        ReportStop(messages, plugin, host);
        return false;
    }
    if (!running || inputs != lanes.ports || outputs != lanes.ports) {
        messages.ErrorBox("The plug-in " + plugin.name + " " + (why.empty() ? "cannot be started" : why) + ".", "");
        return false;
    }
    return true;
}

// The outputs of frames skip … skip + length (selected channels of each
// frame, as floats) into the range of the take, clamped and counted; false
// (reported) when the scratch file cannot be read back.
bool CopyIntoTake(TSample& take, TScratchFile& scratch, const TChannelList& selected, uint32_t from,
                  uint32_t length, uint64_t skip, std::vector<float>& buffer, uint64_t& clamped) {
    const uint32_t perFrame = uint32_t(selected.count);
    for (uint32_t done = 0; done < length;) {
        const uint32_t n = std::min(kPluginExchangeFrames, length - done);
        if (!scratch.Read((skip + done) * perFrame * sizeof(float), buffer.data(), size_t(n) * perFrame * sizeof(float)))
            return false;
        for (uint32_t f = 0; f < n; ++f)
            for (uint32_t k = 0; k < perFrame; ++k)
                take.WriteSample(from + done + f, selected.channel[k], ToSample(buffer[f * perFrame + k], clamped));
        done += n;
    }
    return true;
}

}  // namespace

TPluginRun RunPlugin(TSample& take, const TPluginInfo& plugin, const std::vector<float>& values,
                     TStatusLine* status, const TPluginLimits& limits) {
    TPluginRun run;
    if (!Runnable(take.Services(), plugin)) return run;
    const TChannelList selected(take);
    const uint32_t from = take.Mark().From(), length = take.Mark().Length();
    const double rate = take.Format().samplesPerSec;
    TEffectFrame frame(take, status, plugin.name);
    const TLanes lanes = PlanLanes(take.Format().channels, selected, plugin.audioPorts);
    TEffectHost host(take.Services());
    TScratchFile scratch(take.Services());
    if (length == 0 || lanes.instances == 0) {
        if (!frame.Begin()) return run;
        frame.Finish();
        run.done = true;
        return run;
    }
    if (!host.Start() || !OpenInHost(take.Services(), host, plugin, values, rate, lanes, take.TakeNumber(), limits.startSeconds))
        return run;
    const size_t buffers = size_t(lanes.instances) * lanes.ports;
    constexpr uint32_t E = kPluginExchangeFrames;
    auto* shared = reinterpret_cast<float*>(host.Share(2 * buffers * E * sizeof(float), take.TakeNumber()));
    if (!shared) {
        if (!host.StopReason().empty()) ReportStop(take.Services(), plugin, host);
        else take.Services().ErrorBox("Cannot allocate buffer memory.", "");
        return run;
    }
    if (!frame.OpenStore() || !scratch.Open(take.Store().Path().parent_path())) return run;
    frame.PushProcessing();
    const auto stop = [&](bool reported) {
        if (!reported) ReportStop(take.Services(), plugin, host);
        frame.CloseStore();
        // A halted host: the halt command has popped the activity already.
        if (!host.Halted()) frame.PopProcessing();
        return run;
    };
    const uint32_t perFrame = uint32_t(selected.count);
    std::vector<float> results(size_t(E) * perFrame);
    const float* outputs = shared + buffers * E;
    const uint64_t maxLatency = uint64_t(kLatencySeconds * rate);
    // Every output frame goes into the scratch file at its own index; once the
    // plug-in's last word on its latency is in, frames latency … latency +
    // length are the range's results.
    uint64_t fed = 0;  // frames sent in, counted from the range's start
    uint64_t latency = 0;
    std::vector<uint8_t> reply;
    while (fed < uint64_t(length) + latency) {
        const uint64_t needed = uint64_t(length) + latency - fed;
        const uint32_t blocks = uint32_t(std::min<uint64_t>(kPluginExchangeBlocks, (needed + B - 1) / B));
        const uint32_t frames = blocks * B;
        for (size_t b = 0; b < buffers; ++b) {
            float* in = shared + b * E;
            for (uint32_t q = 0; q < frames; ++q)
                in[q] = fed + q < length ? float(take.ReadSample(uint32_t(from + fed + q), lanes.input[b])) / 32768.0f
                                         : 0.0f;
        }
        if (!host.Call(kRunPlugin, TWireWriter().U32(blocks).Data(), reply, take.TakeNumber(),
                       limits.blockSeconds * blocks))
            return stop(false);
        float reported = 0;
        TWireReader answer(reply);
        if (!answer.F32(reported)) {
            host.Abandon();
            return stop(false);
        }
        latency = LatencyFrames(reported, maxLatency);
        for (uint32_t f = 0; f < frames; ++f) {
            for (uint32_t k = 0; k < perFrame; ++k) {
                float sum = 0;
                for (const int b : lanes.output[k]) sum += outputs[size_t(b) * E + f];
                results[f * perFrame + k] = sum / float(lanes.output[k].size());
            }
        }
        if (!scratch.Write(fed * perFrame * sizeof(float), results.data(), size_t(frames) * perFrame * sizeof(float)))
            return stop(true);
        fed += frames;
        const uint64_t total = uint64_t(length) + latency;
        if (fed < total && frame.Halted(uint32_t(std::min<uint64_t>(fed, UINT32_MAX)),
                                       uint32_t(std::min<uint64_t>(total, UINT32_MAX)))) {
            take.Services().ErrorBox("The plug-in " + plugin.name + " stopped: was halted", "");
            return run;
        }
    }
    run.latency = latency;
    // A failed read-back may have changed part of the range already.
    run.done = CopyIntoTake(take, scratch, selected, from, length, latency, results, run.clamped);
    take.AddClippedSamples(run.clamped);
    frame.Finish();
    return run;
}

namespace {

bool PreparePlugin(TMessages& messages, const TPluginChoice& choice, TPreparedEffect& out) {
    if (!Runnable(messages, choice.plugin)) return false;
    out.undoName = choice.plugin.name;
    out.run = [choice](TSample& t, TStatusLine* s) {
        return RunPlugin(t, choice.plugin, choice.values, s, choice.limits).done;
    };
    return true;
}

constexpr TEffectOption kPluginOptions[] = {
    TextOption("id", "ID", "the plug-in: its LV2 URI or LADSPA label (tamsora-cli plugins lists them)"),
    ListOption("set", "PORT=VALUE", "a control's value, by LV2 port symbol or LADSPA port name"),
    Optional(NumberOption("start-limit", "S", 0.01, kUnbounded,
                          "seconds the plug-in may take to start before it is ended"),
             TPluginLimits{}.startSeconds),
    Optional(NumberOption("block-limit", "S", 0.01, kUnbounded,
                          "seconds it may take for each block of 4096 frames"),
             TPluginLimits{}.blockSeconds),
};

}  // namespace

constinit const TEffectDescriptor kPluginEffect = {
    .name = "plugin",
    .options = kPluginOptions,
    .command = TCommand::Plugins,
    .fromOptions = [](const TEffectValues& v, TSample& take, TPreparedEffect& out, std::string& error) {
        TPluginChoice choice;
        if (!DescribePlugin(v.Text("id"), choice.plugin, error)) return false;
        const double rate = take.Format().samplesPerSec;
        choice.values = DefaultValues(choice.plugin, rate);
        choice.limits = {v.Number("start-limit"), v.Number("block-limit")};
        for (const std::string& set : v.Texts("set"))
            if (!SetControlValue(choice.plugin, rate, set, choice.values, error)) return false;
        return PreparePlugin(take.Services(), choice, out);
    },
    .fromSettings = [](const TEffectParameters& p, TSample& take, TPreparedEffect& out) {
        return PreparePlugin(take.Services(), p.plugin, out);
    },
};
