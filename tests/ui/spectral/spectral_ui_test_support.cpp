#include "spectral_ui_test_support.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

std::unique_ptr<TSample> TSpectralWindowTest::Take(int channels, const std::vector<int16_t>& samples) {
    return MakeTake(dir_.Path(), TPcmFormat::Make(44100, 16, uint16_t(channels)), samples);
}

std::unique_ptr<TSample> TSpectralWindowTest::Silence(int channels, uint32_t frames) {
    return Take(channels, std::vector<int16_t>(size_t(frames) * channels, 0));
}

void TSpectralWindowTest::SetClientSize(QWidget* window, QSize size) {
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->resize(sub->size() + size - window->size());
    QCoreApplication::processEvents();
    ASSERT_EQ(window->size(), size);
}

int TSpectralWindowTest::SubWindows() { return int(Frame().MdiArea().subWindowList().size()); }

QImage Grab(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

int BlackRun(const QImage& image, int x, int y0, int y1) {
    int count = 0;
    for (int y = y0; y <= y1; ++y) count += image.pixel(x, y) == 0xFF000000u;
    return count;
}
