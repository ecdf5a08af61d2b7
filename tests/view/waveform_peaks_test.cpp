// Single-sample peaks through the window-free sample view: every column
// reaches its frames' extremes, at every length of view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/sample.h"
#include "recording_sink.h"
#include "test_support.h"
#include "view/sample_view.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr int kColumns = 1000;
// Client 1021 × 493 with a 16-pixel scroll bar and no ruler: W 1000, one pixel a column.
constexpr int kRight = 1021, kBottom = 493, kScrollBar = 16;

struct TClick {
    uint32_t frame;
    int16_t value;
};
// Silence with three single-sample clicks in every channel, 10 seconds.
const TClick kClicks[] = {{uint32_t(2.27 * kRate), 16000}, {5 * kRate, 32767}, {uint32_t(7.48 * kRate), -32768}};

std::vector<int16_t> ClickSamples(int channels) {
    std::vector<int16_t> samples(size_t(10 * kRate) * channels, 0);
    for (const TClick& click : kClicks)
        for (int c = 0; c < channels; ++c) samples[size_t(click.frame) * channels + c] = click.value;
    return samples;
}

class WaveformPeaksTest : public ::testing::TestWithParam<TPcmFormat> {
protected:
    void Open(const std::vector<int16_t>& samples) {
        take_ = MakeTake(dir_.Path(), GetParam(), samples);
        view_ = std::make_unique<TSampleView>(*take_, TTimeFormat::Smpte(25), false, kColumns);
        view_->SetClientSize(kRight, kBottom, kScrollBar);
        view_->Setup();
        ASSERT_EQ(view_->WaveWidth(), kColumns);
    }
    // Paints the whole view, as the window does after a change of it.
    TRecordingSink Paint() {
        TRecordingSink sink;
        view_->SetWaveformStale(true);
        view_->Display().redrawAll = true;
        EXPECT_TRUE(view_->PaintWaveform(sink, 0, view_->WaveWidth() + 20));
        return sink;
    }
    // The column that holds a frame: column k holds [from + len × k / C, from + len × (k + 1) / C).
    uint32_t ColumnOf(uint32_t frame) const {
        const uint64_t from = view_->View().From(), len = view_->View().Length();
        uint32_t k = 0;
        while (from + len * (k + 1) / kColumns <= frame) ++k;
        return k;
    }
    // The value a click reads back as in the take's encoding.
    int16_t Stored(const TClick& click) const {
        return GetParam().bitsPerSample == 8 ? int16_t((click.value >> 8) * 256) : click.value;
    }
    // Every click inside the view reaches its value exactly in its column,
    // or, in a view of fewer frames than columns, is drawn frame by frame.
    void ExpectClicksShown(const TRecordingSink& sink, const std::string& where) {
        const int channels = GetParam().channels;
        for (const TClick& click : kClicks) {
            if (click.frame < view_->View().From() || click.frame >= view_->View().To()) continue;
            const int16_t value = Stored(click);
            const TWaveArea area = view_->WaveArea();
            if (view_->View().Length() < uint32_t(kColumns)) {
                for (int c = 0; c < channels; ++c) {
                    bool drawn = false;
                    for (const auto& line : sink.lines) drawn = drawn || line.y1 == area.SampleY(c, value);
                    EXPECT_TRUE(drawn) << where << ": click at " << click.frame << ", channel " << c;
                }
                continue;
            }
            const uint32_t k = ColumnOf(click.frame);
            const TFrameExtremes column = view_->Display().Column(k, channels);
            const TPen pen = click.value == 16000 ? TPen::Black : TPen::Clip;
            for (int c = 0; c < channels; ++c) {
                EXPECT_EQ(value > 0 ? column.max[c] : column.min[c], value)
                    << where << ": click at " << click.frame << ", channel " << c;
                EXPECT_EQ(value > 0 ? column.min[c] : column.max[c], 0) << where << ": click at " << click.frame;
                const int x = TSampleView::kWaveLeft + int(k);
                bool drawn = false;
                for (const auto& line : sink.lines)
                    drawn = drawn || (line.x0 == x && line.pen == pen && line.y0 <= area.SampleY(c, value) &&
                                      line.y1 > area.SampleY(c, value));
                EXPECT_TRUE(drawn) << where << ": click at " << click.frame << ", channel " << c;
            }
        }
    }

    TTempDir dir_;
    std::unique_ptr<TSample> take_;
    std::unique_ptr<TSampleView> view_;
};

TEST_P(WaveformPeaksTest, EveryClickReachesItsValueInViewAllAtATenthOfASecondAndAtEveryZoomStep) {
    Open(ClickSamples(GetParam().channels));
    view_->ViewAll();
    ExpectClicksShown(Paint(), "View All");

    for (const TClick& click : kClicks) {
        // 0.12 s per window width around the click, the click at its left, middle and right.
        const uint32_t width = uint32_t(0.12 * kRate);
        for (uint32_t before : {100u, width / 2, width - 100}) {
            view_->View().Set(click.frame - before, click.frame - before + width);
            ExpectClicksShown(Paint(), "0.12 s view at " + std::to_string(click.frame - before));
        }

        // View All, then zoom drags of half the window around the click
        // until the view holds fewer frames than columns.
        view_->ViewAll();
        view_->SetZoom(true);
        for (int step = 1; view_->View().Length() >= uint32_t(kColumns); ++step) {
            const int x = view_->FrameToScreen(click.frame);
            const int left = std::max(x - kColumns / 4, TSampleView::kWaveLeft);
            view_->PressLeft(left, 100, false);
            view_->MoveMouse(left + kColumns / 2);
            view_->ReleaseLeft(left + kColumns / 2, false);
            ExpectClicksShown(Paint(), "zoom step " + std::to_string(step));
            ASSERT_LT(step, 30);
        }
        view_->SetZoom(false);
    }
}

TEST_P(WaveformPeaksTest, AFullScaleSineFillsEveryColumnToFullScale) {
    // A period of 100 frames reaches +1 and −1 exactly at frames 25 and 75.
    std::vector<int16_t> samples;
    for (uint32_t f = 0; f < 10 * kRate; ++f) {
        const double v = std::sin(2 * std::numbers::pi * (f % 100) / 100.0);
        for (int c = 0; c < GetParam().channels; ++c) samples.push_back(int16_t(std::clamp<long>(std::lround(v * 32768), -32768, 32767)));
    }
    Open(samples);
    // One period a column and more.
    for (uint32_t length : {100u * kColumns, 3 * kRate, 10 * kRate}) {
        view_->View().Set(0, length);
        const TRecordingSink sink = Paint();
        const int16_t top = GetParam().bitsPerSample == 8 ? 32512 : 32767;
        for (uint32_t k = 0; k < uint32_t(kColumns); ++k) {
            const TFrameExtremes column = view_->Display().Column(k, GetParam().channels);
            for (int c = 0; c < GetParam().channels; ++c) {
                ASSERT_EQ(column.min[c], -32768) << "view " << length << ", column " << k;
                ASSERT_EQ(column.max[c], top) << "view " << length << ", column " << k;
            }
        }
        ASSERT_EQ(sink.lines.size(), size_t(kColumns) * GetParam().channels);
        for (const auto& line : sink.lines) EXPECT_EQ(line.pen, TPen::Clip);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, WaveformPeaksTest,
                         ::testing::Values(TPcmFormat::Make(kRate, 16, 2), TPcmFormat::Make(kRate, 16, 1),
                                           TPcmFormat::Make(kRate, 8, 1), TPcmFormat::Make(kRate, 8, 2)),
                         [](const auto& info) {
                             return std::to_string(info.param.bitsPerSample) + "bit" +
                                    (info.param.channels == 2 ? "Stereo" : "Mono");
                         });

}  // namespace
