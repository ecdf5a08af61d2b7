#include "sample.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "app_context.h"
#include "file_transfer.h"
#include "wave_tags.h"

TSample::TSample(TAppContext& services, const TPcmFormat* format, int16_t takeNumber,
                 const std::filesystem::path& directory, bool directEdit, bool moveOnSave)
    : services_(services),
      store_(services, directory, takeNumber, directEdit),
      directory_(directory),
      extremes_(directory, takeNumber, store_),
      takeNumber_(takeNumber),
      moveOnSave_(moveOnSave) {
    if (format) SetFormat(*format);
    activityStack_.push_back(kActivityIdle);
    mark_.Push(0, 0);
    if (!directEdit) {
        WriteWaveHeader(services_, store_.Path(), format_, 0);
        store_.LockTemporaryFile();
        state_.Attach(TTakeState::PathFor(directory, takeNumber));
    } else {
        // The number's file, made by its claim, waits for a load that needs it.
        numberHold_.Keep(TDataStore::TemporaryPath(directory, takeNumber));
    }
    store_.SetStoreSize(kWaveHeaderBytes);
}

TSample::~TSample() = default;

void TSample::SetFormat(const TPcmFormat& format) {
    format_ = format;
    bytesPerSample_ = format.BytesPerSample();
    // Sound in another layout: what the summary knew is of no use.
    if (!(format == extremes_.Format())) extremes_.Reset(format);
}

int16_t TSample::ReadImageSample(const TPcmFormat& format, const uint8_t* data, uint32_t frame, int channel) {
    // Counts samples across channels: frame 3, channel 1 of a stereo format is index 7, which is
    // byte 14 at two bytes per sample.
    const size_t index = size_t(frame) * format.channels + size_t(channel);
    return format.BytesPerSample() == 1 ? DecodeSample<1>(data + index) : DecodeSample<2>(data + 2 * index);
}

void TSample::WriteImageSample(const TPcmFormat& format, uint8_t* data, uint32_t frame, int channel, int16_t value) {
    const size_t index = size_t(frame) * format.channels + size_t(channel);
    if (format.BytesPerSample() == 1) EncodeSample<1>(data + index, value);
    else EncodeSample<2>(data + 2 * index, value);
}

bool TSample::CanHoldFrames(uint64_t frames) const {
    return CheckWaveDataBytes(services_, frames * format_.blockAlign);
}

bool TSample::SetLength(uint32_t frames) {
    if (!CanHoldFrames(frames)) return false;
    const uint32_t bytes = frames * format_.blockAlign;
    // Frames that lengthen the take are silence: what lay past the data
    // (the tags a save wrote after it) goes first.
    const bool pastData = bytes > dataBytes_ && FileSizeOf(store_.Path()) > uint64_t(dataBytes_) + kWaveHeaderBytes;
    if ((pastData && !ChangeFileSize(store_.Path(), uint64_t(dataBytes_) + kWaveHeaderBytes)) ||
        !ChangeFileSize(store_.Path(), uint64_t(bytes) + kWaveHeaderBytes)) {
        services_.ErrorBox("Cannot change file size", "");
        return false;
    }
    length_ = frames;
    dataBytes_ = bytes;
    store_.SetStoreSize(dataBytes_ + kWaveHeaderBytes);
    WriteWaveHeader(services_, store_.Path(), format_, dataBytes_);
    // The user's own file stays whole, tags and all.
    if (EditsFileInPlace()) WriteWaveTags(services_, store_.Path(), dataBytes_, tags_);
    SetModified(true);
    return true;
}

bool TSample::SetTags(const TSoundTags& tags) {
    const bool changed = !(tags == tags_);
    tags_ = tags;
    state_.SetTags(tags);
    return !changed || !EditsFileInPlace() || WriteWaveTags(services_, store_.Path(), dataBytes_, tags_);
}

void TSample::KeepForRecovery() {
    store_.Flush();
    store_.KeepFile();
    state_.Keep();
    const uint64_t held = std::max<uint64_t>(FileSizeOf(store_.Path()), kWaveHeaderBytes) - kWaveHeaderBytes;
    const uint32_t bytes = uint32_t(std::min<uint64_t>(held, store_.StoreSize() - kWaveHeaderBytes));
    WriteWaveHeader(services_, store_.Path(), format_, bytes - bytes % format_.blockAlign);
}

bool TSample::IsCompatibleFormat(uint16_t formatTag, uint32_t samplesPerSec, uint16_t bitsPerSample) const {
    // The channel count is not compared, so mono sound passes for a stereo take.
    return formatTag == TPcmFormat::kPcmTag && samplesPerSec == format_.samplesPerSec &&
           bitsPerSample == format_.bitsPerSample;
}

void TSample::PushActivity(int16_t code) {
    activityStack_.push_back(code);
    activity_ = code;
}

void TSample::PopActivity() {
    if (!activityStack_.empty()) activityStack_.pop_back();
    activity_ = activityStack_.empty() ? int16_t(kActivityIdle) : activityStack_.back();
}

std::string TSample::FormatSmpte(uint32_t frame, int framesPerSecond) const {
    return FormatSmpte(frame, format_.samplesPerSec, framesPerSecond);
}

std::string TSample::FormatSmpte(uint32_t p, uint32_t r, int fps) {
    if (r == 0) r = 1;
    const uint64_t hour = uint64_t(r) * 3600, minute = uint64_t(r) * 60;
    const uint64_t hours = p / hour;
    const uint64_t minutes = (p % hour) / minute;
    const uint64_t seconds = (p % minute) / r;
    // The part of a second left over is scaled to frames and truncated: frame 66150 at 44100 Hz
    // and 25 fps leaves 22050, which gives 12 and the text 00:00:01:12.
    const uint64_t frames = uint64_t(p % r) * uint64_t(fps) / r;
    char text[48];
    std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d:%.2d", int(hours), int(minutes), int(seconds), int(frames));
    return text;
}

void TSample::SnapToZeroCrossings(uint32_t& start, uint32_t& end, uint32_t maximumSteps) {
    // Closes the store at the end only if it was opened here, so a caller's open store stays open.
    const bool opened = store_.OpenCount() == 0;
    if (opened && !store_.Open()) return;
    const int c = format_.channels == 2 && channelSelection_ == 2 ? 1 : 0;
    const uint32_t f = start, t = end, m = maximumSteps;

    uint32_t k = 0;
    bool found = false;
    for (; k < m && k + 1 < f; ++k) {
        // A crossing is a positive sample followed directly by a negative one; rising ones are
        // passed over.
        if (k > 0 && ReadSample(f - k, c) > 0 && ReadSample(f - k + 1, c) < 0) {
            found = true;
            break;
        }
    }
    if (found) {
        if (k + 2 < f) start = f - (k + 1);
    } else if (k == m && m + 1 < f) {
        start = f - m;
    }

    k = 0;
    found = false;
    for (; k < m && t + k < length_; ++k) {
        if (k > 0 && ReadSample(t + k - 1, c) > 0 && ReadSample(t + k, c) < 0) {
            found = true;
            break;
        }
    }
    if (found) end = t + k;
    else if (k < m) end = length_;
    else if (m > 0) end = t + (m - 1);

    if (opened) store_.Close();
}

void TSample::AdoptStoreLength() {
    // The division drops an incomplete last frame: 1002 data bytes with a block of 4 give 250
    // frames, and dataBytes_ becomes 1000.
    length_ = (store_.StoreSize() - kWaveHeaderBytes) / format_.blockAlign;
    dataBytes_ = length_ * format_.blockAlign;
}

void TSample::CompleteFileInPlace() {
    if (EditsFileInPlace() && WriteWaveHeader(services_, store_.Path(), format_, dataBytes_))
        WriteWaveTags(services_, store_.Path(), dataBytes_, tags_);
}
