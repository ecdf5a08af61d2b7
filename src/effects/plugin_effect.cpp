#include "plugin_effect.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/app_context.h"
#include "core/sample.h"
#include "effects/clamp_map.h"
#include "effects/plugin_controls.h"
#include "effects/plugin_samples.h"
#include "effects/effect_runner.h"
#include "effects/effect_host.h"
#include "effect_host/link/host_messages.h"
#include "effect_host/link/host_wire.h"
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

// What the host is asked to open: the plug-in, the rate, the lanes' instances
// and the control values. Equal requests open equal plug-ins.
std::vector<uint8_t> OpenRequest(const TPluginInfo& plugin, const std::vector<float>& values, double rate,
                                 const TLanes& lanes) {
    TWireWriter request;
    request.U32(uint32_t(plugin.kind)).Str(plugin.id).Str(plugin.location).U32(plugin.descriptorIndex).F64(rate);
    request.U32(lanes.instances).U32(uint32_t(std::min(values.size(), plugin.controls.size())));
    for (size_t i = 0; i < values.size() && i < plugin.controls.size(); ++i)
        request.U32(plugin.controls[i].index).F32(values[i]);
    return request.Data();
}

// Starts the plug-in in the host for these lanes; false after a message.
bool OpenInHost(TMessages& messages, TEffectHost& host, const TPluginInfo& plugin,
                const std::vector<uint8_t>& request, const TLanes& lanes, int16_t takeNumber, double limitSeconds) {
    std::vector<uint8_t> reply;
    if (!host.Call(kOpenPlugin, request, reply, takeNumber, limitSeconds)) {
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

// Brings the plug-in open in the host back to its initial state; false after a message.
bool RestartInHost(TMessages& messages, TEffectHost& host, const TPluginInfo& plugin, int16_t takeNumber,
                   double limitSeconds) {
    std::vector<uint8_t> reply;
    uint32_t open = 0;
    if (host.Call(kRestartPlugin, {}, reply, takeNumber, limitSeconds) && TWireReader(reply).U32(open) && open)
        return true;
    if (host.Running()) host.Abandon();
    ReportStop(messages, plugin, host);
    return false;
}

// The host of the last run that finished, with the request its plug-in was
// opened with: the next run (the Apply after a Preview, the next command of
// a script) starts no process and, with the same settings, loads nothing.
struct TKeptHost {
    std::unique_ptr<TEffectHost> host;
    std::vector<uint8_t> request;
};

TKeptHost& Kept() {
    static TKeptHost kept;
    return kept;
}

// A host with the plug-in opened by request and its instances as new: the
// kept host, when it still runs, restarted for the same request or opening
// this one; else a new host. Null after a message. A nested run while one
// runs finds nothing kept and starts its own host.
std::unique_ptr<TEffectHost> HostFor(TAppContext& services, const TPluginInfo& plugin,
                                     const std::vector<uint8_t>& request, const TLanes& lanes, int16_t takeNumber,
                                     double limitSeconds) {
    TKeptHost kept = std::move(Kept());
    Kept() = {};
    std::unique_ptr<TEffectHost> host = std::move(kept.host);
    if (host && host->Running()) {
        const bool ready = kept.request == request
                               ? RestartInHost(services, *host, plugin, takeNumber, limitSeconds)
                               : OpenInHost(services, *host, plugin, request, lanes, takeNumber, limitSeconds);
        return ready ? std::move(host) : nullptr;
    }
    host = std::make_unique<TEffectHost>(services);
    if (!host->Start() || !OpenInHost(services, *host, plugin, request, lanes, takeNumber, limitSeconds))
        return nullptr;
    return host;
}

// The results of frames skip … skip + length (selected channels of each
// frame) into the range of the take; false (reported) when the scratch file
// cannot be read back.
bool CopyIntoTake(TSample& take, TScratchFile& scratch, const TChannelList& selected, uint32_t from,
                  uint32_t length, uint64_t skip, std::vector<int16_t>& buffer) {
    const uint32_t perFrame = uint32_t(selected.count);
    for (uint32_t done = 0; done < length;) {
        const uint32_t n = std::min(kPluginExchangeFrames, length - done);
        const size_t bytes = size_t(n) * perFrame * sizeof(int16_t);
        if (!scratch.Read((skip + done) * perFrame * sizeof(int16_t), buffer.data(), bytes)) return false;
        WriteChannels(take, selected, from + done, n, buffer.data());
        done += n;
    }
    return true;
}

}  // namespace

TPluginRun RunPlugin(TSample& take, const TPluginInfo& plugin, const std::vector<float>& values,
                     TProgressToken& progress, const TPluginLimits& limits) {
    TPluginRun run;
    if (!Runnable(take.Services(), plugin)) return run;
    const TChannelList selected(take);
    const uint32_t from = take.Mark().From(), length = take.Mark().Length();
    const double rate = take.Format().samplesPerSec;
    TEffectFrame frame(take, progress, plugin.name);
    const int takeChannels = take.Format().channels;
    const TLanes lanes = PlanLanes(takeChannels, selected, plugin.audioPorts);
    TScratchFile scratch(take.Services());
    if (length == 0 || lanes.instances == 0) {
        if (!frame.Begin()) return run;
        frame.Finish();
        run.done = true;
        return run;
    }
    std::vector<uint8_t> request = OpenRequest(plugin, values, rate, lanes);
    std::unique_ptr<TEffectHost> owned =
        HostFor(take.Services(), plugin, request, lanes, take.TakeNumber(), limits.startSeconds);
    if (!owned) return run;
    TEffectHost& host = *owned;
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
    std::vector<int16_t> results(size_t(E) * perFrame);
    // Which results were clamped: only those in the stretch kept count.
    TClampMap clamps;
    TChannelList every = selected;
    every.count = takeChannels;
    every.channel[0] = 0;
    every.channel[1] = 1;
    std::vector<int16_t> read(size_t(E) * takeChannels);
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
        const uint32_t inRange = uint32_t(std::min<uint64_t>(frames, fed < length ? length - fed : 0));
        ReadChannels(take, every, uint32_t(from + fed), inRange, read.data());
        for (size_t b = 0; b < buffers; ++b) {
            float* in = shared + b * E;
            SamplesToFloats(read.data(), takeChannels, lanes.input[b], inRange, in);
            std::fill(in + inRange, in + frames, 0.0f);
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
        TOutputLane out[2];
        for (uint32_t k = 0; k < perFrame; ++k) {
            const std::vector<int>& lane = lanes.output[k];
            out[k] = {outputs + size_t(lane[0]) * E, lane.size() == 2 ? outputs + size_t(lane[1]) * E : nullptr};
        }
        FloatsToSamples(out, perFrame, frames, results.data(), fed * perFrame, clamps);
        if (!scratch.Write(fed * perFrame * sizeof(int16_t), results.data(), size_t(frames) * perFrame * sizeof(int16_t)))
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
    run.done = CopyIntoTake(take, scratch, selected, from, length, latency, results);
    if (run.done) run.clamped = clamps.Count(latency * perFrame, (latency + length) * perFrame);
    take.AddClippedSamples(run.clamped);
    frame.Finish();
    if (run.done) Kept() = {std::move(owned), std::move(request)};
    return run;
}

namespace {

bool PreparePlugin(TMessages& messages, const TPluginChoice& choice, TPreparedEffect& out) {
    if (!Runnable(messages, choice.plugin)) return false;
    out.undoName = choice.plugin.name;
    out.run = [choice](TSample& t, TProgressToken& s) {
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
