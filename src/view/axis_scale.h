#pragma once
#include <cstdint>
#include <string>

#include "draw_sink.h"

// A labelled value axis of the spectral windows: horizontal (running right,
// labels below) or vertical (running up, labels to its left). A descending
// axis is a level axis from −range at the origin up to 0 at the far end.
class TAxisScale {
public:
    TAxisScale(int32_t range, int32_t offset, bool horizontal, const std::string& caption, bool descending);

    // Pixels beside the axis that its labels take.
    int16_t LabelRoom() const { return labelRoom_; }

    // Ticks and labels along length pixels from the origin.
    void Draw(TDrawSink& sink, int originX, int originY, int length);
    // The caption centred along position … position + length, beside the
    // axis drawn last.
    void DrawCaption(TDrawSink& sink, int position, int length) const;

    // Value distance between two labelled ticks, chosen by Draw.
    int32_t Step() const { return step_; }
    // Pixels per value unit, set by Draw.
    float Scale() const { return scale_; }

private:
    int32_t step_ = 1;
    int32_t range_;
    int32_t offset_;
    int16_t labelRoom_;
    bool horizontal_;
    bool descending_;
    float scale_ = 0;
    std::string caption_;
    int16_t originX_ = 0;
    int16_t originY_ = 0;
};
