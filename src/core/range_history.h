#pragma once
#include <array>
#include <cstdint>

// A range of frames [from, to) with a bounded history of earlier ranges:
// the mark of a take and the view of a sample window.
class TRangeHistory {
public:
    static constexpr int kSlots = 50;

    void Push(uint32_t first, uint32_t second);
    void Back();
    void Clear() { depth_ = 0; }
    void ClampTo(uint32_t n);

    // Changes the current range in place, without a history entry.
    void Set(uint32_t from, uint32_t to);

    uint32_t From() const { return from_; }
    uint32_t To() const { return to_; }
    uint32_t Length() const { return length_; }
    int16_t Depth() const { return depth_; }

private:
    uint16_t pushCount_ = 0;
    std::array<std::pair<uint32_t, uint32_t>, kSlots> ring_{};
    int16_t depth_ = 0;
    uint32_t length_ = 0;
    uint32_t from_ = 0;
    uint32_t to_ = 0;
};
