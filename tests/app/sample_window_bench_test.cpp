// Timings of the sample window on long takes, for bench/gui.sh: disabled in
// the suite, run with --gtest_also_run_disabled_tests and the files named in
// TAMSORA_BENCH_HOUR (1 hour, 44.1 kHz stereo) and TAMSORA_BENCH_FOUR_HOURS.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMdiArea>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/sample_window.h"
#include "app_test_support.h"
#include "core/sample.h"
#include "view/waveform_cache.h"
#include "view/settings.h"

namespace {

// Takes the waveform's lines and asks for nothing.
class TNullSink : public TWaveformSink {
public:
    void Line(int, int, int, int, TPen) override {}
    void FillRect(int, int, int, int) override {}
    void Text(int, int, const std::string&, TTextAlign, bool) override {}
    bool RepaintRequested() override { return false; }
    void InvalidateArea(int, int, int, int) override {}
};

class SampleWindowBench : public TFrameTest {
protected:
    static std::filesystem::path File(const char* variable) {
        const char* path = std::getenv(variable);
        return path ? std::filesystem::path(path) : std::filesystem::path();
    }
    // Events until the window's waveform is complete.
    static void WaitForWaveform(TSampleWindow& window) {
        while (window.WaveformPending() || window.View().Display().computing) QCoreApplication::processEvents();
    }
    TSampleWindow& OpenTimed(const std::filesystem::path& file, const char* label) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(Frame().OpenFile(file));
        TSampleWindow& window = *Frame().SampleWindows().back();
        const qint64 opened = timer.elapsed();
        WaitForWaveform(window);
        std::printf("gui: %s: open %lld ms, first complete waveform %lld ms\n", label, (long long)opened,
                    (long long)timer.elapsed());
        return window;
    }
};

TEST_F(SampleWindowBench, DISABLED_OpenRepaintAndViewAll) {
    const std::filesystem::path hour = File("TAMSORA_BENCH_HOUR"), four = File("TAMSORA_BENCH_FOUR_HOURS");
    if (hour.empty() || four.empty()) GTEST_SKIP() << "no bench files named";
    for (int direct : {1, 0}) {
        Settings().directEdit = int16_t(direct);
        TSampleWindow& window = OpenTimed(hour, direct ? "1 h, direct edit" : "1 h, temporary copy");
        if (direct) {
            // A repaint from the cache: the layer drawn again at a new width, then shown.
            constexpr int kRepaints = 50;
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < kRepaints; ++i) {
                window.resize(window.width() + (i % 2 ? -1 : 1), window.height());
                window.repaint();
            }
            std::printf("gui: repaint from the cache %.2f ms\n", double(timer.nsecsElapsed()) / 1e6 / kRepaints);
        }
        Frame().MdiArea().closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // View All of four hours, and again after View Previous: from the summary
    // that the temporary copy made while loading, or that the first View All
    // of a take edited in place makes.
    auto viewAll = [](TSampleWindow& window, const std::string& label) {
        QElapsedTimer timer;
        timer.start();
        window.HandleCommand(TCommand::ViewAll);
        WaitForWaveform(window);
        std::printf("gui: View All of %s %lld ms (%u columns)\n", label.c_str(), (long long)timer.elapsed(),
                    window.View().Display().Columns(window.Take().Format().channels));
        EXPECT_FALSE(window.View().WaveformStale());
        EXPECT_EQ(window.View().View().Length(), window.Take().Length());
    };
    for (int direct : {0, 1}) {
        Settings().directEdit = int16_t(direct);
        const std::string label = direct ? "4 h, direct edit" : "4 h, temporary copy";
        TSampleWindow& window = OpenTimed(four, label.c_str());
        viewAll(window, label + ", first");
        window.HandleCommand(TCommand::ViewPrevious);
        WaitForWaveform(window);
        viewAll(window, label + ", again");
        // The columns of a screen 1920 pixels wide, without a window.
        TWaveformDisplay display;
        display.Allocate(AppTestContext(), window.Take().Format().channels, 1920);
        TNullSink sink;
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(ComputeAndDrawWaveform(window.Take(), display, sink, 0, window.Take().Length(), 0,
                                            window.Take().Length(), window.View().WaveArea()));
        std::printf("gui: View All of %s in 1920 columns, without a window, %.1f ms\n", label.c_str(),
                    double(timer.nsecsElapsed()) / 1e6);
        Frame().MdiArea().closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
