#pragma once
#include <gtest/gtest.h>

#include <QImage>
#include <QSize>

#include <memory>
#include <vector>

#include "app_test_support.h"
#include "core/sample.h"
#include "test_support.h"

class QWidget;

// A shown frame and a directory for the takes of one test.
class TSpectralWindowTest : public TFrameTest {
protected:
    // A 16-bit take at 44100 Hz, wholly marked.
    std::unique_ptr<TSample> Take(int channels, const std::vector<int16_t>& samples);
    std::unique_ptr<TSample> Silence(int channels, uint32_t frames);
    // Resizes the window's MDI frame so that its client is size.
    void SetClientSize(QWidget* window, QSize size);
    int SubWindows();

    TTempDir dir_;
};

QImage Grab(QWidget* widget);
// Pixels of column x from y0 to y1 inclusive that are black.
int BlackRun(const QImage& image, int x, int y0, int y1);
