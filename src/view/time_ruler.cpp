/*
 * Picks a label spacing that suits the zoom, then paints the ruler band and walks the labels at
 * multiples of that spacing, with minor ticks between them. Because the multiples count from frame
 * 0 and not from the view's start, labels stay on whole time units while the view scrolls. No
 * state is kept between calls.
 */
#include "time_ruler.h"

#include <cmath>

#include "core/sample.h"

namespace {

constexpr uint64_t kLabelDistance = 65;  // pixels
constexpr int kLabelWidth = 65;

}  // namespace

// Each candidate's pixel distance is rounded down before the test. With 44100 Hz, 25 frames per
// second and 441000 frames over 1000 pixels, one SMPTE frame gives 1764 × 1000 / 441000 = 4 pixels
// and ten give 40, both too close; one second gives 100, so the result is {44100, 5}.
TRulerInterval ChooseRulerInterval(uint32_t viewLength, int width, uint32_t samplesPerSec, int framesPerSecond) {
    // 64-bit: rate × width × 60 passes 32 bits on wide windows.
    const uint64_t len = viewLength, w = uint64_t(width), r = samplesPerSec, q = uint64_t(framesPerSecond);
    const uint64_t framePixels = (r / q) * w / len;
    if (framePixels > kLabelDistance) return {uint32_t((r + q / 2) / q), 5};
    if ((r * 10 / q) * w / len > kLabelDistance) return {uint32_t(r * 10 / q), 10};
    if (r * w / len > kLabelDistance) return {uint32_t(r), framePixels > 8 ? uint32_t(q) : 5};
    if (r * w * 10 / len > kLabelDistance) return {uint32_t(r * 10), 10};
    if (r * w * 60 / len > kLabelDistance) return {uint32_t(r * 60), 6};
    return {uint32_t(r * 600), 10};
}

void DrawTimeRuler(TDrawSink& sink, uint32_t from, uint32_t to, int left, int baseline, int width,
                   int framesPerSecond, uint32_t samplesPerSec) {
    const int right = left + width;
    sink.FillRect(left, baseline - 18, right + 1, baseline);
    sink.Line(left, baseline - 1, right, baseline - 1, TPen::Grey);
    sink.Line(left, baseline, right, baseline, TPen::Black);
    sink.Line(left, baseline + 1, right, baseline + 1, TPen::White);
    if (to <= from || width <= 0 || framesPerSecond <= 0 || samplesPerSec == 0) return;

    const uint32_t len = to - from;
    const auto [interval, divisions] = ChooseRulerInterval(len, width, samplesPerSec, framesPerSecond);
    if (interval == 0) return;  // rates beyond 7 MHz: ten minutes do not fit 32 bits
    const double minor = double(interval) / divisions * width / len;
    auto x = [&](uint64_t v) { return left + int(std::trunc((double(v) - from) * width / len)); };
    const uint64_t first = uint64_t(from / interval) * interval;

    // The view starts inside an interval, so that interval's minor ticks are counted back from the
    // next label, and those left of the edge are dropped.
    if (first != from) {
        const int next = x(first + interval);
        for (uint32_t i = 1; i < divisions; ++i) {
            const int t = int(std::trunc(next - i * minor));
            if (t >= left) sink.Line(t, baseline - 3, t, baseline, TPen::Black);
        }
    }
    // v has 64 bits so that adding the interval near the end of the 32-bit range cannot wrap and
    // keep the loop running.
    for (uint64_t v = first == from ? first : first + interval; v < to; v += interval) {
        const int xv = x(v);
        if (xv + kLabelWidth < right)
            sink.Text(xv + 4, baseline - 16, TSample::FormatSmpte(uint32_t(v), samplesPerSec, framesPerSecond),
                      TTextAlign::LeftTop, false);
        sink.Line(xv, baseline - 13, xv, baseline, TPen::Black);
        for (uint32_t i = 1; i < divisions; ++i) {
            const int t = int(std::trunc(xv + i * minor));
            if (t <= right) sink.Line(t, baseline - 3, t, baseline, TPen::Black);
        }
    }
}
