#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "data_store.h"
#include "pcm_format.h"
#include "termination_cleanup.h"

// The smallest and largest sample of each channel over some frames; empty
// (minimum above maximum) over none.
struct TFrameExtremes {
    int16_t min[2] = {32767, 32767};
    int16_t max[2] = {-32768, -32768};

    bool Empty(int channel) const { return min[channel] > max[channel]; }
    void Add(const TFrameExtremes& other) {
        for (int c = 0; c < 2; ++c) {
            if (other.min[c] < min[c]) min[c] = other.min[c];
            if (other.max[c] > max[c]) max[c] = other.max[c];
        }
    }
    bool operator==(const TFrameExtremes&) const = default;
};

// The extremes of every channel over frames of PCM data in the take's
// encoding (sample values as ReadSample gives them).
TFrameExtremes ScanFrames(const TPcmFormat& format, const uint8_t* data, uint32_t frames);

// The minimum and maximum of every channel for every block of 256 frames and
// of 256 × 256 frames of a take's file, kept in two files beside it in the
// temporary directory ("peaks<n>-1.tmp", "peaks<n>-2.tmp"), so that the
// extremes of any stretch come from a few entries and the frames of the
// partial blocks at its edges: exact at every length, for the cost of a few
// reads; the files are made when something is first written or asked
// for. The store tells it of every change (TStoreWatcher): blocks that a
// write covers whole are summed up from the bytes on their way to the file,
// and writes that continue each other (a load, a recording, a block move, a
// copy) are summed up across their pieces; what a write covers in part is
// marked unknown, and unknown entries are read again from the file when
// they are asked for. Without its files it reads every frame it is asked for.
class TExtremesSummary final : public TStoreWatcher {
public:
    static constexpr uint32_t kBlockFrames = 256;  // a first-level block; each level has blocks of 256 below it
    static constexpr int kLevels = 2;

    TExtremesSummary(const std::filesystem::path& directory, int16_t takeNumber, TDataStore& store);
    ~TExtremesSummary() override;
    TExtremesSummary(const TExtremesSummary&) = delete;
    TExtremesSummary& operator=(const TExtremesSummary&) = delete;

    // The files of take number n's summary in the temporary directory.
    static std::vector<std::filesystem::path> Paths(const std::filesystem::path& directory, int16_t takeNumber);

    // Removes the files for good (the program ends); from then on every
    // frame asked for is read.
    void RemoveFiles() { Unusable(); }
    // The take is never drawn (a batch edit): no files, and the store stops
    // telling it of changes, so that the store's copies stay in the kernel.
    void Disable() {
        Unusable();
        store_.SetWatcher(nullptr);
    }

    // The file now holds other sound in format: nothing is known of it.
    void Reset(const TPcmFormat& format);
    const TPcmFormat& Format() const { return format_; }

    // The exact extremes of frames [first, end), as far as the file holds
    // them; the store must be open. False when the file could not be read:
    // out then holds what could be.
    bool Extremes(uint32_t first, uint32_t end, TFrameExtremes& out);

    // The entry kept for block index of a level (0: 256 frames, 1: 65536);
    // false when it is unknown.
    bool KnownEntry(int level, uint32_t index, TFrameExtremes& out);

    void Written(uint32_t offset, const uint8_t* data, uint32_t count) override;
    void Resized(uint32_t size) override;

private:
    // One level's entries in its file: per channel the minimum and maximum,
    // stored so that bytes never written (a hole, past the end) read as
    // unknown. One page is kept, for neighbouring reads.
    class TLevelFile {
    public:
        bool Open(const std::filesystem::path& path);
        void Remove();
        bool Usable() const { return fd_ >= 0; }
        void SetEntryBytes(uint32_t bytes) { entryBytes_ = bytes; }
        bool Read(uint64_t first, uint32_t count, uint8_t* out);
        bool Write(uint64_t first, uint32_t count, const uint8_t* in);
        bool Truncate(uint64_t entries);

    private:
        static constexpr uint32_t kPage = 2048;
        int fd_ = -1;
        std::filesystem::path path_;
        TRemovedOnTermination removal_;  // a signal that ends the program takes the file along
        uint32_t entryBytes_ = 0;
        std::array<uint8_t, kPage> page_{};
        uint64_t pageStart_ = UINT64_MAX;  // byte offset of the kept page
    };

    // A block being summed up by writes that continue each other.
    struct TCarry {
        bool active = false;
        uint64_t block = 0;
        bool whole = true;  // its first frame arrived in the stream
        TFrameExtremes acc;
    };

    static uint64_t BlockFrames(int level);
    uint32_t EntryBytes() const { return 4 * uint32_t(channels_); }
    void Encode(uint8_t* entry, const TFrameExtremes& e, bool known) const;
    bool Decode(const uint8_t* entry, TFrameExtremes& e) const;
    bool WriteEntries(int level, uint64_t first, uint32_t count, const uint8_t* entries);
    // Makes the files the first time they are needed; false when the summary cannot be used.
    bool Ready();
    void Unusable();

    void Feed(uint64_t frame, const uint8_t* data, uint32_t frames);
    void Forget(uint64_t firstFrame, uint64_t endFrame);

    void Span(uint32_t first, uint32_t end, TFrameExtremes& out);
    void Blocks(int level, uint64_t first, uint64_t end, TFrameExtremes& out);
    void Entries(int level, uint64_t first, uint64_t end, TFrameExtremes& out);
    void Refresh(int level, uint64_t first, uint64_t end, TFrameExtremes& out);
    void ScanEdge(uint32_t first, uint32_t end, TFrameExtremes& out);
    void ScanFile(uint32_t first, uint32_t end, TFrameExtremes& out);
    bool ReadFrames(uint64_t first, uint32_t frames, uint8_t* buffer);

    TDataStore& store_;
    std::vector<std::filesystem::path> paths_;
    std::array<TLevelFile, kLevels> levels_;
    TPcmFormat format_{0, 0, 0, 0, 0, 0};  // none until the first Reset
    int channels_ = 0;
    uint32_t frameBytes_ = 0;
    bool layout_ = false;    // the format is one it sums up
    bool opened_ = false;    // its files were made
    bool usable_ = false;    // its files are open and every write to them went through
    uint32_t frames_ = 0;    // whole frames the file holds
    bool readFailed_ = false;

    bool streaming_ = false;
    uint64_t streamNext_ = 0;  // the frame that continues the stream
    TCarry carry0_;            // the level-0 block the stream is in
    TCarry carry1_;            // the level-1 block the stream is in
    uint64_t forgotten1_ = UINT64_MAX;  // the level-1 entry the stream last marked unknown

    std::vector<uint8_t> edge_;  // the frames of one level-0 block, for the edges of neighbouring spans
    int64_t edgeBlock_ = -1;
    std::vector<uint8_t> scratch_;
};
