#include <gtest/gtest.h>

#include "sample_window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "view/settings.h"
#include "core/temp_dir.h"

void TSampleWindowTest::SetUp() {
    TAppTest::SetUp();
    Settings().directEdit = 0;
    dir_ = std::make_unique<TTempDir>();
}

void TSampleWindowTest::TearDown() {
    // The window goes before the directory that holds its file.
    window_.reset();
    dir_.reset();
    // Wave data copied here would enable Paste in the next test's new take.
    QGuiApplication::clipboard()->clear();
    TAppTest::TearDown();
}

TSampleWindow& TSampleWindowTest::Open(const TPcmFormat& format, const std::vector<int16_t>& samples, int width,
                                       int height, const std::string& name) {
    const std::filesystem::path file = *dir_ / name;
    std::filesystem::create_directories(file.parent_path());
    WriteFileBytes(file, MakeWaveImage(format, samples));
    return OpenFile(file, width, height, name);
}

TSampleWindow& TSampleWindowTest::OpenFile(const std::filesystem::path& file, int width, int height,
                                           const std::string& title) {
    const std::filesystem::path temp = PrivateTempDir(Settings().temporaryDir, AppTestContext());
    window_ = std::make_unique<TSampleWindow>(Parts(), TPcmFormat{}, file,
                                              QString::fromStdString(title.empty() ? file.filename().string() : title),
                                              ClaimTestTakeNumber(temp), temp, nullptr);
    window_->resize(width, height);
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    Settle();
    return *window_;
}

void TSampleWindowTest::Settle() {
    QCoreApplication::processEvents();
    window_->ComputeWaveformNow();
    QCoreApplication::processEvents();
}

QImage TSampleWindowTest::Grab() {
    Settle();
    window_->grab();  // lays out a layer that a resize left to be drawn
    Settle();
    // RGB32 pixels read back with alpha 0xFF, so they compare equal to constants such as
    // 0xFF000000.
    return window_->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

std::vector<int16_t> SilenceAndFullScale(uint32_t frames) {
    std::vector<int16_t> samples;
    samples.reserve(size_t(frames) * 2);
    for (uint32_t f = 0; f < frames; ++f) {
        samples.push_back(0);
        // Frames 0 to 49 get -32768, 50 to 99 get 32767, 100 to 149 get -32768 again.
        samples.push_back((f / 50) % 2 ? int16_t(32767) : int16_t(-32768));
    }
    return samples;
}
