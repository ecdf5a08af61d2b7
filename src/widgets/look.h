#pragma once
#include <QPalette>

// The program's two looks. The default one follows the desktop: the style
// Qt chose (-style, QT_STYLE_OVERRIDE, the platform theme) and the platform's
// palette, light or dark; every custom-drawn part takes its colours from the
// palette. The classic one is the bevelled look of the first desktop: Fusion
// with a fixed light-grey palette (ClassicPalette).
void ApplyLook(bool classic);
// True while the classic look is applied.
bool ClassicLook();

// The classic palette. Its roles give the classic colours to the drawings
// that follow the palette: Window and Button light grey, Base and Light
// white, Mid RGB(128, 128, 128) and Dark RGB(100, 100, 100) the two bevel
// shadows, Shadow, Text and WindowText black, Highlight navy.
QPalette ClassicPalette();
