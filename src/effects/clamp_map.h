#pragma once
#include <cstdint>
#include <vector>

// Which samples of an effect's output were clamped to the 16-bit range, by
// their index, so that those of any stretch can be counted once the effect
// knows which stretch it keeps. Memory is held only for stretches of 2^18
// samples that have a clamp in them.
class TClampMap {
public:
    void Mark(uint64_t index);
    // The samples marked among from … to - 1.
    uint64_t Count(uint64_t from, uint64_t to) const;

private:
    static constexpr int kChunkShift = 18;
    static constexpr uint64_t kChunkWords = (uint64_t(1) << kChunkShift) / 64;
    std::vector<std::vector<uint64_t>> chunks_;
};
