/*
 * Keeps the minimum and maximum per channel of a take's PCM frames in two files of entries and
 * answers queries over frame ranges from them. Changes come in through Written and Resized: Feed
 * sums up the whole frames as they pass, and Forget marks blocks unknown. Queries go through
 * Extremes, where Span splits a range into edge frames and whole blocks, and Refresh fills in the
 * unknown entries it meets. Reset has to come first, since changes are ignored while frameBytes_
 * is 0. If a level file fails, both are dropped for good and ScanFile reads the frames instead.
 */
#include "extremes_summary.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string>

#include "wave_header.h"

namespace fs = std::filesystem;

namespace {

// Stands for "no page" and "no level-1 block". Page starts are multiples of 2048 and block numbers
// come from 32-bit frame counts, so no real value equals it.
constexpr uint64_t kNone = UINT64_MAX;
constexpr uint32_t kFanOut = TExtremesSummary::kBlockFrames;  // blocks of a level in one block of the next
constexpr uint32_t kMaxEntryBytes = 8;                         // two channels

// Vectors of 16 bytes, two at a time: 8 samples of 16 bits or 16 of 8 each.
// Every step starts at a frame boundary and holds a whole number of frames,
// so lane l always holds channel l % channels, that is l & (channels − 1).
typedef int16_t TSampleLanes __attribute__((vector_size(16)));
typedef uint8_t TByteLanes __attribute__((vector_size(16)));
// Unsigned, because stored words run up to 65535: compared as signed, 40000 would rank below 5.
typedef uint16_t TWordLanes __attribute__((vector_size(16)));

template <class TLanes, class TValue>
TLanes Splat(TValue v) {
    TLanes lanes;
    for (size_t l = 0; l < sizeof(TLanes) / sizeof(TValue); ++l) lanes[l] = v;
    return lanes;
}

// Moves both bounds, so s must be a real sample. The starting value of an unused minimum, 32767,
// would turn into a maximum here.
void Take(TFrameExtremes& e, int c, int16_t s) {
    e.min[c] = std::min(e.min[c], s);
    e.max[c] = std::max(e.max[c], s);
}

// The lowest and highest lanes over the vectors of data, two at a time;
// returns how many values they covered.
template <class TLanes, class TValue>
uint32_t ScanLanes(const uint8_t* data, uint32_t values, TLanes& lo, TLanes& hi) {
    // Covers whole steps of two vectors and leaves the rest to the caller: 34 values of 16 bits
    // give one round of 32 and a return of 32, with 2 left over. Below one step it returns 0, and
    // lo and hi keep their starting values, which are no data.
    constexpr uint32_t kLanes = sizeof(TLanes) / sizeof(TValue);
    lo = Splat<TLanes>(std::numeric_limits<TValue>::max());
    hi = Splat<TLanes>(std::numeric_limits<TValue>::min());
    TLanes lo2 = lo, hi2 = hi;
    uint32_t i = 0;
    for (; i + 2 * kLanes <= values; i += 2 * kLanes) {
        TLanes a, b;
        // Copied with memcpy because data may start at any address, while a vector load through a
        // pointer would need alignment.
        std::memcpy(&a, data + size_t(i) * sizeof(TValue), sizeof a);
        std::memcpy(&b, data + size_t(i + kLanes) * sizeof(TValue), sizeof b);
        // Comparison and choice work lane by lane, so channels never mix. The second vector has
        // its own pair, lo2 and hi2, merged after the loop.
        lo = a < lo ? a : lo;
        hi = a > hi ? a : hi;
        lo2 = b < lo2 ? b : lo2;
        hi2 = b > hi2 ? b : hi2;
    }
    lo = lo2 < lo ? lo2 : lo;
    hi = hi2 > hi ? hi2 : hi;
    return i;
}

void Scan16(const uint8_t* data, uint32_t samples, int channels, TFrameExtremes& e) {
    const uint32_t mask = uint32_t(channels) - 1;
    uint32_t i = 0;
    // Lanes take the bytes in the machine's own order, which matches the samples on little-endian
    // machines only; elsewhere i stays 0 and the loop below reads every sample through GetLe16.
    if constexpr (std::endian::native == std::endian::little) {
        TSampleLanes lo, hi;
        i = ScanLanes<TSampleLanes, int16_t>(data, samples, lo, hi);
        // With nothing covered, lo still holds 32767 in each lane, and Take would record that as a
        // maximum.
        if (i > 0)
            for (uint32_t l = 0; l < 8; ++l) {
                Take(e, int(l & mask), lo[l]);
                Take(e, int(l & mask), hi[l]);
            }
    }
    for (; i < samples; ++i) Take(e, int(i & mask), int16_t(GetLe16(data + 2 * size_t(i))));
}

// Maps 0 to −32768, 128 to 0 and 255 to 32512, the 16-bit scale that the entries use.
int16_t ByteSample(uint8_t b) { return int16_t((int32_t(b) - 128) * 256); }

// 8-bit samples grow with their bytes: the extremes of the bytes give those of the samples.
void Scan8(const uint8_t* data, uint32_t samples, int channels, TFrameExtremes& e) {
    const uint32_t mask = uint32_t(channels) - 1;
    TByteLanes lo, hi;
    uint32_t i = ScanLanes<TByteLanes, uint8_t>(data, samples, lo, hi);
    if (i > 0)
        for (uint32_t l = 0; l < 16; ++l) {
            Take(e, int(l & mask), ByteSample(lo[l]));
            Take(e, int(l & mask), ByteSample(hi[l]));
        }
    for (; i < samples; ++i) Take(e, int(i & mask), ByteSample(data[i]));
}

// Entries store per channel 32767 − minimum and maximum + 32768, so the
// largest of each stored word over a run of known entries gives the run's
// extremes; an unknown entry is all zero.
bool AllKnown(const uint8_t* entries, uint32_t count, uint32_t entryBytes) {
    // The first channel's two words are enough, since Encode writes all channels of an entry as
    // known or none. Both words are zero only for minimum 32767 with maximum −32768, which no real
    // sample gives.
    for (uint32_t k = 0; k < count; ++k, entries += entryBytes)
        if ((GetLe16(entries) | GetLe16(entries + 2)) == 0) return false;
    return true;
}

// Needs a run that AllKnown accepted: a zero word never wins a maximum, so an unknown entry would
// go unnoticed. Minima of −5 and −900 are stored as 32772 and 33667; the larger gives back 32767 −
// 33667 = −900.
TFrameExtremes CombineKnown(const uint8_t* entries, uint32_t count, uint32_t entryBytes) {
    const uint32_t words = count * entryBytes / 2, perEntry = entryBytes / 2;
    uint16_t largest[4] = {0, 0, 0, 0};
    uint32_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        TWordLanes lo, hi;
        i = ScanLanes<TWordLanes, uint16_t>(entries, words, lo, hi);
        // An entry has 2 words (mono) or 4 (stereo), both of which divide the 8 lanes, so lane l
        // holds word l % perEntry in every vector.
        if (i > 0)
            for (uint32_t l = 0; l < 8; ++l) largest[l % perEntry] = std::max(largest[l % perEntry], hi[l]);
    }
    for (; i < words; ++i) largest[i % perEntry] = std::max(largest[i % perEntry], GetLe16(entries + 2 * size_t(i)));
    TFrameExtremes e;
    for (uint32_t c = 0; c < perEntry / 2; ++c) {
        e.min[c] = int16_t(32767 - int32_t(largest[2 * c]));
        e.max[c] = int16_t(int32_t(largest[2 * c + 1]) - 32768);
    }
    return e;
}

// The unit need not be a power of two; 700 with unit 256 gives 768, and an exact multiple stays as
// it is.
uint64_t RoundUp(uint64_t v, uint64_t unit) { return (v + unit - 1) / unit * unit; }

}  // namespace

TFrameExtremes ScanFrames(const TPcmFormat& format, const uint8_t* data, uint32_t frames) {
    TFrameExtremes e;
    // Clamped because e has room for two channels and the scans' mask works for 1 or 2 only. For
    // mono, the second channel of the result stays empty.
    const int channels = std::clamp<int>(format.channels, 1, 2);
    const uint32_t samples = frames * uint32_t(channels);
    if (format.BytesPerSample() == 1) Scan8(data, samples, channels, e);
    else Scan16(data, samples, channels, e);
    return e;
}

// ---- One level's file ----

bool TExtremesSummary::TLevelFile::Open(const fs::path& path) {
    path_ = path;
    // O_TRUNC empties a file left under the same name, so that no old entry can be read as known.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd_ >= 0) removal_.Set(path);
    return fd_ >= 0;
}

void TExtremesSummary::TLevelFile::Remove() {
    // Makes a second call harmless, as happens when Unusable has run before the destructor.
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    std::error_code ignored;
    fs::remove(path_, ignored);
    // Cleared after the removal, so that a signal arriving in between still finds the file
    // registered.
    removal_.Clear();
}

bool TExtremesSummary::TLevelFile::Read(uint64_t first, uint32_t count, uint8_t* out) {
    const uint64_t at = first * entryBytes_;
    const size_t n = size_t(count) * entryBytes_;
    auto readAt = [this](uint8_t* buffer, size_t bytes, uint64_t offset) {
        size_t done = 0;
        // pread may deliver fewer bytes than asked for, so it goes on until the buffer is full or
        // the file ends.
        while (done < bytes) {
            const ssize_t r = ::pread(fd_, buffer + done, bytes - done, off_t(offset + done));
            if (r < 0) return false;
            if (r == 0) break;
            done += size_t(r);
        }
        // Past the end nothing was ever written: unknown entries.
        std::memset(buffer + done, 0, bytes - done);
        return true;
    };
    const uint64_t page = at / kPage * kPage;
    // A request that crosses a page border goes straight to the file and leaves the kept page
    // alone. A single entry of 4 or 8 bytes never crosses one, since both sizes divide 2048.
    if (at + n > page + kPage) return readAt(out, n, at);
    if (pageStart_ != page) {
        // Given up before page_ is overwritten; otherwise a failed read would leave mixed bytes
        // under the old page's offset.
        pageStart_ = kNone;
        if (!readAt(page_.data(), kPage, page)) return false;
        pageStart_ = page;
    }
    std::memcpy(out, page_.data() + (at - page), n);
    return true;
}

bool TExtremesSummary::TLevelFile::Write(uint64_t first, uint32_t count, const uint8_t* in) {
    const uint64_t at = first * entryBytes_;
    const size_t n = size_t(count) * entryBytes_;
    for (size_t done = 0; done < n;) {
        const ssize_t w = ::pwrite(fd_, in + done, n - done, off_t(at + done));
        if (w <= 0) {
            // Part of the entries may have reached the file, so the kept page can no longer be
            // taken to match it.
            pageStart_ = kNone;
            return false;
        }
        done += size_t(w);
    }
    // Copies the overlap into the kept page, so that later reads from it see what the file now
    // holds.
    if (pageStart_ != kNone && at < pageStart_ + kPage && at + n > pageStart_) {
        const uint64_t from = std::max(at, pageStart_), to = std::min(at + n, pageStart_ + kPage);
        std::memcpy(page_.data() + (from - pageStart_), in + (from - at), size_t(to - from));
    }
    return true;
}

bool TExtremesSummary::TLevelFile::Truncate(uint64_t entries) {
    // The kept page may hold entries beyond the new end, which must read as unknown from now on.
    pageStart_ = kNone;
    return ::ftruncate(fd_, off_t(entries * entryBytes_)) == 0;
}

// ---- The summary ----

std::vector<fs::path> TExtremesSummary::Paths(const fs::path& directory, int16_t takeNumber) {
    // The order is that of the levels: Ready opens path k for level k, although the names count
    // from 1.
    std::vector<fs::path> paths;
    for (int k = 0; k < kLevels; ++k)
        paths.push_back(directory / ("peaks" + std::to_string(takeNumber) + "-" + std::to_string(k + 1) + ".tmp"));
    return paths;
}

TExtremesSummary::TExtremesSummary(const fs::path& directory, int16_t takeNumber, TDataStore& store)
    : store_(store), paths_(Paths(directory, takeNumber)) {
    store_.SetWatcher(this);
}

TExtremesSummary::~TExtremesSummary() {
    // Detached first, so that no change is reported to a summary whose files are going away.
    store_.SetWatcher(nullptr);
    for (TLevelFile& level : levels_) level.Remove();
}

uint64_t TExtremesSummary::BlockFrames(int level) { return level == 0 ? kBlockFrames : uint64_t(kBlockFrames) * kFanOut; }

void TExtremesSummary::Reset(const TPcmFormat& format) {
    format_ = format;
    // Frames must be one or two channels packed without padding, as the scans step from sample to
    // sample. For other formats channels_, frameBytes_ and frames_ become 0, so changes are
    // ignored and Extremes finds nothing.
    const bool layout = (format.channels == 1 || format.channels == 2) &&
                        format.blockAlign == format.channels * format.BytesPerSample();
    channels_ = layout ? format.channels : 0;
    frameBytes_ = layout ? format.blockAlign : 0;
    layout_ = layout;
    usable_ = layout && opened_;
    for (TLevelFile& level : levels_) {
        // Set before Truncate and before any read, because the size of an entry follows the
        // channel count. After Unusable the levels have no open file, so usable_ stays false here
        // for every later format.
        level.SetEntryBytes(EntryBytes());
        if (opened_) usable_ = usable_ && level.Usable() && level.Truncate(0);
    }
    const uint32_t size = store_.StoreSize();
    frames_ = layout && size > kWaveHeaderBytes ? (size - kWaveHeaderBytes) / frameBytes_ : 0;
    streaming_ = false;
    forgotten1_ = kNone;
    edgeBlock_ = -1;
}

bool TExtremesSummary::Ready() {
    if (layout_ && !opened_) {
        opened_ = true;
        usable_ = true;
        // Open stands before && so that each level is tried even after one has failed; Unusable
        // then removes whatever was made.
        for (int k = 0; k < kLevels; ++k) usable_ = levels_[size_t(k)].Open(paths_[size_t(k)]) && usable_;
        if (!usable_) Unusable();
    }
    return usable_;
}

void TExtremesSummary::Unusable() {
    usable_ = false;
    // Also matters when no file was made yet: Ready would otherwise still create them after
    // RemoveFiles or Disable.
    opened_ = true;  // not made again
    for (TLevelFile& level : levels_) level.Remove();
}

void TExtremesSummary::Encode(uint8_t* entry, const TFrameExtremes& e, bool known) const {
    for (int c = 0; c < channels_; ++c, entry += 4) {
        // Silence is stored as 32767 and 32768, a lone −32768 as 65535 and 0. Both fit 16 bits,
        // and a known pair is never 0 and 0.
        PutLe16(entry, known ? uint16_t(32767 - e.min[c]) : 0);
        PutLe16(entry + 2, known ? uint16_t(int32_t(e.max[c]) + 32768) : 0);
    }
}

bool TExtremesSummary::Decode(const uint8_t* entry, TFrameExtremes& e) const {
    bool known = true;
    for (int c = 0; c < channels_; ++c, entry += 4) {
        e.min[c] = int16_t(32767 - int32_t(GetLe16(entry)));
        e.max[c] = int16_t(int32_t(GetLe16(entry + 2)) - 32768);
        known = known && !e.Empty(c);
    }
    return known;
}

bool TExtremesSummary::WriteEntries(int level, uint64_t first, uint32_t count, const uint8_t* entries) {
    if (!usable_ || count == 0) return usable_;
    // After a failed write, an old entry could still read as known for frames that have changed,
    // so the files are given up rather than used further.
    if (!levels_[size_t(level)].Write(first, count, entries)) Unusable();
    return usable_;
}

// ---- Writes ----

void TExtremesSummary::Written(uint32_t offset, const uint8_t* data, uint32_t count) {
    if (frameBytes_ == 0) return;
    // The changed bytes may belong to the block held in edge_.
    edgeBlock_ = -1;
    uint64_t begin = offset, end = uint64_t(offset) + count;
    if (end <= kWaveHeaderBytes) return;
    if (begin < kWaveHeaderBytes) {
        if (data) data += kWaveHeaderBytes - begin;
        begin = kWaveHeaderBytes;
    }
    begin -= kWaveHeaderBytes;
    end -= kWaveHeaderBytes;
    // Updated before Ready, because the count of frames is needed even when there are no files. A
    // write can only raise it; Resized lowers it.
    frames_ = uint32_t(std::max<uint64_t>(frames_, end / frameBytes_));
    if (!Ready()) return;
    // Whole frames [first, last); a frame written in part changes its block unseen.
    const uint64_t first = RoundUp(begin, frameBytes_) / frameBytes_, last = end / frameBytes_;
    // Without data the bytes cannot be summed up, and a write that covers no whole frame has
    // nothing for Feed; each block touched becomes unknown.
    if (!data || first >= last) {
        Forget(begin / frameBytes_, RoundUp(end, frameBytes_) / frameBytes_);
        return;
    }
    // Comes before Feed, because Forget ends the stream and would throw away what Feed had just
    // gathered.
    if (first * frameBytes_ != begin) Forget(first - 1, first);
    Feed(first, data + (first * frameBytes_ - begin), uint32_t(last - first));
    if (last * frameBytes_ != end) Forget(last, last + 1);
}

void TExtremesSummary::Forget(uint64_t firstFrame, uint64_t endFrame) {
    // The carried sums may include frames that have just changed; going on with them would later
    // store a false entry as known.
    streaming_ = false;
    static constexpr std::array<uint8_t, kFanOut * kMaxEntryBytes> kUnknown{};
    for (int k = 0; k < kLevels && usable_; ++k) {
        const uint64_t unit = BlockFrames(k);
        // A block touched by a single frame is marked on both levels: frame 300 clears level-0
        // entry 1 and level-1 entry 0.
        for (uint64_t i = firstFrame / unit, end = RoundUp(endFrame, unit) / unit; i < end && usable_;) {
            const uint32_t n = uint32_t(std::min<uint64_t>(end - i, kFanOut));
            WriteEntries(k, i, n, kUnknown.data());
            i += n;
        }
    }
}

// Frames arriving in the file, in order: each level-0 block is summed up
// once all its frames have passed, each level-1 block once all its level-0
// blocks have; a block the stream entered after its start stays unknown.
void TExtremesSummary::Feed(uint64_t frame, const uint8_t* data, uint32_t frames) {
    const uint64_t groupFrames = BlockFrames(1);
    // A write that does not begin at streamNext_ starts a new stream. Feeding 300 frames from 0
    // stores block 0 and carries frames 256 to 299; 212 more from frame 300 complete block 1.
    if (!streaming_ || streamNext_ != frame) {
        streaming_ = true;
        carry0_ = {true, frame / kBlockFrames, frame % kBlockFrames == 0, {}};
        carry1_.active = false;
    }
    streamNext_ = frame + frames;
    std::array<uint8_t, kFanOut * kMaxEntryBytes> entries;
    uint64_t f = frame;
    const uint64_t end = frame + frames;
    while (f < end && usable_) {
        // One piece lies inside one level-1 block.
        const uint64_t group = f / groupFrames, pieceEnd = std::min(end, (group + 1) * groupFrames);
        const uint64_t firstBlock = f / kBlockFrames;
        if (!carry1_.active || carry1_.block != group) carry1_ = {true, group, firstBlock % kFanOut == 0, {}};
        uint32_t count = 0;
        for (uint64_t b = firstBlock; b * kBlockFrames < pieceEnd; ++b) {
            const uint64_t a = std::max(f, b * kBlockFrames), z = std::min(pieceEnd, (b + 1) * kBlockFrames);
            carry0_.acc.Add(ScanFrames(format_, data + (a - frame) * frameBytes_, uint32_t(z - a)));
            uint8_t* entry = entries.data() + size_t(count++) * EntryBytes();
            if (z < (b + 1) * kBlockFrames) {
                // The stored entry describes the block before this write, so it is marked unknown
                // now. The sum stays in carry0_ for the next call.
                Encode(entry, {}, false);
                continue;
            }
            Encode(entry, carry0_.acc, carry0_.whole);
            // One level-0 block that was not seen whole keeps the level-1 block around it from
            // being stored as known.
            if (carry0_.whole) carry1_.acc.Add(carry0_.acc);
            else carry1_.whole = false;
            carry0_ = {true, b + 1, true, {}};
        }
        WriteEntries(0, firstBlock, count, entries.data());
        if (pieceEnd == (group + 1) * groupFrames) {
            Encode(entries.data(), carry1_.acc, carry1_.whole);
            WriteEntries(1, group, 1, entries.data());
            carry1_.active = false;
            // The mark has been overwritten, so a stream entering this block again must write it
            // anew. While forgotten1_ equals group, small writes inside one level-1 block skip
            // that repeated write.
            if (forgotten1_ == group) forgotten1_ = kNone;
        } else if (forgotten1_ != group) {
            // Unknown until the stream completes it (or a reader sums it up afresh).
            Encode(entries.data(), {}, false);
            WriteEntries(1, group, 1, entries.data());
            forgotten1_ = group;
        }
        f = pieceEnd;
    }
}

void TExtremesSummary::Resized(uint32_t size) {
    if (frameBytes_ == 0) return;
    edgeBlock_ = -1;
    const uint32_t frames = size > kWaveHeaderBytes ? (size - kWaveHeaderBytes) / frameBytes_ : 0;
    // For 700 frames, level 0 keeps 2 entries and level 1 none. Growing needs no write: the block
    // at the old end was not whole, so its entry is already unknown.
    if (frames < frames_ && usable_) {
        // The blocks that reach past the new end are gone, the one cut in two included.
        streaming_ = false;
        forgotten1_ = kNone;
        for (int k = 0; k < kLevels && usable_; ++k)
            if (!levels_[size_t(k)].Truncate(frames / BlockFrames(k))) Unusable();
    }
    frames_ = frames;
}

// ---- Reads ----

bool TExtremesSummary::Extremes(uint32_t first, uint32_t end, TFrameExtremes& out) {
    out = {};
    // Changes still in the store's windows reach the file, and so the summary, first.
    store_.Flush();
    // Clipped after the flush, which may report writes that raise frames_.
    end = std::min(end, frames_);
    readFailed_ = false;
    if (first < end) {
        if (Ready()) Span(first, end, out);
        else ScanFile(first, end, out);
    }
    return !readFailed_;
}

bool TExtremesSummary::KnownEntry(int level, uint32_t index, TFrameExtremes& out) {
    // Brings pending changes into the entries first. An index past the end reads as zeros and so
    // gives false.
    store_.Flush();
    std::array<uint8_t, kMaxEntryBytes> entry;
    return usable_ && level >= 0 && level < kLevels && levels_[size_t(level)].Read(index, 1, entry.data()) &&
           Decode(entry.data(), out);
}

void TExtremesSummary::Span(uint32_t first, uint32_t end, TFrameExtremes& out) {
    // Frames 100 to 1000 give a = 256 and z = 768: two edges around blocks 1 and 2. When a exceeds
    // z, as for 300 to 500, the range lies inside one block.
    const uint64_t a = RoundUp(first, kBlockFrames), z = end / kBlockFrames * kBlockFrames;
    if (a > z) {
        ScanEdge(first, end, out);
        return;
    }
    ScanEdge(first, uint32_t(a), out);
    Blocks(0, a / kBlockFrames, z / kBlockFrames, out);
    ScanEdge(uint32_t(z), end, out);
}

// Entries [first, end) of a level: those of whole blocks of the next level from there.
void TExtremesSummary::Blocks(int level, uint64_t first, uint64_t end, TFrameExtremes& out) {
    if (level + 1 < kLevels) {
        // Entries 3 to 1030 become 3 to 256 on level 0, 1 to 4 on the next level, and 1024 to 1030
        // on level 0. With no whole block above, all are read on this level.
        const uint64_t a = RoundUp(first, kFanOut), z = end / kFanOut * kFanOut;
        if (a < z) {
            Entries(level, first, a, out);
            Blocks(level + 1, a / kFanOut, z / kFanOut, out);
            Entries(level, z, end, out);
            return;
        }
    }
    Entries(level, first, end, out);
}

void TExtremesSummary::Entries(int level, uint64_t first, uint64_t end, TFrameExtremes& out) {
    std::array<uint8_t, kFanOut * kMaxEntryBytes> buffer;
    const uint64_t unit = BlockFrames(level);
    while (first < end) {
        const uint32_t count = uint32_t(std::min<uint64_t>(end - first, kFanOut));
        // usable_ is tested each round because a Refresh in an earlier round may have lost the
        // files. What is left of the range is then read from the take itself; what is already in
        // out stays valid.
        if (!usable_ || !levels_[size_t(level)].Read(first, count, buffer.data())) {
            if (usable_) Unusable();
            ScanFile(uint32_t(first * unit), uint32_t(std::min<uint64_t>(end * unit, frames_)), out);
            return;
        }
        if (AllKnown(buffer.data(), count, EntryBytes())) {
            out.Add(CombineKnown(buffer.data(), count, EntryBytes()));
            first += count;
            continue;
        }
        uint64_t unknownFrom = kNone;
        for (uint32_t k = 0; k < count; ++k) {
            TFrameExtremes e;
            if (!Decode(buffer.data() + size_t(k) * EntryBytes(), e)) {
                // Neighbouring unknown entries are gathered into one run, so that on level 0
                // Refresh reads their frames in one go.
                if (unknownFrom == kNone) unknownFrom = first + k;
                continue;
            }
            if (unknownFrom != kNone) Refresh(level, unknownFrom, first + k, out);
            unknownFrom = kNone;
            out.Add(e);
        }
        if (unknownFrom != kNone) Refresh(level, unknownFrom, first + count, out);
        first += count;
    }
}

// Unknown entries [first, end) of a level (at most 256), summed up afresh
// from the file or the level below, and kept when their blocks are whole.
void TExtremesSummary::Refresh(int level, uint64_t first, uint64_t end, TFrameExtremes& out) {
    std::array<uint8_t, kFanOut * kMaxEntryBytes> entries;
    uint32_t kept = 0;
    if (level == 0) {
        const uint64_t a = first * kBlockFrames, z = std::min<uint64_t>(end * kBlockFrames, frames_);
        if (a >= z) return;
        // Grows only, so repeated queries reuse the memory.
        scratch_.resize(std::max(scratch_.size(), size_t(z - a) * frameBytes_));
        if (!ReadFrames(a, uint32_t(z - a), scratch_.data())) {
            readFailed_ = true;
            return;
        }
        for (uint64_t b = first; b * kBlockFrames < z; ++b) {
            const uint64_t from = b * kBlockFrames, to = std::min(z, from + kBlockFrames);
            const TFrameExtremes e = ScanFrames(format_, scratch_.data() + (from - a) * frameBytes_, uint32_t(to - from));
            out.Add(e);
            // Only the last block can be cut short by the end of the file, so the kept entries
            // follow each other from first without a gap.
            if (to == from + kBlockFrames) Encode(entries.data() + size_t(kept++) * EntryBytes(), e, true);
        }
        WriteEntries(0, first, kept, entries.data());
        return;
    }
    for (uint64_t g = first; g < end; ++g) {
        TFrameExtremes e;
        // The flag is set aside so that it tells about this block alone, then joined again below
        // so that an earlier failure still reaches Extremes.
        const bool failedBefore = readFailed_;
        readFailed_ = false;
        Entries(level - 1, g * kFanOut, std::min<uint64_t>((g + 1) * kFanOut, RoundUp(frames_, kBlockFrames) / kBlockFrames), e);
        out.Add(e);
        // A sum with unread frames, or of a block the file does not fill yet, goes into out but
        // must not be stored as known.
        if (!readFailed_ && (g + 1) * BlockFrames(level) <= frames_) {
            Encode(entries.data(), e, true);
            WriteEntries(level, g, 1, entries.data());
            // The entry is known again, so a stream still inside this block has to mark it unknown
            // at its next write.
            if (forgotten1_ == g) forgotten1_ = kNone;
        }
        readFailed_ = readFailed_ || failedBefore;
    }
}

// Frames [first, end) of one level-0 block; the block's frames stay at hand
// for the next span, which begins where this one ended.
void TExtremesSummary::ScanEdge(uint32_t first, uint32_t end, TFrameExtremes& out) {
    if (first >= end) return;
    const uint64_t block = first / kBlockFrames, start = block * kBlockFrames;
    if (edgeBlock_ != int64_t(block)) {
        // Cleared before edge_ is overwritten, so that after a failed read no block passes as
        // held.
        edgeBlock_ = -1;
        edge_.resize(size_t(kBlockFrames) * frameBytes_);
        if (!ReadFrames(start, uint32_t(std::min<uint64_t>(kBlockFrames, frames_ - start)), edge_.data())) {
            readFailed_ = true;
            return;
        }
        edgeBlock_ = int64_t(block);
    }
    out.Add(ScanFrames(format_, edge_.data() + (first - start) * frameBytes_, end - first));
}

void TExtremesSummary::ScanFile(uint32_t first, uint32_t end, TFrameExtremes& out) {
    // Works in chunks of 65536 frames, so memory stays bounded for a range of any length. A failed
    // chunk ends the scan, and out keeps what the earlier ones gave.
    constexpr uint32_t kChunkFrames = kBlockFrames * kFanOut;
    for (uint32_t f = first; f < end;) {
        const uint32_t n = std::min(end - f, kChunkFrames);
        scratch_.resize(std::max(scratch_.size(), size_t(n) * frameBytes_));
        if (!ReadFrames(f, n, scratch_.data())) {
            readFailed_ = true;
            return;
        }
        out.Add(ScanFrames(format_, scratch_.data(), n));
        f += n;
    }
}

bool TExtremesSummary::ReadFrames(uint64_t first, uint32_t frames, uint8_t* buffer) {
    // Frame numbers count from the end of the wave header, so its size is added to get the offset
    // in the store.
    return store_.ReadBlock(uint32_t(kWaveHeaderBytes + first * frameBytes_), buffer, frames * frameBytes_);
}
