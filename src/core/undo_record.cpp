#include "undo_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app_context.h"
#include "file_transfer.h"
#include "range_history.h"
#include "sample.h"
#include "status_line.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kChunkBytes = 64000;
const char kStoringText[] = "Storing undo data (press escape to cancel) ";

// Progress between two chunks, and whether Escape asks to stop.
bool ChunkDone(TEventPump& pump, TStatusLine* status, const std::string& text, uint64_t done, uint64_t total) {
    if (status && total > 0) status->SetTextF("%s - %d%% done", text.c_str(), int(done * 100 / total));
    return !pump.EscapePressed();
}

// One channel's samples of a stereo take, read and written in chunks of whole
// frames through the take's open store.
class TChannelFrames {
public:
    // Chunks are rounded down to whole frames. With 4 bytes a frame, 64000 / 4 gives 16000 frames,
    // of which one channel has 32000 bytes. The store must be open before Read or Write is called.
    explicit TChannelFrames(TSample& take)
        : take_(take), frameBytes_(take.BlockAlign()), sampleBytes_(frameBytes_ / 2),
          chunkFrames_(kChunkBytes / frameBytes_), frames_(size_t(chunkFrames_) * frameBytes_) {}

    uint32_t ChunkFrames() const { return chunkFrames_; }
    uint32_t SampleBytes() const { return sampleBytes_; }
    TAppContext& Services() const { return take_.Services(); }

    // The channel's samples of frames [first, first + n), n at most a chunk.
    bool Read(int channel, uint32_t first, uint32_t n, uint8_t* out) {
        // Whole frames are read and the channel's samples picked out, so out receives them packed,
        // with no gaps for the other channel.
        if (!take_.Store().ReadBlock(take_.FrameOffset(first), frames_.data(), n * frameBytes_)) return false;
        for (uint32_t i = 0; i < n; ++i)
            std::memcpy(out + size_t(i) * sampleBytes_, frames_.data() + size_t(i) * frameBytes_ + channel * sampleBytes_,
                        sampleBytes_);
        return true;
    }
    // Replaces the channel's samples of frames [first, first + n); the other channel stays.
    bool Write(int channel, uint32_t first, uint32_t n, const uint8_t* in) {
        // The frames are read first because both channels share them: writing them back needs the
        // other channel's current samples.
        if (!take_.Store().ReadBlock(take_.FrameOffset(first), frames_.data(), n * frameBytes_)) return false;
        for (uint32_t i = 0; i < n; ++i)
            std::memcpy(frames_.data() + size_t(i) * frameBytes_ + channel * sampleBytes_, in + size_t(i) * sampleBytes_,
                        sampleBytes_);
        return take_.Store().WriteBlock(take_.FrameOffset(first), frames_.data(), n * frameBytes_);
    }

private:
    TSample& take_;
    uint32_t frameBytes_, sampleBytes_, chunkFrames_;
    std::vector<uint8_t> frames_;
};

// Silence in the take's encoding, for count samples.
std::vector<uint8_t> SilentSamples(const TSample& take, uint32_t count) {
    // 8-bit PCM is unsigned, with its zero level at 0x80; wider samples are signed, with silence
    // at 0.
    const bool eightBit = take.Format().BytesPerSample() == 1;
    return std::vector<uint8_t>(size_t(count) * take.Format().BytesPerSample(), eightBit ? 0x80 : 0x00);
}

// Moves count samples of the channel from frame source to frame destination,
// in the order that never overwrites a sample before it was read.
bool MoveChannel(TChannelFrames& frames, int channel, uint32_t source, uint32_t destination, uint32_t count) {
    if (count == 0 || source == destination) return true;
    std::vector<uint8_t> buffer(size_t(frames.ChunkFrames()) * frames.SampleBytes());
    // Moving 40000 frames from 0 to 100 in chunks of 16000 starts at 24000, then 8000, then takes
    // the last 8000 at 0, so the overlap is read before it is overwritten. Within one chunk the
    // overlap does no harm, as the chunk is in the buffer before it is written.
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = std::min(frames.ChunkFrames(), count - done);
        // Forwards when the samples move towards the start, else from the end.
        const uint32_t at = destination < source ? done : count - done - n;
        if (!frames.Read(channel, source + at, n, buffer.data()) ||
            !frames.Write(channel, destination + at, n, buffer.data()))
            return false;
        done += n;
    }
    return true;
}

bool SilenceChannel(TChannelFrames& frames, const TSample& take, int channel, uint32_t first, uint32_t count) {
    // One chunk of silence is made and written as often as needed.
    const std::vector<uint8_t> silence = SilentSamples(take, frames.ChunkFrames());
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = std::min(frames.ChunkFrames(), count - done);
        if (!frames.Write(channel, first + done, n, silence.data())) return false;
        done += n;
    }
    return true;
}

// Writes a record file's samples into the channel from frame first on.
bool RestoreChannel(TChannelFrames& frames, int channel, uint32_t first, uint32_t count, const fs::path& file,
                    TStatusLine* status, const std::string& text) {
    if (count == 0) return true;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        frames.Services().ErrorBox("Cannot open file ", file.string());
        return false;
    }
    std::vector<uint8_t> buffer(size_t(frames.ChunkFrames()) * frames.SampleBytes());
    bool ok = true;
    for (uint32_t done = 0; ok && done < count;) {
        const uint32_t n = std::min(frames.ChunkFrames(), count - done);
        const size_t bytes = size_t(n) * frames.SampleBytes();
        if (::pread(fd, buffer.data(), bytes, off_t(uint64_t(done) * frames.SampleBytes())) != ssize_t(bytes)) {
            frames.Services().ErrorBox("Cannot read from file ", file.string());
            ok = false;
            break;
        }
        ok = frames.Write(channel, first + done, n, buffer.data());
        done += n;
        if (ok && done < count && !ChunkDone(frames.Services(), status, text, done, count)) ok = false;
    }
    ::close(fd);
    return ok;
}

bool SaveChannel(TSample& take, int channel, uint32_t from, uint32_t count, const fs::path& file,
                 TStatusLine* status) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        take.Services().ErrorBox("Cannot open file ", file.string());
        return false;
    }
    if (!take.Store().Open()) {
        ::close(fd);
        return false;
    }
    TChannelFrames frames(take);
    std::vector<uint8_t> buffer(size_t(frames.ChunkFrames()) * frames.SampleBytes());
    bool ok = true, written = true;
    for (uint32_t done = 0; ok && done < count;) {
        const uint32_t n = std::min(frames.ChunkFrames(), count - done);
        const size_t bytes = size_t(n) * frames.SampleBytes();
        ok = frames.Read(channel, from + done, n, buffer.data());
        written = ok && ::write(fd, buffer.data(), bytes) == ssize_t(bytes);
        ok = written;
        done += n;
        if (ok && done < count && !ChunkDone(take.Services(), status, kStoringText, done, count)) ok = false;
    }
    take.Store().Close();
    if (::close(fd) != 0) written = false;
    if (!written) take.Services().ErrorBox("Cannot write to file ", file.string());
    return ok && written;
}

TFrameRange RangeOf(const TRangeHistory& range) { return {range.From(), range.To()}; }

void SetRange(TRangeHistory& range, const TFrameRange& to, uint32_t length) {
    // The range is limited to the length, because a record may describe marks beyond the end of
    // the take as it is now.
    range.Set(to.from, to.to);
    range.ClampTo(length);
}

bool ApplyWholeFrames(TSample& take, const TUndoRecord& record, const std::string& text, TStatusLine* status) {
    // The tail is what follows the span. For a cut of 300 frames at 200 from a take of 1000,
    // lengthNow is 700, spanNow 0 and spanBack 300: the tail of 500 frames moves from frame 200 to
    // 500, and the saved 300 go in at 200.
    const uint32_t tail = record.lengthNow - record.from - record.spanNow;
    const uint32_t source = take.FrameOffset(record.from + record.spanNow);
    const uint32_t destination = take.FrameOffset(record.from + record.spanBack);
    const auto moveTail = [&] {
        if (tail == 0 || source == destination) return true;
        if (!take.Store().Open()) return false;
        const bool moved = take.Store().MoveBlock(source, destination, tail * take.BlockAlign(), text, status);
        take.Store().Close();
        return moved;
    };
    // The order depends on the direction. A shrinking take moves its tail before the end is cut
    // off, or the tail would be lost; a growing one is lengthened first, so that the tail has room
    // to move into.
    if (record.lengthBack < record.lengthNow) {
        if (!moveTail()) return false;
        take.SetLength(record.lengthBack);
    } else {
        if (record.lengthBack > record.lengthNow) take.SetLength(record.lengthBack);
        if (!moveTail()) return false;
    }
    // The saved frames go in last, once the tail has left their place. With none to give back
    // there is no file to read.
    return record.spanBack == 0 ||
           take.Store().CopyIn(take.FrameOffset(record.from), record.file, 0, uint32_t(record.bytes), status, text);
}

bool ApplyOneChannel(TSample& take, const TUndoRecord& record, const std::string& text, TStatusLine* status) {
    const int channel = record.channel, other = 1 - channel;
    // The silence at the channel's end is filler and is not moved. With lengthNow and lengthBack
    // 1000, from 200, spanNow 0, spanBack 300 and silenceNow 300, the tail is 500 frames and moves
    // from 200 to 500, over the filler.
    const uint32_t tail = record.lengthNow - record.from - record.spanNow - record.silenceNow;
    if (record.lengthBack > record.lengthNow) take.SetLength(record.lengthBack);
    if (!take.Store().Open()) return false;
    TChannelFrames frames(take);
    // The tail moves before anything is written over its old place; silenceBack frames at the end
    // of the channel are then made silent.
    bool ok = MoveChannel(frames, channel, record.from + record.spanNow, record.from + record.spanBack, tail) &&
              SilenceChannel(frames, take, channel, record.lengthBack - record.silenceBack, record.silenceBack);
    // The frames added by the lengthening belong to both channels, and the other one has nothing
    // to put there, so it gets silence.
    if (ok && record.lengthBack > record.lengthNow)
        ok = SilenceChannel(frames, take, other, record.lengthNow, record.lengthBack - record.lengthNow);
    ok = ok && RestoreChannel(frames, channel, record.from, record.spanBack, record.file, status, text);
    take.Store().Close();
    // The take is shortened only after success, because the moved samples may lie beyond the new
    // end until then.
    if (ok && record.lengthBack < record.lengthNow) take.SetLength(record.lengthBack);
    return ok;
}

}  // namespace

uint32_t TUndoRecord::FrameBytes(const TSample& take, int channel) {
    // A negative channel means whole frames; otherwise a frame counts as one sample of that
    // channel.
    return channel < 0 ? take.BlockAlign() : take.Format().BytesPerSample();
}

bool SaveUndoFrames(TSample& take, int channel, uint32_t from, uint32_t count, const fs::path& file,
                    TStatusLine* status) {
    std::error_code ignored;
    fs::remove(file, ignored);
    const bool saved = channel < 0
                           ? CopyFileRange(take.Services(), file, take.Store().Path(), 0, take.FrameOffset(from),
                                           int64_t(count) * take.BlockAlign(), status, kStoringText)
                           : SaveChannel(take, channel, from, count, file, status);
    if (!saved) fs::remove(file, ignored);
    return saved;
}

TApplyResult ApplyUndoRecord(TSample& take, const TUndoRecord& record, TUndoRecord* inverse, TRangeHistory* view,
                             const std::string& text, TStatusLine* status) {
    if (inverse) {
        // Copied before the inverse is reset below, which would lose the name. A record with
        // spanNow 0 replaces no samples, so its inverse needs no file.
        const fs::path file = record.spanNow > 0 ? inverse->file : fs::path();
        // Saving comes before any change to the take, so NotStarted means that the take is as it
        // was.
        if (!file.empty() && !SaveUndoFrames(take, record.channel, record.from, record.spanNow, file, status))
            return TApplyResult::NotStarted;
        TUndoRecord& back = *inverse;
        // The inverse is the same record with its now and back values exchanged: undoing the cut
        // above has spanNow 0 and spanBack 300, and its redo has spanNow 300 and spanBack 0.
        back = TUndoRecord{};
        back.name = record.name;
        back.channel = record.channel;
        back.from = record.from;
        back.spanNow = record.spanBack;
        back.spanBack = record.spanNow;
        back.lengthNow = record.lengthBack;
        back.lengthBack = record.lengthNow;
        back.silenceNow = record.silenceBack;
        back.silenceBack = record.silenceNow;
        // The empty flag, mark and view must be read here, before the record is applied and
        // replaces them.
        back.emptyBack = take.IsEmpty();
        back.markBack = RangeOf(take.Mark());
        if (view) back.viewBack = RangeOf(*view);
        back.file = file;
        back.bytes = uint64_t(record.spanNow) * TUndoRecord::FrameBytes(take, record.channel);
    }
    const bool done = record.WholeFrames() ? ApplyWholeFrames(take, record, text, status)
                                           : ApplyOneChannel(take, record, text, status);
    // Set on failure too, since some samples may already have been moved or overwritten when a
    // step failed.
    take.SetModified(true);
    if (!done) return TApplyResult::Broken;
    take.SetEmpty(record.emptyBack);
    // The mark and view are set after the length has changed, so they are limited to the restored
    // length.
    SetRange(take.Mark(), record.markBack, take.Length());
    if (view) SetRange(*view, record.viewBack, take.Length());
    return TApplyResult::Done;
}

bool TUndoRecord::CompleteInterrupted(uint32_t frames) {
    if (!RestoresAnyInterruption()) return false;
    // The length tells how far the operation got. With spanBack 0 and lengthBack 1000, a take of
    // 1200 frames gives a span of 200 inserted frames; with spanBack 300 and 700 frames left, it
    // gives 0. Signed 64-bit values let an impossible negative span show itself.
    const int64_t span = int64_t(spanBack) + int64_t(frames) - int64_t(lengthBack);
    // One channel keeps the take's length; whole frames grew or shrank at the span.
    if ((!WholeFrames() && frames != lengthBack) || span < 0 || uint64_t(from) + uint64_t(span) > frames) return false;
    // The record is changed only after the checks, so a refused one keeps its values.
    spanNow = uint32_t(span);
    lengthNow = frames;
    silenceNow = 0;
    return true;
}
