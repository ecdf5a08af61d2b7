#include "file_loudness.h"

#include <algorithm>

#include "core/services.h"
#include "core/status_line.h"
#include "formats/sound_file_frames.h"

bool MeasureFileLoudness(TEventPump& events, const std::filesystem::path& path, TStatusLine* status, TLoudness& out,
                         bool& opened) {
    out = {};
    TSoundFileFrames file;
    opened = file.Open(path);
    if (!opened) return false;
    TLoudnessMeter meter(file.Rate(), file.Weights(), true);
    std::vector<float> samples;
    uint64_t done = 0;
    if (status) status->ShowProgress("Measuring loudness", 0, 1000);
    while (const uint32_t frames = file.Read(samples)) {
        meter.Add(samples.data(), frames);
        done += frames;
        if (status && file.Frames() > 0)
            status->ShowProgress("Measuring loudness", uint32_t(std::min<uint64_t>(done * 1000 / file.Frames(), 1000)), 1000);
        if (events.EscapePressed()) return false;
    }
    out = meter.Result();
    return true;
}
