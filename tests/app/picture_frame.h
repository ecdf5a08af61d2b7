#pragma once
#include <QApplication>
#include <QTest>

#include <cstdio>
#include <filesystem>

#include "app/main_frame.h"
#include "widgets/look.h"
#include "widgets/picture.h"
#include "widgets/qt_app_context.h"

// What every picture program starts from: its two arguments (a work
// directory and a picture directory), the application in the look that
// scripts/screenshots-windows.sh asks for (TAMSORA_LOOK=classic for the
// classic one), and the program's services as the context while it lives.
struct TPictureProgram {
    // False, after the usage, without both directories.
    static bool Arguments(int argc, char** argv) {
        if (argc >= 3) return true;
        std::fprintf(stderr, "usage: %s <work directory> <picture directory>\n", argv[0]);
        return false;
    }

    TPictureProgram(int& argc, char** argv)
        : app(argc, argv), work(argv[1]), out(QString::fromLocal8Bit(argv[2])) {
        InitResources();
        ApplyLook(qgetenv("TAMSORA_LOOK") == "classic");
    }
    TPictureProgram(const TPictureProgram&) = delete;
    TPictureProgram& operator=(const TPictureProgram&) = delete;

    QApplication app;  // before the context, which needs it
    const std::filesystem::path work;
    const QString out;  // the picture directory
    TQtAppContext context{app};
};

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
