// Timings of the sample window on long takes, for bench/gui.sh: disabled in
// the suite, run with --gtest_also_run_disabled_tests and the files named in
// TAMSORA_BENCH_HOUR (1 hour, 44.1 kHz stereo) and TAMSORA_BENCH_FOUR_HOURS.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMdiArea>

#include <cstdio>
#include <cstdlib>

#include "app/sample_window.h"
#include "app_test_support.h"
#include "core/sample.h"
#include "view/waveform_cache.h"
#include "view/settings.h"

namespace {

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
    Settings().directEdit = 1;
    TSampleWindow& window = OpenTimed(four, "4 h, direct edit");
    QElapsedTimer timer;
    timer.start();
    window.HandleCommand(TCommand::ViewAll);
    WaitForWaveform(window);
    std::printf("gui: View All of 4 h %lld ms (%u columns)\n", (long long)timer.elapsed(), window.View().Display().Columns(window.Take().Format().channels));
    // Sampled mode leaves the cache holding the whole take.
    EXPECT_FALSE(window.View().WaveformStale());
    EXPECT_EQ(window.View().View().Length(), window.Take().Length());
}

}  // namespace
