#include "time_ruler.h"

#include <cmath>
#include <vector>

namespace {

// Labels start 4 pixels right of their tick.
constexpr int kLabelOffset = 4;

// The steps a ruler may label, shortest first, in the format's units.
std::vector<TRulerInterval> Steps(TTimeFormat format, double unitPixels) {
    const uint64_t second = format.UnitsPerSecond();
    std::vector<TRulerInterval> steps;
    if (format.smpte) {
        steps.push_back({1, 5});
        if (second > 10) steps.push_back({10, 10});
        steps.push_back({second, unitPixels > 8 ? uint32_t(second) : 5});
    } else {
        steps.insert(steps.end(), {{1, 5}, {10, 10}, {100, 10}, {1000, 10}});
    }
    steps.insert(steps.end(), {{10 * second, 10}, {60 * second, 6}, {600 * second, 10}, {3600 * second, 6},
                               {36000 * second, 10}});
    return steps;
}

}  // namespace

TRulerInterval ChooseRulerInterval(uint32_t viewLength, int width, uint32_t samplesPerSec, TTimeFormat format,
                                   int labelWidth) {
    // Pixels of one unit: rate ÷ units a second frames, width ÷ viewLength pixels a frame.
    const double unitPixels = double(samplesPerSec) / format.UnitsPerSecond() * width / viewLength;
    const std::vector<TRulerInterval> steps = Steps(format, unitPixels);
    for (const TRulerInterval& step : steps)
        if (double(step.units) * unitPixels > labelWidth + kLabelGap) return step;
    return steps.back();
}

void DrawTimeRuler(TDrawSink& sink, uint32_t from, uint32_t to, int left, int baseline, int width,
                   TTimeFormat format, uint32_t samplesPerSec) {
    const int right = left + width;
    sink.FillRect(left, baseline - 18, right + 1, baseline);
    sink.Line(left, baseline - 1, right, baseline - 1, TPen::Grey);
    sink.Line(left, baseline, right, baseline, TPen::Black);
    sink.Line(left, baseline + 1, right, baseline + 1, TPen::White);
    if (to <= from || width <= 0 || samplesPerSec == 0 || format.UnitsPerSecond() == 0) return;

    const uint32_t len = to - from;
    // The widest label is the one of the view's end.
    const int labelWidth = sink.TextWidth(format.Text(to, samplesPerSec));
    const auto [interval, divisions] = ChooseRulerInterval(len, width, samplesPerSec, format, labelWidth);
    // Frames of one unit; the labels stand at whole units, between frames where they must.
    const double unitFrames = double(samplesPerSec) / format.UnitsPerSecond();
    const double minor = double(interval) * unitFrames / divisions * width / len;
    auto x = [&](double frame) { return left + int(std::trunc((frame - from) * width / len)); };
    // The first label at or after from.
    uint64_t first = uint64_t(std::ceil(from / unitFrames / double(interval) - 1e-9)) * interval;

    if (double(first) * unitFrames > from) {
        const int next = x(double(first) * unitFrames);
        for (uint32_t i = 1; i < divisions; ++i) {
            const int t = int(std::trunc(next - i * minor));
            if (t >= left) sink.Line(t, baseline - 3, t, baseline, TPen::Black);
        }
    }
    for (uint64_t u = first; double(u) * unitFrames < to; u += interval) {
        const int xv = x(double(u) * unitFrames);
        const std::string label = format.UnitsText(u);
        // A label ends as far before the ruler's end as it starts after its tick.
        if (xv + 2 * kLabelOffset + sink.TextWidth(label) <= right)
            sink.Text(xv + kLabelOffset, baseline - 16, label, TTextAlign::LeftTop, false);
        sink.Line(xv, baseline - 13, xv, baseline, TPen::Black);
        for (uint32_t i = 1; i < divisions; ++i) {
            const int t = int(std::trunc(xv + i * minor));
            if (t <= right) sink.Line(t, baseline - 3, t, baseline, TPen::Black);
        }
    }
}
