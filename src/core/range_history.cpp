/*
 * Holds the current range beside a 50-slot ring, so Set and ClampTo leave the stored entries
 * alone.
 */
#include "range_history.h"

#include <algorithm>

void TRangeHistory::Push(uint32_t first, uint32_t second) {
    ring_[pushCount_ % kSlots] = {first, second};
    ++pushCount_;
    length_ = second - first;
    from_ = std::min(first, second);
    to_ = std::max(first, second);
    if (depth_ < kSlots - 1) ++depth_;
}

void TRangeHistory::Back() {
    // The last remaining entry stays, as nothing before it could be restored.
    if (depth_ <= 1) return;
    --depth_;
    --pushCount_;
    const auto& [first, second] = ring_[uint16_t(pushCount_ - 1) % kSlots];
    from_ = first;
    to_ = second;
    length_ = second - first;
}

// Slides rather than cuts: 80 to 120 clamped to 100 becomes 60 to 100, with from_ stopping at 0.
void TRangeHistory::ClampTo(uint32_t n) {
    const int32_t d = int32_t(to_ - n);
    if (d > 0) {
        to_ = n;
        from_ = from_ > uint32_t(d) ? from_ - uint32_t(d) : 0;
    }
    length_ = to_ - from_;
}

void TRangeHistory::Set(uint32_t from, uint32_t to) {
    from_ = from;
    to_ = to;
    length_ = to - from;
}
