#pragma once
#include <array>
#include <cstdint>

class TPlayList;
class TSegment;

// A run of adjacent segments of a playlist, played gaplessly through one
// opening of the output device: the engine reads the three arrays while it
// plays, so they live as long as the run.
struct TSegmentRun {
    static constexpr int kMaxSegments = 100;

    int first = 0;  // list position of the run's first segment
    int16_t count = 0;
    std::array<uint32_t, kMaxSegments> from{};
    std::array<uint32_t, kMaxSegments> to{};  // exclusive frames
    std::array<int16_t, kMaxSegments> loops{};
};

// The segments from list position first on, up to the first element that is
// no segment or 100 segments. Each stretch is kept inside the take's
// takeLength frames, as the engine keeps it, so that play positions count the
// frames really heard.
TSegmentRun CollectRun(const TPlayList& list, int first, uint32_t takeLength);

// Follows the device's play position through a run to tell which of its
// segments is being heard: a segment's passes follow each other, then the
// next segment's. Within the last segment nothing changes until the engine ends.
class TRunFollower {
public:
    explicit TRunFollower(const TSegmentRun& run);

    // Takes the frames played since the device was opened; true when the
    // segment heard changed (Index() is the new one).
    bool Advance(uint32_t position);
    // Index in the run of the segment being heard.
    int Index() const { return index_; }
    // 0-based pass of that segment.
    int Pass() const { return pass_; }

private:
    const TSegmentRun& run_;
    int index_ = 0;
    int pass_ = 0;
    uint64_t done_ = 0;  // frames played before the current pass
};
