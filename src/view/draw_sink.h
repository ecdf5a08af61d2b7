#pragma once
#include <string>

// The pens of the waveform, ruler and axis drawings. Grey is RGB(100, 100,
// 100); Clip draws what reaches full scale (red on the screen).
enum class TPen { Black, Grey, White, Clip };

enum class TTextAlign { LeftTop, CentreTop, RightTop };

// What the waveform, ruler and axis drawings ask of the surface they draw on.
// Coordinates are client pixels. Lines and rectangles leave out their end
// point, right column and bottom row, so a line from (x, a) to (x, b) covers
// the pixels a … b − 1. Text uses a 14-pixel, 5-pixel-wide "Arial"; rotated
// text runs upward.
class TDrawSink {
public:
    virtual ~TDrawSink() = default;
    virtual void Line(int x0, int y0, int x1, int y1, TPen pen) = 0;
    // Filled with the light-grey brush, no outline.
    virtual void FillRect(int left, int top, int right, int bottom) = 0;
    virtual void Text(int x, int y, const std::string& text, TTextAlign align, bool rotated) = 0;
    // The width in pixels that Text gives the text; the classic font's 5
    // pixels a character unless the surface measures its own.
    virtual int TextWidth(const std::string& text) { return 5 * int(text.size()); }
};
