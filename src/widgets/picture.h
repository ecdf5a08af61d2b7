#pragma once
#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

// Pictures are found by number, as the classic resources were: ids + 1000
// normal or up, + 3000 pressed or down, + 7000 while being pressed; + 9000
// the glyph alone, for the default look, which draws the face with the style.
constexpr int kAboutPicture = 1300;
constexpr int kGlyphOffset = 9000;

// An SVG of the resources drawn at size (logical pixels) for a screen of
// ratio physical pixels per logical one, so it stays sharp at any scale. A
// valid ink replaces "currentColor" in the picture. An empty pixmap when
// there is no such picture.
QPixmap RenderSvgPicture(const QString& path, QSize size, qreal ratio, const QColor& ink = {});

// The picture of this number from resources/icons.
QPixmap LoadPicture(int id, QSize size, qreal ratio = 1.0, const QColor& ink = {});

// Registers the program's compiled-in resources (pictures, help pages);
// needed once before the first use, as they live in a static library.
void InitResources();
