#pragma once
#include <cstdint>
#include <string>

class TSample;

// How many samples one operation on a take's marked range had to clamp.
struct TClipReport {
    std::string name;      // the operation, as its undo data names it
    uint64_t clipped = 0;  // samples limited to the sample range
    uint64_t samples = 0;  // the marked range's samples in the selected channels

    // "Echo: 13203 samples clipped (0.3 %)"; empty when none was clipped.
    std::string Text() const;
};

// Counts the clamped samples of one operation: built before it runs (the
// take's count starts again from 0), asked after it.
class TClipCount {
public:
    TClipCount(TSample& take, std::string name);
    TClipReport Report() const;

private:
    const TSample& take_;
    TClipReport report_;
};
