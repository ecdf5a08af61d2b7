#include <gtest/gtest.h>

#include <QPointer>
#include <QScreen>
#include <QSignalSpy>

#include <algorithm>
#include <vector>

#include "core/pcm_format.h"
#include "ui/spectral/spectrum_analyzer.h"
#include "spectral_test_support.h"
#include "spectral_ui_test_support.h"

namespace {

// One 32000-byte play buffer of 16-bit samples at 44100 Hz.
struct TPlayBuffer {
    TPlayBuffer(int channels, const std::vector<double>& cycles)
        : format(TPcmFormat::Make(44100, 16, uint16_t(channels))),
          samples(SineSamples(32000 / format.blockAlign, 44100, cycles)) {}
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(samples.data()); }
    TPcmFormat format;
    std::vector<int16_t> samples;
};

class SpectrumAnalyzer : public TSpectralWindowTest {
protected:
    TSpectrumAnalyzer* Open(int channels) {
        take_ = Silence(channels, 2000);
        return TSpectrumAnalyzer::Open(&Frame(), *take_, QRect(0, 0, 300, 200), std::nullopt);
    }
    // The black height of every bar of a channel, above the panel's outline row.
    std::vector<int> Bars(TSpectrumAnalyzer* analyzer, int channel) {
        const QImage shown = Grab(analyzer);
        const int height = analyzer->height() - 28 - 39;
        const int room = TSpectrumAnalyzer::LevelAxisRoom();
        std::vector<int> bars;
        for (uint16_t i = 0; i < analyzer->Bands(); ++i) {
            const TBarSpan span = AnalyzerBarSpan(channel, analyzer->Channels(), i, analyzer->Bands(),
                                                  analyzer->width() - room - 40, room + 20);
            bars.push_back(BlackRun(shown, (span.left + span.right - 1) / 2, 20, 20 + height - 2));
        }
        return bars;
    }
    std::unique_ptr<TSample> take_;
};

TEST_F(SpectrumAnalyzer, IsASmallToolWindowAboveTheFrame) {
    TSpectrumAnalyzer* mono = Open(1);
    EXPECT_EQ(mono->windowTitle(), QStringLiteral("Spectrum Analyzer"));
    EXPECT_TRUE(mono->isWindow());
    EXPECT_EQ(mono->windowType(), Qt::Tool);
    EXPECT_FALSE(mono->windowFlags() & Qt::WindowCloseButtonHint);
    const int room = TSpectrumAnalyzer::LevelAxisRoom();
    EXPECT_GT(room, 20);
    EXPECT_EQ(mono->size(), QSize(210 + room, 190));
    EXPECT_EQ(mono->Bands(), 64);
    TSpectrumAnalyzer* stereo = Open(2);
    EXPECT_EQ(stereo->size(), QSize(410 + room, 190));
}

TEST_F(SpectrumAnalyzer, OpensBesideTheSampleWindowOrWhereTheUserLeftIt) {
    take_ = Silence(2, 2000);
    const QRect available = Frame().screen()->availableGeometry();
    const QRect sample(available.left() + 10, available.top() + 10, 300, 200);
    TSpectrumAnalyzer* beside = TSpectrumAnalyzer::Open(&Frame(), *take_, sample, std::nullopt);
    EXPECT_FALSE(beside->frameGeometry().intersects(sample));
    EXPECT_TRUE(available.contains(beside->frameGeometry()));
    EXPECT_EQ(beside->pos(), QPoint(sample.right() + 1, sample.top()));
    beside->close();
    // Where a sample window fills the screen's width, the analyzer goes below it.
    const QRect wide(available.left(), available.top(), available.width(), 200);
    TSpectrumAnalyzer* below = TSpectrumAnalyzer::Open(&Frame(), *take_, wide, std::nullopt);
    EXPECT_EQ(below->pos().y(), wide.bottom() + 1);
    below->close();
    // A remembered place is kept, held to the screen.
    TSpectrumAnalyzer* kept = TSpectrumAnalyzer::Open(&Frame(), *take_, sample, QPoint(available.left() + 5, available.top() + 7));
    EXPECT_EQ(kept->pos(), QPoint(available.left() + 5, available.top() + 7));
    kept->close();
    TSpectrumAnalyzer* off = TSpectrumAnalyzer::Open(&Frame(), *take_, sample, QPoint(-5000, 99999));
    EXPECT_TRUE(available.contains(off->frameGeometry()));
    off->close();
}

TEST_F(SpectrumAnalyzer, NoBarsBeforeTheFirstUpdate) {
    TSpectrumAnalyzer* analyzer = Open(1);
    for (int bar : Bars(analyzer, 0)) ASSERT_EQ(bar, 0);
}

// Bins 344.5 Hz apart: 1 kHz lies in bin 3, the third bar, with its
// neighbours raised by the Hamming window's leakage.
TEST_F(SpectrumAnalyzer, OneKilohertzToneAt44100HzPeaksInTheThirdBar) {
    TSpectrumAnalyzer* analyzer = Open(1);
    const TPlayBuffer buffer(1, {1000});
    ASSERT_TRUE(analyzer->UpdateBars(buffer.Bytes(), 32000, buffer.format, 8000));
    const std::vector<int> bars = Bars(analyzer, 0);
    EXPECT_EQ(std::max_element(bars.begin(), bars.end()) - bars.begin(), 2);
    EXPECT_GT(bars[1], 0);
    EXPECT_GT(bars[3], 0);
}

TEST_F(SpectrumAnalyzer, EachChannelHasItsOwnPanel) {
    TSpectrumAnalyzer* analyzer = Open(2);
    const TPlayBuffer buffer(2, {0, 1000});
    ASSERT_TRUE(analyzer->UpdateBars(buffer.Bytes(), 32000, buffer.format, 5000));
    for (int bar : Bars(analyzer, 0)) ASSERT_EQ(bar, 0);
    const std::vector<int> right = Bars(analyzer, 1);
    EXPECT_EQ(std::max_element(right.begin(), right.end()) - right.begin(), 2);
}

TEST_F(SpectrumAnalyzer, BarsKeepTheirStateUntilAFullBlockHasPlayedAndSilenceClearsThem) {
    TSpectrumAnalyzer* analyzer = Open(1);
    const TPlayBuffer tone(1, {1000});
    const TPlayBuffer silence(1, {0});
    ASSERT_TRUE(analyzer->UpdateBars(tone.Bytes(), 32000, tone.format, 8000));
    const std::vector<int> lit = Bars(analyzer, 0);
    EXPECT_FALSE(analyzer->UpdateBars(silence.Bytes(), 32000, silence.format, 128));
    EXPECT_EQ(Bars(analyzer, 0), lit);
    ASSERT_TRUE(analyzer->UpdateBars(silence.Bytes(), 32000, silence.format, 129));
    for (int bar : Bars(analyzer, 0)) ASSERT_EQ(bar, 0);
}

TEST_F(SpectrumAnalyzer, ClosingAnyWayTellsTheTransport) {
    QPointer<TSpectrumAnalyzer> analyzer = Open(1);
    QSignalSpy closed(analyzer.data(), &TSpectrumAnalyzer::Closed);
    analyzer->close();
    EXPECT_EQ(closed.count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(analyzer.isNull());
}

}  // namespace
