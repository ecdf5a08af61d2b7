#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>

#include <filesystem>

#include "widgets/control_names.h"
#include "app/format_dialog.h"
#include "app/sample_window.h"
#include "app_test_support.h"
#include "core/profile.h"
#include "core/undo_store.h"
#include "core/wave_device.h"

namespace {

using TDialogTest = TFrameTest;

bool IsChecked(QWidget* dialog, int id) { return Checked(dialog, id) == 1; }

QLineEdit* Edit(QWidget* dialog, int id) { return FindControl<QLineEdit>(dialog, id); }

// Runs the frame command whose dialog the action fills and ends.
void RunWithDialog(TMainFrame& frame, uint16_t command, const char* name, std::function<void(QWidget*)> action) {
    bool seen = false;
    WhenModal([&](QWidget* dialog) {
        seen = true;
        EXPECT_EQ(dialog->objectName(), QString::fromLatin1(name));
        action(dialog);
    });
    frame.RunCommand(TCommand(command));
    EXPECT_TRUE(seen);
}

// One format and what the dialog should show for it: the single rate button that is checked, and
// the text of the field for a rate of the user's own.
struct TFormatCase {
    uint32_t rate;
    uint16_t bits;
    uint16_t channels;
    int rateButton;
    const char* userText;
};

// GoogleTest finds this overload by the argument's type and uses it to name the case in its
// messages, where it would otherwise print raw bytes.
void PrintTo(const TFormatCase& c, std::ostream* out) { *out << c.rate << " Hz " << c.bits << " bit " << c.channels; }

class TFormatFillTest : public TAppTest, public ::testing::WithParamInterface<TFormatCase> {};

TEST_P(TFormatFillTest, FillsTheButtonsFromTheFormat) {
    const TFormatCase c = GetParam();
    TPcmFormat format = TPcmFormat::Make(c.rate, c.bits, c.channels);
    TFormatDialog dialog(AppTestContext(), TFormatDialog::kNewTemplate, format, nullptr);
    for (int id : {105, 106, 107, 108, 112, 113, 114, 115, 116, 117, 118, 119})
        EXPECT_EQ(IsChecked(&dialog, id), id == c.rateButton) << id;
    EXPECT_EQ(Edit(&dialog, 100)->text(), QString::fromLatin1(c.userText));
    EXPECT_EQ(IsChecked(&dialog, 102), c.bits > 8);
    EXPECT_EQ(IsChecked(&dialog, 103), c.bits <= 8);
    EXPECT_EQ(IsChecked(&dialog, 104), c.channels == 2);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New Recording"));
}

INSTANTIATE_TEST_SUITE_P(Formats, TFormatFillTest,
                         ::testing::Values(TFormatCase{44100, 16, 2, 105, ""}, TFormatCase{22050, 8, 1, 106, ""},
                                           TFormatCase{11025, 16, 1, 107, ""},
                                           TFormatCase{48000, 8, 2, 115, ""}, TFormatCase{8000, 16, 1, 112, ""},
                                           TFormatCase{192000, 16, 2, 119, ""},
                                           TFormatCase{37800, 8, 2, 108, "37800"}));

TEST_F(TAppTest, FormatDialogReadsRateBitsAndChannelsAndComputesTheRest) {
    TPcmFormat format = TPcmFormat::Make(44100, 16, 2);
    TFormatDialog dialog(AppTestContext(), TFormatDialog::kExportTemplate, format, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export File Format"));
    SetChecked(&dialog, 108, true);
    Edit(&dialog, 100)->setText("123456789012");  // only 9 characters count
    SetChecked(&dialog, 103, true);
    SetChecked(&dialog, 104, false);
    ClickControl(&dialog, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(format.samplesPerSec, 123456789u);
    EXPECT_EQ(format.bitsPerSample, 8);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.blockAlign, 1);
    EXPECT_EQ(format.avgBytesPerSec, 123456789u);
    EXPECT_EQ(format.formatTag, 1);
}

TEST_F(TAppTest, FormatDialogRefusesARateOfZero) {
    TPcmFormat format = TPcmFormat::Make(22050, 16, 1);
    TFormatDialog dialog(AppTestContext(), TFormatDialog::kNewTemplate, format, nullptr);
    dialog.show();
    SetChecked(&dialog, 108, true);
    Edit(&dialog, 100)->setText("fast");
    ClickControl(&dialog, 1);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(AppTestContext().errors.size(), 1u);
    EXPECT_EQ(format.samplesPerSec, 22050u);
    Edit(&dialog, 100)->setText("8000");
    ClickControl(&dialog, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(format.samplesPerSec, 8000u);
    EXPECT_EQ(format.avgBytesPerSec, 16000u);
}

TEST_F(TDialogTest, PreferencesFillsReadsWritesAndRedrawsOnAChangedFrameRate) {
    NewTake();
    TSampleWindow* window = Frame().SampleWindows().front();
    RunWithDialog(Frame(), 702, "PREFERENCESDIALOG", [](QWidget* d) {
        // New settings show times as h:mm:ss.mmm.
        EXPECT_TRUE(IsChecked(d, 116));
        EXPECT_FALSE(IsChecked(d, 102));
        EXPECT_TRUE(IsChecked(d, 107));
        EXPECT_FALSE(IsChecked(d, 108));
        EXPECT_TRUE(IsChecked(d, 109));
        EXPECT_TRUE(IsChecked(d, 110));
        EXPECT_FALSE(IsChecked(d, 106));
        EXPECT_TRUE(IsChecked(d, 111));
        ClickControl(d, 111);
        auto* levels = FindControl<QSpinBox>(d, 114);
        auto* megabytes = FindControl<QSpinBox>(d, 115);
        ASSERT_TRUE(levels && megabytes);
        EXPECT_EQ(levels->value(), 100);
        EXPECT_EQ(megabytes->value(), 2048);
        levels->setValue(5);
        megabytes->setValue(1);
        ClickControl(d, 103);
        ClickControl(d, 110);
        ClickControl(d, 108);
        ClickControl(d, 106);
        ClickControl(d, 1);
    });
    EXPECT_EQ(Settings().framesPerSecond, 30);
    EXPECT_TRUE(Settings().smpteTime);
    EXPECT_EQ(ReadProfileInt(SettingsPath(), "TAMSO", "TimeFormat", 0), 1);
    EXPECT_EQ(Settings().undo, 0);
    EXPECT_EQ(Settings().directEdit, 1);
    EXPECT_EQ(Settings().realtimeSpectrum, 1);
    EXPECT_EQ(ReadProfileInt(SettingsPath(), "TAMSO", "SMPTE-FramesPerSecond", 0), 30);
    EXPECT_EQ(ReadProfileInt(SettingsPath(), "TAMSO", "DirectEdit", 0), 1);
    EXPECT_EQ(ReadProfileInt(SettingsPath(), "TAMSO", "DitherOnImport", 1), 0);
    EXPECT_EQ(ReadProfileInt(SettingsPath(), "TAMSO", "UndoLevels", 0), 5);
    EXPECT_EQ(ReadProfileInt(SettingsPath(), "TAMSO", "UndoDiskMB", 0), 1);
    // The undo settings reach the open take's undo store.
    EXPECT_FALSE(window->UndoStore().Enabled());
    EXPECT_EQ(window->UndoStore().Levels(), 5u);
    EXPECT_EQ(window->UndoStore().DiskBudget(), 1u << 20);
}

// Counts the paint events of a widget.
class TPaintCounter : public QObject {
public:
    // The filter sees the events before the widget does and returns false, so painting goes on as
    // usual while it is counted.
    explicit TPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

struct TRedrawCase {
    int button;
    bool redraws;
};

void PrintTo(const TRedrawCase& c, std::ostream* out) { *out << "button " << c.button; }

class TPreferencesRedrawTest : public TFrameTest, public ::testing::WithParamInterface<TRedrawCase> {};

TEST_P(TPreferencesRedrawTest, RedrawsOpenWindowsOnlyForRulerRateOrUndo) {
    NewTake();
    QWidget* window = Frame().SampleWindows().front();
    // Paints still pending from opening the window are handled before the counter is attached,
    // otherwise they would count as redraws caused by the dialog.
    QCoreApplication::processEvents();
    TPaintCounter counter(window);
    RunWithDialog(Frame(), 702, "PREFERENCESDIALOG", [](QWidget* d) {
        ClickControl(d, GetParam().button);
        ClickControl(d, 1);
    });
    // Repaints requested with update are only queued, so they have to be processed before the
    // counter is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints > 0, GetParam().redraws);
    // The file is written in every case.
    EXPECT_TRUE(std::filesystem::exists(SettingsPath()));
}

// 106 realtime analyzer, 108 direct edit: no redraw; 103 30 fps, 109 ruler, 110 undo: redraw.
INSTANTIATE_TEST_SUITE_P(Changes, TPreferencesRedrawTest,
                         ::testing::Values(TRedrawCase{106, false}, TRedrawCase{108, false}, TRedrawCase{103, true},
                                           TRedrawCase{109, true}, TRedrawCase{110, true}));

TEST_F(TDialogTest, PreferencesCancelWritesNothing) {
    RunWithDialog(Frame(), 702, "PREFERENCESDIALOG", [](QWidget* d) {
        // Another frame rate is chosen first, so the unchanged 25 shows that cancelling drops a
        // real change.
        ClickControl(d, 101);
        ClickControl(d, 2);
    });
    EXPECT_EQ(Settings().framesPerSecond, 25);
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

TEST_F(TDialogTest, DirectoriesWritesTheFileAlsoWhenCancelled) {
    Settings().temporaryDir = "/var/tmp";
    RunWithDialog(Frame(), 703, "DIRECTORIESDIALOG", [](QWidget* d) {
        EXPECT_EQ(Edit(d, 100)->text(), QStringLiteral("/var/tmp"));
        EXPECT_EQ(Edit(d, 101)->text(), QString());
        Edit(d, 101)->setText("/home/me/Sound");
        ClickControl(d, 2);
    });
    // Cancel drops the typed sound directory, yet the file is written with the settings as they
    // stand, including the temporary directory set before the dialog opened.
    EXPECT_EQ(Settings().defSoundDir, "");
    EXPECT_EQ(ReadProfileString(SettingsPath(), "TAMSO", "TemporaryDir", "?"), "/var/tmp");

    RunWithDialog(Frame(), 703, "DIRECTORIESDIALOG", [](QWidget* d) {
        Edit(d, 101)->setText("/home/me/Sound Takes");
        ClickControl(d, 1);
    });
    EXPECT_EQ(ReadProfileString(SettingsPath(), "TAMSO", "DefSoundDir", "?"), "/home/me/Sound Takes");
}

// The three buttons to click, one from each group, and the values they should store. The band
// buttons 105, 106 and 107 store 1, 2 and 4, so the value is not simply the button's position.
struct TSpectCase {
    int colourButton, accuracyButton, bandButton;
    int16_t colourSet, accuracy, bandWidth;
};

void PrintTo(const TSpectCase& c, std::ostream* out) {
    *out << "buttons " << c.colourButton << " " << c.accuracyButton << " " << c.bandButton;
}

class TSpectTest : public TFrameTest, public ::testing::WithParamInterface<TSpectCase> {};

TEST_P(TSpectTest, ReadsTheThreeGroupsAndDoesNotWriteTheFile) {
    const TSpectCase c = GetParam();
    RunWithDialog(Frame(), 704, "SPECTDIALOG", [&](QWidget* d) {
        // The starting choice is the same for each case. The last case clicks 103 and 105 although
        // they are already checked, which must keep their value of 1.
        EXPECT_TRUE(IsChecked(d, 100));
        EXPECT_TRUE(IsChecked(d, 103));
        EXPECT_TRUE(IsChecked(d, 105));
        ClickControl(d, c.colourButton);
        ClickControl(d, c.accuracyButton);
        ClickControl(d, c.bandButton);
        ClickControl(d, 1);
    });
    EXPECT_EQ(Settings().spectrogramColorSet, c.colourSet);
    EXPECT_EQ(Settings().spectrogramAccuracy, c.accuracy);
    EXPECT_EQ(Settings().spectrogramBandWidth, c.bandWidth);
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

INSTANTIATE_TEST_SUITE_P(Choices, TSpectTest,
                         ::testing::Values(TSpectCase{101, 102, 106, 1, 0, 2}, TSpectCase{100, 104, 107, 0, 2, 4},
                                           TSpectCase{101, 103, 105, 1, 1, 1}));

// Two input and three output devices with names of their own, none of which opens.
class TNamedDevices : public TNoWaveDevices {
public:
    int InputDeviceCount() override { return 2; }
    int OutputDeviceCount() override { return 3; }
    std::string InputDeviceName(int device) override { return "In " + std::to_string(device); }
    std::string OutputDeviceName(int device) override { return "Out " + std::to_string(device); }
};

TEST_F(TDialogTest, DeviceSettingsListsTheDevicesAndDropsAMissingIndex) {
    TNamedDevices devices;
    program_.devices.use = &devices;
    Settings().inputDevice = 1;
    // With three output devices the valid indexes are 0 to 2, so 7 selects nothing in the list and
    // is stored as -1. This happens while the dialog fills its lists, which is why cancelling does
    // not bring the 7 back.
    Settings().outputDevice = 7;
    RunWithDialog(Frame(), 701, "DEVICEDIALOG", [this](QWidget* d) {
        QComboBox* in = FindControl<QComboBox>(d, 100);
        QComboBox* out = FindControl<QComboBox>(d, 101);
        ASSERT_EQ(in->count(), 2);
        ASSERT_EQ(out->count(), 3);
        EXPECT_EQ(in->itemText(1), QStringLiteral("In 1"));
        EXPECT_EQ(out->itemText(2), QStringLiteral("Out 2"));
        EXPECT_EQ(in->currentIndex(), 1);
        EXPECT_EQ(out->currentIndex(), -1);
        // Filling already stored what the lists selected.
        EXPECT_EQ(Settings().outputDevice, -1);
        ClickControl(d, 2);
    });
    EXPECT_EQ(Settings().outputDevice, -1);
    RunWithDialog(Frame(), 701, "DEVICEDIALOG", [](QWidget* d) {
        FindControl<QComboBox>(d, 101)->setCurrentIndex(2);
        ClickControl(d, 1);
    });
    // The input was not touched in the second round and keeps its index 1. Both choices live in
    // memory, as this dialog leaves the settings file unwritten even after OK.
    EXPECT_EQ(Settings().inputDevice, 1);
    EXPECT_EQ(Settings().outputDevice, 2);
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

TEST_F(TDialogTest, AboutShowsThePictureAndEndsWithOk) {
    RunWithDialog(Frame(), 805, "ABOUTDIALOG", [](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("About Tamsora"));
        const QLabel* picture = FindControl<QLabel>(d, 300);
        ASSERT_NE(picture, nullptr);
        // The size is checked on the pixmap itself, so a label without a picture fails here too.
        EXPECT_EQ(picture->pixmap().size(), QSize(358, 133));
        ClickControl(d, 1);
    });
}

}  // namespace
