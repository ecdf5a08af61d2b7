#include "lv2_host_features.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kFeatures[] = {
    LV2_URID__map,
    LV2_URID__unmap,
    LV2_OPTIONS__options,
    LV2_WORKER__schedule,
    LV2_LOG__log,
    LV2_STATE__loadDefaultState,
    LV2_STATE__mapPath,
    LV2_STATE__freePath,
    LV2_BUF_SIZE__boundedBlockLength,
    LV2_BUF_SIZE__fixedBlockLength,
    LV2_BUF_SIZE__powerOf2BlockLength,
    LV2_CORE__hardRTCapable,
    LV2_CORE__isLive,
    LV2_CORE__inPlaceBroken,
};
// The features that are only a word, without data.
const char* const kBareFeatures[] = {
    LV2_STATE__loadDefaultState,
    LV2_BUF_SIZE__boundedBlockLength,
    LV2_BUF_SIZE__fixedBlockLength,
    LV2_BUF_SIZE__powerOf2BlockLength,
};
const char* const kOptions[] = {
    LV2_BUF_SIZE__minBlockLength, LV2_BUF_SIZE__maxBlockLength, LV2_BUF_SIZE__nominalBlockLength,
    LV2_BUF_SIZE__sequenceSize,   LV2_PARAMETERS__sampleRate,
};

LV2_URID MapUri(LV2_URID_Map_Handle handle, const char* uri) { return static_cast<TLv2Host*>(handle)->Map(uri); }
const char* UnmapUrid(LV2_URID_Unmap_Handle handle, LV2_URID urid) {
    return static_cast<TLv2Host*>(handle)->Unmap(urid);
}

int LogPrintV(LV2_Log_Handle, LV2_URID, const char* format, va_list args) {
    return std::vfprintf(stderr, format, args);
}
int LogPrint(LV2_Log_Handle handle, LV2_URID type, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = LogPrintV(handle, type, format, args);
    va_end(args);
    return n;
}

// Paths are kept as they are: the host saves no state of its own.
char* PathAsItIs(LV2_State_Map_Path_Handle, const char* path) { return strdup(path); }
void FreePath(LV2_State_Free_Path_Handle, char* path) { std::free(path); }

LV2_Worker_Status Respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    static_cast<TLv2Worker*>(handle)->responses.emplace_back(bytes, bytes + size);
    return LV2_WORKER_SUCCESS;
}

LV2_Worker_Status ScheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data) {
    auto* worker = static_cast<TLv2Worker*>(handle);
    if (!worker->interface) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        worker->requests.emplace_back(bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }
    return worker->interface->work(worker->handle, Respond, worker, size, data);
}

}  // namespace

bool SupportedLv2Feature(const std::string& uri) {
    for (const char* feature : kFeatures)
        if (uri == feature) return true;
    return false;
}

bool SupportedLv2Option(const std::string& uri) {
    for (const char* option : kOptions)
        if (uri == option) return true;
    return false;
}

void TLv2Worker::Attach(const LV2_Worker_Interface* worker, LV2_Handle instance) {
    interface = worker && worker->work ? worker : nullptr;
    handle = instance;
    if (!interface) return;
    while (!requests.empty()) {
        const std::vector<uint8_t> request = std::move(requests.front());
        requests.pop_front();
        interface->work(handle, Respond, this, uint32_t(request.size()), request.data());
    }
}

void TLv2Worker::EndCycle() {
    if (!interface) return;
    // A response may schedule more work, whose responses come in this cycle too.
    while (!responses.empty()) {
        const std::vector<uint8_t> response = std::move(responses.front());
        responses.pop_front();
        if (interface->work_response) interface->work_response(handle, uint32_t(response.size()), response.data());
    }
    if (interface->end_run) interface->end_run(handle);
}

TLv2Host::TLv2Host(double rate, uint32_t blockFrames, uint32_t sequenceBytes)
    : map_{this, MapUri},
      unmap_{this, UnmapUrid},
      log_{this, LogPrint, LogPrintV},
      mapPath_{this, PathAsItIs, PathAsItIs},
      freePath_{this, FreePath},
      rate_(float(rate)),
      blockFrames_(int32_t(blockFrames)),
      sequenceBytes_(int32_t(sequenceBytes)) {
    const LV2_URID intType = Map(LV2_ATOM__Int);
    const LV2_URID floatType = Map(LV2_ATOM__Float);
    for (const char* key : {LV2_BUF_SIZE__minBlockLength, LV2_BUF_SIZE__maxBlockLength,
                            LV2_BUF_SIZE__nominalBlockLength})
        options_.push_back({LV2_OPTIONS_INSTANCE, 0, Map(key), sizeof(int32_t), intType, &blockFrames_});
    options_.push_back(
        {LV2_OPTIONS_INSTANCE, 0, Map(LV2_BUF_SIZE__sequenceSize), sizeof(int32_t), intType, &sequenceBytes_});
    options_.push_back(
        {LV2_OPTIONS_INSTANCE, 0, Map(LV2_PARAMETERS__sampleRate), sizeof(float), floatType, &rate_});
    options_.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});

    shared_ = {{LV2_URID__map, &map_},           {LV2_URID__unmap, &unmap_},
               {LV2_OPTIONS__options, options_.data()}, {LV2_LOG__log, &log_},
               {LV2_STATE__mapPath, &mapPath_},  {LV2_STATE__freePath, &freePath_}};
    for (const char* bare : kBareFeatures) shared_.push_back({bare, nullptr});
}

LV2_URID TLv2Host::Map(const char* uri) {
    const auto it = ids_.find(uri);
    if (it != ids_.end()) return it->second;
    uris_.emplace_back(uri);
    const LV2_URID urid = LV2_URID(uris_.size());
    ids_.emplace(uri, urid);
    return urid;
}

const char* TLv2Host::Unmap(LV2_URID urid) const {
    return urid >= 1 && urid <= uris_.size() ? uris_[urid - 1].c_str() : nullptr;
}

const LV2_Feature* const* TLv2Host::Features(TLv2Worker& worker) {
    auto features = std::make_unique<TInstanceFeatures>();
    features->schedule = {&worker, ScheduleWork};
    features->scheduleFeature = {LV2_WORKER__schedule, &features->schedule};
    for (const LV2_Feature& feature : shared_) features->list.push_back(&feature);
    features->list.push_back(&features->scheduleFeature);
    features->list.push_back(nullptr);
    instances_.push_back(std::move(features));
    return instances_.back()->list.data();
}
