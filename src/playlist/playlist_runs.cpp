/*
 * Builds the clipped frame ranges of adjacent segments and maps a growing play position back to
 * the segment and pass being heard. The follower keeps a reference to the run, which must outlive
 * it.
 */
#include "playlist_runs.h"

#include <algorithm>

#include "playlist.h"

TSegmentRun CollectRun(const TPlayList& list, int first, uint32_t takeLength) {
    TSegmentRun run;
    run.first = first;
    for (int j = first; j < list.Count() && run.count < TSegmentRun::kMaxSegments; ++j) {
        const auto* segment = dynamic_cast<const TSegment*>(list.ElementAt(j));
        if (!segment) break;
        const size_t k = size_t(run.count++);
        run.from[k] = std::min(segment->From(), takeLength);
        // Clamping to from turns a reversed stretch into an empty one, so the length subtracted in
        // Advance cannot wrap.
        run.to[k] = std::clamp(segment->To(), run.from[k], takeLength);
        run.loops[k] = segment->Loops();
    }
    return run;
}

TRunFollower::TRunFollower(const TSegmentRun& run) : run_(run) {}

bool TRunFollower::Advance(uint32_t position) {
    bool changed = false;
    // A position may have passed several short passes since the last look.
    while (index_ < run_.count - 1) {
        const uint32_t length = run_.to[size_t(index_)] - run_.from[size_t(index_)];
        // A position exactly at the end still belongs to the pass. With 100 frames and 2 loops,
        // 100 is pass 0, 150 pass 1, and 201 the next segment.
        if (position <= done_ + length) break;
        done_ += length;
        if (pass_ < run_.loops[size_t(index_)] - 1) {
            ++pass_;
        } else {
            pass_ = 0;
            ++index_;
            changed = true;
        }
    }
    return changed;
}
