#pragma once
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "data_store.h"
#include "extremes_summary.h"
#include "pcm_format.h"
#include "range_history.h"
#include "sample_transport.h"
#include "sound_tags.h"
#include "take_state.h"
#include "temp_dir.h"
#include "wave_header.h"

class TAppContext;
class TClipboard;
class TStatusLine;

// Activity codes of a take.
enum : int16_t { kActivityIdle = 0, kActivityReading = 1, kActivityRecording = 2, kActivityProcessing = 3 };

inline int ChannelBit(int channel) { return 1 << channel; }

// Whole frames of a take in the store's read window (TSample::EditFrames,
// TSample::ReadFrames).
template <class TByte>
struct TSpanOf {
    TByte* data = nullptr;  // the first frame's first byte
    uint32_t frames = 0;
};
using TFrameSpan = TSpanOf<uint8_t>;
using TReadFrameSpan = TSpanOf<const uint8_t>;

// One take: a PCM format, a length in frames, the marked range, the channel
// selection and what the take is busy with, over its file (its TDataStore),
// with the recording and playback of its transport. Frame f, channel c lies
// at byte 44 + (f × channels + c) × bytes per sample.
class TSample {
public:
    // format null: the take is about to be loaded from a file.
    TSample(TAppContext& services, const TPcmFormat* format, int16_t takeNumber, const std::filesystem::path& directory,
            bool directEdit, bool moveOnSave);
    ~TSample();
    TSample(const TSample&) = delete;
    TSample& operator=(const TSample&) = delete;

    // The services of the run that made the take.
    TAppContext& Services() const { return services_; }
    TDataStore& Store() { return store_; }
    const TDataStore& Store() const { return store_; }
    TSampleTransport& Transport() { return transport_; }
    const TSampleTransport& Transport() const { return transport_; }
    // The extremes of every block of the take's file, kept up to date by
    // every change to it.
    TExtremesSummary& Extremes() { return extremes_; }
    // The state file beside a temporary take's file (none while the take
    // edits a file in place).
    TTakeState& State() { return state_; }
    const TTakeState& State() const { return state_; }

    // Sample access through the store's cache; the store must be open.
    int16_t ReadSample(uint32_t frame, int channel) {
        if (frame >= length_) return 0;
        const uint32_t index = frame * format_.channels + uint32_t(channel);
        if (bytesPerSample_ == 1) return int16_t((int32_t(store_.ReadByte(kWaveHeaderBytes + index)) - 128) * 256);
        const uint32_t offset = kWaveHeaderBytes + index * 2;
        if (const uint8_t* p = store_.ReadPointer(offset, 2)) return int16_t(uint16_t(p[0] | (p[1] << 8)));
        return int16_t(uint16_t(store_.ReadByte(offset) | (store_.ReadByte(offset + 1) << 8)));
    }
    void WriteSample(uint32_t frame, int channel, int16_t value) {
        const uint32_t index = frame * format_.channels + uint32_t(channel);
        if (bytesPerSample_ == 1) {
            store_.WriteByte(kWaveHeaderBytes + index, uint8_t((value >> 8) + 128));
            return;
        }
        const uint32_t offset = kWaveHeaderBytes + index * 2;
        if (uint8_t* p = store_.WritePointer(offset, 2)) {
            p[0] = uint8_t(value);
            p[1] = uint8_t(uint16_t(value) >> 8);
            return;
        }
        store_.WriteByte(offset, uint8_t(value));
        store_.WriteByte(offset + 1, uint8_t(uint16_t(value) >> 8));
    }
    // The one way effects and mixes write a value that may lie outside the
    // sample range: limited to −32768 … 32767, and every sample so limited is
    // counted (ClippedSamples). The count costs nothing on the written bytes.
    void WriteClampedSample(uint32_t frame, int channel, int64_t value) {
        uint32_t clipped = 0;
        WriteSample(frame, channel, ClampCounting(value, clipped));
        clippedSamples_ += clipped;
    }
    // The same limit for loops that write through EditFrames: clipped counts
    // the samples limited, for AddClippedSamples.
    // Values of at most 32 signed bits are limited in 32 bits, which sample
    // loops vectorise; others (wider, floating) as 64-bit integers.
    template <class T>
    static int16_t ClampCounting(T value, uint32_t& clipped) {
        using TWide =
            std::conditional_t<std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) <= 4, int32_t, int64_t>;
        const TWide v = TWide(value);
        clipped += uint32_t(v > 32767) + uint32_t(v < -32768);
        return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
    }
    void AddClippedSamples(uint64_t clipped) { clippedSamples_ += clipped; }
    // Samples limited since the last reset.
    uint64_t ClippedSamples() const { return clippedSamples_; }
    void ResetClippedSamples() { clippedSamples_ = 0; }

    // Frames [frame, frame + frames) in the store's read window, for reading
    // and writing in place in the take's encoding: frames ≤ count, and at
    // least 1 while frame < length; the store must be open. Valid until the
    // next access to the store; a pump may make one.
    // reach: the window holds at least that many frames from frame on where
    // the take has them (up to the window's size), to be read (the span's
    // frames gives only what may be edited).
    TFrameSpan EditFrames(uint32_t frame, uint32_t count, uint32_t reach = 0) {
        if (frame >= length_) return {};
        uint32_t bytes = 0;
        uint8_t* data = store_.EditSpan(FrameOffset(frame), format_.blockAlign, bytes,
                                        uint32_t(std::min<uint64_t>(uint64_t(reach) * format_.blockAlign, UINT32_MAX)));
        return {data, std::min({count, bytes / format_.blockAlign, length_ - frame})};
    }

    // Frames [frame, frame + frames) in the store's read window, to be read
    // only: frames ≤ count, and at least 1 while frame < length; the store
    // must be open. Valid until the next access to the store.
    TReadFrameSpan ReadFrames(uint32_t frame, uint32_t count) {
        if (frame >= length_) return {};
        uint32_t bytes = 0;
        const uint8_t* data = store_.ReadSpan(FrameOffset(frame), format_.blockAlign, bytes);
        return {data, std::min({count, bytes / format_.blockAlign, length_ - frame})};
    }

    // position in units of 1/divisor frame; linear between neighbours, 0 past
    // the end. Inline, so that a constant divisor needs no division.
    int16_t ReadSampleInterpolated(uint64_t position, int channel, uint32_t divisor) {
        const uint64_t n = position / divisor;
        const int32_t r = int32_t(position % divisor);
        if (n >= length_) return 0;
        const int32_t s0 = ReadSample(uint32_t(n), channel);
        const int32_t s1 = n + 1 < length_ ? ReadSample(uint32_t(n + 1), channel) : 0;
        return int16_t((s0 * (int32_t(divisor) - r) + s1 * r) / int32_t(divisor));
    }

    // The same encodings over PCM data in memory (from its first data byte).
    static int16_t ReadImageSample(const TPcmFormat& format, const uint8_t* data, uint32_t frame, int channel);
    static void WriteImageSample(const TPcmFormat& format, uint8_t* data, uint32_t frame, int channel,
                                 int16_t value);

    // Length and format. False, with the take as it was, when the file
    // cannot take the length (the disk is full, or it would pass 4 GB).
    bool SetLength(uint32_t frames);
    // Whether the take can be frames long: false after kTakeTooLongMessage
    // when its data would pass what a WAVE file can hold.
    bool CanHoldFrames(uint64_t frames) const;
    // The length of the frames the store's file holds now (after a recording
    // wrote past the end), without touching the file.
    void AdoptStoreLength();
    // A take that edits its file in place gives the file the header and the
    // tags of what it holds (after a recording wrote past its end); the store
    // must be closed.
    void CompleteFileInPlace();
    bool IsCompatibleFormat(uint16_t formatTag, uint32_t samplesPerSec, uint16_t bitsPerSample) const;
    const TPcmFormat& Format() const { return format_; }
    uint32_t Length() const { return length_; }
    uint32_t DataBytes() const { return dataBytes_; }
    uint16_t BlockAlign() const { return format_.blockAlign; }
    // Byte offset of a frame in the take's file.
    uint32_t FrameOffset(uint32_t frame) const { return kWaveHeaderBytes + frame * format_.blockAlign; }

    // Activity stack.
    void PushActivity(int16_t code);
    void PopActivity();
    int16_t Activity() const { return activity_; }
    bool IsBusy() const { return activity_ != 0; }
    bool IsChanging() const { return (activity_ & 2) != 0; }

    // "HH:MM:SS:FF" of a frame at this take's rate.
    std::string FormatSmpte(uint32_t frame, int framesPerSecond) const;
    static std::string FormatSmpte(uint32_t frame, uint32_t samplesPerSec, int framesPerSecond);

    void SnapToZeroCrossings(uint32_t& start, uint32_t& end, uint32_t maximumSteps);

    // File transfer.
    // A take that is only read (analysis, rendering, export) may have Load
    // read a WAVE file where it lies instead of copying it; its store then
    // refuses to write.
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool Load(const std::filesystem::path& path, TStatusLine* status);
    bool Save(const std::filesystem::path& target, TStatusLine* status);
    bool Export(const TPcmFormat& target, const std::filesystem::path& path, TStatusLine* status);
    // A take edited in its WAVE file goes on in a copy in its temporary
    // file, so that saving it in another type leaves that file alone from
    // then on. False (after a message) when the copy cannot be made: the take
    // then still edits its file. A take in its temporary file stays there.
    bool DetachFromFile(TStatusLine* status);
    // The file the take was loaded from or last saved to; empty for a new take.
    const std::filesystem::path& SourcePath() const { return sourcePath_; }
    // For writers of other file types, after a save.
    void SetSourcePath(const std::filesystem::path& path) { sourcePath_ = path; }
    // The tags the take's file came with, or as edited since: every file
    // written from the take carries them. Setting them leaves the modified
    // flag to the caller; a take that edits its file in place writes them
    // into the file at once (false after a message when that fails).
    const TSoundTags& Tags() const { return tags_; }
    bool SetTags(const TSoundTags& tags);

    // Export's conversion on its own (the store must be open): the number of
    // frames a take gives in target, and frames [first, first + frames) of
    // them in target's encoding.
    uint64_t ExportFrameCount(const TPcmFormat& target) const;
    void ExportFrames(const TPcmFormat& target, uint64_t first, uint32_t frames, uint8_t* buffer);

    // For decoders of other file formats: StartDecodedLoad empties the take's
    // temporary file (a direct-edit take goes back to one) and gives its path,
    // empty after a message when that fails; the decoder writes the sound in
    // format from byte 44 on, handing each piece it wrote to DecodedWritten
    // (the summary of extremes is made on the way; without it, when it is
    // first asked for); FinishDecodedLoad writes the header and makes the
    // take hold the sound of source, unmodified.
    std::filesystem::path StartDecodedLoad(const TPcmFormat& format);
    void DecodedWritten(uint32_t offset, const uint8_t* data, uint32_t count) { extremes_.Written(offset, data, count); }
    bool FinishDecodedLoad(const TPcmFormat& format, uint32_t dataBytes, const std::filesystem::path& source);

    // The most sound bytes a take's file can describe: its sizes are 32-bit.
    static constexpr uint64_t kMaxDataBytes = kMaxWaveDataBytes;

    // Edit operations on the marked range and the channel selection.
    bool CopyToClipboard(TClipboard& clipboard, bool cut, TStatusLine* status);
    // Every edit operation returns false when it could not do all it set out
    // to (after its message): a paste then takes out the gap it opened.
    bool DeleteFrames(uint32_t a, uint32_t b, TStatusLine* status);
    bool InsertFrames(uint32_t at, uint32_t count, TStatusLine* status);
    bool PasteFromClipboard(TClipboard& clipboard, TStatusLine* status);
    // Volumes are amplitude factors (0 … 1).
    bool MixFromClipboard(TClipboard& clipboard, double takeVolume, double clipboardVolume, TStatusLine* status);
    bool MuteRange(TStatusLine* status);
    bool CopyRangeToFile(const std::filesystem::path& target, TStatusLine* status);
    bool PasteFromFile(const std::filesystem::path& path, TStatusLine* status);

    // A stereo take with one channel selected: only that channel moves.
    bool SingleChannelMode() const { return format_.channels == 2 && channelSelection_ != 3; }
    // Frames of silence that deletes in one channel have left at the
    // channel's end, counted over the take's life: what the undo store needs
    // to know where the channel's sound ends after an operation.
    uint64_t SilencedFrames() const { return silencedFrames_; }

    TRangeHistory& Mark() { return mark_; }
    const TRangeHistory& Mark() const { return mark_; }
    int16_t ChannelSelection() const { return channelSelection_; }
    void SetChannelSelection(int16_t selection) { channelSelection_ = selection; }
    bool IsEmpty() const { return empty_; }
    void SetEmpty(bool empty) { empty_ = empty; }
    bool IsModified() const { return modified_; }
    void SetModified(bool modified) {
        modified_ = modified;
        state_.SetChanged(modified);
    }
    // Makes the take's file whole for recovery (the windows written back,
    // the header giving the data it holds) and leaves it, its state file and
    // its undo data on disk when the take goes.
    void KeepForRecovery();
    bool ClipboardFlag() const { return clipboardFlag_; }
    void SetClipboardFlag(bool flag) { clipboardFlag_ = flag; }
    int16_t TakeNumber() const { return takeNumber_; }
    bool MoveOnSave() const { return moveOnSave_; }
    // The take's file is the user's sound file, which every edit changes.
    bool EditsFileInPlace() const { return store_.DirectEdit() && !moveOnSave_ && !empty_; }
    // Lets the next save turn the take's temporary file into the saved file,
    // as a new take's first save does with move-on-save: for a last save,
    // after which nothing uses the take's own copy (the batch front end).
    void SetMoveOnSave() { moveOnSave_ = !store_.DirectEdit() && !readOnly_; }
    // Where the take's temporary files go.
    const std::filesystem::path& Directory() const { return directory_; }
    bool HasPlaylistWindow() const { return playlistWindow_; }
    void SetPlaylistWindow(bool open) { playlistWindow_ = open; }

private:
    void SetFormat(const TPcmFormat& format);
    bool PrepareTemporaryFile(const TPcmFormat& format, uint32_t dataBytes);
    void HoldLoadedData(const TPcmFormat& format, uint32_t dataBytes, const std::filesystem::path& source);
    bool LoadIntoTemporary(const std::filesystem::path& path, const TWaveInfo& info, TStatusLine* status);
    // Takes out a gap that a paste opened and could not fill, so that the
    // take is as it was before the paste.
    void TakeOutGap(uint32_t at, uint32_t count, uint32_t oldLength, bool wasModified, TStatusLine* status);
    // Fills frames [from, from + n) from PCM data, honouring the selection.
    void FillFromImage(const TPcmFormat& imageFormat, const uint8_t* data, uint32_t from, uint32_t n,
                       TStatusLine* status);

    TAppContext& services_;
    // Destroyed after every other file of the take's number.
    TTakeNumberHold numberHold_;
    // Destroyed after the transport: a running transfer's devices close before the file goes.
    TDataStore store_;
    std::filesystem::path directory_;
    TExtremesSummary extremes_;
    TPcmFormat format_;
    uint16_t bytesPerSample_ = 2;
    std::vector<int16_t> activityStack_;
    int16_t activity_ = kActivityIdle;
    int16_t takeNumber_;
    bool moveOnSave_;
    bool readOnly_ = false;
    std::filesystem::path sourcePath_;
    TSoundTags tags_;
    bool empty_ = true;
    bool modified_ = false;
    bool clipboardFlag_ = false;
    bool playlistWindow_ = false;
    int16_t channelSelection_ = 3;
    TRangeHistory mark_;
    TTakeState state_;
    uint32_t length_ = 0;
    uint32_t dataBytes_ = 0;
    uint64_t silencedFrames_ = 0;
    uint64_t clippedSamples_ = 0;
    TSampleTransport transport_{*this};
};
