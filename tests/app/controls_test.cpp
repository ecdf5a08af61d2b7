#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <vector>

#include "widgets/key_scroll_bar.h"
#include "widgets/picture.h"
#include "widgets/toggle_button.h"
#include "widgets/tool_button.h"

namespace {

// A parent window that records the keys reaching it.
class TKeyParent : public QWidget {
public:
    std::vector<int> keys;

protected:
    // The base class is not called, so the event stays accepted and the key travels no further up.
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

TEST(ControlsTest, ToggleFlipsOncePerClickAndShowsItsPictures) {
    TKeyParent parent;
    TToggleButton toggle(&parent, 206, 0, 0, 34, 22);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    int seenState = -1;
    // The state is read inside the slot, so the check further down holds only if the button flips
    // before it emits clicked.
    QObject::connect(&toggle, &QAbstractButton::clicked, [&] { seenState = toggle.GetState(); });
    EXPECT_EQ(toggle.GetState(), TToggleButton::Up);
    EXPECT_EQ(toggle.PictureId(), 1206);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_EQ(toggle.GetState(), TToggleButton::Down);
    EXPECT_EQ(seenState, TToggleButton::Down);
    EXPECT_EQ(toggle.PictureId(), 3206);
    // The keyboard focus goes back to the window.
    EXPECT_TRUE(parent.hasFocus() || !toggle.hasFocus());
    // Pressing and state are separate: while held in the Down state the button shows 206 + 7000,
    // released it would show 206 + 3000. setDown changes the pressed look without causing a click.
    toggle.setDown(true);
    EXPECT_EQ(toggle.PictureId(), 7206);
    toggle.setDown(false);
    toggle.SetState(TToggleButton::Up);
    EXPECT_EQ(toggle.PictureId(), 1206);
}

TEST(ControlsTest, ToggleStateIsDrawnFromItsPicture) {
    TKeyParent parent;
    TToggleButton toggle(&parent, 209, 0, 0, 34, 22);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    const QImage up = toggle.grab().toImage();
    toggle.SetState(TToggleButton::Down);
    const QImage down = toggle.grab().toImage();
    EXPECT_NE(up, down);
    const QImage picture = LoadPicture(3209, QSize(32, 20)).toImage();
    // The 34 x 22 button leaves a border of one pixel around the 32 x 20 picture, so picture pixel
    // (16, 10) lies at (17, 11) in the grab.
    EXPECT_EQ(down.pixel(1 + 16, 1 + 10), picture.pixel(16, 10));
}

TEST(ControlsTest, ToolButtonSendsKeysToItsParent) {
    TKeyParent parent;
    TToolButton button(&parent, 201, 0, 0, 34, 22);
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // Space normally clicks a focused QAbstractButton. Here it has to reach the parent like the
    // other keys and leave the click count at 0.
    QTest::keyClick(&button, Qt::Key_Space);
    QTest::keyClick(&button, Qt::Key_Escape);
    QTest::keyClick(&button, Qt::Key_Home);
    EXPECT_EQ(parent.keys, (std::vector<int>{Qt::Key_Space, Qt::Key_Escape, Qt::Key_Home}));
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(ControlsTest, EveryToolbarButtonHasItsPictures) {
    for (int id = 200; id <= 210; ++id) {
        EXPECT_FALSE(LoadPicture(id + 1000, QSize(32, 20)).isNull()) << id;
        EXPECT_FALSE(LoadPicture(id + 3000, QSize(32, 20)).isNull()) << id;
    }
    for (int id : {206, 209, 210}) EXPECT_FALSE(LoadPicture(id + 7000, QSize(32, 20)).isNull()) << id;
    for (int id = 400; id <= 407; ++id) EXPECT_FALSE(LoadPicture(id + 3000, QSize(32, 20)).isNull()) << id;
    for (int id : {800, 801})
        for (int state : {1000, 3000, 5000}) EXPECT_FALSE(LoadPicture(id + state, QSize(64, 40)).isNull()) << id;
    // A number without a picture must give a null pixmap, otherwise the checks above could not
    // fail.
    EXPECT_TRUE(LoadPicture(9999, QSize(32, 20)).isNull());
}

// The glyphs of the default look take the palette's button text colour, so a
// dark palette gets light letters: here the channel buttons' "L" and "R".
TEST(ControlsTest, ChannelGlyphLettersAreDrawnInTheInkTheyAreGiven) {
    for (const int id : {209, 210}) {
        const QImage glyph = LoadPicture(id + kGlyphOffset, QSize(32, 20), 1, Qt::white).toImage();
        int ink = 0, other = 0;
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 19; x < glyph.width(); ++x) {
                const QColor c = glyph.pixelColor(x, y);
                if (c.alpha() < 200) continue;
                (c.lightness() > 200 ? ink : other)++;
            }
        EXPECT_GT(ink, 10) << id;
        EXPECT_EQ(other, 0) << id;
    }
}

TEST(ControlsTest, ScrollBarScrollsAndPassesArrowKeysOn) {
    TKeyParent parent;
    TKeyScrollBar bar(&parent);
    bar.setRange(0, 100);
    bar.setValue(50);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QTest::keyClick(&bar, Qt::Key_Right);
    QTest::keyClick(&bar, Qt::Key_Left);
    QTest::keyClick(&bar, Qt::Key_Left);
    // One step right and two left: 50 + 1 - 1 - 1 = 49. The bar handles each arrow key and still
    // passes it to the parent.
    EXPECT_EQ(bar.value(), 49);
    EXPECT_EQ(parent.keys, (std::vector<int>{Qt::Key_Right, Qt::Key_Left, Qt::Key_Left}));
}

}  // namespace
