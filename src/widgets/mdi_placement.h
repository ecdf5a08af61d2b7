#pragma once
#include <QSize>

class QMdiArea;
class QMdiSubWindow;

// Sizes and places a child just added to an MDI area: its widget gets
// clientSize, held to the area's visible part, and the window goes to the
// next cascade position that keeps it inside that part (one title-bar
// height down and right per window before it, back to the top when the
// next step would leave the area).
void PlaceNewChild(QMdiArea& area, QMdiSubWindow& sub, QSize clientSize);
