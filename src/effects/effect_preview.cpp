#include "effect_preview.h"

#include <algorithm>
#include <vector>

#include "core/app_context.h"
#include "core/progress_token.h"
#include "core/temp_dir.h"

namespace {

// Copies frames [from, from + n) of take into the empty scratch take, byte for byte.
bool CopyFrames(TSample& take, uint32_t from, uint32_t n, TSample& scratch, TProgressToken& progress) {
    constexpr uint32_t kChunk = 64000;
    const uint32_t bytes = n * take.BlockAlign();
    if (!take.Store().Open()) return false;
    if (!scratch.Store().Open()) {
        take.Store().Close();
        return false;
    }
    scratch.SetLength(n);
    std::vector<uint8_t> buffer(std::min(kChunk, std::max(bytes, 1u)));
    bool ok = true;
    for (uint32_t done = 0; done < bytes && ok; done += kChunk) {
        const uint32_t count = std::min(kChunk, bytes - done);
        ok = take.Store().ReadBlock(take.FrameOffset(from) + done, buffer.data(), count) &&
             scratch.Store().WriteBlock(scratch.FrameOffset(0) + done, buffer.data(), count);
    }
    scratch.Store().Close();
    take.Store().Close();
    if (!ok) progress.Error("Cannot write to disk.  Disk is probably full.");
    return ok;
}

}  // namespace

uint32_t PreviewFrames(const TSample& take, double seconds) {
    // A negative time counts as 0. At 44100 frames per second, 3 seconds ask for 132300 frames; a
    // mark of 100000 frames limits that to 100000.
    const double frames = std::max(seconds, 0.0) * take.Format().samplesPerSec;
    return uint32_t(std::min<double>(frames, take.Mark().Length()));
}

std::unique_ptr<TEffectPreview> TEffectPreview::Compute(TSample& take, double seconds, const TEffectDescriptor& effect,
                                                        const TEffectParameters& parameters,
                                                        TProgressToken& progress) {
    if (!effect.fromSettings) return nullptr;
    const std::filesystem::path& directory = take.Directory();
    const int16_t number = take.Services().TakeNumbers().Claim(directory);
    if (number == 0) return nullptr;  // reported
    auto scratch = std::make_unique<TSample>(take.Services(), &take.Format(), number, directory, false, false);
    const uint32_t n = PreviewFrames(take, seconds);
    if (!CopyFrames(take, take.Mark().From(), n, *scratch, progress)) return nullptr;
    // Unmodified, so that a copy a crash leaves behind is not offered for recovery.
    scratch->SetModified(false);
    scratch->SetEmpty(n == 0);
    scratch->Mark().Set(0, n);
    scratch->SetChannelSelection(take.ChannelSelection());

    TPreparedEffect prepared;
    if (!effect.fromSettings(parameters, *scratch, prepared)) return nullptr;
    const TClipCount count(*scratch, prepared.undoName.empty() ? effect.undoName : prepared.undoName);
    if (!prepared.run(*scratch, progress)) return nullptr;
    scratch->SetModified(false);
    std::unique_ptr<TEffectPreview> preview(new TEffectPreview(std::move(scratch)));
    preview->clips_ = count.Report();
    return preview;
}

bool TEffectPreview::Play(TWaveDeviceServices& devices, TWaveNotifySink& sink, int outputDevice) {
    // The effect touched the selected channels; what is heard is the whole sound.
    scratch_->SetChannelSelection(3);
    const uint32_t start = 0, end = scratch_->Length();
    const int16_t repeats = 1;
    return scratch_->Transport().StartPlayback(devices, sink, outputDevice, &start, &end, &repeats, 1);
}
