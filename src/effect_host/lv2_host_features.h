#pragma once
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The host features and options Tamsora gives LV2 plug-ins. Required
// properties that only describe the plug-in (hard real-time capable, live,
// in-place broken) count as satisfied: the host runs offline with separate
// input and output buffers.
bool SupportedLv2Feature(const std::string& uri);
bool SupportedLv2Option(const std::string& uri);

// A plug-in instance's worker, run at once in the host's one thread: work
// requested inside run() is done immediately, and its responses are handed
// back right after that run().
struct TLv2Worker {
    const LV2_Worker_Interface* interface = nullptr;
    LV2_Handle handle = nullptr;
    std::deque<std::vector<uint8_t>> requests;   // scheduled before the interface was known
    std::deque<std::vector<uint8_t>> responses;  // for work_response after the next run()

    void Attach(const LV2_Worker_Interface* worker, LV2_Handle instance);
    // The responses of this cycle, then end_run.
    void EndCycle();
};

// URID map and unmap, the options (sampling rate, the fixed block length,
// the atom sequence size), log, state paths and default state; the feature
// list of each instance adds its own worker schedule.
class TLv2Host {
public:
    TLv2Host(double rate, uint32_t blockFrames, uint32_t sequenceBytes);
    TLv2Host(const TLv2Host&) = delete;
    TLv2Host& operator=(const TLv2Host&) = delete;

    LV2_URID Map(const char* uri);
    const char* Unmap(LV2_URID urid) const;
    LV2_URID_Map* UridMap() { return &map_; }

    // The null-terminated feature list for an instance with this worker; it
    // lives as long as the host.
    const LV2_Feature* const* Features(TLv2Worker& worker);

private:
    struct TInstanceFeatures {
        LV2_Worker_Schedule schedule;
        LV2_Feature scheduleFeature;
        std::vector<const LV2_Feature*> list;
    };

    std::unordered_map<std::string, LV2_URID> ids_;
    std::deque<std::string> uris_;  // uris_[urid - 1]; a deque keeps the texts in place
    LV2_URID_Map map_;
    LV2_URID_Unmap unmap_;
    LV2_Log_Log log_;
    LV2_State_Map_Path mapPath_;
    LV2_State_Free_Path freePath_;
    float rate_;
    int32_t blockFrames_;
    int32_t sequenceBytes_;
    std::vector<LV2_Options_Option> options_;
    std::vector<LV2_Feature> shared_;
    std::vector<std::unique_ptr<TInstanceFeatures>> instances_;
};
