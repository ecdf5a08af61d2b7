/*
 * Draws one numbered axis, horizontal or vertical, into a draw sink, with its caption. Values from
 * 0 to range_ are spread over a given pixel length; Draw picks a step wide enough for the labels,
 * then marks each step. It also stores the origin, which DrawCaption reads, so Draw has to come
 * first.
 */
#include "axis_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kTick = 6;
constexpr int kVerticalLabelDistance = 14;

int Trunc(double v) { return int(std::trunc(v)); }

// log10 of a span, which has at least one unit.
double Decades(int32_t span) { return std::log10(double(span < 1 ? 1 : span)); }

std::string Label(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%ld", long(value));
    return text;
}

}  // namespace

// A range of 80 on a vertical axis gives (1.9 + 1) · 5 + 24, cut to 38. labelRoom_ is derived from
// range_, so range_ has to be initialised first.
TAxisScale::TAxisScale(int32_t range, int32_t offset, bool horizontal, const std::string& caption, bool descending)
    : range_(range < 1 ? 1 : range),
      offset_(offset),
      labelRoom_(int16_t(horizontal ? 28 : Trunc((Decades(range_) + 1) * 5 + 10 + 14))),
      horizontal_(horizontal),
      descending_(descending),
      caption_(caption.substr(0, 39)) {}

void TAxisScale::Draw(TDrawSink& sink, int originX, int originY, int length) {
    originX_ = int16_t(originX);
    originY_ = int16_t(originY);
    scale_ = float(length) / float(range_);
    const double decades = Decades(range_ + offset_);
    const int distance = horizontal_ ? Trunc((decades + 1) * 5 + 10) : kVerticalLabelDistance;
    // Take a horizontal range of 22050 over 530 pixels: the unit 1000 is 24 pixels wide, below the
    // distance of 36, so 5000 is taken. When no candidate fits, the largest stays.
    const double unit = std::pow(10.0, Trunc(decades) - 1);
    // A step below one value unit would never advance.
    for (const double candidate : {unit, 5 * unit, 10 * unit, 50 * unit}) {
        step_ = std::max<int32_t>(1, int32_t(std::trunc(candidate)));
        if (step_ * scale_ >= distance) break;
    }

    const TTextAlign align = horizontal_ ? TTextAlign::CentreTop : TTextAlign::RightTop;
    auto mark = [&](int32_t v) {
        // For range 80 and offset 10, v = 0 reads −90 and v = 80 reads −10; the zero case avoids
        // "-0".
        const int32_t t = range_ - v + offset_;
        const std::string text = !descending_ ? Label(v + offset_) : t == 0 ? "0" : "-" + Label(t);
        const float along = float(v) * scale_;
        if (horizontal_) {
            const int x = Trunc(float(originX) + along);
            sink.Text(x, originY + kTick, text, align, false);
            sink.Line(x, originY, x, originY + kTick, TPen::Black);
            const int white = Trunc(float(originX) + along + 1);
            sink.Line(white, originY, white, originY + kTick, TPen::White);
        } else {
            const int y = Trunc(float(originY) - along);
            sink.Text(originX - kTick, Trunc(float(originY) - along - 7), text, align, false);
            sink.Line(originX, y, originX - kTick, y, TPen::Black);
            sink.Line(originX, y + 1, originX - kTick, y + 1, TPen::White);
        }
    };
    // Descending marks start at range_, so that end keeps its label whatever the step. The 64-bit
    // v can pass range_ by a step without overflow.
    if (descending_)
        for (int64_t v = range_; v >= 0; v -= step_) mark(int32_t(v));
    else
        for (int64_t v = 0; v <= range_; v += step_) mark(int32_t(v));
}

void TAxisScale::DrawCaption(TDrawSink& sink, int position, int length) const {
    if (horizontal_)
        sink.Text(position + length / 2, originY_ + 21, caption_, TTextAlign::CentreTop, false);
    else
        sink.Text(originX_ - labelRoom_ - 7, position + length / 2, caption_, TTextAlign::CentreTop, true);
}
