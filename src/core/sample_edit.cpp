// The edit operations on a take's marked range and channel selection.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "app_context.h"
#include "clipboard.h"
#include "file_checks.h"
#include "file_transfer.h"
#include "pump_interval.h"
#include "riff_file.h"
#include "sample.h"
#include "status_line.h"
#include "termination_cleanup.h"
#include "wave_tags.h"

namespace fs = std::filesystem;

namespace {

// Edits the sound of a take kept in store_: copying, cutting, deleting, pasting, mixing and
// muting, mostly on the frames in mark_ and the channels in channelSelection_. A paste opens a gap
// with InsertFrames, fills it, and calls TakeOutGap if the filling fails; a cut copies first and
// then calls DeleteFrames. Both channels of a stereo take share one length, so an edit of a single
// channel shifts samples inside that channel and pads with silence at the end. Sample loops run
// between store_.Open and store_.Close, and write errors show up as a change in
// store_.WriteFailures().
void Progress(TStatusLine* status, const char* text, uint32_t done, uint32_t total) {
    if (status) status->ShowProgress(text, done, total);
}

// The clipboard's image, read and checked; false after the message.
bool ReadClipboardImage(TMessages& messages, TClipboard& clipboard, const std::vector<uint8_t>*& image,
                        TWaveInfo& info) {
    image = clipboard.GetData();
    if (!image) {
        messages.ErrorBox("Error in clipboard data.", "");
        return false;
    }
    TMemoryRiffFile file(*image);
    return ReadWaveInfo(messages, file, info) && AcceptTakeFormat(messages, info, "");
}

// Counts by the smaller of the declared size and the bytes present, and drops a partial last
// frame: 1000 declared, 402 present and a blockAlign of 4 give 100 frames. It divides by
// blockAlign, so callers run AcceptTakeFormat on the info first.
uint32_t ImageFrames(const TWaveInfo& info) {
    const uint64_t bytes = std::min<uint64_t>(info.dataSize, info.dataAvailable);
    return uint32_t(bytes / info.format.blockAlign);
}

}  // namespace

// Writes image frame i to take frame at + i, in the selected channels only; store_ must be open. A
// channel that the image lacks is fed from its last one, so a mono image goes into both channels
// of a stereo take, while a mono take gets just channel 0 of a stereo image.
void TSample::FillFromImage(const TPcmFormat& imageFormat, const uint8_t* data, uint32_t at, uint32_t count,
                            TStatusLine* status) {
    const int last = imageFormat.channels - 1;
    for (uint32_t i = 0; i < count; ++i) {
        for (int c = 0; c < format_.channels; ++c)
            if (channelSelection_ & ChannelBit(c))
                WriteSample(at + i, c, ReadImageSample(imageFormat, data, i, std::min(c, last)));
        if (i % kPumpFrames == 0) Progress(status, "Pasting", i, count);
    }
}

bool TSample::CopyToClipboard(TClipboard& clipboard, bool cut, TStatusLine* status) {
    if (!store_.Open()) return false;
    TPcmFormat clipFormat = format_;
    const int sourceChannel = channelSelection_ == 1 ? 0 : 1;
    if (SingleChannelMode()) {
        clipFormat.channels = 1;
        clipFormat.blockAlign /= 2;
        clipFormat.avgBytesPerSec /= 2;
    }
    const uint32_t from = mark_.From(), frames = mark_.Length();
    const uint32_t dataSize = frames * clipFormat.blockAlign;
    std::vector<uint8_t>* block = clipboard.Allocate(services_, size_t(dataSize) + kWaveHeaderBytes + (dataSize & 1));
    if (!block) {
        services_.ErrorBox("Cannot allocate enough memory for the block.", "");
        store_.Close();
        return false;
    }
    TMemoryRiffFile file(*block);
    WriteWaveHeader(services_, file, clipFormat, dataSize);
    uint8_t* data = block->data() + kWaveHeaderBytes;
    if (clipFormat.channels == format_.channels) {
        if (!store_.ReadBlock(FrameOffset(from), data, frames * format_.blockAlign)) {
            services_.ErrorBox("Cannot read from temporary file.", "");
            store_.Close();
            return false;
        }
    } else {
        for (uint32_t i = 0; i < frames; ++i) {
            WriteImageSample(clipFormat, data, i, 0, ReadSample(from + i, sourceChannel));
            if (i % kPumpFrames == 0) Progress(status, "Copying", i, frames);
        }
    }
    clipboard.Publish();
    store_.Close();
    const bool deleted = !cut || DeleteFrames(mark_.From(), mark_.To(), status);
    services_.TakeStateChanged();
    return deleted;
}

bool TSample::DeleteFrames(uint32_t a, uint32_t b, TStatusLine* status) {
    if (a > b) std::swap(a, b);
    a = std::min(a, length_);
    b = std::min(b, length_);
    const uint32_t n = b - a;
    if (n >= length_ && !SingleChannelMode()) {
        // An empty take keeps one frame in its file.
        if (!SetLength(1)) return false;
        empty_ = true;
        services_.TakeStateChanged();
        return true;
    }
    SetModified(true);
    if (!store_.Open()) return false;
    const uint32_t failures = store_.WriteFailures();
    bool moved = true;
    if (SingleChannelMode()) {
        for (uint32_t q = b; q < length_; ++q) {
            for (int c = 0; c < 2; ++c)
                if (channelSelection_ & ChannelBit(c)) WriteSample(q - n, c, ReadSample(q, c));
            if (q % kPumpFrames == 0) Progress(status, "Deleting", q - b, length_ - b);
        }
        for (uint32_t q = length_ - n; q < length_; ++q) {
            for (int c = 0; c < 2; ++c)
                if (channelSelection_ & ChannelBit(c)) WriteSample(q, c, 0);
            if (q % kPumpFrames == 0) Progress(status, "Muting", q + n - length_, n);
        }
        store_.Close();
        silencedFrames_ += n;
    } else {
        if (b < length_)
            moved = store_.MoveBlock(FrameOffset(b), FrameOffset(a), (length_ - b) * format_.blockAlign, "Deleting", status);
        store_.Close();
        moved = moved && store_.WriteFailures() == failures && SetLength(length_ - n);
    }
    services_.TakeStateChanged();
    return moved && store_.WriteFailures() == failures;
}

bool TSample::InsertFrames(uint32_t at, uint32_t count, TStatusLine* status) {
    if (!CanHoldFrames(uint64_t(length_) + count)) return false;
    const uint32_t newLength = length_ + count;
    if (!SetLength(newLength)) return false;
    if (at > newLength - count) return true;
    if (!store_.Open()) {
        SetLength(newLength - count);
        services_.ErrorBox("Cannot change filesize.", "");
        return false;
    }
    const uint32_t failures = store_.WriteFailures();
    bool moved = true;
    if (SingleChannelMode()) {
        const uint32_t total = newLength - at - count;
        for (uint32_t q = newLength; q-- > at + count;) {
            for (int c = 0; c < 2; ++c)
                if (channelSelection_ & ChannelBit(c)) WriteSample(q, c, ReadSample(q - count, c));
            if (q % kPumpFrames == 0) Progress(status, "Inserting", newLength - q, total);
        }
        const int other = 2 - channelSelection_;
        for (uint32_t q = newLength - count; q < newLength; ++q) WriteSample(q, other, 0);
    } else {
        moved = store_.MoveBlock(FrameOffset(at), FrameOffset(at + count), (newLength - at - count) * format_.blockAlign,
                                 "Inserting", status);
    }
    store_.Close();
    SetModified(true);
    services_.TakeStateChanged();
    return moved && store_.WriteFailures() == failures;
}

void TSample::TakeOutGap(uint32_t at, uint32_t count, uint32_t oldLength, bool wasModified, TStatusLine* status) {
    // A gap in one channel leaves the take longer, with silence at the end of both.
    if (DeleteFrames(at, at + count, status) && length_ != oldLength) SetLength(oldLength);
    SetModified(wasModified);
    services_.TakeStateChanged();
}

bool TSample::PasteFromClipboard(TClipboard& clipboard, TStatusLine* status) {
    const std::vector<uint8_t>* image;
    TWaveInfo info;
    if (!ReadClipboardImage(services_, clipboard, image, info)) return false;
    const TPcmFormat& clip = info.format;
    if (!IsCompatibleFormat(clip.formatTag, clip.samplesPerSec, clip.bitsPerSample)) {
        services_.ErrorBox("The format available from the clipboard is not compatible.", "");
        return false;
    }
    const uint32_t n = ImageFrames(info), from = mark_.From(), oldLength = length_;
    const bool wasModified = modified_;
    if (!InsertFrames(from, n, status)) return false;
    if (!store_.Open()) {
        TakeOutGap(from, n, oldLength, wasModified, status);
        return false;
    }
    const uint32_t failures = store_.WriteFailures();
    const uint8_t* data = image->data() + info.dataOffset;
    bool written = true;
    if (clip.channels == format_.channels && (format_.channels == 1 || channelSelection_ == 3)) {
        written = store_.WriteBlock(FrameOffset(from), data, n * format_.blockAlign);
        if (!written) services_.ErrorBox("Cannot write to temporary file.", "");
    } else {
        FillFromImage(clip, data, from, n, status);
    }
    store_.Close();
    if (!written || store_.WriteFailures() != failures) {
        TakeOutGap(from, n, oldLength, wasModified, status);
        return false;
    }
    mark_.Set(from, from + n);
    mark_.ClampTo(length_);
    SetModified(true);
    services_.TakeStateChanged();
    return true;
}

bool TSample::MixFromClipboard(TClipboard& clipboard, double takeVolume, double clipboardVolume, TStatusLine* status) {
    const std::vector<uint8_t>* image;
    TWaveInfo info;
    if (!ReadClipboardImage(services_, clipboard, image, info)) return false;
    const int32_t takeWeight = uint16_t(std::clamp(takeVolume, 0.0, 1.0) * 65535.0);
    const int32_t clipWeight = uint16_t(std::clamp(clipboardVolume, 0.0, 1.0) * 65535.0);
    if (status) status->ShowProgress("Mixing", 0, 1, 0, 1, 1, true);
    const TPcmFormat& clip = info.format;
    if (!IsCompatibleFormat(clip.formatTag, clip.samplesPerSec, clip.bitsPerSample)) {
        services_.ErrorBox("The format available from the clipboard is not compatible.", "");
        return false;
    }
    const uint32_t from = mark_.From(), m = std::min(ImageFrames(info), mark_.Length());
    if (!store_.Open()) return false;
    PushActivity(kActivityProcessing);
    const uint32_t failures = store_.WriteFailures();
    const uint8_t* data = image->data() + info.dataOffset;
    const int last = clip.channels - 1;
    for (uint32_t r = from; r < from + m; ++r) {
        Progress(status, "Mixing", r - from, m);
        if (r % kPumpFrames == 0 && store_.WriteFailures() != failures) break;
        if (r % kPumpFrames == 0 && services_.PumpOne(takeNumber_)) {
            SetModified(true);
            store_.Close();
            return false;
        }
        for (int c = 0; c < format_.channels; ++c) {
            if (!(channelSelection_ & ChannelBit(c))) continue;
            const int32_t g = ReadImageSample(clip, data, r - from, std::min(c, last));
            const int32_t h = ReadSample(r, c);
            WriteClampedSample(r, c, g * clipWeight / 65535 + h * takeWeight / 65535);
        }
    }
    PopActivity();
    store_.Close();
    SetModified(true);
    services_.TakeStateChanged();
    return store_.WriteFailures() == failures;
}

bool TSample::MuteRange(TStatusLine* status) {
    PushActivity(kActivityProcessing);
    services_.TakeStateChanged();
    SetModified(true);
    if (status) status->ShowProgress("Muting", 0, 1, 0, 1, 1, true);
    if (!store_.Open()) {
        PopActivity();
        return false;
    }
    const uint32_t failures = store_.WriteFailures();
    const uint32_t from = mark_.From(), to = std::min(mark_.To(), length_);
    for (uint32_t p = from; p < to; ++p) {
        Progress(status, "Muting", p - from, to - from);
        if (p % kPumpFrames == 0 && store_.WriteFailures() != failures) break;
        if (p % kPumpFrames == 0 && services_.PumpOne(takeNumber_)) {
            store_.Close();
            return false;
        }
        for (int j = 0; j < format_.channels; ++j)
            if (channelSelection_ & ChannelBit(j)) WriteSample(p, j, 0);
    }
    PopActivity();
    services_.TakeStateChanged();
    store_.Close();
    return store_.WriteFailures() == failures;
}

bool TSample::CopyRangeToFile(const fs::path& target, TStatusLine* status) {
    if (OverwritesSource(services_, target, {store_.Path(), sourcePath_})) return false;
    const uint32_t bytes = mark_.Length() * format_.blockAlign;
    TReplacementFile replacement(services_, target);
    TSourceFile file;
    return replacement.Create() && file.Open(services_, store_.Path()) &&
           CopyFileRange(services_, replacement.File(), file.Ref(), kWaveHeaderBytes,
                         store_.FileOffset(FrameOffset(mark_.From())), bytes, status,
                         "Copying to disk (press escape to cancel) ") &&
           WriteWaveHeader(services_, replacement.Path(), format_, bytes) &&
           WriteWaveTags(services_, replacement.Path(), bytes, tags_) && replacement.Commit();
}

bool TSample::PasteFromFile(const fs::path& path, TStatusLine* status) {
    TWaveInfo info;
    if (!ReadWaveInfo(services_, path, info) || !AcceptTakeFormat(services_, info, path.string())) return false;
    if (!(info.format == format_)) {
        services_.ErrorBox("Recording format not compatible.", "");
        return false;
    }
    const uint32_t n = ImageFrames(info), from = mark_.From(), oldLength = length_;
    const bool wasModified = modified_;
    const uint32_t bytes = n * format_.blockAlign;
    const std::string text = "Pasting from disk (press escape to cancel) ";
    fs::path source = path;
    uint64_t dataOffset = info.dataOffset;
    // The take's own file changes when the gap opens: paste from a copy of its sound.
    std::optional<TNamedScratchFile> aside;
    if (SameFile(path, store_.Path())) {
        if (!CanHoldFrames(uint64_t(length_) + n)) return false;
        aside.emplace(services_, directory_, "paste-");
        if (!aside->Made() || !CopyFileRange(services_, aside->Path(), path, 0, int64_t(dataOffset), bytes, status, text))
            return false;
        source = aside->Path();
        dataOffset = 0;
    }
    bool ok = InsertFrames(from, n, status);
    const bool inserted = ok;
    if (ok && !SingleChannelMode()) {
        ok = store_.CopyIn(FrameOffset(from), source, dataOffset, bytes, status, text);
    } else if (ok && (ok = store_.Open())) {
        const uint32_t failures = store_.WriteFailures();
        const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            services_.ErrorBox("Cannot open file ", source.string());
            ok = false;
        }
        // Whole frames in chunks; only the selected channel is written.
        const uint32_t chunkFrames = kCopyChunk / format_.blockAlign;
        std::vector<uint8_t> buffer(size_t(chunkFrames) * format_.blockAlign);
        for (uint32_t done = 0; ok && done < n;) {
            const uint32_t frames = std::min(chunkFrames, n - done);
            const size_t chunk = size_t(frames) * format_.blockAlign;
            if (::pread(fd, buffer.data(), chunk, off_t(dataOffset + uint64_t(done) * format_.blockAlign)) !=
                ssize_t(chunk)) {
                services_.ErrorBox("Cannot read from file ", source.string());
                ok = false;
                break;
            }
            FillFromImage(format_, buffer.data(), from + done, frames, status);
            done += frames;
            ok = store_.WriteFailures() == failures;
            if (ok && done < n && services_.EscapePressed()) ok = false;
        }
        if (fd >= 0) ::close(fd);
        store_.Close();
        ok = ok && store_.WriteFailures() == failures;
    }
    aside.reset();
    // A paste that stopped early, failed or was cancelled, takes its gap out again.
    if (!ok) {
        if (inserted) TakeOutGap(from, n, oldLength, wasModified, status);
        return false;
    }
    mark_.Set(from, from + n);
    mark_.ClampTo(length_);
    return true;
}
