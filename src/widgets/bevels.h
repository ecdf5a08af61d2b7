#pragma once

class QPainter;
class QPalette;

// The 3D edges of status lines, the frame's status strip and the waveform
// areas, in the palette's colours. Coordinates are pixels; like the classic
// line drawing, each line leaves out its end point and filled rectangles
// leave out their right and bottom edge.

// A sunken frame two pixels outside a box of the Base colour with an outline
// of the Shadow colour at (l − 1, t − 1)–(r + 1, b + 1); the shadow edges
// in Mid, the lit ones in Light.
void DrawChannelFrame(QPainter& painter, const QPalette& palette, int l, int t, int r, int b);
// A field of the Window colour (l, t)–(r + 1, b + 1) with a Dark top-left and
// a Light bottom-right edge.
void DrawSunkenField(QPainter& painter, const QPalette& palette, int l, int t, int r, int b);
// A Light top-left and a Dark bottom-right edge.
void DrawRaisedFrame(QPainter& painter, const QPalette& palette, int l, int t, int r, int b);

// The colours of the classic palette (ClassicPalette in look.h).
constexpr unsigned kLightGrey = 0xC0C0C0;
constexpr unsigned kBevelShadow = 0x646464;   // RGB(100, 100, 100)
constexpr unsigned kClipRed = 0xDC0000;       // waveform columns that reach full scale
constexpr unsigned kFrameShadow = 0x808080;   // RGB(128, 128, 128)
