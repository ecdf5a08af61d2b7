// Moving sound between a take and files: load, save and export.
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "app_context.h"
#include "file_checks.h"
#include "file_transfer.h"
#include "memory_block.h"
#include "sample.h"
#include "status_line.h"
#include "wave_tags.h"

namespace fs = std::filesystem;

namespace {

// Loads wave files into a take, saves the take again and exports it in another format. Load either
// lets store_ work on the file itself or copies the data into the numbered temporary file, and
// both routes end in HoldLoadedData, which sets format, size and length. StartDecodedLoad and
// FinishDecodedLoad split the same work in two, with the data written between them. Saves that
// copy, and exports, go through a TReplacementFile that is committed only after its content is
// complete.
constexpr uint32_t kExportBuffer = 10000;
constexpr uint64_t kMaxDataBytes = TSample::kMaxDataBytes;

uint64_t AvailableBytes(const TWaveInfo& info) { return std::min<uint64_t>(info.dataAvailable, info.dataSize); }

// Whole frames of the data that the file really holds, as far as a take can hold them.
uint32_t WholeFrameBytes(const TWaveInfo& info) {
    // The limit is applied before rounding, so a limited size is a multiple of blockAlign too:
    // 1003 bytes at a blockAlign of 4 become 1000.
    const uint64_t bytes = std::min(AvailableBytes(info), kMaxDataBytes);
    return uint32_t(bytes - bytes % info.format.blockAlign);
}

// Copies the first bytes of source (all of it for -1) over target, through
// a replacement file that finish completes before it takes target's place.
bool ReplaceWithCopy(TAppContext& services, const fs::path& target, const fs::path& source, int64_t bytes,
                     TStatusLine* status, const std::string& text,
                     const std::function<bool(const fs::path&)>& finish = {}) {
    TReplacementFile replacement(services, target);
    TSourceFile in;
    return replacement.Create() && in.Open(services, source) &&
           CopyFileRange(services, replacement.File(), in.Ref(), 0, 0, bytes, status, text) &&
           (!finish || finish(replacement.Path())) && replacement.Commit();
}

}  // namespace

bool TSample::PrepareTemporaryFile(const TPcmFormat& format, uint32_t dataBytes) {
    store_.SetDirectEdit(false);
    numberHold_.Release();
    store_.SetPath(TDataStore::TemporaryPath(directory_, takeNumber_));
    store_.LockTemporaryFile();
    state_.Attach(TTakeState::PathFor(directory_, takeNumber_));
    // A fresh 44-byte header, then the data: every take's file has its data at byte 44.
    if (!ChangeFileSize(store_.Path(), 0) && FileExists(store_.Path())) {
        services_.ErrorBox("Cannot write to ", store_.Path().string());
        return false;
    }
    return WriteWaveHeader(services_, store_.Path(), format, dataBytes);
}

// SetFormat comes before the division by format_.blockAlign. For 400000 bytes at a blockAlign of
// 4, length_ becomes 100000 and the store size 400044.
void TSample::HoldLoadedData(const TPcmFormat& format, uint32_t dataBytes, const fs::path& source) {
    sourcePath_ = source;
    SetFormat(format);
    dataBytes_ = dataBytes;
    length_ = dataBytes_ / format_.blockAlign;
    store_.SetStoreSize(dataBytes_ + kWaveHeaderBytes);
    empty_ = false;
    SetModified(false);
}

// The reset has to precede CopyIn; afterwards it would discard the summary gathered during the
// copy.
bool TSample::LoadIntoTemporary(const fs::path& path, const TWaveInfo& info, TStatusLine* status) {
    const uint32_t bytes = WholeFrameBytes(info);
    if (!PrepareTemporaryFile(info.format, bytes)) return false;
    // The summary is made from the bytes on their way.
    extremes_.Reset(info.format);
    return store_.CopyIn(kWaveHeaderBytes, path, info.dataOffset, bytes, status, "Loading (press escape to cancel) ");
}

// Returns an empty path on failure. The header says 0 data bytes for now, as the size is not known
// until FinishDecodedLoad rewrites it.
fs::path TSample::StartDecodedLoad(const TPcmFormat& format) {
    if (!PrepareTemporaryFile(format, 0)) return {};
    extremes_.Reset(format);
    return store_.Path();
}

bool TSample::FinishDecodedLoad(const TPcmFormat& format, uint32_t dataBytes, const fs::path& source) {
    if (!WriteWaveHeader(services_, store_.Path(), format, dataBytes)) return false;
    HoldLoadedData(format, dataBytes, source);
    return true;
}

bool TSample::Load(const fs::path& path, TStatusLine* status) {
    TWaveInfo info;
    if (!ReadWaveInfo(services_, path, info) || !AcceptTakeFormat(services_, info, path.string())) return false;
    if (WholeFrameBytes(info) == 0) {
        services_.ErrorBox(path.string(), " contains no data in chunk.");
        return false;
    }
    if (AvailableBytes(info) > kMaxDataBytes)
        services_.ErrorBox(path.string(), " holds more than a take can (4 GB): only its first 4 GB are opened.");
    const bool editInPlace = store_.DirectEdit() && info.IsCanonical() && info.dataSize <= kMaxDataBytes && info.dataAvailable == info.dataSize &&
                             info.dataSize % info.format.blockAlign == 0 && ::access(path.c_str(), W_OK) == 0;
    // Work that only reads the take reads a file whose data lies as a take's
    // does, or further on, where it is.
    const bool readInPlace = readOnly_ && info.dataOffset >= kWaveHeaderBytes;
    if (editInPlace || readInPlace) {
        // The number's temporary file holds no sound while the take works on
        // the file itself, but keeps the number claimed.
        numberHold_.Keep(TDataStore::TemporaryPath(directory_, takeNumber_));
        if (editInPlace) store_.SetPath(path);
        else store_.ReadInPlace(path, info.dataOffset - kWaveHeaderBytes);
        state_.Detach();
        // Nothing of the file has been read: the summary is made as it is asked for.
        extremes_.Reset(info.format);
    } else if (!LoadIntoTemporary(path, info, status)) return false;
    HoldLoadedData(info.format, WholeFrameBytes(info), path);
    state_.SetSource(path, "WAVE");
    tags_ = ReadWaveTags(path);
    state_.SetTags(tags_);
    return true;
}

bool TSample::Save(const fs::path& target, TStatusLine* status) {
    // A take file that vanished or was cut short would be saved as silence.
    if (FileSizeOf(store_.Path()) < uint64_t(dataBytes_) + kWaveHeaderBytes) {
        services_.ErrorBox("Cannot open file ", store_.Path().string());
        return false;
    }
    if (!WriteWaveHeader(services_, store_.Path(), format_, dataBytes_)) return false;
    bool saved;
    if (moveOnSave_) {
        // The take's file becomes the saved file, tags and all.
        if (!WriteWaveTags(services_, store_.Path(), dataBytes_, tags_)) return false;
        const fs::path temporary = TDataStore::TemporaryPath(directory_, takeNumber_);
        if (!SameFileSystem(store_.Path(), target.has_parent_path() ? target.parent_path() : fs::path("."))) {
            saved = ReplaceWithCopy(services_, target, store_.Path(), -1, status, "Moving file");
            if (saved && store_.Path() == temporary) numberHold_.Keep(temporary);
        } else if (SameFile(store_.Path(), target)) {
            saved = true;
        } else {
            saved = MoveIntoPlace(services_, store_.Path(), target);
            if (saved && store_.Path() == temporary) numberHold_.Remake(temporary);
        }
        if (saved) {
            store_.SetPath(target);
            moveOnSave_ = false;
            store_.SetDirectEdit(true);
            state_.Detach();
        } else {
            // Recovery reads every byte after the header as sound.
            WriteWaveTags(services_, store_.Path(), dataBytes_, {});
        }
    } else if (SameFile(store_.Path(), target)) {
        // A take that edits its file in place: the file ends with the tags again.
        saved = WriteWaveTags(services_, store_.Path(), dataBytes_, tags_);
    } else {
        // The take's own file keeps only the header and the data.
        saved = ReplaceWithCopy(services_, target, store_.Path(), int64_t(kWaveHeaderBytes) + dataBytes_, status, "Saving",
                                [this](const fs::path& copy) { return WriteWaveTags(services_, copy, dataBytes_, tags_); });
    }
    if (saved) {
        SetModified(false);
        sourcePath_ = target;
        state_.SetSource(target, "WAVE");
    }
    return saved;
}

bool TSample::DetachFromFile(TStatusLine* status) {
    if (!store_.DirectEdit() || store_.Path().empty()) return true;
    const fs::path file = store_.Path();
    // Every direct-edit file is canonical: its data starts at byte 44.
    if (PrepareTemporaryFile(format_, dataBytes_) &&
        store_.CopyIn(kWaveHeaderBytes, file, kWaveHeaderBytes, dataBytes_, status, "Saving"))
        return true;
    // Direct edit first: the file is never registered for removal at termination.
    store_.SetDirectEdit(true);
    store_.SetPath(file);
    state_.Detach();
    numberHold_.Keep(TDataStore::TemporaryPath(directory_, takeNumber_));
    return false;
}

// Multiplies in 64 bits and rounds down: 1000 frames from 44100 to 48000 Hz give 1088.
uint64_t TSample::ExportFrameCount(const TPcmFormat& target) const {
    return uint64_t(length_) * target.samplesPerSec / format_.samplesPerSec;
}

void TSample::ExportFrames(const TPcmFormat& target, uint64_t first, uint32_t frames, uint8_t* buffer) {
    // Target frame j reads the source at j × rate ratio, in sixteenths of a
    // frame, computed exactly so that the position never drifts.
    const uint64_t sourceRate = format_.samplesPerSec, targetRate = target.samplesPerSec;
    const int lastChannel = format_.channels - 1;
    for (uint32_t j = 0; j < frames; ++j) {
        // From 44100 to 48000 Hz, target frame 10 gives 10 × 16 × 44100 / 48000 = 147, which is
        // source frame 9 and 3 sixteenths. Counting from first + j rather than from the buffer's
        // start makes consecutive buffers join without a jump.
        const uint64_t position = (first + j) * 16 * sourceRate / targetRate;
        for (int ch = 0; ch < target.channels; ++ch)
            WriteImageSample(target, buffer, j, ch, ReadSampleInterpolated(position, std::min(ch, lastChannel), 16));
    }
}

bool TSample::Export(const TPcmFormat& target, const fs::path& path, TStatusLine* status) {
    if (!IsUsableTakeFormat(target)) {
        services_.ErrorBox("Cannot export to this format: ", target.Describe());
        return false;
    }
    if (target.samplesPerSec > kMaxSamplingRate) {
        services_.ErrorBox(kSamplingRateMessage, "");
        return false;
    }
    if (OverwritesSource(services_, path, {store_.Path(), sourcePath_})) return false;
    const uint64_t totalFrames = ExportFrameCount(target);
    if (!CheckWaveDataBytes(services_, totalFrames * target.blockAlign)) return false;
    TGlobalBlock block;
    uint8_t* buffer = block.Allocate(kExportBuffer) ? block.Lock() : nullptr;
    if (!buffer) {
        services_.ErrorBox("Cannot allocate memory.", "");
        return false;
    }
    if (!store_.Open()) return false;

    TReplacementFile replacement(services_, path);
    if (!replacement.Create()) {
        store_.Close();
        return false;
    }
    const TFileRef file = replacement.File();
    const int fd = file.fd;
    const std::string text = "Exporting (press escape to cancel) ";
    if (status) status->ShowProgress(text, 0, length_, 0, 1, 1, true);

    const uint64_t sourceRate = format_.samplesPerSec, targetRate = target.samplesPerSec;
    const uint32_t perBuffer = kExportBuffer / target.blockAlign;
    bool ok = true, cancelled = false;
    for (uint64_t first = 0; first < totalFrames && ok; first += perBuffer) {
        const uint32_t frames = uint32_t(std::min<uint64_t>(perBuffer, totalFrames - first));
        ExportFrames(target, first, frames, buffer);
        const size_t bytes = size_t(frames) * target.blockAlign;
        const uint64_t at = kWaveHeaderBytes + first * target.blockAlign;
        ok = ::pwrite(fd, buffer, bytes, off_t(at)) == ssize_t(bytes);
        if (!ok) break;
        file.writeBehind->Written(at, bytes);
        if (status) status->ShowProgress(text, uint32_t((first + frames) * sourceRate / targetRate), length_);
        if (services_.EscapePressed()) {
            cancelled = true;
            break;
        }
    }
    store_.Close();
    if (cancelled) return false;
    if (!ok) {
        services_.ErrorBox("Cannot write to file ", path.string());
        return false;
    }
    const uint32_t dataBytes = uint32_t(totalFrames * target.blockAlign);
    return WriteWaveHeader(services_, replacement.Path(), target, dataBytes) &&
           WriteWaveTags(services_, replacement.Path(), dataBytes, tags_) && replacement.Commit();
}
