/*
 * Stands in for a drawing surface in tests: draw calls are appended to vectors or counted, so a
 * test can paint first and compare afterwards. Nothing is cleared between paints, so telling two
 * paints apart takes two sinks.
 */
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "view/draw_sink.h"
#include "view/waveform_cache.h"

// Keeps every line, rectangle and text drawn, in order.
class TRecordingSink : public TWaveformSink {
public:
    struct TLine {
        int x0, y0, x1, y1;
        TPen pen;
        bool operator==(const TLine&) const = default;
    };
    struct TText {
        int x, y;
        std::string text;
        TTextAlign align;
        bool rotated;
        bool operator==(const TText&) const = default;
    };
    std::vector<TLine> lines;
    std::vector<TText> texts;
    int fills = 0;
    std::vector<std::vector<int>> invalidated;
    // Called on every give-way; true asks for a repaint.
    std::function<bool()> onGiveWay = [] { return false; };

    void Line(int x0, int y0, int x1, int y1, TPen pen) override { lines.push_back({x0, y0, x1, y1, pen}); }
    // Rectangles are just counted; their coordinates are dropped.
    void FillRect(int, int, int, int) override { ++fills; }
    void Text(int x, int y, const std::string& text, TTextAlign align, bool rotated) override {
        texts.push_back({x, y, text, align, rotated});
    }
    // A test that replaces onGiveWay must assign something callable, since calling an empty
    // std::function throws.
    bool RepaintRequested() override { return onGiveWay(); }
    void InvalidateArea(int left, int top, int right, int bottom) override {
        invalidated.push_back({left, top, right, bottom});
    }

    std::vector<std::string> TextStrings() const {
        std::vector<std::string> out;
        for (const auto& t : texts) out.push_back(t.text);
        return out;
    }
};
