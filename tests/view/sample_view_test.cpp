#include <gtest/gtest.h>

#include "core/clipboard.h"
#include "core/sample.h"
#include "core/temp_dir.h"
#include "view/sample_view.h"
#include "core/undo_store.h"
#include "recording_sink.h"
#include "test_support.h"

namespace {

const TPcmFormat kMono8 = TPcmFormat::Make(44100, 8, 1);
const TPcmFormat kStereo16 = TPcmFormat::Make(44100, 16, 2);

// Client 621 × 493 with a 16-pixel scroll bar and the ruler: W 600, H 400.
constexpr int kRight = 621, kBottom = 493, kScrollBar = 16;

class SampleViewTest : public ::testing::Test {
protected:
    // A take of the given length whose frames are never read (a sparse file).
    TSample& LongTake(uint32_t frames, const TPcmFormat& format = kMono8) {
        take_ = MakeTake(dir_.Path(), format, std::vector<int16_t>(format.channels, 0));
        take_->SetLength(frames);
        return OpenView();
    }
    TSample& Take(const TPcmFormat& format, const std::vector<int16_t>& samples) {
        take_ = MakeTake(dir_.Path(), format, samples);
        return OpenView();
    }
    TSample& OpenView() {
        view_ = std::make_unique<TSampleView>(*take_, TTimeFormat::Smpte(25), true, screenWidth_);
        view_->SetClientSize(kRight, kBottom, kScrollBar);
        view_->Setup();
        return *take_;
    }
    void ExpectView(uint32_t from, uint32_t to) const {
        EXPECT_EQ(view_->View().From(), from);
        EXPECT_EQ(view_->View().To(), to);
        EXPECT_EQ(view_->View().Length(), to - from);
    }
    void ExpectMark(uint32_t from, uint32_t to) const {
        EXPECT_EQ(take_->Mark().From(), from);
        EXPECT_EQ(take_->Mark().To(), to);
        EXPECT_EQ(take_->Mark().Length(), to - from);
    }
    void Drag(int from, int to, bool shift = false) {
        view_->PressLeft(from, 100, false);
        view_->MoveMouse(to);
        view_->ReleaseLeft(to, shift);
    }

    // Members are destroyed in reverse order: the view goes before the take it was built on, and
    // the directory that holds the take's files goes last.
    TTempDir dir_;
    std::unique_ptr<TSample> take_;
    std::unique_ptr<TSampleView> view_;
    int screenWidth_ = 0;  // the display cache's columns
};

TEST_F(SampleViewTest, ThirtySecondTakeOpensOnItsFirstTwentySecondsNothingMarked) {
    take_ = MakeTake(dir_.Path(), TPcmFormat::Make(44100, 16, 1), std::vector<int16_t>(30 * 44100, 0));
    OpenView();
    ExpectView(0, 882000);
    ExpectMark(0, 0);
    EXPECT_EQ(view_->ScrollUnit(), 441001u);
    EXPECT_EQ(view_->ScrollRange(), 1);
    EXPECT_EQ(view_->ScrollPosition(), 0);
    EXPECT_TRUE(view_->WaveformStale());

    // One step reaches the end; the view moves without a history entry.
    const TViewUpdate u = view_->ScrollBy(1);
    EXPECT_TRUE(u.redrawAll);
    EXPECT_TRUE(u.statusTexts);
    ExpectView(441000, 1323000);
    EXPECT_EQ(view_->View().Depth(), 1);
    EXPECT_FALSE(view_->ScrollBy(1).Any());
}

// Neighbouring buttons stand 34 pixels apart and a gap leaves one place free: from 75 to 143 is
// 68. The mono bar has two slots fewer, and its nine positions must match the first nine of the
// stereo bar.
TEST(SampleViewToolbar, OneChannelTakesStopAfterTheThirdGap) {
    const std::vector<TToolSlot> mono = ToolbarSlots(1), stereo = ToolbarSlots(2);
    ASSERT_EQ(mono.size(), 9u);
    ASSERT_EQ(stereo.size(), 11u);
    const struct {
        uint16_t id;
        int x;
        bool toggle;
    } expected[] = {{200, 7, false},  {201, 41, false},  {202, 75, false},  {203, 143, false},
                    {204, 177, false}, {205, 211, false}, {206, 279, true},  {207, 313, false},
                    {208, 347, false}, {209, 415, true},  {210, 449, true}};
    for (size_t i = 0; i < stereo.size(); ++i) {
        EXPECT_EQ(uint16_t(stereo[i].id), expected[i].id);
        EXPECT_EQ(stereo[i].x, expected[i].x) << expected[i].id;
        EXPECT_EQ(stereo[i].toggle, expected[i].toggle) << expected[i].id;
        if (i < mono.size()) {
            EXPECT_EQ(mono[i].x, stereo[i].x);
        }
    }
}

TEST_F(SampleViewTest, RecordAsksBeforeOverwritingUnlessTheMarkStartsAtTheEnd) {
    LongTake(1000);
    take_->Mark().Set(500, 1000);
    // A mark that starts at 500 of 1000 frames has sound after it to lose, while one that starts
    // at 1000 has none. An empty take has nothing to overwrite, even with the mark at 0.
    EXPECT_TRUE(view_->RecordAsksOverwrite());
    take_->Mark().Set(1000, 1000);
    EXPECT_FALSE(view_->RecordAsksOverwrite());
    take_->Mark().Set(0, 0);
    take_->SetEmpty(true);
    EXPECT_FALSE(view_->RecordAsksOverwrite());
}

TEST_F(SampleViewTest, ShortTakeIsShownWholeWithoutScrollRange) {
    LongTake(1000);
    ExpectView(0, 1000);
    EXPECT_EQ(view_->ScrollRange(), 0);
}

TEST_F(SampleViewTest, ScrollRangeStaysWithinSixteenBitsAndItsLastStepReachesTheEnd) {
    const uint32_t lengths[] = {60000, 98300, 131067, 1323000, 200000000};
    // With a view of one frame, 200000000 frames cannot be covered by 32767 steps of one frame, so
    // the unit has to grow with the take. The last step must still land exactly on the end,
    // whatever the rounding.
    for (const uint32_t n : lengths) {
        LongTake(n);
        for (const uint32_t len : {1u, 2u, 1000u}) {
            view_->View().Set(0, len);
            // Set changes the view alone; the scroll range has to be worked out again for the new
            // length before ScrollTo relies on it.
            view_->UpdateScrollBar();
            EXPECT_LE(view_->ScrollRange(), 32767) << n << " " << len;
            view_->ScrollTo(view_->ScrollRange());
            EXPECT_EQ(view_->View().To(), n) << n << " " << len;
            view_->ScrollTo(0);
            EXPECT_EQ(view_->View().From(), 0u);
        }
    }
}

TEST_F(SampleViewTest, ViewPreviousStepsBackFortyEightTimesAfterSixtyViews) {
    LongTake(100000);
    for (uint32_t i = 1; i <= 60; ++i) {
        // Each mark lies 10 frames after the one before, so every ViewMarked is a real change and
        // adds an entry.
        take_->Mark().Set(i * 10, i * 10 + 500);
        ASSERT_TRUE(view_->ViewMarked().redrawAll);
    }
    for (int i = 0; i < 48; ++i) {
        const uint32_t before = view_->View().From();
        const TViewUpdate u = view_->ViewPrevious();
        EXPECT_TRUE(u.redrawAll && u.scrollBar && u.statusTexts) << i;
        EXPECT_EQ(view_->View().From(), before - 10) << i;
    }
    // The history is bounded: from the last view at 600, 48 steps of 10 lead back to 120, the view
    // of i = 12. The older ones are gone, so a further step does nothing.
    EXPECT_FALSE(view_->ViewPrevious().Any());
    ExpectView(120, 620);
}

TEST_F(SampleViewTest, ScreenAndFrameMapRoundingToTheNearest) {
    LongTake(1323000);
    ExpectView(0, 882000);  // 1470 frames a pixel
    // x 10 is the first waveform pixel, and the frame is from + (x − 10) × 1470. So 310 gives 300
    // × 1470 = 441000, and 610, one past the 600 columns, gives the view's end.
    const struct {
        int x;
        uint32_t frame;
    } toFrame[] = {{10, 0}, {11, 1470}, {310, 441000}, {610, 882000}};
    for (const auto& c : toFrame) EXPECT_EQ(view_->ScreenToFrame(c.x), c.frame) << c.x;
    // The way back rounds at half a pixel, 735 frames: 734 stays at 10 and 735 goes to 11. A frame
    // outside the view gives −1, but the end itself, 882000, still has a position.
    const struct {
        uint32_t frame;
        int x;
    } toScreen[] = {{0, 10}, {734, 10}, {735, 11}, {441000, 310}, {882000, 610}, {882001, -1}};
    for (const auto& c : toScreen) EXPECT_EQ(view_->FrameToScreen(c.frame), c.x) << c.frame;
    // The view now starts at 441000, so the same pixel means another frame and 440999 falls just
    // outside.
    view_->ScrollBy(1);
    EXPECT_EQ(view_->ScreenToFrame(10), 441000u);
    EXPECT_EQ(view_->FrameToScreen(440999), -1);
}

TEST_F(SampleViewTest, ClickWithoutMovementMarksOnePosition) {
    LongTake(1323000);
    view_->PressLeft(310, 100, false);
    EXPECT_TRUE(view_->Dragging());
    // The markers are hidden while a marking drag is under way and come back at the release. A
    // mark of no length is a valid result here: it is a position.
    EXPECT_FALSE(view_->MarkersVisible());
    EXPECT_EQ(view_->AnchorX(), 310);
    const TViewUpdate u = view_->ReleaseLeft(310, false);
    EXPECT_TRUE(u.overlay && u.statusTexts);
    EXPECT_FALSE(view_->Dragging());
    EXPECT_TRUE(view_->MarkersVisible());
    ExpectMark(441000, 441000);
}

TEST_F(SampleViewTest, DragMarksFromAnchorToReleaseEitherWay) {
    LongTake(1323000);
    // (110 − 10) × 1470 = 147000 and (310 − 10) × 1470 = 441000. The ends come out in ascending
    // order whichever way the mouse went.
    Drag(110, 310);
    ExpectMark(147000, 441000);
    Drag(310, 110);
    ExpectMark(147000, 441000);
    // Released left of the waveform at the take's start: clamped to its edge.
    Drag(310, -50);
    ExpectMark(0, 441000);
    // The opening mark plus three drags. Even the second drag adds an entry, although its result
    // equals the mark already there.
    EXPECT_EQ(take_->Mark().Depth(), 4);
}

TEST_F(SampleViewTest, PressOutsideTheWaveformOrOnABusyTakeStartsNoDrag) {
    LongTake(1323000);
    // Each case breaks one condition: x just left or right of the waveform, y just above or below
    // it, the pending flag, or a busy take. The press after the loop shows that y 455 is still
    // inside.
    const struct {
        int x, y;
        bool pending;
        int16_t activity;
    } cases[] = {{9, 100, false, 0}, {611, 100, false, 0}, {300, 29, false, 0}, {300, 456, false, 0},
                 {300, 100, true, 0}, {300, 100, false, kActivityProcessing}};
    for (const auto& c : cases) {
        if (c.activity) take_->PushActivity(c.activity);
        view_->PressLeft(c.x, c.y, c.pending);
        EXPECT_FALSE(view_->Dragging()) << c.x << " " << c.y;
        // The pop has to match the push, or the busy state would carry over and hide what the next
        // press does.
        if (c.activity) take_->PopActivity();
    }
    view_->PressLeft(300, 455, false);
    EXPECT_TRUE(view_->Dragging());
}

TEST_F(SampleViewTest, DragPastTheRightEdgeScrollsHalfAViewPerMoveUntilTheEnd) {
    LongTake(60 * 44100);
    view_->PressLeft(310, 100, false);
    // Each move past the edge shifts the view by half its length, 441000 frames, until it ends at
    // 60 × 44100 = 2646000.
    const uint32_t views[][2] = {{441000, 1323000}, {882000, 1764000}, {1323000, 2205000}, {1764000, 2646000}};
    for (const auto& v : views) {
        const TViewUpdate u = view_->MoveMouse(700);
        EXPECT_TRUE(u.redrawAll && u.scrollBar);
        ExpectView(v[0], v[1]);
        // The anchor frame is 441000. After the first scroll it lies on the view's left edge,
        // later before it, and both give −1; the frame itself is kept, as the final mark shows.
        EXPECT_EQ(view_->AnchorX(), -1);
    }
    // At the take's end nothing is left to scroll, so the pointer is held at 609, the last column.
    // The release at 700 still marks up to the end.
    EXPECT_FALSE(view_->MoveMouse(700).redrawAll);
    EXPECT_EQ(view_->LastX(), 609);
    view_->ReleaseLeft(700, false);
    ExpectMark(441000, 2646000);
    // Scrolling during a drag moves the view in place and adds no history entry.
    EXPECT_EQ(view_->View().Depth(), 1);

    // And back past the left edge.
    view_->PressLeft(310, 100, false);
    view_->MoveMouse(0);
    ExpectView(1323000, 2205000);
    EXPECT_EQ(view_->LastX(), 10);
    view_->ReleaseLeft(0, false);
}

TEST_F(SampleViewTest, ZoomModeDragSetsTheViewAndNeverScrolls) {
    LongTake(60 * 44100);
    view_->SetZoom(true);
    view_->PressLeft(110, 100, false);
    EXPECT_TRUE(view_->MarkersVisible());
    EXPECT_FALSE(view_->MoveMouse(700).redrawAll);
    ExpectView(0, 882000);
    const TViewUpdate u = view_->ReleaseLeft(310, false);
    EXPECT_TRUE(u.redrawAll && u.scrollBar && u.statusTexts);
    ExpectView(147000, 441000);
    ExpectMark(0, 0);
    EXPECT_EQ(view_->View().Depth(), 2);

    // A click sets no view.
    Drag(200, 200);
    ExpectView(147000, 441000);
    EXPECT_EQ(view_->View().Depth(), 2);
}

TEST_F(SampleViewTest, ShiftDragMovesBothEndsToZeroCrossings) {
    // Falling crossings after frames 500 and 800.
    std::vector<int16_t> samples(1000);
    for (uint32_t f = 0; f < samples.size(); ++f)
        samples[f] = f <= 500 || (f > 600 && f <= 800) ? 1000 : -1000;
    Take(kMono8, samples);
    // W is 1021 − 21 = 1000 for 1000 frames, so x 530 and 790 stand for frames 520 and 780.
    view_->SetClientSize(1021, kBottom, kScrollBar);  // one frame a pixel
    Drag(530, 790);
    ExpectMark(520, 780);
    // With Shift the mark widens: the start goes back to the fall after frame 500 and the end
    // forward to the fall after 800, giving 499 and 801. The rise after 600 lies between the ends
    // and is not taken.
    Drag(530, 790, true);
    ExpectMark(499, 801);
}

TEST_F(SampleViewTest, RightButtonMovesTheNearerEndOfTheMark) {
    LongTake(1323000);
    const struct {
        int x;
        uint32_t from, to;
    } cases[] = {{260, 147000, 367500}, {160, 220500, 441000}, {10, 0, 441000}, {9000, 147000, 882000}};
    // x 260 is frame 250 × 1470 = 367500, which is 73500 from the end and 220500 from the start,
    // so the end moves. x 160 is frame 220500 and moves the start. x 9000 is clamped to the view's
    // end, 882000.
    for (const auto& c : cases) {
        take_->Mark().Set(147000, 441000);
        const TViewUpdate u = view_->PressRight(c.x);
        EXPECT_TRUE(u.overlay && u.statusTexts);
        ExpectMark(c.from, c.to);
    }
    take_->PushActivity(kActivityProcessing);
    EXPECT_FALSE(view_->PressRight(300).Any());
}

TEST_F(SampleViewTest, NarrowWindowShowsOnlyTheInfoText) {
    LongTake(1000);
    // "Markers" 40 pixels, the range text 150: L 50, V 160, all five need W ≥ 470.
    view_->SetClientSize(470 + 21, kBottom, kScrollBar);
    TStatusRow row = view_->StatusRow(40, 150);
    EXPECT_TRUE(row.allShown);
    EXPECT_EQ(row.y, 400 + 25 + 16 + 27);
    // The spans include both ends. Two labels of 50 and two texts of 160 take 420 pixels from x 7,
    // so the info text starts at 427.
    EXPECT_EQ(row.markLabel, (TSpan{7, 56}));
    EXPECT_EQ(row.markText, (TSpan{57, 216}));
    EXPECT_EQ(row.viewLabel, (TSpan{217, 266}));
    EXPECT_EQ(row.viewText, (TSpan{267, 426}));
    EXPECT_EQ(row.info, (TSpan{427, 482}));

    // With one pixel less the labels and ranges are dropped together, and the info text starts at
    // the row's left end instead.
    view_->SetClientSize(469 + 21, kBottom, kScrollBar);
    row = view_->StatusRow(40, 150);
    EXPECT_FALSE(row.allShown);
    EXPECT_EQ(row.info, (TSpan{7, 482}));
}

TEST_F(SampleViewTest, ChannelTogglesKeepOneChannelSelected) {
    Take(kStereo16, RampSamples(1000, 2));
    // The selection is a set of bits: 1 for channel 0, 2 for channel 1, 3 for both. The clicks
    // below must not bring it to 0.
    EXPECT_EQ(take_->ChannelSelection(), 3);
    view_->ClickChannelToggle(0);
    EXPECT_EQ(take_->ChannelSelection(), 2);
    // Releasing the only pressed toggle presses the other one.
    view_->ClickChannelToggle(1);
    EXPECT_EQ(take_->ChannelSelection(), 1);
    EXPECT_TRUE(view_->ChannelPressed(0));
    EXPECT_FALSE(view_->ChannelPressed(1));
    view_->ClickChannelToggle(1);
    EXPECT_EQ(take_->ChannelSelection(), 3);

    // While playing the click is put back.
    take_->Transport().SetState(kTransportPlaying);
    // The refused click still reports toggles, so the caller can show the buttons in their
    // unchanged state again.
    const TViewUpdate u = view_->ClickChannelToggle(0);
    EXPECT_TRUE(u.toggles);
    EXPECT_TRUE(view_->ChannelPressed(0));
    EXPECT_EQ(take_->ChannelSelection(), 3);
}

TEST_F(SampleViewTest, PressInTheOtherHalfSelectsThatChannel) {
    Take(kStereo16, RampSamples(1000, 2));
    // The halves meet at H / 2 + R + 25 = 250.
    const struct {
        int16_t before;
        int y;
        int16_t after;
    } cases[] = {{2, 249, 1}, {1, 251, 2}, {2, 251, 2}, {1, 249, 1}, {3, 100, 3}, {2, 250, 2}};
    // A single selected channel gives way when the press lands in the other half. On the border, y
    // 250, a selection of 2 stays, and a selection of both channels is left alone.
    for (const auto& c : cases) {
        take_->SetChannelSelection(c.before);
        view_->PressLeft(300, c.y, false);
        view_->ReleaseLeft(300, false);
        EXPECT_EQ(take_->ChannelSelection(), c.after) << c.before << " " << c.y;
        if (c.after == c.before) continue;
        EXPECT_EQ(view_->ChannelPressed(0), c.after == 1);
        EXPECT_EQ(view_->ChannelPressed(1), c.after == 2);
    }
    // In zoom mode a press in the upper half does not switch from channel 1 to channel 0.
    view_->SetZoom(true);
    take_->SetChannelSelection(2);
    view_->PressLeft(300, 100, false);
    EXPECT_EQ(take_->ChannelSelection(), 2);
}

TEST_F(SampleViewTest, SpacePlaysWhenIdleAndStopsOtherwise) {
    LongTake(1000);
    const struct {
        int16_t transport, activity;
        TSpaceAction action;
    } cases[] = {{kTransportIdle, kActivityIdle, TSpaceAction::Play},
                 {kTransportPlaying, kActivityReading, TSpaceAction::Stop},
                 {kTransportRecording, kActivityRecording, TSpaceAction::Stop},
                 {kTransportIdle, kActivityReading, TSpaceAction::Stop}};
    for (const auto& c : cases) {
        take_->Transport().SetState(c.transport);
        // Activity 0 is not pushed, so it must not be popped either.
        if (c.activity) take_->PushActivity(c.activity);
        EXPECT_EQ(view_->SpaceAction(), c.action);
        // Escape asks about halting when the transport is idle but an activity is pushed. During
        // playback or recording it does not ask, though Space stops those too.
        EXPECT_EQ(view_->EscapeAsksHalt(), c.transport == kTransportIdle && c.activity != 0);
        if (c.activity) take_->PopActivity();
    }
}

TEST_F(SampleViewTest, StatusTextsShowMarkViewAndFormat) {
    Take(kStereo16, RampSamples(44100, 2));
    take_->Mark().Set(11025, 44100);
    TStatusTexts texts = view_->StatusTexts();
    // 11025 of 44100 frames is a quarter of a second and shows as 06, so the last field does not
    // count hundredths.
    EXPECT_EQ(texts.mark, "00:00:00:06 - 00:00:01:00");
    EXPECT_EQ(texts.view, "00:00:00:00 - 00:00:01:00");
    EXPECT_TRUE(texts.hasInfo);
    EXPECT_EQ(texts.info, "44100 Hz, Stereo, 16 Bits");

    take_->PushActivity(kActivityProcessing);
    // While the take is processing, the texts carry no info part, so hasInfo has to be checked
    // before info is used.
    EXPECT_FALSE(view_->StatusTexts().hasInfo);
    take_->PopActivity();

    LongTake(1000, TPcmFormat::Make(11025, 8, 1));
    EXPECT_EQ(view_->StatusTexts().info, "11025 Hz, Mono, 8 Bits");
    take_->SetEmpty(true);
    texts = view_->StatusTexts();
    // Emptiness shows in each part: the info changes, both ranges read zero and the ruler takes no
    // height.
    EXPECT_EQ(texts.info, "Nothing is sampled");
    EXPECT_EQ(texts.mark, "00:00:00:00 - 00:00:00:00");
    EXPECT_EQ(texts.view, "00:00:00:00 - 00:00:00:00");
    EXPECT_EQ(view_->RulerHeight(), 0);
}

TEST_F(SampleViewTest, ViewMarkedNeedsAMarkedArea) {
    LongTake(1323000);
    take_->Mark().Set(5000, 5000);
    // A mark of no length reports an error and leaves the view alone. A mark equal to the view,
    // tried further down, is ignored without a second error and without a history entry.
    EXPECT_FALSE(view_->ViewMarked().Any());
    EXPECT_EQ(TestContext().errors, (std::vector<std::string>{"No area is marked."}));
    ExpectView(0, 882000);
    take_->Mark().Set(0, 882000);
    EXPECT_FALSE(view_->ViewMarked().Any());
    EXPECT_EQ(view_->View().Depth(), 1);
}

TEST_F(SampleViewTest, MarkAndViewCommandsFollowTheirHistories) {
    LongTake(1323000);
    view_->MarkAll();
    view_->MarkView();
    ExpectMark(0, 882000);
    view_->MarkPrevious();
    ExpectMark(0, 1323000);
    EXPECT_TRUE(view_->ViewAll().redrawAll);
    ExpectView(0, 1323000);
    EXPECT_FALSE(view_->ViewAll().Any());
    view_->ViewPrevious();
    ExpectView(0, 882000);
}

TEST_F(SampleViewTest, AllAndPreviousButtonsActOnTheViewInZoomModeElseOnTheMark) {
    LongTake(1323000);
    take_->Mark().Set(100, 200);
    // A busy take refuses changes to its mark but not to the view: once zoom mode is on, the same
    // two buttons work with the activity still pushed.
    take_->PushActivity(kActivityProcessing);
    EXPECT_FALSE(view_->AllButton().Any());
    ExpectMark(100, 200);
    view_->SetZoom(true);
    view_->AllButton();
    ExpectView(0, 1323000);
    view_->PreviousButton();
    ExpectView(0, 882000);
    take_->PopActivity();
    view_->FlipZoom();
    EXPECT_FALSE(view_->ZoomDown());
    view_->AllButton();
    ExpectMark(0, 1323000);
}

TEST_F(SampleViewTest, HighlightCoversTheVisiblePartOfTheMarkInSelectedChannels) {
    Take(kStereo16, RampSamples(1000, 2));
    view_->View().Set(100, 900);
    view_->SetClientSize(821, kBottom, kScrollBar);  // one frame a pixel: frame f at x f − 90
    // Mark 200 to 300 becomes x 110 to 210, and the right side is one further, 211. An empty mark
    // at 400 is widened to two pixels, 310 to 312. A mark wholly outside the view leaves a thin
    // strip at the nearer edge, cut off at 811 on the right.
    const struct {
        uint32_t from, to;
        int x1, x2;
    } cases[] = {{200, 300, 110, 211}, {400, 400, 310, 312}, {0, 1000, 10, 811}, {0, 50, 10, 12}, {950, 1000, 810, 811}};
    for (const auto& c : cases) {
        take_->Mark().Set(c.from, c.to);
        const TRect r = view_->HighlightRect(1);
        EXPECT_EQ(r.left, c.x1) << c.from;
        EXPECT_EQ(r.right, c.x2) << c.from;
        EXPECT_EQ(r.top, view_->ChannelTop(1));
        EXPECT_EQ(r.bottom, view_->ChannelTop(1) + view_->ChannelHeight() + 1);
    }
    // Selection 1 means channel 0 alone, so channel 1 gets an empty rectangle.
    take_->SetChannelSelection(1);
    EXPECT_EQ(view_->HighlightRect(1), TRect{});
}

TEST_F(SampleViewTest, HomeAndEndWhilePlayingMoveTheMarkInPlace) {
    LongTake(1323000);
    take_->Mark().Set(1000, 2000);
    // On an idle take the call changes nothing; the transport must be playing for the mark to
    // move.
    EXPECT_FALSE(view_->MarkStartAt(5000).Any());
    take_->Transport().SetState(kTransportPlaying);
    // The ends stay in order. A start at 5000 lies past the old end 2000 and takes the end along;
    // an end at 3000 lies before that start and pulls it down. The mark is changed in place, hence
    // the depth of 1.
    view_->MarkStartAt(5000);
    ExpectMark(5000, 5000);
    view_->MarkEndAt(3000);
    ExpectMark(3000, 3000);
    view_->MarkEndAt(9000);
    ExpectMark(3000, 9000);
    EXPECT_EQ(take_->Mark().Depth(), 1);
}

TEST_F(SampleViewTest, ArrowsMoveTheCursorAndShiftExtendsTheMarkFromItsFixedEnd) {
    LongTake(100000);
    view_->View().Set(10000, 20000);  // steps of 10000 / 50 = 200 frames
    take_->Mark().Set(12000, 13000);
    // Without Shift a marked range collapses to the end in the key's direction, then moves.
    view_->PressKey(TViewKey::Left, false);
    // The collapse uses up the first press; the second one moves the cursor by 200.
    ExpectMark(12000, 12000);
    view_->PressKey(TViewKey::Left, false);
    ExpectMark(11800, 11800);
    view_->PressKey(TViewKey::Right, false);
    ExpectMark(12000, 12000);
    // Shift extends from the cursor; turning back shrinks over the fixed end.
    const TViewUpdate u = view_->PressKey(TViewKey::Right, true);
    EXPECT_TRUE(u.statusTexts && u.overlay);
    ExpectMark(12000, 12200);
    view_->PressKey(TViewKey::Right, true);
    ExpectMark(12000, 12400);
    // The moving end goes from 12400 over 12200 and 12000 to 11800. It passes the fixed end at
    // 12000, which turns from the mark's start into its end.
    for (int i = 0; i < 3; ++i) view_->PressKey(TViewKey::Left, true);
    ExpectMark(11800, 12000);
    // A mark made with the mouse: Shift+Left moves its start, Shift+Right its end.
    take_->Mark().Push(14000, 15000);
    view_->PressKey(TViewKey::Left, true);
    ExpectMark(13800, 15000);
    // Push enters a mark the keys did not make, so the fixed end is chosen anew from the key's
    // direction: 14000 for Right, where Left kept 15000.
    take_->Mark().Push(14000, 15000);
    view_->PressKey(TViewKey::Right, true);
    ExpectMark(14000, 15200);
    // Shift+Home and Shift+End reach the take's ends from the fixed end.
    view_->PressKey(TViewKey::End, true);
    ExpectMark(14000, 100000);
    // 14000 remains the fixed end across both keys, so Home swaps the stretch up to 100000 for the
    // one from 0.
    view_->PressKey(TViewKey::Home, true);
    ExpectMark(0, 14000);
}

TEST_F(SampleViewTest, KeyPressesAddOneMarkHistoryEntryAndTheViewFollowsTheCursor) {
    LongTake(100000);
    view_->View().Set(10000, 20000);
    take_->Mark().Push(12000, 13000);
    for (int i = 0; i < 5; ++i) view_->PressKey(TViewKey::Right, true);
    ExpectMark(12000, 14000);
    // The five presses of 200 frames share one entry, so a single step back restores the pushed
    // mark rather than the fourth press.
    view_->MarkPrevious();
    ExpectMark(12000, 13000);
    // End shows the take's end, Home its start; the view keeps its length.
    view_->PressKey(TViewKey::End, false);
    ExpectMark(100000, 100000);
    ExpectView(90000, 100000);
    view_->PressKey(TViewKey::Home, false);
    ExpectView(0, 10000);
    EXPECT_EQ(view_->View().Depth(), 1);
    // Page keys move the view by its length and leave the mark; Shift extends the mark a page.
    ExpectMark(0, 0);
    const TViewUpdate page = view_->PressKey(TViewKey::PageDown, false);
    EXPECT_TRUE(page.redrawAll && page.scrollBar);
    ExpectView(10000, 20000);
    ExpectMark(0, 0);
    view_->PressKey(TViewKey::PageUp, false);
    // The first PageUp already reached 0, so this one has nowhere to go and must not change the
    // view's length.
    view_->PressKey(TViewKey::PageUp, false);
    ExpectView(0, 10000);
    // The cursor at 0 becomes the fixed end and the other end moves by the view's length, 10000
    // frames.
    view_->PressKey(TViewKey::PageDown, true);
    ExpectMark(0, 10000);
}

TEST_F(SampleViewTest, KeysAreRefusedWhileTheTakeIsChangingOrPlaying) {
    LongTake(100000);
    take_->Mark().Set(500, 500);
    take_->PushActivity(kActivityProcessing);
    // A refusal is an empty update. The mark is compared once at the end, after both the busy and
    // the empty case.
    EXPECT_FALSE(view_->PressKey(TViewKey::Right, false).Any());
    take_->PopActivity();
    take_->SetEmpty(true);
    EXPECT_FALSE(view_->PressKey(TViewKey::Right, false).Any());
    ExpectMark(500, 500);
}

TEST_F(SampleViewTest, WheelScrollsAndCtrlWheelZoomsAroundThePointer) {
    LongTake(100000);
    view_->View().Set(40000, 50000);
    // One notch down: a tenth of the view later; up, and horizontal angles, earlier.
    const TViewUpdate down = view_->Wheel(0, -120, false, 300);
    EXPECT_TRUE(down.redrawAll && down.scrollBar && down.statusTexts);
    ExpectView(41000, 51000);
    view_->Wheel(0, 240, false, 300);
    ExpectView(39000, 49000);
    view_->Wheel(120, 0, false, 300);
    ExpectView(38000, 48000);
    // Zooming in halves the view per notch and keeps the frame under the pointer where it is.
    const int x = 160;
    const uint32_t under = view_->ScreenToFrame(x);
    view_->Wheel(0, 120, true, x);
    EXPECT_EQ(view_->View().Length(), 5000u);
    EXPECT_NEAR(double(view_->ScreenToFrame(x)), double(under), 20.0);
    view_->Wheel(0, -120, true, x);
    EXPECT_EQ(view_->View().Length(), 10000u);
    EXPECT_NEAR(double(view_->ScreenToFrame(x)), double(under), 20.0);
    // Zoom In and Out keep the cursor where it is when the view shows it.
    take_->Mark().Set(45000, 45000);
    const int atCursor = view_->FrameToScreen(45000);
    view_->ZoomAtCursor(1);
    EXPECT_EQ(view_->View().Length(), 5000u);
    EXPECT_NEAR(view_->FrameToScreen(45000), atCursor, 1);
    view_->ZoomAtCursor(-1);
    view_->ZoomAtCursor(-1);
    EXPECT_EQ(view_->View().Length(), 20000u);
    EXPECT_NEAR(view_->FrameToScreen(45000), atCursor, 1);
    // The scroll ends at the take's ends; zooming stops at 16 frames and at the whole take.
    for (int i = 0; i < 60; ++i) view_->Wheel(0, 120, false, x);
    EXPECT_EQ(view_->View().From(), 0u);
    EXPECT_FALSE(view_->Wheel(0, 120, false, x).Any());
    for (int i = 0; i < 80; ++i) view_->Wheel(0, 120, true, x);
    EXPECT_EQ(view_->View().Length(), TSampleView::kMinZoomFrames);
    for (int i = 0; i < 80; ++i) view_->Wheel(0, -120, true, x);
    ExpectView(0, 100000);
    EXPECT_EQ(view_->View().Depth(), 1);
}

TEST_F(SampleViewTest, MinimumHeightKeepsEachChannelUsableBesideTheMeters) {
    for (const TPcmFormat* format : {&kStereo16, &kMono8})
        for (const int meters : {0, 47}) {
            LongTake(1000, *format);
            view_->SetMeterHeight(meters);
            view_->SetClientSize(kRight, view_->MinimumClientHeight(kScrollBar), kScrollBar);
            EXPECT_EQ(view_->ChannelHeight(), TSampleView::kUsableChannelHeight) << meters;
            // The meters lie below the scroll bar and above the status row.
            EXPECT_GT(view_->MeterRect().top, view_->ScrollBarRect().bottom);
            EXPECT_LE(view_->MeterRect().bottom, view_->StatusRow(50, 150).y);
        }
}

TEST_F(SampleViewTest, PlayCursorMovesOnlyWhenItsPixelChanges) {
    LongTake(1323000);
    take_->Transport().SetState(kTransportPlaying);
    view_->StartPlayCursor(0);
    EXPECT_EQ(view_->PlayCursorX(), -1);  // on the view's edge
    // 700 frames is less than half of a 1470-frame pixel, so the cursor stays on the edge pixel
    // and nothing needs redrawing.
    EXPECT_FALSE(view_->AdvancePlayCursor(700).Any());
    EXPECT_TRUE(view_->AdvancePlayCursor(441000).overlay);
    EXPECT_EQ(view_->PlayCursorX(), 310);
    view_->Display().computing = true;
    // While the display is computing, the cursor is withdrawn even though frame 500000 is in view:
    // x returns to −1 and the position to 0.
    EXPECT_FALSE(view_->AdvancePlayCursor(500000).Any());
    EXPECT_EQ(view_->PlayPosition(), 0u);
    EXPECT_EQ(view_->PlayCursorX(), -1);
    view_->Display().computing = false;
}

TEST_F(SampleViewTest, RedrawOfAStretchCoversItsPixels) {
    LongTake(1323000);
    view_->SetWaveformStale(false);
    // 441000 / 1470 + 10 gives 310. Frame 1000000 lies past the view's end at 882000, so the right
    // side is cut to 610.
    const TViewUpdate u = view_->RedrawStretch(441000, 1000000);
    EXPECT_TRUE(view_->WaveformStale());
    EXPECT_TRUE(u.stretch);
    EXPECT_EQ(u.stretchLeft, 310);
    EXPECT_EQ(u.stretchRight, 610);
}

TEST_F(SampleViewTest, EndOfRecordingMarksAllAndShowsTheFirstTwentySeconds) {
    LongTake(1323000);
    take_->Mark().Set(500, 600);
    view_->View().Set(1000, 1100);
    const TViewUpdate u = view_->RecordingEnded();
    EXPECT_TRUE(u.eraseAll && u.scrollBar && u.statusTexts);
    // The mark and view set above are overwritten: the whole take is marked and 20 × 44100 =
    // 882000 frames are shown, without a new view entry.
    ExpectMark(0, 1323000);
    ExpectView(0, 882000);
    EXPECT_EQ(view_->View().Depth(), 1);
}

TEST_F(SampleViewTest, PaintComputesTheRepaintedColumnsThenDrawsFromTheCache) {
    // This must come before Take, which opens the view with it. With 600 cache columns for a
    // waveform 600 pixels wide, a column is one pixel.
    screenWidth_ = 600;
    Take(TPcmFormat::Make(44100, 16, 1), RampSamples(60000, 1));  // 100 frames a column
    // Ruler lines start above the waveform's top, so filtering by height leaves the lines of the
    // wave.
    auto waveLines = [&](const TRecordingSink& sink) {
        std::vector<TRecordingSink::TLine> lines;
        for (const auto& l : sink.lines)
            if (l.y0 >= view_->WaveArea().top) lines.push_back(l);
        return lines;
    };
    TRecordingSink computed, cached, part, whole, plain;
    ASSERT_TRUE(view_->PaintWaveform(computed, 0, 621));
    EXPECT_FALSE(view_->WaveformStale());
    EXPECT_EQ(computed.TextStrings().front(), "00:00:00:00");  // the ruler
    EXPECT_EQ(waveLines(computed).size(), 600u);
    ASSERT_TRUE(view_->PaintWaveform(cached, 0, 621));
    // Drawing from the cache must give the same lines, in the same order, as the paint that
    // computed them.
    EXPECT_EQ(waveLines(cached), waveLines(computed));

    // A stale stretch recomputes only its columns; an abandoned computation the whole view.
    view_->RedrawStretch(30000, 30999);
    // Frames 30000 to 30999 are columns 300 to 309, at x 310 to 319. The right bound 320 is
    // exclusive, so 10 lines are drawn.
    ASSERT_TRUE(view_->PaintWaveform(part, 310, 320));
    EXPECT_EQ(waveLines(part).size(), 10u);
    // This imitates a computation that was broken off: redrawAll together with a stale waveform
    // overrides the narrow repaint area, and 600 columns are drawn where 10 were asked for.
    view_->Display().redrawAll = true;
    view_->SetWaveformStale(true);
    view_->PaintWaveform(whole, 310, 320);
    EXPECT_EQ(waveLines(whole).size(), 600u);

    view_->SetTimeRuler(false);
    view_->PaintWaveform(plain, 0, 621);
    EXPECT_TRUE(plain.texts.empty());

    // With its path pointing at a missing file the take cannot be read, and the paint reports that
    // by returning false.
    take_->Store().SetPath(dir_ / "missing.tmp");
    EXPECT_FALSE(view_->PaintWaveform(plain, 0, 621));
}

TEST_F(SampleViewTest, PlaybackPagesTheViewAfterTheCursorUntilTheUserMovesIt) {
    constexpr uint32_t s = 44100;
    LongTake(100 * s);
    ExpectView(0, 20 * s);
    view_->StartPlayCursor(0);
    EXPECT_FALSE(view_->AdvancePlayCursor(19 * s).redrawAll);  // inside the view only the cursor moves
    ExpectView(0, 20 * s);
    // Frame 20 s is the view's end and no longer counts as inside, so the page turns exactly
    // there.
    const TViewUpdate u = view_->AdvancePlayCursor(20 * s);
    EXPECT_TRUE(u.redrawAll && u.scrollBar && u.statusTexts && u.overlay);
    ExpectView(20 * s, 40 * s);
    view_->AdvancePlayCursor(65 * s);  // past the next page: the page that holds it
    // Pages keep the 20 s grid: 65 s lies between 60 and 80, and the page from 40 to 60 is
    // skipped.
    ExpectView(60 * s, 80 * s);
    view_->AdvancePlayCursor(95 * s);  // the last page ends at the take's end
    ExpectView(80 * s, 100 * s);
    EXPECT_EQ(view_->View().Depth(), 1);  // no history entries

    // A new playback before the view: the view starts at the cursor.
    view_->StartPlayCursor(1000);
    view_->AdvancePlayCursor(1000);
    ExpectView(1000, 1000 + 20 * s);
    // Once the user has scrolled, the view stays where it was put.
    view_->ScrollBy(1);
    const uint32_t from = view_->View().From();
    // 90 s lies well outside the scrolled view, so this would turn the page if the view were still
    // following the cursor.
    view_->AdvancePlayCursor(90 * s);
    EXPECT_EQ(view_->View().From(), from);
}

TEST_F(SampleViewTest, ARecordingIntoAnEmptyTakeShowsItsWaveformGrowing) {
    constexpr uint32_t s = 44100;
    screenWidth_ = 600;
    take_ = std::make_unique<TSample>(TestServices(), &kStereo16, ClaimTestTakeNumber(dir_.Path()), dir_.Path(), false,
                                      false);
    OpenView();
    ASSERT_FALSE(view_->ShowsSound());
    // As the engine records: transport state 2, buffers written past the end.
    take_->Transport().SetState(kTransportRecording);
    ASSERT_TRUE(take_->Store().Open());
    uint32_t end = 0;
    auto record = [&](uint32_t frames, int16_t value) {
        const std::vector<int16_t> samples(size_t(frames) * 2, value);
        take_->Store().WriteBlock(take_->FrameOffset(end), samples.data(), frames * 4);
        end += frames;
        return end;
    };
    auto waveColumns = [&](const TRecordingSink& sink) {
        size_t n = 0;
        for (const auto& l : sink.lines) n += l.y0 >= view_->WaveArea().top;
        return n;
    };

    const TViewUpdate started = view_->StartRecordingView();
    EXPECT_TRUE(started.eraseAll && started.redrawAll);
    ExpectView(0, 20 * s);
    EXPECT_TRUE(view_->ShowsSound());
    EXPECT_EQ(view_->RulerHeight(), TSampleView::kRulerHeight);
    TRecordingSink empty;
    ASSERT_TRUE(view_->PaintWaveform(empty, 0, 621));
    EXPECT_EQ(waveColumns(empty), 0u);  // nothing recorded yet

    // 5 seconds: a quarter of the columns, drawn as a stretch.
    const TViewUpdate grown = view_->AdvanceRecording(record(5 * s, 12000));
    ASSERT_TRUE(grown.stretch);
    TRecordingSink part;
    ASSERT_TRUE(view_->PaintWaveform(part, grown.stretchLeft, grown.stretchRight + 1));
    EXPECT_EQ(waveColumns(part), 2u * 150);
    for (uint32_t k = 0; k < 600; ++k)
        ASSERT_EQ(view_->Display().Column(k, 2).max[1], k < 150 ? 12000 : -32768) << k;

    // Past the page's end: the next page.
    EXPECT_TRUE(view_->AdvanceRecording(record(16 * s, -7000)).redrawAll);
    ExpectView(20 * s, 40 * s);
    EXPECT_TRUE(take_->IsEmpty());  // the length comes when the recording closes
    take_->Store().Close();
    take_->Transport().SetState(kTransportIdle);
}

class SampleViewEditTest : public SampleViewTest {
protected:
    // Creates the store on first use and keeps it, bound to the take_ of that moment. Call it
    // after Take or LongTake, and do not replace the take later in the same test.
    TUndoStore& Undo() {
        if (!undo_) undo_ = std::make_unique<TUndoStore>(dir_.Path(), take_->TakeNumber(), *take_, nullptr, true);
        return *undo_;
    }
    TMemoryClipboard clipboard_;
    // Members of the derived fixture are destroyed before those of the base, so the store goes
    // while the take and its directory still exist.
    std::unique_ptr<TUndoStore> undo_;
};

TEST_F(SampleViewEditTest, CuttingEverythingLeavesAnEmptyTakeAndErasesTheWindow) {
    Take(kMono8, RampSamples(1000, 1));
    view_->MarkAll();
    const TViewUpdate u = view_->Cut(Undo(), clipboard_, nullptr);
    EXPECT_TRUE(u.eraseAll && u.statusTexts);
    EXPECT_TRUE(take_->IsEmpty());
    EXPECT_EQ(view_->StatusTexts().info, "Nothing is sampled");
    EXPECT_EQ(view_->RulerHeight(), 0);

    // Pasting it back: mark and view cover the take (the empty take's one frame included).
    take_->SetClipboardFlag(true);
    const TViewUpdate p = view_->Paste(Undo(), clipboard_, nullptr);
    EXPECT_TRUE(p.eraseAll && p.scrollBar);
    EXPECT_FALSE(take_->IsEmpty());
    ASSERT_GE(take_->Length(), 1000u);
    ExpectMark(0, take_->Length());
    ExpectView(0, take_->Length());
    EXPECT_EQ(Undo().OperationName(), "Paste");
}

TEST_F(SampleViewEditTest, DeleteClampsTheViewIntoTheShorterTake) {
    LongTake(600000);
    view_->View().Set(400000, 600000);
    take_->Mark().Set(0, 100000);
    const TViewUpdate u = view_->Delete(Undo(), nullptr);
    EXPECT_TRUE(u.redrawAll && u.scrollBar && u.statusTexts);
    EXPECT_EQ(take_->Length(), 500000u);
    // 600000 − 100000 leaves 500000 frames, so the old view would reach past the end. It keeps its
    // 200000 frames and slides back until it ends with the take.
    ExpectView(300000, 500000);
    // Half the view plus one is 100001, and the 300000 frames outside the view round up to 3
    // steps.
    EXPECT_EQ(view_->ScrollUnit(), 100001u);
    EXPECT_EQ(view_->ScrollRange(), 3);
    EXPECT_EQ(Undo().OperationName(), "Delete");
}

TEST_F(SampleViewEditTest, NothingMarkedDeletesNothingAndCannotBeCut) {
    Take(kMono8, RampSamples(1000, 1));
    take_->Mark().Set(10, 10);
    // With nothing marked, Delete does nothing and says nothing, whereas Cut below reports an
    // error. Both leave the length alone.
    EXPECT_FALSE(view_->Delete(Undo(), nullptr).Any());
    EXPECT_TRUE(TestContext().errors.empty());
    EXPECT_FALSE(view_->Cut(Undo(), clipboard_, nullptr).Any());
    EXPECT_EQ(TestContext().errors, (std::vector<std::string>{"Cannot cut entire take"}));
    EXPECT_EQ(take_->Length(), 1000u);
}

TEST_F(SampleViewEditTest, UndoOfADeleteRestoresTheTakeAndRedrawsAll) {
    Take(kMono8, RampSamples(1000, 1));
    take_->Mark().Set(0, 400);
    view_->Delete(Undo(), nullptr);
    const TViewUpdate u = view_->Undo(Undo());
    EXPECT_TRUE(u.redrawAll && u.scrollBar && u.statusTexts);
    // The take held sound before and after the undo, so a redraw is enough and no erase is
    // requested.
    EXPECT_FALSE(u.eraseAll);
    EXPECT_EQ(take_->Length(), 1000u);
}

TEST_F(SampleViewEditTest, UndoGivesBackTheMarkAndViewOfBeforeTheCutAndRedoThoseAfter) {
    LongTake(600000);
    // Attached before the cut, so that the store can keep the view along with the mark on either
    // side of the operation.
    Undo().AttachView(&view_->View());
    view_->View().Set(400000, 600000);
    take_->Mark().Set(450000, 550000);
    view_->Cut(Undo(), clipboard_, nullptr);
    ExpectView(300000, 500000);
    std::string said;
    const TViewUpdate u = view_->Undo(Undo(), &said);
    EXPECT_TRUE(u.redrawAll && u.scrollBar && u.statusTexts);
    // The view after the cut, 300000 to 500000, would still be valid in the longer take, so
    // clamping alone could not give this result; the range has to come from the store.
    ExpectView(400000, 600000);
    ExpectMark(450000, 550000);
    EXPECT_EQ(said, "Undone: Cut");
    view_->Redo(Undo(), &said);
    EXPECT_EQ(take_->Length(), 500000u);
    ExpectView(300000, 500000);
    EXPECT_EQ(said, "Redone: Cut");
    // Nothing left to redo: nothing happens, nothing is said.
    said.clear();
    EXPECT_FALSE(view_->Redo(Undo(), &said).Any());
    EXPECT_TRUE(said.empty());
}

}  // namespace
