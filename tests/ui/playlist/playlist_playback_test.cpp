// Performing playlists over the virtual output device.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include "playlist_ui_test_support.h"

namespace {

using TBytes = std::vector<uint8_t>;

TBytes Join(std::initializer_list<TBytes> parts) {
    TBytes all;
    for (const TBytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

class PlayListPlaybackTest : public TPlayListWindowTest {
protected:
    // Plays from line start and records every line selected from then on.
    void PlayFrom(int start) {
        Window().SelectLine(start);
        selected.clear();
        const auto connection = QObject::connect(&Window().ListBox(), &TPlayListBox::currentRowChanged,
                                                 [this](int line) { selected.push_back(line); });
        Window().Play();
        QObject::disconnect(connection);
    }
    std::vector<int> selected;
};

TEST_F(PlayListPlaybackTest, AdjacentSegmentsPlayAsOneRunAndAPauseSplitsThem) {
    TPlayList list;
    AddSegment(list, 0, 500);
    AddSegment(list, 3000, 3100);
    AddSegment(list, 1000, 1400);
    AddPause(list, 10);
    AddSegment(list, 200, 260);
    OpenWindow(list);
    PlayFrom(0);
    ASSERT_EQ(log->openings.size(), 2u);
    EXPECT_EQ(log->openings[0], Join({FrameBytes(0, 500), FrameBytes(3000, 3100), FrameBytes(1000, 1400)}));
    EXPECT_EQ(log->openings[1], FrameBytes(200, 260));
    // As fast as the device goes, the first run may be over before the window
    // looks again; the pause and the last run get their lines, and at the end
    // the line played from is selected again.
    ASSERT_GE(selected.size(), 3u);
    EXPECT_EQ(std::vector<int>(selected.end() - 3, selected.end()), (std::vector<int>{3, 4, 0}));
    // A complete playback restores the line it started from.
    EXPECT_EQ(Window().SelectedLine(), 0);
    EXPECT_FALSE(Window().IsPlaying());
    EXPECT_EQ(Window().StatusLine().Text(), "Playlist contains 5 elements");
    EXPECT_EQ(Take().Transport().State(), kTransportIdle);
}

TEST_F(PlayListPlaybackTest, HundredAndFiftySegmentsPlayAsRunsOfHundredAndFifty) {
    TPlayList list;
    for (uint32_t i = 0; i < 150; ++i) AddSegment(list, i * 20, i * 20 + 20);
    OpenWindow(list);
    PlayFrom(0);
    ASSERT_EQ(log->openings.size(), 2u);
    EXPECT_EQ(log->openings[0], FrameBytes(0, 2000));
    EXPECT_EQ(log->openings[1], FrameBytes(2000, 3000));
}

TEST_F(PlayListPlaybackTest, PlayStartsAtTheSelectedLine) {
    TPlayList list;
    AddSegment(list, 0, 100);
    AddPause(list, 0);
    AddSegment(list, 500, 600);
    OpenWindow(list);
    PlayFrom(2);
    ASSERT_EQ(log->openings.size(), 1u);
    EXPECT_EQ(log->openings[0], FrameBytes(500, 600));
    EXPECT_EQ(Window().SelectedLine(), 2);
}

TEST_F(PlayListPlaybackTest, ALoopedSegmentPlaysBackToBackOnItsLine) {
    InstallDevices(true);
    TPlayList list;
    AddSegment(list, 0, 400, 3);   // 3 × 50 ms
    AddSegment(list, 1000, 9000);  // 1 s: the window sees it however slowly it runs
    OpenWindow(list);
    QElapsedTimer clock;
    qint64 lineOneAt = -1;
    const auto watch = QObject::connect(&Window().ListBox(), &TPlayListBox::currentRowChanged, [&](int line) {
        if (line == 1 && lineOneAt < 0) lineOneAt = clock.elapsed();
    });
    clock.start();
    PlayFrom(0);
    QObject::disconnect(watch);
    ASSERT_EQ(log->openings.size(), 1u);
    EXPECT_EQ(log->openings[0], Join({FrameBytes(0, 400), FrameBytes(0, 400), FrameBytes(0, 400), FrameBytes(1000, 9000)}));
    EXPECT_EQ(selected, (std::vector<int>{1, 0}));
    // Line 0 stays selected throughout the three passes, played in real time
    // (150 ms); a slow machine only moves on later.
    EXPECT_GE(lineOneAt, 100);
}

TEST_F(PlayListPlaybackTest, NextInTheMiddleOfARunGoesOnWithTheFollowingSegment) {
    InstallDevices(true);
    TPlayList list;
    AddSegment(list, 0, 8000, 30);  // 30 s
    AddSegment(list, 9000, 9400);
    AddSegment(list, 12000, 12400);
    OpenWindow(list);
    After(200, [this] { Window().Next(); });
    QElapsedTimer clock;
    clock.start();
    PlayFrom(0);
    // Far less than the 30 s the first segment would have played, on any machine.
    EXPECT_LT(clock.elapsed(), 15000);
    ASSERT_EQ(log->openings.size(), 2u);
    EXPECT_EQ(log->openings[1], Join({FrameBytes(9000, 9400), FrameBytes(12000, 12400)}));
    EXPECT_EQ(selected, (std::vector<int>{1, 2, 0}));
}

TEST_F(PlayListPlaybackTest, StopLeavesTheSelectionOnTheElementPlayed) {
    InstallDevices(true);
    TPlayList list;
    AddSegment(list, 0, 400);        // 50 ms
    AddSegment(list, 800, 8800, 30);  // 30 s
    AddSegment(list, 9000, 9400);
    OpenWindow(list);
    // Space once the second element plays.
    const auto stop = QObject::connect(&Window().ListBox(), &TPlayListBox::currentRowChanged, [this](int line) {
        if (line == 1) QTimer::singleShot(0, [this] { QTest::keyClick(&Window().ListBox(), Qt::Key_Space); });
    });
    PlayFrom(0);
    QObject::disconnect(stop);
    EXPECT_EQ(selected, (std::vector<int>{1}));
    EXPECT_EQ(Window().SelectedLine(), 1);
    EXPECT_EQ(log->openings.size(), 1u);
    EXPECT_EQ(Take().Transport().State(), kTransportIdle);
}

TEST_F(PlayListPlaybackTest, APauseWaitsItsDelayAndStopEndsIt) {
    TPlayList list;
    AddPause(list, 300);
    AddPause(list, 60000);
    AddSegment(list, 0, 100);
    OpenWindow(list);
    After(600, [this] { Window().Stop(); });
    QElapsedTimer clock;
    clock.start();
    PlayFrom(0);
    const qint64 elapsed = clock.elapsed();
    EXPECT_GE(elapsed, 600);
    EXPECT_LT(elapsed, 30000);  // the minute's pause was cut short
    EXPECT_EQ(selected, (std::vector<int>{1}));
    EXPECT_EQ(Window().SelectedLine(), 1);
    EXPECT_TRUE(log->openings.empty());
}

TEST_F(PlayListPlaybackTest, NextEndsAPauseAndPlaybackGoesOn) {
    TPlayList list;
    AddPause(list, 60000);
    AddSegment(list, 0, 100);
    OpenWindow(list);
    After(100, [this] { Window().Next(); });
    QElapsedTimer clock;
    clock.start();
    PlayFrom(0);
    EXPECT_LT(clock.elapsed(), 30000);  // the minute's pause was cut short
    EXPECT_EQ(selected, (std::vector<int>{1, 0}));
    ASSERT_EQ(log->openings.size(), 1u);
}

TEST_F(PlayListPlaybackTest, AKeyPressEndsAKeyWaitAndASecondPlayIsRefused) {
    TPlayList list;
    AddKeyWait(list);
    AddSegment(list, 0, 100);
    OpenWindow(list);
    After(100, [this] {
        // The performance is in its key wait: Play again and closing are refused.
        Window().Play();
        EXPECT_FALSE(Window().close());
        EXPECT_EQ(AppTestContext().errors,
                  std::vector<std::string>{"Cannot close playlist window while during playback."});
        QCoreApplication::postEvent(&Window(), new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    });
    PlayFrom(0);
    EXPECT_EQ(selected, (std::vector<int>{1, 0}));
    EXPECT_EQ(log->openings.size(), 1u);
    EXPECT_TRUE(Window().isVisible());
}

TEST_F(PlayListPlaybackTest, EditingIsRefusedWhilePlaying) {
    TPlayList list;
    AddKeyWait(list);
    OpenWindow(list);
    After(100, [this] {
        Window().InsertPause();
        Window().DeleteSelected();
        Window().Stop();
    });
    PlayFrom(0);
    EXPECT_EQ(Window().List().Count(), 1);
    EXPECT_FALSE(Window().IsModified());
}

struct TPanCase {
    int16_t volume, pan;
    double left, right;  // level of each channel in the output, of full
};

// Each segment plays at its volume and pan, and the device gets its own
// volume back afterwards.
TEST_F(PlayListPlaybackTest, PanAndVolumeReachTheOutput) {
    const TPanCase cases[] = {{100, 0, 1, 0}, {100, 100, 0, 1}, {100, 75, 0.5, 1}, {40, 50, 0.4, 0.4}};
    for (const TPanCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
        TPlayList list;
        AddSegment(list, 4000, 8000, 1, c.volume, c.pan);
        OpenWindow(list);
        PlayFrom(0);
        const std::vector<uint8_t> out = ReadFileBytes(OutputFile());
        ASSERT_EQ(out.size(), 44u + 4000 * 4);
        for (uint32_t f = 0; f < 4000; f += 499) {
            const auto sample = [&](int channel) {
                const size_t at = 44 + f * 4 + size_t(channel) * 2;
                return int16_t(out[at] | (out[at + 1] << 8));
            };
            const int16_t source = int16_t(4000 + f);
            EXPECT_NEAR(sample(0), source * c.left, 2) << f;
            EXPECT_NEAR(sample(1), -source * c.right, 2) << f;
        }
        uint32_t volume = 0;
        program_.devices.GetOutputVolume(0, volume);
        EXPECT_EQ(volume, kWaveFullVolume);
    }
}

}  // namespace
