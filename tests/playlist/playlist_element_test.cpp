#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "core/pcm_format.h"
#include "playlist/playlist_element.h"
#include "test_support.h"

namespace {

// Records what the elements ask of the event loop; can abort the element
// while "dispatching".
class TRecordingEvents : public TPlayListEvents {
public:
    struct TTimer {
        TPlayListOwner* window;
        uint32_t delay;
        // A copy of the flag as the wait begins, which shows whether Play had cleared it.
        bool abortAtStart;
    };
    std::vector<TTimer> timers;
    std::vector<bool> keyWaitsAbortAtStart;
    // Not owned; the element must live until the wait that aborts it is over.
    TPlayListElement* abortWhileWaiting = nullptr;
    bool abortSeen = false;

    void WaitForTimer(TPlayListOwner* window, uint32_t delay, const bool& abort) override {
        timers.push_back({window, delay, abort});
        Dispatch(abort);
    }
    void WaitForKeyPress(const bool& abort) override {
        keyWaitsAbortAtStart.push_back(abort);
        Dispatch(abort);
    }

private:
    void Dispatch(const bool& abort) {
        // Abort has to come before the flag is read. If the element had passed a reference to a
        // temporary copy, abortSeen would stay false. Each wait overwrites abortSeen.
        if (abortWhileWaiting) abortWhileWaiting->Abort();
        abortSeen = abort;
    }
};

class ElementPlay : public ::testing::Test {
protected:
    TRecordingEvents events;
};

static TPlayListOwner theWindow;
TPlayListOwner* const kWindow = &theWindow;

TEST_F(ElementPlay, PauseWaitsItsWholeDelayOnItsWindow) {
    TPause pause(kWindow, 70000);  // beyond 16 bits
    pause.Play(&events);
    ASSERT_EQ(events.timers.size(), 1u);
    EXPECT_EQ(events.timers[0].window, kWindow);
    EXPECT_EQ(events.timers[0].delay, 70000u);
}

TEST_F(ElementPlay, NegativePauseWaitsNothing) {
    TPause pause(kWindow, -5);
    pause.Play(&events);
    // The wait is still requested once, with a delay of 0; a plain conversion of -5 to unsigned
    // would wait about 49 days.
    ASSERT_EQ(events.timers.size(), 1u);
    EXPECT_EQ(events.timers[0].delay, 0u);
}

TEST_F(ElementPlay, PlayClearsAnEarlierAbortAndAbortEndsTheWait) {
    TPause pause(kWindow, 1000);
    TKeyWait keyWait;
    // Aborted before Play on purpose: a stale request must not end the next play at once, so
    // abortAtStart has to be false below.
    pause.Abort();
    keyWait.Abort();
    events.abortWhileWaiting = &pause;
    pause.Play(&events);
    EXPECT_FALSE(events.timers.at(0).abortAtStart);
    EXPECT_TRUE(events.abortSeen);
    events.abortWhileWaiting = &keyWait;
    keyWait.Play(&events);
    EXPECT_EQ(events.keyWaitsAbortAtStart, std::vector<bool>{false});
    EXPECT_TRUE(events.abortSeen);
}

TEST_F(ElementPlay, SegmentPlayAsksNothingOfTheEventLoop) {
    // A null take is enough, since the test only looks at calls to the event object.
    TSegment segment(kWindow, nullptr, 0, 100);
    segment.Play(&events);
    segment.Abort();
    EXPECT_TRUE(events.timers.empty());
    EXPECT_TRUE(events.keyWaitsAbortAtStart.empty());
}

TEST(ElementPlayHeadless, PauseSleepsItsDelayWithoutAHost) {
    TPause pause(nullptr, 30);
    const auto start = std::chrono::steady_clock::now();
    pause.Play(nullptr);
    // Only the lower bound is checked, because a sleep may last longer on a busy machine. The
    // steady clock keeps changes of the system time out of the measurement.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(Segment, NewSegmentDefaults) {
    TSegment segment(nullptr, nullptr, 5, 9);
    EXPECT_EQ(segment.From(), 5u);
    EXPECT_EQ(segment.To(), 9u);
    EXPECT_EQ(segment.Loops(), 1);
    EXPECT_EQ(segment.Volume(), 100);
    EXPECT_EQ(segment.Pan(), 50);
    EXPECT_EQ(segment.Comment(), "");
}

TEST(Segment, CommentKeepsAtMost63Characters) {
    TSegment segment(nullptr, nullptr, 0, 0);
    segment.SetComment(std::string(70, 'c'));
    EXPECT_EQ(segment.Comment(), std::string(63, 'c'));
    // The explicit length of 5 keeps the zero byte inside the string; without it the literal would
    // already end at "ab" and the test would prove nothing.
    segment.SetComment(std::string("ab\0cd", 5));
    EXPECT_EQ(segment.Comment(), "ab");
}

TEST(Segment, TimesAtTheTakeRate) {
    TTempDir dir;
    const TPcmFormat format = TPcmFormat::Make(44100, 16, 1);
    TSample take(TestServices(), &format, 1, dir.Path(), false, false);
    TSegment segment(nullptr, &take, 0, 44100);
    segment.SetLoops(3);
    EXPECT_EQ(segment.StartTime().Text(), "00:00:00:00");
    EXPECT_EQ(segment.EndTime().Text(), "00:00:01:00");
    EXPECT_EQ(segment.Duration().Text(), "00:00:03:00");
    // A stretch that ends before it starts lasts nothing.
    TSegment backwards(nullptr, &take, 44100, 0);
    EXPECT_EQ(backwards.Duration(), TPlayTime{});
}

TEST(Pause, TimesAreItsDelay) {
    TPause pause(nullptr, 1500);
    EXPECT_EQ(pause.StartTime(), TPlayTime{});
    EXPECT_EQ(pause.EndTime().Text(), "00:00:01:50");
    EXPECT_EQ(pause.Duration().Text(), "00:00:01:50");
    // Consistent with playing, where a negative delay waits 0 ms.
    EXPECT_EQ(TPause(nullptr, -3).Duration(), TPlayTime{});
}

// How long a user takes to press a key is unknown, so the wait counts as zero in all three times.
TEST(KeyWait, LastsNothing) {
    TKeyWait keyWait;
    EXPECT_EQ(keyWait.StartTime(), TPlayTime{});
    EXPECT_EQ(keyWait.EndTime(), TPlayTime{});
    EXPECT_EQ(keyWait.Duration(), TPlayTime{});
}

}  // namespace
