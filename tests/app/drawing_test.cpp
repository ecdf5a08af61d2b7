/*
 * Checks the bevel painters, the status strip and the status line pixel by pixel. The bevel tests
 * paint onto a small blue image and turn its pixels into letters, so a failure prints as a picture
 * and a blue pixel shows where nothing was painted. The strip tests resize the fixture's frame,
 * let its layout settle and then compare geometry or a grabbed image. The text tests put a status
 * line in a bare host widget and look for dark pixels in column ranges, which keeps them
 * independent of the exact glyph shapes.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QMdiArea>
#include <QPainter>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "widgets/bevels.h"
#include "widgets/look.h"
#include "widgets/qt_status_line.h"
#include "app/status_strip.h"
#include "app_test_support.h"

namespace {

// Alpha is 255 in each of these because pixel() on a Format_RGB32 image returns opaque values; a
// colour with another alpha would not match in Row().
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kGrey = 0xFFC0C0C0;
constexpr QRgb kDark = 0xFF646464;
constexpr QRgb kShadow = 0xFF808080;

QImage Draw(std::function<void(QPainter&)> draw) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(kBlue);
    QPainter painter(&image);
    draw(painter);
    return image;
}

// One character per pixel of a row: B blue (untouched), W white, K black,
// G light grey, D RGB(100,100,100), S RGB(128,128,128).
std::string Row(const QImage& image, int y, int x0, int x1) {
    // Both ends are included, so x0 = 1 and x1 = 9 give nine characters. A colour outside the six
    // turns into '?', which makes the comparison fail at that very position.
    std::string row;
    for (int x = x0; x <= x1; ++x) {
        switch (image.pixel(x, y)) {
            case kBlue: row += 'B'; break;
            case kWhite: row += 'W'; break;
            case kBlack: row += 'K'; break;
            case kGrey: row += 'G'; break;
            case kDark: row += 'D'; break;
            case kShadow: row += 'S'; break;
            default: row += '?';
        }
    }
    return row;
}

std::vector<std::string> Rows(const QImage& image, int y0, int y1, int x0, int x1) {
    std::vector<std::string> rows;
    for (int y = y0; y <= y1; ++y) rows.push_back(Row(image, y, x0, x1));
    return rows;
}

// The right and bottom arguments, 8 and 6, are one past the bevel: its white edges lie at x = 7
// and y = 5, and the grey fill goes on to x = 8 and y = 6. The printed area starts at (1, 1), so
// the first letter of each string is x = 1.
TEST(BevelTest, SunkenFieldFillsOnePixelPastRightAndBottom) {
    const QImage image = Draw([](QPainter& p) { DrawSunkenField(p, ClassicPalette(), 2, 2, 8, 6); });
    EXPECT_EQ(Rows(image, 1, 7, 1, 9), (std::vector<std::string>{
                                           "BBBBBBBBB",
                                           "BDDDDDDGB",
                                           "BDGGGGWGB",
                                           "BDGGGGWGB",
                                           "BWWWWWWGB",
                                           "BGGGGGGGB",
                                           "BBBBBBBBB",
                                       }));
}

// Here 8 and 6 stay unpainted: the dark edges are at x = 7 and y = 5. The inside stays blue, so a
// caller has to fill the face itself. White wins the top right corner and dark the bottom left
// one.
TEST(BevelTest, RaisedFrameIsWhiteTopLeftAndDarkBottomRight) {
    const QImage image = Draw([](QPainter& p) { DrawRaisedFrame(p, ClassicPalette(), 2, 2, 8, 6); });
    EXPECT_EQ(Rows(image, 1, 6, 1, 8), (std::vector<std::string>{
                                           "BBBBBBBB",
                                           "BWWWWWWB",
                                           "BWBBBBDB",
                                           "BWBBBBDB",
                                           "BDDDDDDB",
                                           "BBBBBBBB",
                                       }));
}

// The box 6, 6, 10, 9 is white on x 6 to 9 and y 6 to 8, with a black line one pixel around it.
// The shadow takes two pixels at the left and top, x = 3 and 4, while a blue gap at x = 11 and y =
// 10 separates the black line from the white edge.
TEST(BevelTest, ChannelFrameSitsTwoPixelsOutsideAWhiteBox) {
    const QImage image = Draw([](QPainter& p) { DrawChannelFrame(p, ClassicPalette(), 6, 6, 10, 9); });
    EXPECT_EQ(Rows(image, 2, 12, 2, 14), (std::vector<std::string>{
                                             "BBBBBBBBBBBBB",
                                             "BSSSSSSSSSSSB",
                                             "BSSSSSSSSSSBB",
                                             "BSSKKKKKKBWBB",
                                             "BSSKWWWWKBWBB",
                                             "BSSKWWWWKBWBB",
                                             "BSSKWWWWKBWBB",
                                             "BSSKKKKKKBWBB",
                                             "BSSBBBBBBBWBB",
                                             "BSWWWWWWWWWBB",
                                             "BBBBBBBBBBBBB",
                                         }));
}

using TStripTest = TFrameTest;

TEST_F(TStripTest, StripStaysTwentyFourPixelsBelowTheClientAtEverySize) {
    for (const QSize size : {QSize(800, 600), QSize(320, 240), QSize(1000, 300)}) {
        Frame().resize(size);
        // Resizing posts layout work; without handling the events here the children could still
        // have their old geometry.
        QCoreApplication::processEvents();
        const QWidget& strip = Frame().Strip();
        EXPECT_EQ(strip.height(), 24);
        EXPECT_EQ(strip.width(), Frame().centralWidget()->width());
        // QRect::bottom() is the last row inside the rectangle, so the row after the MDI area has
        // to be the strip's first.
        EXPECT_EQ(Frame().MdiArea().geometry().bottom() + 1, strip.geometry().top());
        EXPECT_EQ(strip.geometry().bottom() + 1, Frame().centralWidget()->height());
        EXPECT_EQ(Frame().StatusLine().Area(), QRect(QPoint(3, 4), QPoint(strip.width() - 3, 21)));
    }
}

TEST_F(TStripTest, StripPixels) {
    Frame().resize(400, 300);
    QCoreApplication::processEvents();
    // A grabbed image may come in another pixel format; the conversion gives the opaque values the
    // colour constants need.
    const QImage image = Frame().Strip().grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    ASSERT_EQ(image.height(), 24);
    EXPECT_EQ(Row(image, 0, 0, w - 1), std::string(size_t(w), 'K'));
    EXPECT_EQ(Row(image, 1, 0, w - 1), std::string(size_t(w), 'W'));
    EXPECT_EQ(Row(image, 23, 0, w - 1), std::string(size_t(w), 'D'));
    EXPECT_EQ(Row(image, 12, 0, 2), "WGG");
    EXPECT_EQ(Row(image, 12, w - 3, w - 1), "GGD");
    // The status line's sunken field (3, 4)–(w − 3, 21).
    EXPECT_EQ(Row(image, 4, 2, 5), "GDDD");
    // The same rule as for the bare sunken field: with a right argument of w − 3, the white edge
    // is at w − 4 and the extra grey column at w − 3.
    EXPECT_EQ(Row(image, 4, w - 5, w - 3), "DDG");
    EXPECT_EQ(Row(image, 5, w - 5, w - 3), "GWG");
    EXPECT_EQ(Row(image, 20, 3, 5), "WWW");
    EXPECT_EQ(Row(image, 21, 3, 5), "GGG");
    EXPECT_EQ(Row(image, 22, 3, 5), "GGG");
}

// A widget with one status line over its whole width, for text drawing.
class TLineHost : public QWidget {
public:
    TLineHost() : line(this) { resize(120, 17); }
    TQtStatusLine line;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        line.Paint(painter, 0, 0, width(), height());
    }
};

// Rows 1 to 14 leave out the field's dark top edge. The limit of 96 also keeps the bevel colour,
// with a grey value of 100, from counting as ink.
bool HasInk(const QImage& image, int x0, int x1) {
    for (int y = 1; y < 15; ++y)
        for (int x = x0; x <= x1; ++x)
            if (qGray(image.pixel(x, y)) < 96) return true;
    return false;
}

TEST(StatusLineTest, TextIsClippedFourPixelsBeforeTheRightEnd) {
    TLineHost host;
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Sixty wide letters overrun the 120 pixel host in any usual font, so the clipping decides
    // where the ink ends.
    host.line.SetText(std::string(60, 'W'));
    const QImage image = host.grab().toImage();
    EXPECT_TRUE(HasInk(image, 4, 115));
    EXPECT_FALSE(HasInk(image, 116, 118));
    EXPECT_EQ(image.pixel(119, 8), kWhite);  // the field's right edge
}

TEST(StatusLineTest, SetTextErasesTheOldTextAndDrawsTheNewAtOnce) {
    TLineHost host;
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    host.line.SetText("WWWWWWWWWWWWWW");
    EXPECT_TRUE(HasInk(host.grab().toImage(), 60, 100));
    // SetText() returns the text it replaces, and PreviousText() still gives that text afterwards.
    EXPECT_EQ(host.line.SetText("i"), "WWWWWWWWWWWWWW");
    const QImage image = host.grab().toImage();
    EXPECT_TRUE(HasInk(image, 4, 8));
    EXPECT_FALSE(HasInk(image, 20, 115));
    EXPECT_EQ(host.line.PreviousText(), "WWWWWWWWWWWWWW");
}

TEST(StatusLineTest, SuspendedLineDrawsNothingButKeepsItsText) {
    TLineHost host;
    host.line.SetSuspended(true);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    host.line.SetText("WWWW");
    EXPECT_EQ(host.line.Text(), "WWWW");
    const QImage image = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The top left pixel is dark once the field is painted, so any other colour shows that not
    // even the bevel was drawn.
    EXPECT_NE(image.pixel(0, 0), kDark);
    host.line.SetSuspended(false);
    // No second SetText() comes before this grab: the text set during the suspension has to appear
    // by itself.
    const QImage shown = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(0, 0), kDark);
    EXPECT_TRUE(HasInk(shown, 4, 40));
}

}  // namespace
