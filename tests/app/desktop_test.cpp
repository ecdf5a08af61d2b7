// The desktop of today: the frame's title, File > Recent Files, the two
// looks, keys and the wheel in the sample window, Escape from anywhere in
// the frame, and names for assistive technology.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QDialog>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "app/sample_window.h"
#include "app/status_strip.h"
#include "ui/playlist/playlist_window.h"
#include "app_test_support.h"
#include "core/profile.h"
#include "core/sample.h"
#include "test_support.h"
#include "widgets/look.h"

namespace fs = std::filesystem;

namespace {

// The separator between the child's title and the program's name in the frame title, an em dash
// with a space on either side.
const QString kDash = QStringLiteral(" \u2014 ");

// Writes a 16 bit stereo file at 22050 Hz holding a 440 Hz sine with a peak of 20000, the same in
// both channels. The length is in frames, so 22050 gives one second. It returns the path so that
// the call can stand directly inside OpenFile.
fs::path WriteStereo(const fs::path& path, uint32_t frames) {
    std::vector<int16_t> samples(frames * 2);
    for (uint32_t f = 0; f < frames; ++f)
        samples[2 * f] = samples[2 * f + 1] = int16_t(20000 * std::sin(2 * M_PI * 440.0 * f / 22050));
    WriteFileBytes(path, MakeWaveImage(TPcmFormat::Make(22050, 16, 2), samples));
    return path;
}

using TDesktopTest = TFrameTest;

TEST_F(TDesktopTest, FrameTitleNamesTheActiveChildAndMarksUnsavedChanges) {
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Tamsora"));
    NewTake();
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("TAKE1") + kDash + QStringLiteral("Tamsora"));
    TSampleWindow* take1 = Frame().SampleWindows().front();
    take1->Take().SetModified(true);
    Frame().UpdateMenus();
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("TAKE1*") + kDash + QStringLiteral("Tamsora"));
    // Each child keeps its own title; the frame follows the active one.
    NewTake();
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("TAKE2") + kDash + QStringLiteral("Tamsora"));
    // The window's own title shows the "*" too, in the Window menu and on its tab.
    EXPECT_EQ(take1->windowTitle(), QStringLiteral("TAKE1*"));
    EXPECT_EQ(take1->parentWidget()->windowTitle(), QStringLiteral("TAKE1*"));
    Frame().MdiArea().setActiveSubWindow(qobject_cast<QMdiSubWindow*>(take1->parentWidget()));
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("TAKE1*") + kDash + QStringLiteral("Tamsora"));
    // Maximized and tabbed children leave the frame's title alone.
    Frame().MdiArea().activeSubWindow()->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("TAKE1*") + kDash + QStringLiteral("Tamsora"));
    take1->Take().SetModified(false);
    AppTestContext().answers = {TAnswer::No};
    Frame().MdiArea().closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Tamsora"));
}

TEST_F(TDesktopTest, RecentFilesListOpenedFilesNewestFirstAndDropMissingOnesWithAMessage) {
    TTempDir dir;
    const fs::path a = WriteStereo(dir / "a.wav", 100), b = WriteStereo(dir / "b.wav", 100);
    EXPECT_FALSE(Frame().RecentMenu().isEnabled());
    ASSERT_TRUE(Frame().OpenFile(a));
    ASSERT_TRUE(Frame().OpenFile(b));
    EXPECT_TRUE(Frame().RecentMenu().isEnabled());
    // Emitting the signal runs what is connected to the opening of the menu without showing a
    // popup, which would wait for the user. The entries are read after it for that reason.
    emit Frame().RecentMenu().aboutToShow();
    QStringList texts;
    for (const QAction* action : Frame().RecentMenu().actions()) texts << action->text();
    EXPECT_EQ(texts, QStringList({"&1 b.wav", "&2 a.wav"}));
    // Kept in tamso.ini at once.
    EXPECT_EQ(ReadProfileString(SettingsPath(), "Recent Files", "File1", ""), b.string());
    EXPECT_EQ(ReadProfileString(SettingsPath(), "Recent Files", "File2", ""), a.string());

    Frame().MdiArea().closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fs::remove(b);
    // The first entry is b.wav, the newest, whose file has just been removed. Choosing it must
    // report the error and take it off the list, which moves a.wav up from File2 to File1.
    Frame().RecentMenu().actions().front()->trigger();
    EXPECT_EQ(AppTestContext().errors, std::vector<std::string>{"b.wav does not exist."});
    EXPECT_EQ(Settings().recentFiles, std::vector<std::string>{a.string()});
    EXPECT_EQ(ReadProfileString(SettingsPath(), "Recent Files", "File1", ""), a.string());
    EXPECT_EQ(ReadProfileString(SettingsPath(), "Recent Files", "File2", "?"), "");
    // The one left opens again.
    emit Frame().RecentMenu().aboutToShow();
    Frame().RecentMenu().actions().front()->trigger();
    ASSERT_EQ(Frame().SampleWindows().size(), 1);
    EXPECT_EQ(Frame().SampleWindows().front()->FileName(), a);
}

TEST_F(TDesktopTest, TheLastPlaceOfTheFrameIsKeptForTheNextStart) {
    // The offset is taken from the available area of the screen, so the place is a visible one
    // wherever panels or further monitors put the origin.
    Frame().setGeometry(QRect(Frame().screen()->availableGeometry().topLeft() + QPoint(30, 40), QSize(500, 380)));
    const QRect place = Frame().geometry();
    Frame().close();
    EXPECT_EQ(ReadProfileInt(SettingsPath(), "TAMSO", "FrameWidth", 0), place.width());
    EXPECT_EQ(ReadProfileInt(SettingsPath(), "TAMSO", "FrameHeight", 0), place.height());
    // A second frame built from the same context stands for the next start. Closing the first one
    // has already written the place to the profile, and the new frame must come up with the same
    // geometry.
    TMainFrame next(AppTestContext(), Parts());
    EXPECT_EQ(next.geometry(), place);
}

// The two looks: the desktop's style and palette by default, the classic
// Fusion and light grey as a setting. Restores the classic look the rest of
// the suite draws in.
class TLookTest : public TDesktopTest {
protected:
    void TearDown() override {
        // Style and palette belong to the application and not to the frame, so they would outlive
        // the fixture and reach later tests.
        ApplyLook(true);
        TDesktopTest::TearDown();
    }
};

TEST_F(TLookTest, DefaultLookKeepsTheStyleQtChoseAndThePlatformPalette) {
    // Qt reads QT_STYLE_OVERRIDE at startup, so the expected style depends on the environment the
    // tests run in. The value is lowered because style names are compared in lower case. Without
    // the variable Fusion is expected, and then the name is the same in both looks and the window
    // colour is what tells them apart.
    const QString chosen = qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE")
                               ? qEnvironmentVariable("QT_STYLE_OVERRIDE").toLower()
                               : QStringLiteral("fusion");
    ApplyLook(false);
    EXPECT_FALSE(ClassicLook());
    EXPECT_EQ(QApplication::style()->name(), chosen);
    EXPECT_NE(QApplication::palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    ApplyLook(true);
    EXPECT_TRUE(ClassicLook());
    EXPECT_EQ(QApplication::style()->name(), QStringLiteral("fusion"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    // Going back after the classic look shows that the style chosen at startup is remembered and
    // not merely left untouched.
    ApplyLook(false);
    EXPECT_EQ(QApplication::style()->name(), chosen);
}

TEST_F(TLookTest, PreferencesSwitchTheLookAndTheTabs) {
    ApplyLook(false);
    // The action is handed over before the command runs, because RunCommand comes back only after
    // the modal dialog has ended. Buttons 112 and 113 switch the look and the tabs and button 1
    // accepts, so the same three clicks in a second round turn both settings off again.
    WhenModal([](QWidget* dialog) {
        ClickControl(dialog, 112);
        ClickControl(dialog, 113);
        ClickControl(dialog, 1);
    });
    Frame().RunCommand(TCommand::Preferences);
    EXPECT_TRUE(ClassicLook());
    EXPECT_EQ(Frame().MdiArea().viewMode(), QMdiArea::TabbedView);
    EXPECT_EQ(ReadProfileInt(SettingsPath(), "TAMSO", "ClassicLook", 0), 1);
    EXPECT_EQ(ReadProfileInt(SettingsPath(), "TAMSO", "TabbedWindows", 0), 1);
    WhenModal([](QWidget* dialog) {
        ClickControl(dialog, 112);
        ClickControl(dialog, 113);
        ClickControl(dialog, 1);
    });
    Frame().RunCommand(TCommand::Preferences);
    EXPECT_FALSE(ClassicLook());
    EXPECT_EQ(Frame().MdiArea().viewMode(), QMdiArea::SubWindowView);
}

// The colours a grab of a widget (or of a part of it) uses, as RGB values.
std::set<QRgb> Colours(QWidget& widget, QRect part = QRect()) {
    const QImage image = widget.grab(part.isNull() ? widget.rect() : part).toImage().convertToFormat(QImage::Format_RGB32);
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y) & 0xFFFFFF);
    return colours;
}

TEST_F(TLookTest, EveryCustomDrawnPartFollowsADarkPalette) {
    ApplyLook(false);
    // The colours asserted below differ from the four classic ones, so a classic colour found in
    // the grab was not taken from this palette. HighlightedText, for instance, is 0xFFFFF0 and not
    // 0xFFFFFF, which is one of the classic colours looked for. Text, WindowText and ButtonText
    // share one value, so the check cannot tell these three apart.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x24, 0x28));
    dark.setColor(QPalette::Base, QColor(0x10, 0x12, 0x14));
    dark.setColor(QPalette::WindowText, QColor(0xE0, 0xE8, 0xF0));
    dark.setColor(QPalette::Text, QColor(0xE0, 0xE8, 0xF0));
    dark.setColor(QPalette::ButtonText, QColor(0xE0, 0xE8, 0xF0));
    dark.setColor(QPalette::Button, QColor(0x30, 0x34, 0x38));
    dark.setColor(QPalette::Light, QColor(0x50, 0x54, 0x58));
    dark.setColor(QPalette::Mid, QColor(0x18, 0x1A, 0x1C));
    dark.setColor(QPalette::Dark, QColor(0x08, 0x08, 0x08));
    dark.setColor(QPalette::Shadow, QColor(0x00, 0x00, 0x00));
    dark.setColor(QPalette::Highlight, QColor(0x30, 0x80, 0xD0));
    dark.setColor(QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xF0));
    QApplication::setPalette(dark);
    TTempDir dir;
    ASSERT_TRUE(Frame().OpenFile(WriteStereo(dir / "tone.wav", 22050)));
    TSampleWindow& window = *Frame().SampleWindows().front();
    // Highlight and HighlightedText are expected in the grab, so part of the tone has to be marked
    // before the window is drawn.
    window.Take().Mark().Set(5000, 9000);
    window.ComputeWaveformNow();
    QCoreApplication::processEvents();
    window.ComputeWaveformNow();
    // Below the toolbar, whose pictures have colours of their own.
    const std::set<QRgb> colours = Colours(window, window.rect().adjusted(0, TToolSlot::kY + TToolSlot::kHeight, 0, 0));
    // No classic colour is left; the palette's own show: the window, the
    // channels' box, the waveform and ruler text, the mark and the waveform in it.
    for (const QRgb classic : {0xC0C0C0u, 0xFFFFFFu, 0x808080u, 0x646464u}) EXPECT_FALSE(colours.count(classic)) << std::hex << classic;
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Text, QPalette::Highlight,
                                           QPalette::HighlightedText, QPalette::Light})
        EXPECT_TRUE(colours.count(dark.color(role).rgb() & 0xFFFFFF)) << role;
    // The frame's status strip and the toolbar's glyphs.
    const std::set<QRgb> strip = Colours(Frame().Strip());
    EXPECT_TRUE(strip.count(dark.color(QPalette::Window).rgb() & 0xFFFFFF));
    EXPECT_TRUE(strip.count(dark.color(QPalette::WindowText).rgb() & 0xFFFFFF));
    EXPECT_FALSE(strip.count(0xC0C0C0));
    QWidget* cut = window.findChild<QWidget*>(QStringLiteral("id203"));
    ASSERT_NE(cut, nullptr);
    // The glyph is smoothed: its strokes come near the button text's colour.
    const QColor ink = dark.color(QPalette::ButtonText);
    const std::set<QRgb> glyph = Colours(*cut);
    // The three channel differences are added up and must stay below 60. With the ink at (224,
    // 232, 240), a smoothed pixel of (210, 215, 225) gives 14 + 17 + 15 = 46 and counts as ink.
    EXPECT_TRUE(std::any_of(glyph.begin(), glyph.end(), [&](QRgb c) {
        return std::abs(qRed(c) - ink.red()) + std::abs(qGreen(c) - ink.green()) + std::abs(qBlue(c) - ink.blue()) < 60;
    }));
    // An empty palette drops the dark colours set for the application, so that its default palette
    // applies again.
    QApplication::setPalette(QPalette());
}

TEST_F(TDesktopTest, DeleteKeyDeletesTheMarkAndTheClassicKeyStillWorks) {
    TTempDir dir;
    ASSERT_TRUE(Frame().OpenFile(WriteStereo(dir / "tone.wav", 10000)));
    TSampleWindow& window = *Frame().SampleWindows().front();
    Frame().activateWindow();
    window.setFocus();
    window.Take().Mark().Set(1000, 3000);
    // The mark was set directly on the take, so the frame's commands are brought in line with it
    // before the key is pressed. The first deletion takes 2000 of 10000 frames and leaves 8000,
    // the second takes 1000 more and leaves 7000.
    Frame().UpdateMenus();
    QTest::keyClick(&window, Qt::Key_Delete);
    EXPECT_EQ(window.Take().Length(), 8000u);
    window.Take().Mark().Set(0, 1000);
    Frame().UpdateMenus();
    QTest::keyClick(&window, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(window.Take().Length(), 7000u);
}

// Delete and Cut leave the empty position where the mark was: pressed again
// they remove nothing more. Judged by the saved file's length (soxi) and the
// cut on the clipboard.
TEST_F(TDesktopTest, DeleteAndCutLeaveNoMarkOverTheSoundThatMovedUp) {
    for (const Qt::KeyboardModifier modifier : {Qt::NoModifier, Qt::ShiftModifier}) {
        SCOPED_TRACE(modifier == Qt::ShiftModifier ? "Shift+Delete" : "Delete");
        TTempDir dir;
        const fs::path file = WriteStereo(dir / "tone.wav", 10000);
        ASSERT_TRUE(Frame().OpenFile(file));
        TSampleWindow& window = *Frame().SampleWindows().front();
        window.setFocus();
        QCoreApplication::processEvents();
        window.ComputeWaveformNow();
        const int y = window.View().ChannelTop(0) + 20;
        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(100, y));
        QTest::mouseMove(&window, QPoint(300, y));
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(300, y));
        const uint32_t from = window.Take().Mark().From(), marked = window.Take().Mark().Length();
        ASSERT_GT(marked, 1000u);
        QTest::keyClick(&window, Qt::Key_Delete, modifier);
        EXPECT_EQ(window.Take().Mark().From(), from);
        EXPECT_EQ(window.Take().Mark().Length(), 0u);
        QTest::keyClick(&window, Qt::Key_Delete, modifier);
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(window.Take().IsModified());
        const std::string frames = RunProgram({"/usr/bin/soxi", "-s", file.string()}, dir.Path()).out;
        EXPECT_EQ(std::stoul(frames), 10000u - marked);
        if (modifier == Qt::ShiftModifier) {
            EXPECT_EQ(AppTestContext().errors, std::vector<std::string>{"Cannot cut entire take"});
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            ASSERT_TRUE(data && data->hasFormat(QStringLiteral("audio/wav")));
            EXPECT_EQ(uint32_t(data->data(QStringLiteral("audio/wav")).size()), 44 + 4 * marked);
        }
        Frame().MdiArea().closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The playlist commands reach the take of the active spectrogram, and the
// playlist's columns show times in the time format.
TEST_F(TDesktopTest, NewPlaylistWhileASpectrogramIsActiveOpensTheTakesPlaylist) {
    TTempDir dir;
    ASSERT_TRUE(Frame().OpenFile(WriteStereo(dir / "tone.wav", 22050)));
    Frame().SampleWindows().front()->Take().Mark().Set(0, 22050);
    Frame().RunCommand(TCommand::Spectrogram);
    ASSERT_EQ(ActiveKind(Frame()), TWindowKind::Spectral);
    ASSERT_TRUE(Frame().Action(TCommand::NewPlaylist)->isEnabled());
    Frame().Action(TCommand::NewPlaylist)->trigger();
    ASSERT_EQ(ActiveKind(Frame()), TWindowKind::Playlist);
    auto* list = qobject_cast<TPlayListWindow*>(Frame().MdiArea().activeSubWindow()->widget());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Playlist - tone.wav"));
    EXPECT_EQ(list->ListBox().headerItem()->text(0), QStringLiteral("From"));
    EXPECT_FALSE(Frame().Action(TCommand::NewPlaylist)->isEnabled());
}

TEST_F(TDesktopTest, KeysAndTheWheelReachTheViewOfTheSampleWindow) {
    TTempDir dir;
    ASSERT_TRUE(Frame().OpenFile(WriteStereo(dir / "long.wav", 22050 * 60)));
    TSampleWindow& window = *Frame().SampleWindows().front();
    window.setFocus();
    const uint32_t length = window.View().View().Length();
    ASSERT_EQ(length, 20u * 22050);
    QTest::keyClick(&window, Qt::Key_PageDown);
    EXPECT_EQ(window.View().View().From(), length);
    QTest::keyClick(&window, Qt::Key_End);
    EXPECT_EQ(window.Take().Mark().From(), window.Take().Length());
    EXPECT_EQ(window.View().View().To(), window.Take().Length());
    QTest::keyClick(&window, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(window.Take().Mark().From(), 0u);
    EXPECT_EQ(window.Take().Mark().To(), window.Take().Length());
    // The wheel: a notch down scrolls a tenth of the view; with Ctrl it zooms.
    const QPointF at(window.width() / 2.0, window.height() / 2.0);
    const uint32_t from = window.View().View().From();
    QWheelEvent down(at, window.mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                     false);
    QCoreApplication::sendEvent(&window, &down);
    EXPECT_EQ(window.View().View().From(), from + length / 10);
    QWheelEvent zoom(at, window.mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &zoom);
    EXPECT_EQ(window.View().View().Length(), length / 2);
    // Ctrl+= and Ctrl+- zoom by 2 around the cursor, Ctrl+0 shows everything.
    window.Take().Mark().Set(window.View().View().From() + 1000, window.View().View().From() + 1000);
    const uint32_t cursor = window.Take().Mark().From();
    QTest::keyClick(&window, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(window.View().View().Length(), length / 4);
    EXPECT_TRUE(window.View().View().From() <= cursor && cursor <= window.View().View().To());
    QTest::keyClick(&window, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(window.View().View().Length(), length);
    QTest::keyClick(&window, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(window.View().View().Length(), window.Take().Length());
}

TEST_F(TDesktopTest, EscapeInAnyWindowOfTheFrameAsksToHaltTheBusyTake) {
    NewTake();
    TSampleWindow& window = *Frame().SampleWindows().front();
    window.Take().PushActivity(kActivityProcessing);
    // The scripted answers show whether a question was asked. An empty list afterwards means that
    // the Yes was used up, while in the second half the answer must still be there because an idle
    // take has nothing to halt.
    AppTestContext().answers = {TAnswer::Yes};
    // Pressed where no child takes it: the frame itself.
    QTest::keyClick(&Frame(), Qt::Key_Escape);
    EXPECT_TRUE(AppTestContext().answers.empty());
    EXPECT_EQ(window.Take().Activity(), kActivityIdle);
    // Nothing busy: nothing asked.
    AppTestContext().answers = {TAnswer::Yes};
    QTest::keyClick(&Frame(), Qt::Key_Escape);
    EXPECT_EQ(AppTestContext().answers.size(), 1u);
}

// Every control in a window's accessibility tree, with its name and description.
void ExpectNamedControls(QAccessibleInterface* node, const std::string& where, int& controls) {
    static const std::set<QAccessible::Role> kControls = {
        QAccessible::Button,   QAccessible::CheckBox,   QAccessible::RadioButton, QAccessible::ComboBox,
        QAccessible::EditableText, QAccessible::Slider, QAccessible::ScrollBar,   QAccessible::SpinBox,
        QAccessible::List,     QAccessible::Tree,       QAccessible::Table,       QAccessible::PageTab};
    if (!node || node->state().invisible) return;
    if (kControls.count(node->role())) {
        ++controls;
        EXPECT_FALSE(node->text(QAccessible::Name).isEmpty()) << where << ": role " << node->role();
        EXPECT_FALSE(node->text(QAccessible::Description).isEmpty())
            << where << ": " << node->text(QAccessible::Name).toStdString();
        // The contents of lists and trees are their items, named by their texts.
        if (node->role() == QAccessible::List || node->role() == QAccessible::Tree) return;
    }
    for (int i = 0; i < node->childCount(); ++i) ExpectNamedControls(node->child(i), where, controls);
}

// Returns the number of controls so that callers can require a minimum. The name checks alone
// would also pass on a window whose tree holds no controls.
int NamedControls(QWidget& window) {
    int controls = 0;
    ExpectNamedControls(QAccessible::queryAccessibleInterface(&window), window.windowTitle().toStdString(), controls);
    return controls;
}

TEST_F(TDesktopTest, EveryControlHasAnAccessibleNameAndDescription) {
    TTempDir dir;
    ASSERT_TRUE(Frame().OpenFile(WriteStereo(dir / "tone.wav", 22050)));
    TSampleWindow& window = *Frame().SampleWindows().front();
    Frame().RunCommand(TCommand::NewPlaylist);
    EXPECT_GE(NamedControls(Frame()), 11 + 1 + 8 + 1);  // toolbar, scroll bar, playlist buttons, list
    // The waveform window tells the mark and what it is doing.
    EXPECT_EQ(window.accessibleName(), QStringLiteral("tone.wav"));
    EXPECT_TRUE(window.accessibleDescription().startsWith(
        QStringLiteral("Markers 0:00:00.000 - 0:00:00.000, View 0:00:00.000 - 0:00:01.000, 22050 Hz, Stereo")));
    window.Take().Mark().Set(11025, 22050);
    Frame().MdiArea().setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window.parentWidget()));
    window.HandleCommand(TCommand::MarkPrevious);
    window.Take().Mark().Set(11025, 22050);
    window.HandleCommand(TCommand::ViewAll);
    EXPECT_TRUE(window.accessibleDescription().contains(QStringLiteral("Markers 0:00:00.500")))
        << window.accessibleDescription().toStdString();

    // The dialogs of the frame and of the sample window's effects.
    const TCommand withDialogs[] = {TCommand::New,        TCommand::Preferences, TCommand::DeviceSettings,
                                    TCommand::Directories, TCommand::SpectrogramOptions, TCommand::About,
                                    TCommand::Volume,     TCommand::Compressor,  TCommand::Echo,
                                    TCommand::Reverb,     TCommand::Flanger,     TCommand::Chorus,
                                    TCommand::Transpose,  TCommand::TimeStretch, TCommand::StereoEnhance,
                                    TCommand::Fade,       TCommand::Equalizer};
    for (const TCommand command : withDialogs) {
        SCOPED_TRACE(uint16_t(command));
        Frame().MdiArea().setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window.parentWidget()));
        int controls = 0;
        WhenModal([&](QWidget* dialog) {
            controls = NamedControls(*dialog);
            qobject_cast<QDialog*>(dialog)->reject();
        });
        Frame().RunCommand(command);
        EXPECT_GT(controls, 0);
    }
}

}  // namespace
