#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <fstream>
#include <sstream>

#include "widgets/control_names.h"
#include "app_test_support.h"
#include "file_dialog_support.h"
#include "core/profile.h"
#include "effects/effect_descriptor.h"
#include "effects/effect_settings.h"
#include "ui/effects/equalizer_dialog.h"
#include "ui/effects/slider_field.h"
#include "test_support.h"

namespace {

// Records the questions asked, answering them from the script.
class TQuestionRecorder : public TRecordingQtContext {
public:
    std::vector<std::string> questions;
    TAnswer Ask(const std::string& question, bool withCancel) override {
        questions.push_back(question);
        return TRecordingQtContext::Ask(question, withCancel);
    }
};

class TEqualizerDialogTest : public TAppTest {
protected:
    QSlider* Slider(QWidget& dialog, int id) { return FindControl<QSlider>(&dialog, id); }
    QString Text(QWidget& dialog, int id) { return ControlText(&dialog, id); }
    QLineEdit* Centre(QWidget& dialog, int band) { return FindControl<QLineEdit>(&dialog, 200 + band); }
    QComboBox* Bandwidth(QWidget& dialog, int band) { return FindControl<QComboBox>(&dialog, 500 + band); }
    // A file dialog answered with path, accepted.
    static void ChooseInFileDialog(const std::filesystem::path& path) {
        WhenModal([path](QWidget* widget) { EXPECT_TRUE(AcceptFileDialog(widget, path)); });
    }

    TEffectSettings kept;
    TEqualizerSettings equalizer;
    TEffectParameters parameters{kept, equalizer};
    TTempDir dir;
};

TEST_F(TEqualizerDialogTest, FilledFromTheKeptSettings) {
    equalizer.bands[2].position = -12;
    equalizer.bands[3].bandwidth = 1.2f;  // not in the list
    TEqualizerDialog dialog(AppTestContext(), parameters, 22050, nullptr);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("EQUALIZERDIALOG"));
    const char* centres[] = {"100", "300", "1000", "2000", "5000", "10000"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Slider(dialog, 100 + i)->minimum(), -30);
        EXPECT_EQ(Slider(dialog, 100 + i)->maximum(), 30);
        EXPECT_EQ(Centre(dialog, i)->text(), QString::fromLatin1(centres[i]));
        EXPECT_EQ(Bandwidth(dialog, i)->count(), 13);
    }
    EXPECT_EQ(Slider(dialog, 102)->value(), -12);
    EXPECT_EQ(Text(dialog, 302), QStringLiteral("6.0"));
    EXPECT_EQ(Text(dialog, 300), QStringLiteral("0.0"));
    EXPECT_EQ(Bandwidth(dialog, 0)->currentText(), QStringLiteral("1.0"));
    EXPECT_EQ(Bandwidth(dialog, 3)->currentIndex(), -1);
    EXPECT_EQ(Slider(dialog, 600)->minimum(), -15);
    EXPECT_EQ(Slider(dialog, 600)->maximum(), 15);
    EXPECT_EQ(Text(dialog, 601), QStringLiteral("0"));
    const auto labels = dialog.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "Overall"; }));
    const char* frequencies[] = {"11 Hz", "110 Hz", "1102 Hz", "11025 Hz"};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Text(dialog, 801 + k), QString::fromLatin1(frequencies[k]));
    EXPECT_EQ(Text(dialog, 900), QStringLiteral("15 dB"));
    EXPECT_EQ(Text(dialog, 901), QStringLiteral("0 dB"));
    EXPECT_EQ(Text(dialog, 902), QStringLiteral("-15 dB"));
}

TEST_F(TEqualizerDialogTest, FlatSettingWithTenDecibelsOverallLiesAtSevenTenths) {
    TEqualizerDialog dialog(AppTestContext(), parameters, 44100, nullptr);
    Slider(dialog, 600)->setValue(-10);
    EXPECT_EQ(Text(dialog, 601), QStringLiteral("10"));
    EXPECT_EQ(Text(dialog, 900), QStringLiteral("25 dB"));
    EXPECT_EQ(Text(dialog, 902), QStringLiteral("-25 dB"));
    for (double x : {0.0, 0.3, 0.7, 1.0}) EXPECT_NEAR(dialog.ResponseAt(x), 0.7, 1e-4) << x;
}

TEST_F(TEqualizerDialogTest, BoostedBandRaisesTheCurveAtItsCentre) {
    TEqualizerDialog dialog(AppTestContext(), parameters, 44100, nullptr);
    Slider(dialog, 102)->setValue(-30);  // +15 dB at 1000 Hz
    // x of 1000 Hz: 10^(3x) × 44100 ÷ 2000 = 1000.
    const double centre = std::log10(1000 / 22.05) / 3;
    EXPECT_NEAR(dialog.ResponseAt(centre), 1.0, 0.02);
    EXPECT_NEAR(dialog.ResponseAt(0), 0.5, 0.02);
    Centre(dialog, 2)->setText(QStringLiteral("100"));  // typing moves the band
    EXPECT_LT(dialog.ResponseAt(centre), 0.8);
}

TEST_F(TEqualizerDialogTest, PlotDrawsTheCurveOnASunkenField) {
    TEqualizerDialog dialog(AppTestContext(), parameters, 44100, nullptr);
    QWidget* plot = FindControl<QWidget>(&dialog, 800);
    ASSERT_NE(plot, nullptr);
    const QImage image = plot->grab().toImage();
    const int right = image.width(), bottom = image.height();
    ASSERT_GT(right, 100);
    const int y = int((bottom - 2) * (1 - 0.5) + 1);  // the flat curve, half way up
    for (int x : {1, 100, right - 2}) EXPECT_EQ(image.pixel(x, y), qRgb(0, 0, 0)) << x;
    EXPECT_EQ(image.pixel(100, y + 10), qRgb(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(image.pixel(0, 50), qRgb(100, 100, 100));
    EXPECT_EQ(image.pixel(right - 1, 50), qRgb(255, 255, 255));
}

TEST_F(TEqualizerDialogTest, OkKeepsTheBandsAndGivesTheLinearGains) {
    equalizer.bands[4].bandwidth = 1.2f;
    TEqualizerDialog dialog(AppTestContext(), parameters, 44100, nullptr);
    Slider(dialog, 100)->setValue(-12);
    Slider(dialog, 101)->setValue(30);
    Slider(dialog, 600)->setValue(-6);
    Centre(dialog, 0)->setText(QStringLiteral("440 Hz"));
    Bandwidth(dialog, 1)->setCurrentIndex(11);
    ClickControl(&dialog, 1);
    EXPECT_NEAR(parameters.equalizerGains[0], 1.995, 1e-3);
    EXPECT_NEAR(parameters.equalizerGains[1], std::pow(10.0, -0.75), 1e-6);
    EXPECT_EQ(parameters.equalizerGains[2], 1.0f);
    EXPECT_EQ(equalizer.bands[0].position, -12);
    EXPECT_EQ(equalizer.bands[0].centre, 440);
    EXPECT_EQ(equalizer.bands[1].bandwidth, 2.5f);
    EXPECT_EQ(equalizer.bands[4].bandwidth, 1.2f);  // no selection keeps the band's bandwidth
    EXPECT_NEAR(equalizer.overallGain, std::pow(10.0, 0.3), 1e-5);
    TEqualizerDialog again(AppTestContext(), parameters, 44100, nullptr);
    EXPECT_EQ(Slider(again, 600)->value(), -6);
}

// Up raises a band's gain, as the handle moves up.
TEST_F(TEqualizerDialogTest, UpRaisesABand) {
    TEqualizerDialog dialog(AppTestContext(), parameters, 44100, nullptr);
    dialog.show();
    for (const int id : {103, 600}) {
        QSlider* slider = Slider(dialog, id);
        const double before = Text(dialog, id == 600 ? 601 : id + 200).toDouble();
        QTest::keyClick(slider, Qt::Key_Up);
        EXPECT_GT(Text(dialog, id == 600 ? 601 : id + 200).toDouble(), before) << id;
    }
}

TEST_F(TEqualizerDialogTest, ResetPutsEveryControlBack) {
    TEqualizerDialog dialog(AppTestContext(), parameters, 44100, nullptr);
    Slider(dialog, 103)->setValue(20);
    Slider(dialog, 600)->setValue(7);
    Centre(dialog, 5)->setText(QStringLiteral("1"));
    Bandwidth(dialog, 5)->setCurrentIndex(0);
    ClickControl(&dialog, 400);
    EXPECT_EQ(Slider(dialog, 103)->value(), 0);
    EXPECT_EQ(Text(dialog, 303), QStringLiteral("0.0"));
    EXPECT_EQ(Slider(dialog, 600)->value(), 0);
    EXPECT_EQ(Centre(dialog, 5)->text(), QStringLiteral("10000"));
    EXPECT_EQ(Bandwidth(dialog, 5)->currentText(), QStringLiteral("1.0"));
    EXPECT_EQ(equalizer.bands[3].position, 0);  // kept settings change only on OK
}

TEST_F(TEqualizerDialogTest, SaveAndLoadRoundTripThroughTheFileDialogs) {
    const auto file = dir / "boost.EQ";
    {
        TEqualizerDialog dialog(AppTestContext(), parameters, 44100, nullptr);
        Slider(dialog, 100)->setValue(-12);  // +6 dB
        Centre(dialog, 0)->setText(QStringLiteral("440"));
        Bandwidth(dialog, 0)->setCurrentIndex(7);  // "1.5"
        ChooseInFileDialog(file);
        ClickControl(&dialog, 701);
    }
    TProfile profile(file);
    profile.Load();
    EXPECT_EQ(profile.GetSignedInt("Tamsora", "Volume0", 99), -12);
    EXPECT_EQ(profile.GetString("Tamsora", "CenterFreq0", ""), "440");
    EXPECT_EQ(profile.GetInt("Tamsora", "BandWidth0", 0), 1500);
    EXPECT_EQ(profile.GetInt("Tamsora", "BandWidth5", 0), 1000);

    TEqualizerDialog dialog(AppTestContext(), parameters, 44100, nullptr);
    ChooseInFileDialog(file);
    ClickControl(&dialog, 700);
    EXPECT_EQ(Slider(dialog, 100)->value(), -12);
    EXPECT_EQ(Text(dialog, 300), QStringLiteral("6.0"));
    EXPECT_EQ(Centre(dialog, 0)->text(), QStringLiteral("440"));
    EXPECT_EQ(Bandwidth(dialog, 0)->currentText(), QStringLiteral("1.5"));
    ClickControl(&dialog, 2);
    // Load stored the file's bands at once, Cancel or not.
    EXPECT_EQ(equalizer.bands[0].position, -12);
    EXPECT_EQ(equalizer.bands[0].centre, 440);
    EXPECT_EQ(equalizer.bands[0].bandwidth, 1.5f);
}

TEST_F(TEqualizerDialogTest, SavingOverAnExistingFileAsksFirst) {
    TQuestionRecorder recorder;
    const auto file = dir / "old.eq";
    std::ofstream(file) << "[Tamsora]\nVolume0=4\n";
    TEqualizerDialog dialog(recorder, parameters, 44100, nullptr);
    Slider(dialog, 100)->setValue(-20);
    recorder.answers = {TAnswer::No};
    EXPECT_FALSE(dialog.Save(file));
    EXPECT_EQ(recorder.questions, std::vector<std::string>{"OLD.EQ already exists.  Overwrite?"});
    EXPECT_EQ(ReadEqualizerFile(file)[0].position, 4);
    recorder.answers = {TAnswer::Yes};
    EXPECT_TRUE(dialog.Save(file));
    EXPECT_EQ(ReadEqualizerFile(file)[0].position, -20);
}

TEST_F(TEqualizerDialogTest, LoadOfAFileWithoutKeys) {
    const auto file = dir / "empty.EQ";
    std::ofstream(file) << "[Tamsora]\n";
    TEqualizerDialog dialog(AppTestContext(), parameters, 44100, nullptr);
    Slider(dialog, 100)->setValue(-20);
    dialog.Load(file);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Slider(dialog, 100 + i)->value(), 0);
        EXPECT_EQ(Centre(dialog, i)->text(), QStringLiteral("5000"));
        EXPECT_EQ(Bandwidth(dialog, i)->currentText(), QStringLiteral("1.0"));
    }
}

// The peak line says what the largest boost of the bands makes of the
// marked range's peak, and warns before OK when it clips.
TEST_F(TEqualizerDialogTest, PeakLineWarnsWhenTheBoostClips) {
    parameters.peak = 23197;  // -3 dBFS
    TEqualizerDialog dialog(AppTestContext(), parameters, 44100, nullptr);
    const QLabel* peak = dialog.findChild<QLabel*>(QStringLiteral("peak"));
    ASSERT_NE(peak, nullptr);
    EXPECT_EQ(peak->text(), QStringLiteral("Peak: -3.0 dBFS, +3.0 dB reaches 0 dBFS"));
    // +2 dB in one band stays below full scale; +6 dB goes past it.
    FindControl<TSliderField>(&dialog, 302)->setValue(2.0);
    EXPECT_TRUE(peak->text().endsWith(QStringLiteral("dBFS"))) << peak->text().toStdString();
    EXPECT_FALSE(peak->font().bold());
    FindControl<TSliderField>(&dialog, 302)->setValue(6.0);
    EXPECT_TRUE(peak->text().endsWith(QStringLiteral("and clips"))) << peak->text().toStdString();
    EXPECT_TRUE(peak->font().bold());
}


}  // namespace
