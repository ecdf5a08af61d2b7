// Where the windows go: the frame, its children and the dialogs stay inside
// the screen's available area at any size and scale. The suite runs these on
// the default offscreen screen, again on a 1280 × 900 one at scale factors 1
// and 2, and under a virtual X server (tests/app/CMakeLists.txt);
// TAMSORA_TEST_SCREEN names the screen a run expects, in physical pixels.
#include <gtest/gtest.h>

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include <filesystem>

#include "app/sample_window.h"
#include "app_test_support.h"
#include "core/profile.h"
#include "core/sample.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

QRect Available(const QWidget& widget) { return widget.screen()->availableGeometry(); }

class TGeometryTest : public TFrameTest {
protected:
    // Subwindows are children of the MDI area's viewport, so their geometry is relative to it and
    // the client rectangle starts at (0, 0). contains() needs the whole window inside, not just a
    // part of it.
    void ExpectInsideTheClientArea() {
        const QRect client(QPoint(0, 0), Frame().MdiArea().viewport()->size());
        for (QMdiSubWindow* sub : Frame().MdiArea().subWindowList())
            EXPECT_TRUE(client.contains(sub->geometry()))
                << sub->windowTitle().toStdString() << " at " << sub->geometry().x() << "," << sub->geometry().y()
                << " " << sub->width() << "x" << sub->height() << " in " << client.width() << "x" << client.height();
    }
};

TEST_F(TGeometryTest, TheScreenIsTheOneTheRunAskedFor) {
    const QByteArray wanted = qgetenv("TAMSORA_TEST_SCREEN");
    // An ordinary run sets no screen, and then there is nothing to compare with.
    if (wanted.isEmpty()) GTEST_SKIP() << "the run names no screen";
    const QScreen& screen = *Frame().screen();
    // Qt gives the geometry in scaled units: a 1280 × 900 screen at factor 2 reports 640 × 450,
    // and multiplying by the ratio gives the physical size back.
    const QSize physical = (QSizeF(screen.geometry().size()) * screen.devicePixelRatio()).toSize();
    EXPECT_EQ(QStringLiteral("%1x%2").arg(physical.width()).arg(physical.height()), QString::fromLatin1(wanted));
    // An unset QT_SCALE_FACTOR reads as 0 and so expects a ratio of 1, the same as a factor of 1.
    EXPECT_EQ(screen.devicePixelRatio(), qEnvironmentVariableIntValue("QT_SCALE_FACTOR") == 2 ? 2.0 : 1.0);
}

TEST_F(TGeometryTest, FirstStartTakesEightyPercentOfTheAvailableAreaInItsMiddle) {
    const QRect available = Available(Frame());
    const QRect frame = Frame().geometry();
    // The tolerance of one pixel covers rounding: a width of 1280 gives exactly 1024, but 1366
    // gives 1092.8.
    EXPECT_NEAR(frame.width(), available.width() * 0.8, 1);
    EXPECT_NEAR(frame.height(), available.height() * 0.8, 1);
    EXPECT_NEAR(frame.center().x(), available.center().x(), 1);
    EXPECT_NEAR(frame.center().y(), available.center().y(), 1);
    // The sizes above leave out the window's borders and title bar; frameGeometry() includes them,
    // and they have to fit too.
    EXPECT_TRUE(available.contains(Frame().frameGeometry()));
}

TEST_F(TGeometryTest, AKeptPlaceLargerThanTheScreenOrOffItIsHeldInside) {
    const QRect available = Available(Frame());
    // The first place begins above and to the left of the screen and is larger than common ones,
    // so it has to be moved and shrunk. The second has a modest size but starts 50 pixels past the
    // right edge, so moving it is enough on a screen that has room for 400 × 300.
    for (const QRect kept : {QRect(-900, -900, 5000, 4000), QRect(available.right() + 50, 10, 400, 300)}) {
        Settings().framePlace = TWindowPlace{kept.x(), kept.y(), kept.width(), kept.height(), false};
        // Memory and file get the same place before the second frame is made, so both sources
        // agree.
        SaveSettings(Settings());
        TMainFrame frame(AppTestContext(), Parts());
        frame.ShowAtPlace();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        EXPECT_TRUE(available.contains(frame.frameGeometry())) << kept.x() << " " << kept.width();
        // The local frame is destroyed at the end of each pass, so the context is pointed back at
        // the fixture's frame while both still exist.
        AppTestContext().SetFrame(&Frame());
    }
}

TEST_F(TGeometryTest, ANewSampleWindowFillsTheClientAreaShowingBothChannelsAndItsWholeToolbar) {
    NewTake();  // stereo, the settings' default
    TSampleWindow& window = *Frame().SampleWindows().front();
    auto* sub = qobject_cast<QMdiSubWindow*>(window.parentWidget());
    EXPECT_EQ(sub->geometry(), QRect(QPoint(0, 0), Frame().MdiArea().viewport()->size()));
    ExpectInsideTheClientArea();
    // Both channel buttons lie inside the window.
    for (const int id : {209, 210}) {
        QWidget* button = window.findChild<QWidget*>(QStringLiteral("id%1").arg(id));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(window.rect().contains(button->geometry())) << id << " right " << button->geometry().right()
                                                                 << " of " << window.width();
    }
    // Each channel has room, and the status row shows below the scroll bar.
    TSampleView& view = window.View();
    EXPECT_GE(view.ChannelHeight(), 40);
    const TRect bar = view.ScrollBarRect();
    EXPECT_LE(bar.bottom, window.height());
    const TStatusRow row = view.StatusRow(60, 160);
    EXPECT_LE(row.y + TStatusRow::kHeight, window.height());
}

TEST_F(TGeometryTest, FurtherWindowsCascadeInsideTheClientArea) {
    TTempDir dir;
    // Six windows give the cascade enough steps to reach the edge of a small client area and have
    // to turn back.
    for (int i = 0; i < 6; ++i) NewTake();
    ExpectInsideTheClientArea();
    WriteFileBytes(dir / "t.wav", MakeWaveImage(TPcmFormat::Make(22050, 16, 2), RampSamples(100, 2)));
    ASSERT_TRUE(Frame().OpenFile(dir / "t.wav"));
    // A loaded take and a playlist join the new takes, so the check below covers each way a child
    // is made here.
    Frame().RunCommand(TCommand::NewPlaylist);
    ExpectInsideTheClientArea();
    // Two new windows do not lie at the same place unless the area has no room left.
    const QList<QMdiSubWindow*> subs = Frame().MdiArea().subWindowList();
    // The 30 pixels leave room for a cascade step. On a small screen the first window may fill the
    // height, and then two windows may share a place.
    if (subs[0]->height() + 30 < Frame().MdiArea().viewport()->height()) {
        EXPECT_NE(subs[0]->pos(), subs[1]->pos());
    }
    // Tabs: every child fills the area.
    WhenModal([](QWidget* dialog) {
        // Selecting 113 has no effect until control 1 accepts the dialog, so the order of the
        // clicks matters.
        ClickControl(dialog, 113);
        ClickControl(dialog, 1);
    });
    Frame().RunCommand(TCommand::Preferences);
    EXPECT_EQ(Frame().MdiArea().viewMode(), QMdiArea::TabbedView);
    EXPECT_TRUE(Frame().MdiArea().activeSubWindow()->isMaximized());
}

TEST_F(TGeometryTest, EveryDialogFitsTheScreenScrollingWhereItsContentsCannotShrink) {
    TTempDir dir;
    WriteFileBytes(dir / "t.wav", MakeWaveImage(TPcmFormat::Make(22050, 16, 2), RampSamples(1000, 2)));
    ASSERT_TRUE(Frame().OpenFile(dir / "t.wav"));
    const QRect available = Available(Frame());
    const TCommand commands[] = {TCommand::New,         TCommand::Preferences, TCommand::DeviceSettings,
                                 TCommand::Directories, TCommand::About,       TCommand::Equalizer,
                                 TCommand::Echo,        TCommand::Reverb};
    // The effect dialogs need a take to work on, which is why a file is opened before the loop.
    TSampleWindow& window = *Frame().SampleWindows().front();
    for (const TCommand command : commands) {
        SCOPED_TRACE(uint16_t(command));
        // The sample window is made active and the menus are brought up to date before each
        // command, so that an effect command finds its take whatever the previous dialog left
        // behind.
        Frame().MdiArea().setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window.parentWidget()));
        Frame().UpdateMenus();
        // Without this flag, a command that opens no dialog would pass, since the checks are all
        // inside the handler.
        bool seen = false;
        WhenModal([&](QWidget* dialog) {
            seen = true;
            EXPECT_TRUE(available.contains(dialog->frameGeometry()))
                << dialog->objectName().toStdString() << " " << dialog->width() << "x" << dialog->height() << " in "
                << available.width() << "x" << available.height();
            // A dialog that had to shrink below its contents scrolls them.
            if (dialog->findChild<QScrollArea*>(QStringLiteral("screenFitScroll"))) {
                EXPECT_LE(dialog->width(), available.width());
            }
            // Closing the dialog lets RunCommand() return; otherwise the loop would hang on the
            // first command.
            qobject_cast<QDialog*>(dialog)->reject();
        });
        Frame().RunCommand(command);
        EXPECT_TRUE(seen);
    }
    Frame().RunCommand(TCommand::HelpIndex);
    // Help opens a window that is not modal, so WhenModal() cannot catch it. Going through the
    // visible top-level windows checks it together with the frame; hidden ones are passed over
    // because their place does not matter.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible()) {
            EXPECT_TRUE(available.contains(top->frameGeometry())) << top->objectName().toStdString();
        }
    }
}

}  // namespace
