#pragma once
#include <QTest>

#include <cstdio>

#include "app/main_frame.h"

// The frame of a picture program: at the screen's top left, 800 × 600,
// shown and exposed; false (after a message) when it was not shown.
inline bool ShowPictureFrame(TMainFrame& frame) {
    frame.move(0, 0);
    frame.resize(800, 600);
    frame.show();
    frame.activateWindow();
    if (QTest::qWaitForWindowExposed(&frame)) return true;
    std::fprintf(stderr, "the frame was not shown\n");
    return false;
}
