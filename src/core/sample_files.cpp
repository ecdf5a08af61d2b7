// Moving sound between a take and files: load, save and export.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "app_context.h"
#include "file_transfer.h"
#include "memory_block.h"
#include "sample.h"
#include "status_line.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kExportBuffer = 10000;

// Whole frames of the data that the file really holds.
// The most sound bytes a take's file can describe: its sizes are 32-bit.
constexpr uint64_t kMaxDataBytes = UINT32_MAX - kWaveHeaderBytes - 1;

uint64_t AvailableBytes(const TWaveInfo& info) { return std::min<uint64_t>(info.dataAvailable, info.dataSize); }

// Whole frames of the data that the file really holds, as far as a take can hold them.
uint32_t WholeFrameBytes(const TWaveInfo& info) {
    const uint64_t bytes = std::min(AvailableBytes(info), kMaxDataBytes);
    return uint32_t(bytes - bytes % info.format.blockAlign);
}

}  // namespace

bool TSample::LoadIntoTemporary(const fs::path& path, const TWaveInfo& info, TStatusLine* status) {
    store_.SetDirectEdit(false);
    store_.SetPath(TDataStore::TemporaryPath(directory_, takeNumber_));
    store_.LockTemporaryFile();
    const uint32_t bytes = WholeFrameBytes(info);
    // A fresh 44-byte header, then the data: every take's file has its data at byte 44.
    if (!ChangeFileSize(store_.Path(), 0) && FileExists(store_.Path())) {
        Context().ErrorBox("Cannot write to ", store_.Path().string());
        return false;
    }
    if (!WriteWaveHeader(store_.Path(), info.format, bytes)) return false;
    // The summary is made from the bytes on their way.
    extremes_.Reset(info.format);
    return store_.CopyIn(kWaveHeaderBytes, path, info.dataOffset, bytes, status, "Loading (press escape to cancel) ");
}

bool TSample::Load(const fs::path& path, TStatusLine* status) {
    TWaveInfo info;
    if (!ReadWaveInfo(path, info) || !AcceptTakeFormat(info, path.string())) return false;
    if (WholeFrameBytes(info) == 0) {
        Context().ErrorBox(path.string(), " contains no data in chunk.");
        return false;
    }
    if (AvailableBytes(info) > kMaxDataBytes)
        Context().ErrorBox(path.string(), " holds more than a take can (4 GB): only its first 4 GB are opened.");
    const bool editInPlace = store_.DirectEdit() && info.IsCanonical() && info.dataSize <= kMaxDataBytes && info.dataAvailable == info.dataSize &&
                             info.dataSize % info.format.blockAlign == 0 && ::access(path.c_str(), W_OK) == 0;
    if (editInPlace) {
        // The number's temporary file is not needed while the take edits the file itself.
        std::error_code ignored;
        fs::remove(TDataStore::TemporaryPath(directory_, takeNumber_), ignored);
        store_.SetPath(path);
        // Nothing of the file has been read: the summary is made as it is asked for.
        extremes_.Reset(info.format);
    } else if (!LoadIntoTemporary(path, info, status)) return false;

    SetFormat(info.format);
    dataBytes_ = WholeFrameBytes(info);
    length_ = dataBytes_ / format_.blockAlign;
    store_.SetStoreSize(dataBytes_ + kWaveHeaderBytes);
    empty_ = false;
    modified_ = false;
    return true;
}

bool TSample::Save(const fs::path& target, TStatusLine* status) {
    // A take file that vanished or was cut short would be saved as silence.
    if (FileSizeOf(store_.Path()) < uint64_t(dataBytes_) + kWaveHeaderBytes) {
        Context().ErrorBox("Cannot open file ", store_.Path().string());
        return false;
    }
    if (!WriteWaveHeader(store_.Path(), format_, dataBytes_)) return false;
    bool saved;
    if (moveOnSave_) {
        if (!SameFileSystem(store_.Path(), target.has_parent_path() ? target.parent_path() : fs::path("."))) {
            TReplacementFile replacement(target);
            saved = replacement.Create() && CopyFileRange(replacement.Path(), store_.Path(), 0, 0, -1, status, "Moving file") &&
                    replacement.Commit();
            std::error_code ignored;
            if (saved) fs::remove(store_.Path(), ignored);
        } else if (SameFile(store_.Path(), target)) {
            saved = true;
        } else {
            saved = ::rename(store_.Path().c_str(), target.c_str()) == 0;
            if (!saved) Context().ErrorBox("Cannot write to ", target.string());
        }
        if (saved) {
            store_.SetPath(target);
            moveOnSave_ = false;
            store_.SetDirectEdit(true);
        }
    } else if (SameFile(store_.Path(), target)) {
        saved = true;
    } else {
        TReplacementFile replacement(target);
        saved = replacement.Create() && CopyFileRange(replacement.Path(), store_.Path(), 0, 0, -1, status, "Saving") &&
                replacement.Commit();
    }
    if (saved) modified_ = false;
    return saved;
}

bool TSample::Export(const TPcmFormat& target, const fs::path& path, TStatusLine* status) {
    if (!IsUsableTakeFormat(target)) {
        Context().ErrorBox("Cannot export to this format: ", target.Describe());
        return false;
    }
    if (SameFile(store_.Path(), path)) {
        Context().ErrorBox("Cannot overwrite the source file", "");
        return false;
    }
    TGlobalBlock block;
    uint8_t* buffer = block.Allocate(kExportBuffer) ? block.Lock() : nullptr;
    if (!buffer || !store_.Open()) return false;

    TReplacementFile replacement(path);
    const int fd = replacement.Create() ? ::open(replacement.Path().c_str(), O_WRONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        store_.Close();
        return false;
    }
    const std::string text = "Exporting (press escape to cancel) ";
    if (status) status->ShowProgress(text, 0, length_, 0, 1, 1, true);

    // Target frame j reads the source at j × rate ratio, in sixteenths of a
    // frame, computed exactly so that the position never drifts.
    const uint64_t sourceRate = format_.samplesPerSec, targetRate = target.samplesPerSec;
    const uint64_t totalFrames = uint64_t(length_) * targetRate / sourceRate;
    const uint32_t perBuffer = kExportBuffer / target.blockAlign;
    const int lastChannel = format_.channels - 1;
    bool ok = true, cancelled = false;
    for (uint64_t first = 0; first < totalFrames && ok; first += perBuffer) {
        const uint32_t frames = uint32_t(std::min<uint64_t>(perBuffer, totalFrames - first));
        for (uint32_t j = 0; j < frames; ++j) {
            const uint64_t position = (first + j) * 16 * sourceRate / targetRate;
            for (int ch = 0; ch < target.channels; ++ch)
                WriteImageSample(target, buffer, j, ch, ReadSampleInterpolated(position, std::min(ch, lastChannel), 16));
        }
        const size_t bytes = size_t(frames) * target.blockAlign;
        ok = ::pwrite(fd, buffer, bytes, off_t(kWaveHeaderBytes + first * target.blockAlign)) == ssize_t(bytes);
        if (!ok) break;
        if (status) status->ShowProgress(text, uint32_t((first + frames) * sourceRate / targetRate), length_);
        if (Context().EscapePressed()) {
            cancelled = true;
            break;
        }
    }
    const bool closed = ::close(fd) == 0;
    store_.Close();
    if (cancelled) return false;
    if (!ok || !closed) {
        Context().ErrorBox("Cannot write to file ", path.string());
        return false;
    }
    return WriteWaveHeader(replacement.Path(), target, uint32_t(totalFrames * target.blockAlign)) &&
           replacement.Commit();
}
