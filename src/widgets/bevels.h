#pragma once

class QPainter;

// The 3D edges of status lines, the frame's status strip and the waveform
// areas. Coordinates are pixels; like the classic line drawing, each line
// leaves out its end point and filled rectangles leave out their right and
// bottom edge.

// A sunken frame two pixels outside a white box with a black outline at
// (l − 1, t − 1)–(r + 1, b + 1).
void DrawChannelFrame(QPainter& painter, int l, int t, int r, int b);
// A light-grey field (l, t)–(r + 1, b + 1) with a dark top-left and a white
// bottom-right edge.
void DrawSunkenField(QPainter& painter, int l, int t, int r, int b);
// A white top-left and a dark bottom-right edge.
void DrawRaisedFrame(QPainter& painter, int l, int t, int r, int b);

// The colours of the classic palette these use.
constexpr unsigned kLightGrey = 0xC0C0C0;
constexpr unsigned kBevelShadow = 0x646464;   // RGB(100, 100, 100)
constexpr unsigned kClipRed = 0xDC0000;       // waveform columns that reach full scale
constexpr unsigned kFrameShadow = 0x808080;   // RGB(128, 128, 128)
