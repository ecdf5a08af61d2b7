#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <chrono>

#include "widgets/bevels.h"
#include "widgets/toggle_button.h"
#include "core/sample.h"
#include "view/settings.h"
#include "sample_window_fixture.h"

namespace {

const TPcmFormat kMono = TPcmFormat::Make(44100, 16, 1);
const TPcmFormat kStereo = TPcmFormat::Make(44100, 16, 2);

// Pixels are compared with their alpha byte, which is 0xFF in the grabbed pictures.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// A threshold rather than plain black, since smoothed text has grey edges.
bool Dark(QRgb pixel) { return qGray(pixel) < 100; }

template <class T>
T* Control(QWidget& window, int id) {
    // Controls are found by object name, such as id209 for 209. The result is null if there is
    // none of that name or if it is not a T.
    return window.findChild<T*>(QStringLiteral("id%1").arg(id));
}

class SampleWindowTest : public TSampleWindowTest {};

TEST_F(SampleWindowTest, ThirtySecondTakeOpensOnTwentySecondsWithATwoStepScrollBar) {
    TSampleWindow& window = Open(kMono, std::vector<int16_t>(30 * 44100, 0));
    EXPECT_EQ(window.View().View().From(), 0u);
    EXPECT_EQ(window.View().View().To(), 882000u);
    EXPECT_EQ(window.Take().Mark().From(), 0u);
    EXPECT_EQ(window.Take().Mark().To(), 0u);
    auto* bar = window.findChild<QScrollBar*>(QStringLiteral("400"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 1);
    EXPECT_EQ(bar->value(), 0);
    // One step moves the view by the unit, 441001 frames, up to the take's end.
    bar->setValue(1);
    EXPECT_EQ(window.View().View().From(), 1323000u - 882000u);
    EXPECT_EQ(window.View().View().To(), 1323000u);
    EXPECT_EQ(window.InfoLine().Text(), "44100 Hz, Mono, 16 Bits");
    // The scroll bar lies under the last channel: x 9, W + 2 wide.
    EXPECT_EQ(bar->geometry().left(), 9);
    EXPECT_EQ(bar->geometry().width(), window.View().WaveWidth() + 2);
}

TEST_F(SampleWindowTest, ToolbarHasTwelveSlotsForMonoAndFourteenForStereo) {
    struct TCase {
        const TPcmFormat& format;
        std::vector<int> ids;
    };
    const TCase cases[] = {{kMono, {200, 201, 202, 203, 204, 205, 206, 207, 208}},
                           {kStereo, {200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210}}};
    for (const TCase& c : cases) {
        TSampleWindow& window = Open(c.format, std::vector<int16_t>(1000 * c.format.channels, 0));
        // The count catches a button too many, which the lookups by id would not notice.
        EXPECT_EQ(window.findChildren<QAbstractButton*>().size(), qsizetype(c.ids.size()));
        for (int id : c.ids) {
            auto* button = Control<QAbstractButton>(window, id);
            ASSERT_NE(button, nullptr) << id;
            // An empty slot stands before 203, 206 and 209. So 202 is in slot 2, 203 in slot 4,
            // 206 in slot 8 and 209 in slot 12, at x = 7 + 34 * 12 = 415.
            const int slot = id - 200 + (id >= 203) + (id >= 206) + (id >= 209);
            EXPECT_EQ(button->geometry(), QRect(7 + 34 * slot, 3, 34, 22)) << id;
        }
        if (c.format.channels == 2) {
            // A stereo take opens with both channels selected.
            EXPECT_EQ(Control<TToggleButton>(window, 209)->GetState(), TToggleButton::Down);
            EXPECT_EQ(Control<TToggleButton>(window, 210)->GetState(), TToggleButton::Down);
        }
    }
}

TEST_F(SampleWindowTest, ClickWithoutMovementMarksOnePosition) {
    TSampleWindow& window = Open(kMono, std::vector<int16_t>(44100, 0));
    const int x = 200, y = window.View().ChannelTop(0) + 20;
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(x, y));
    EXPECT_EQ(window.Take().Mark().Length(), 0u);
    // Press and release at one point leave an empty mark at the frame under the mouse, not the
    // whole-take mark that the window opened with.
    EXPECT_EQ(window.Take().Mark().From(), window.View().ScreenToFrame(x));
}

TEST_F(SampleWindowTest, DragMarksAndShowsTheAnchorAndTheMouseLine) {
    TSampleWindow& window = Open(kMono, std::vector<int16_t>(44100, 0));
    Grab();
    // Near the top of the channel, away from the black line that silence draws on the baseline, so
    // an unmarked pixel here is white.
    const int y = window.View().ChannelTop(0) + 5;
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(100, y));
    QTest::mouseMove(&window, QPoint(300, y));
    ASSERT_TRUE(window.View().Dragging());
    // Markers are hidden while dragging: white, with the two inverted lines black.
    const QImage image = Grab();
    // The anchor stays at x 100, where the button went down, and the second line follows the mouse
    // to 300.
    EXPECT_EQ(image.pixel(100, y), kBlack);
    EXPECT_EQ(image.pixel(300, y), kBlack);
    EXPECT_EQ(image.pixel(200, y), kWhite);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(300, y));
    EXPECT_EQ(window.Take().Mark().From(), window.View().ScreenToFrame(100));
    EXPECT_EQ(window.Take().Mark().To(), window.View().ScreenToFrame(300));
    // The highlight is light grey in exclusive-or: white becomes RGB(63, 63, 63).
    const QImage marked = Grab();
    // 255 xor 192 is 63 in each colour part. x 200 lies inside the mark from 100 to 300, x 350
    // outside it.
    EXPECT_EQ(marked.pixel(200, y), qRgb(63, 63, 63));
    EXPECT_EQ(marked.pixel(350, y), kWhite);
}

TEST_F(SampleWindowTest, NarrowWindowShowsOnlyTheInfoText) {
    TSampleWindow& window = Open(kMono, std::vector<int16_t>(44100, 0), 621);
    EXPECT_FALSE(window.InfoLine().Suspended());
    const QRect wideInfo = window.InfoLine().Area();
    EXPECT_GT(wideInfo.left(), 7);
    window.resize(300, 300);
    Grab();
    // At 300 pixels the text moves to the left edge, into the room that the toolbar takes up in a
    // wide window.
    EXPECT_EQ(window.InfoLine().Area().left(), 7);
    EXPECT_EQ(window.InfoLine().Area().right(), window.View().WaveWidth() + 13);
    window.resize(621, 300);
    Grab();
    // Widening again must bring back the very same place, so nothing of the narrow layout may
    // stick.
    EXPECT_EQ(window.InfoLine().Area(), wideInfo);
}

TEST_F(SampleWindowTest, ReleasingTheOnlyPressedChannelTogglePressesTheOther) {
    TSampleWindow& window = Open(kStereo, std::vector<int16_t>(2 * 44100, 0));
    auto* first = Control<TToggleButton>(window, 209);
    auto* second = Control<TToggleButton>(window, 210);
    // Both toggles start pressed. A selection of 2 means the second channel alone, 1 the first
    // alone.
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(window.Take().ChannelSelection(), 2);
    EXPECT_EQ(first->GetState(), TToggleButton::Up);
    // This would leave no channel selected, so the first toggle goes down as the second comes up.
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_EQ(window.Take().ChannelSelection(), 1);
    EXPECT_EQ(first->GetState(), TToggleButton::Down);
    EXPECT_EQ(second->GetState(), TToggleButton::Up);
    // A press in the lower half while only the first is selected selects the second.
    const int y = window.View().ChannelTop(1) + 5;
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(100, y));
    EXPECT_EQ(window.Take().ChannelSelection(), 2);
    EXPECT_EQ(second->GetState(), TToggleButton::Down);
    EXPECT_EQ(first->GetState(), TToggleButton::Up);
    // Only the selected channel is highlighted.
    window.HandleCommand(TCommand::MarkAll);
    const QImage image = Grab();
    // The whole take is marked, yet the first channel stays white because it is not selected.
    EXPECT_EQ(image.pixel(100, window.View().ChannelTop(0) + 3), kWhite);
    EXPECT_EQ(image.pixel(100, window.View().ChannelTop(1) + 3), qRgb(63, 63, 63));
}

TEST_F(SampleWindowTest, EscapeAsksThenHaltsTheTakesTask) {
    TSampleWindow& window = Open(kMono, std::vector<int16_t>(44100, 0));
    window.Take().PushActivity(kActivityProcessing);
    AppTestContext().answers = {TAnswer::No, TAnswer::Yes};
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(window.Take().Activity(), kActivityProcessing);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(window.Take().Activity(), kActivityIdle);
    EXPECT_EQ(AppTestContext().HaltRequest(), window.Take().TakeNumber());
    AppTestContext().RequestHalt(0);
}

TEST_F(SampleWindowTest, WaveformBaselineAndFullScaleColumns) {
    Settings().timeRuler = 1;
    TSampleWindow& window = Open(kStereo, SilenceAndFullScale(30 * 44100));
    // The whole take; the mark moved out of the way.
    window.HandleCommand(TCommand::ViewAll);
    // An empty mark at the end; a highlight would invert the colours compared below.
    window.Take().Mark().Push(window.Take().Length(), window.Take().Length());
    window.update();
    const QImage image = Grab();
    const TWaveArea area = window.View().WaveArea();
    const int h = area.channelHeight;
    // 1323000 frames over 600 columns are 2205 frames a column. That is far more than the 100
    // frames in which both extremes occur, so each column runs the full height.
    for (int x = 20; x < area.width; x += 7) {
        // Silence: one black row on the baseline, white above and below.
        const int b0 = area.Baseline(0);
        EXPECT_EQ(image.pixel(x, b0), kBlack) << x;
        EXPECT_EQ(image.pixel(x, b0 - 1), kWhite) << x;
        EXPECT_EQ(image.pixel(x, b0 + 1), kWhite) << x;
        // Full scale: the clipping red from about h/2 above to h/2 below the baseline.
        const int top = area.SampleY(1, 32767), bottom = area.SampleY(1, -32768);
        EXPECT_LE(std::abs(top - (area.Baseline(1) - h / 2)), 1);
        EXPECT_LE(std::abs(bottom - (area.Baseline(1) + h / 2)), 1);
        // The scroll bar covers the last channel's bottom row.
        const int last = std::min(bottom, window.View().ScrollBarRect().top - 1);
        // ASSERT stops at the first wrong pixel instead of reporting a whole bar of them. The
        // alpha byte is added because kClipRed is a bare colour.
        for (int y = top; y <= last; ++y) ASSERT_EQ(image.pixel(x, y), 0xFF000000u | kClipRed) << x << "," << y;
        EXPECT_EQ(image.pixel(x, top - 1), kWhite) << x;
    }
    // A repaint from the cache gives the same picture.
    window.update();
    EXPECT_EQ(Grab(), image);
}

// Labelled ticks are 13 pixels high; each label's text lies right of its
// tick (about 70 pixels in the fonts a test machine has), nothing else in the
// rows of the text.
TEST_F(SampleWindowTest, RulerLabelsTheExampleViews) {
    struct TCase {
        int framesPerSecond;  // 0: h:mm:ss.mmm
        uint32_t viewLength;
        std::vector<int> labelled;  // x of the labelled ticks
    };
    const TCase cases[] = {
        {30, 882000, {10, 310}},                   // 20 s: every 10 seconds
        {30, 44100, {10, 210, 410}},               // 1 s: every 10 SMPTE frames
        {25, 8820, {10, 130, 250, 370, 490}},      // 0.2 s at 25 fps: every frame
        {0, 882000, {10, 310}},                    // 20 s: every 10 seconds
        {0, 6615, {10, 410}},                      // 0.15 s: 10 ms lie too close for the labels
    };
    for (const TCase& c : cases) {
        Settings().timeRuler = 1;
        Settings().smpteTime = c.framesPerSecond != 0;
        if (c.framesPerSecond) Settings().framesPerSecond = int16_t(c.framesPerSecond);
        TSampleWindow& window = Open(kMono, std::vector<int16_t>(30 * 44100, 0));
        ASSERT_EQ(window.View().WaveWidth(), 600);
        window.Take().Mark().Push(0, c.viewLength);
        window.HandleCommand(TCommand::ViewMarked);
        ASSERT_EQ(window.View().View().Length(), c.viewLength);
        window.Take().Mark().Push(0, 0);
        window.update();
        const QImage image = Grab();
        const int B = window.View().RulerHeight() + 20;
        std::vector<int> tall;
        for (int x = 10; x <= 610; ++x) {
            bool all = true;
            for (int y = B - 13; y < B; ++y) all = all && image.pixel(x, y) == kBlack;
            if (all) tall.push_back(x);
        }
        EXPECT_EQ(tall, c.labelled) << c.viewLength;
        for (size_t i = 0; i < c.labelled.size(); ++i) {
            const int x = c.labelled[i];
            const int next = i + 1 < c.labelled.size() ? c.labelled[i + 1] : 610;
            int text = 0, beyond = 0;
            for (int y = B - 11; y < B - 4; ++y) {
                for (int tx = x + 3; tx < x + 66; ++tx) text += Dark(image.pixel(tx, y));
                for (int tx = x + 90; tx < next; ++tx) beyond += Dark(image.pixel(tx, y));
            }
            EXPECT_GT(text, 20) << c.viewLength << " label at " << x;
            EXPECT_EQ(beyond, 0) << c.viewLength << " after label at " << x;
        }
    }
}

}  // namespace

namespace {

class SampleWindowComputeTest : public TSampleWindowTest {
protected:
    void SetUp() override {
        TSampleWindowTest::SetUp();
        // Every give-way dispatches events.
        AppTestContext().SetPumpInterval(std::chrono::nanoseconds(0));
    }
    void TearDown() override {
        AppTestContext().SetPumpInterval(std::chrono::milliseconds(15));
        TSampleWindowTest::TearDown();
    }
};

TEST_F(SampleWindowComputeTest, ViewChangeDuringTheComputationRestartsItForTheWholeView) {
    TSampleWindow& window = Open(kStereo, SilenceAndFullScale(30 * 44100));
    window.HandleCommand(TCommand::ViewAll);
    // Marked beforehand, so that the timer only has to send ViewMarked to shorten the view from
    // 1323000 to 441000 frames.
    window.Take().Mark().Push(0, 441000);
    bool changedWhileComputing = false;
    // Waits in the event queue until something dispatches events, which is meant to be the
    // computation itself; the flag records whether it was.
    QTimer::singleShot(0, &window, [&] {
        changedWhileComputing = window.View().Display().computing;
        window.HandleCommand(TCommand::ViewMarked);
    });
    // Grab would not do here: it begins by running pending events, and the timer would fire before
    // the computation starts.
    window.grab();
    window.ComputeWaveformNow();
    ASSERT_TRUE(changedWhileComputing);
    EXPECT_FALSE(window.View().Display().computing);
    // The interrupted run has ended, but the new view is still to be drawn in full; the flags say
    // so until the next Grab computes it.
    EXPECT_TRUE(window.View().Display().redrawAll);
    EXPECT_TRUE(window.WaveformPending());
    EXPECT_EQ(window.Take().Activity(), kActivityIdle);
    const QImage image = Grab();
    EXPECT_FALSE(window.View().Display().redrawAll);
    EXPECT_FALSE(window.View().WaveformStale());
    EXPECT_EQ(window.View().View().Length(), 441000u);
    // The whole view drawn: full scale in the second channel at its right end.
    const TWaveArea area = window.View().WaveArea();
    // The clipping red under the highlight.
    EXPECT_EQ(image.pixel(area.width, area.Baseline(1) - 20), 0xFF000000u | (kClipRed ^ kLightGrey));
}

TEST_F(SampleWindowComputeTest, ClosingDuringTheComputationAbortsItAndClosesAfterwards) {
    TSampleWindow& window = Open(kStereo, SilenceAndFullScale(30 * 44100));
    window.HandleCommand(TCommand::ViewAll);
    // Starts as true, so the check below also fails if the timer did not fire.
    bool closedAtOnce = true;
    QTimer::singleShot(0, &window, [&] { closedAtOnce = window.close(); });
    window.grab();
    window.ComputeWaveformNow();
    // The window refuses to close while the computation is still using it.
    EXPECT_FALSE(closedAtOnce);
    // The computation gave up: its abort request is used up.
    EXPECT_TRUE(window.View().Display().redrawAll);
    EXPECT_FALSE(window.View().Display().abortRequest);
    EXPECT_TRUE(window.isVisible());
    // The close is made up for from the event queue, once the computation has returned.
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
