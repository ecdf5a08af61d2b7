#include "status_line.h"

#include <bit>
#include <cstdarg>
#include <cstdio>

std::string TStatusLine::SetText(const std::string& text) {
    if (HasPendingUpdate()) return previous_;
    previous_ = text_;
    text_ = text;
    // While suspended the texts still change; only the drawing is left out.
    if (!suspended_) DrawText(previous_, text_);
    return previous_;
}

void TStatusLine::SetTextF(const char* format, ...) {
    // Formatted text is cut to 199 characters plus the terminator.
    char buffer[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    SetText(buffer);
}

// Each selected channel gets an equal share. Halfway through channel 1 of 2, both selected, gives
// 25 for its own half plus 50 for the channel before it, so 75.
int16_t TStatusLine::ProgressPercent(uint32_t done, uint32_t total, int16_t channel, int16_t channelCount,
                                     int16_t channelMask) {
    const uint32_t bits = channelCount >= 16 ? 0xFFFFu : (1u << channelCount) - 1;
    const int d = std::popcount(uint32_t(uint16_t(channelMask)) & bits);
    const uint32_t below = channel <= 0 ? 0 : channel >= 16 ? 0xFFFFu : (1u << channel) - 1;
    const int before = std::popcount(uint32_t(uint16_t(channelMask)) & bits & below);
    if (d == 0 || total == 0) return 0;
    const uint64_t first = uint64_t(done) * 100 / (uint64_t(total) * uint64_t(d));
    return int16_t(int16_t(first) + int16_t(100 / d) * int16_t(before));
}

void TStatusLine::ShowProgress(const std::string& text, uint32_t done, uint32_t total, int16_t channel,
                               int16_t channelCount, int16_t channelMask, bool force) {
    TProgressRun& run = run_;
    const bool sameRun = run.total == total && run.channel == channel && run.channelCount == channelCount &&
                         run.channelMask == channelMask && done >= run.low && done < run.high;
    if (sameRun && run.percent == lastPercent_ && !force) return;
    const int16_t n = sameRun ? run.percent : ProgressPercent(done, total, channel, channelCount, channelMask);
    if (!sameRun) {
        const uint32_t bits = channelCount >= 16 ? 0xFFFFu : (1u << channelCount) - 1;
        const uint64_t scale = uint64_t(total) * uint64_t(std::popcount(uint32_t(uint16_t(channelMask)) & bits));
        if (scale > 0) {
            // done × 100 / scale stays at p = that quotient for done in [⌈p·scale/100⌉, ⌈(p+1)·scale/100⌉).
            const uint64_t p = uint64_t(done) * 100 / scale;
            run = {total, channel, channelCount, channelMask, (p * scale + 99) / 100, ((p + 1) * scale + 99) / 100, n};
        }
    }
    if (n == lastPercent_ && !force) return;
    SetText(text + " - " + std::to_string(n) + "% done");
    lastPercent_ = n;
}
