// Clipping in sight: the volume dialog's peak line follows the typed gain
// and warns before OK, and the clip report of the effect stands in the info
// line and the frame's status strip until the next command.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStatusTipEvent>
#include <QTest>

#include <cmath>
#include <filesystem>

#include "app/sample_window.h"
#include "app/status_strip.h"
#include "app_test_support.h"
#include "ui/effects/slider_field.h"
#include "test_support.h"
#include "widgets/control_names.h"

namespace fs = std::filesystem;

namespace {

using TClippingTest = TFrameTest;

// Types text into the value field with this control number and leaves it with Tab.
void TypeValue(QWidget* dialog, int id, const QString& text) {
    auto* field = FindControl<TSliderField>(dialog, id);
    ASSERT_NE(field, nullptr);
    QApplication::setActiveWindow(dialog);
    field->setFocus();
    QLineEdit* edit = field->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

QString PeakLine(QWidget* dialog) {
    const QLabel* peak = dialog->findChild<QLabel*>(QStringLiteral("peak"));
    return peak ? peak->text() : QStringLiteral("<none>");
}

TEST_F(TClippingTest, VolumeWarnsBeforeOkAndItsClipReportStandsUntilTheNextCommand) {
    // A tone peaking at -11 dBFS.
    TTempDir dir;
    const fs::path file = dir / "quiet.wav";
    std::vector<int16_t> samples(2 * 22050);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(std::lround(9227 * std::sin(2 * M_PI * 441.0 * double(i / 2) / 22050)));
    WriteFileBytes(file, MakeWaveImage(TPcmFormat::Make(22050, 16, 2), samples));
    ASSERT_TRUE(Frame().OpenFile(file));
    TSampleWindow& window = *Frame().SampleWindows().front();
    window.Take().Mark().Set(0, window.Take().Length());

    QString before, at20;
    WhenModal([&](QWidget* dialog) {
        before = PeakLine(dialog);
        TypeValue(dialog, 101, QStringLiteral("5"));
        EXPECT_EQ(PeakLine(dialog).toStdString(),
                  "Peak: -11.0 dBFS, +11.0 dB reaches 0 dBFS; +5.0 dB takes it to -6.0 dBFS");
        TypeValue(dialog, 101, QStringLiteral("20"));
        at20 = PeakLine(dialog);
        ClickControl(dialog, 1);
    });
    Frame().RunCommand(TCommand::Volume);
    EXPECT_EQ(before.toStdString(), "Peak: -11.0 dBFS, +11.0 dB reaches 0 dBFS");
    EXPECT_EQ(at20.toStdString(), "Peak: -11.0 dBFS, +11.0 dB reaches 0 dBFS; +20.0 dB takes it to +9.0 dBFS and clips");

    // The repaint of the changed waveform leaves the report in place.
    window.ComputeWaveformNow();
    QCoreApplication::processEvents();
    const std::string report = window.InfoLine().Text();
    const std::string name = "Volume Adjust: ";
    ASSERT_EQ(report.rfind(name, 0), 0u) << report;
    EXPECT_EQ(Frame().StatusLine().Text(), report);
    // A menu item without help text shows the idle text: the report again.
    QStatusTipEvent tip{QString()};
    QCoreApplication::sendEvent(&Frame(), &tip);
    EXPECT_EQ(Frame().StatusLine().Text(), report);

    // The saved file holds as many samples at full scale as the report counts.
    QApplication::setActiveWindow(&Frame());
    window.setFocus();
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    const std::vector<uint8_t> bytes = ReadFileBytes(file);
    uint64_t full = 0;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
        const int16_t s = int16_t(bytes[i] | bytes[i + 1] << 8);
        full += s == 32767 || s == -32768;
    }
    EXPECT_GT(full, 10000u);
    EXPECT_EQ(report.substr(name.size(), report.find(' ', name.size()) - name.size()), std::to_string(full)) << report;

    // The next command (View All, Shift+A) ends it.
    QTest::keyClick(&window, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(window.InfoLine().Text(), "22050 Hz, Stereo, 16 Bits");
    EXPECT_EQ(Frame().StatusLine().Text(), "Tamsora");
}

// The peak measurement's progress text goes when the dialog is cancelled.
TEST_F(TClippingTest, CancelledVolumeLeavesNoProgressTextBehind) {
    TTempDir dir;
    const fs::path file = dir / "ramp.wav";
    WriteFileBytes(file, MakeWaveImage(TPcmFormat::Make(22050, 16, 2), RampSamples(22050, 2)));
    ASSERT_TRUE(Frame().OpenFile(file));
    TSampleWindow& window = *Frame().SampleWindows().front();
    window.Take().Mark().Set(0, window.Take().Length());
    std::string during;
    WhenModal([&](QWidget* dialog) {
        during = window.InfoLine().Text();
        ClickControl(dialog, 2);
    });
    Frame().RunCommand(TCommand::Volume);
    EXPECT_EQ(during, "Scanning peak - 100% done");
    EXPECT_EQ(window.InfoLine().Text(), "22050 Hz, Stereo, 16 Bits");
}

}  // namespace
