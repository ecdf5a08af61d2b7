#include "clamp_map.h"

#include <algorithm>
#include <bit>

void TClampMap::Mark(uint64_t index) {
    const uint64_t chunk = index >> kChunkShift;
    if (chunk >= chunks_.size()) chunks_.resize(chunk + 1);
    std::vector<uint64_t>& words = chunks_[chunk];
    if (words.empty()) words.assign(kChunkWords, 0);
    const uint64_t bit = index & ((uint64_t(1) << kChunkShift) - 1);
    words[bit / 64] |= uint64_t(1) << (bit % 64);
}

uint64_t TClampMap::Count(uint64_t from, uint64_t to) const {
    uint64_t count = 0;
    to = std::min(to, uint64_t(chunks_.size()) << kChunkShift);
    while (from < to) {
        const std::vector<uint64_t>& words = chunks_[from >> kChunkShift];
        const uint64_t chunkEnd = ((from >> kChunkShift) + 1) << kChunkShift;
        const uint64_t end = std::min(to, chunkEnd);
        if (!words.empty()) {
            for (uint64_t at = from; at < end;) {
                const uint64_t bit = at & ((uint64_t(1) << kChunkShift) - 1);
                const uint64_t n = std::min<uint64_t>(64 - bit % 64, end - at);
                const uint64_t mask = (n == 64 ? ~uint64_t(0) : ((uint64_t(1) << n) - 1)) << (bit % 64);
                count += uint64_t(std::popcount(words[bit / 64] & mask));
                at += n;
            }
        }
        from = end;
    }
    return count;
}
