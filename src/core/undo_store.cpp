#include "undo_store.h"

#include <cmath>

#include "app_context.h"
#include "file_transfer.h"
#include "sample.h"

TUndoStore::TUndoStore(const std::filesystem::path& directory, int16_t takeNumber, TSample& take, TStatusLine* status,
                       bool enabled)
    : take_(take), status_(status), path_(directory / ("undo" + std::to_string(takeNumber) + ".tmp")),
      enabled_(enabled) {}

TUndoStore::~TUndoStore() {
    if (enabled_) Reset();
}

void TUndoStore::Reset() {
    if (enabled_) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    available_ = false;
}

void TUndoStore::SetEnabled(bool enabled) {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    available_ = false;
    enabled_ = enabled;
}

void TUndoStore::Record(const std::string& name, uint32_t from, uint32_t length, float factor) {
    if (length == 0) return;
    name_ = name.substr(0, kNameCharacters);
    savedFrom_ = from;
    savedLength_ = length;
    factor_ = factor;
    savedSelection_ = take_.ChannelSelection();
    hasResultLength_ = false;
    if (!enabled_) return;
    const uint64_t blockAlign = take_.BlockAlign();
    if (DiskFree(path_.parent_path()) < uint64_t(length) * blockAlign + 44) {
        Context().ErrorBox("Not enough space to store undo data", "");
        available_ = false;
        return;
    }
    Reset();
    if (factor == kInserted) {
        wholeTail_ = false;
        available_ = true;
        return;
    }
    wholeTail_ = take_.Format().channels == 2 && savedSelection_ != 3 && factor != kInPlace;
    if (wholeTail_) {
        savedLength_ = take_.Length() - from;
        factor_ = kInPlace;
    }
    available_ = CopyFileRange(path_, take_.Store().Path(), 0, take_.FrameOffset(from), int64_t(savedLength_) * blockAlign,
                               status_, "Storing undo data (press escape to cancel) ");
}

void TUndoStore::NoteResultLength(uint32_t frames) {
    hasResultLength_ = true;
    resultLength_ = frames;
}

void TUndoStore::Undo() {
    if (!enabled_) return;
    const uint32_t from = savedFrom_, length = savedLength_;
    if (wholeTail_) {
        take_.SetLength(from + length);
    } else if (hasResultLength_ && factor_ != kInserted) {
        if (resultLength_ > length) take_.DeleteFrames(from + length, from + resultLength_, status_);
        else if (resultLength_ < length) take_.InsertFrames(from, length - resultLength_, status_);
    } else if (factor_ > 1) {
        take_.DeleteFrames(from + length, uint32_t(std::trunc(from + length * double(factor_))), status_);
    } else if (factor_ < 1 && factor_ != kInserted) {
        take_.InsertFrames(from, uint32_t(std::trunc(length - length * double(factor_))), status_);
    }
    if (factor_ != kInserted) {
        take_.Store().CopyIn(take_.FrameOffset(from), path_, 0, length * take_.BlockAlign(), status_, "Undoing");
        take_.Mark().Set(from, from + length);
    } else {
        take_.SetChannelSelection(savedSelection_);
        take_.DeleteFrames(from, from + length, status_);
        take_.Mark().Set(from, from);
    }
    take_.Mark().ClampTo(take_.Length());
    available_ = false;
    take_.SetEmpty(false);
}
