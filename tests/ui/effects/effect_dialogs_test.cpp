#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <functional>

#include "widgets/control_names.h"
#include "app_test_support.h"
#include "core/sample.h"
#include "effects/delay.h"
#include "effects/effect_descriptor.h"
#include "effects/effect_settings.h"
#include "effects/equalizer.h"
#include "effects/level.h"
#include "effects/timescale.h"
#include "keyboard_pass.h"
#include "ui/effects/effect_dialogs.h"
#include "ui/effects/equalizer_dialog.h"
#include "ui/effects/slider_field.h"
#include "test_support.h"

namespace {

struct TSliderCase {
    int id, minimum, maximum, position;
    int textId;  // 0: none
    const char* text;
};

class TEffectDialogTest : public TAppTest {
protected:
    TEffectParameters Parameters() { return TEffectParameters{kept, equalizer}; }

    // Scroll ranges, first positions and value texts as the dialog shows them.
    static void ExpectSliders(const QWidget& dialog, std::initializer_list<TSliderCase> cases) {
        for (const TSliderCase& c : cases) {
            const QSlider* bar = FindControl<QSlider>(&dialog, c.id);
            ASSERT_NE(bar, nullptr) << c.id;
            EXPECT_EQ(bar->minimum(), c.minimum) << c.id;
            EXPECT_EQ(bar->maximum(), c.maximum) << c.id;
            EXPECT_EQ(bar->value(), c.position) << c.id;
            EXPECT_EQ(bar->singleStep(), 1);
            EXPECT_EQ(bar->pageStep(), 10);
            if (c.textId) {
                EXPECT_EQ(Text(dialog, c.textId), QString::fromUtf8(c.text)) << c.textId;
            }
        }
    }
    static QString Text(const QWidget& dialog, int id) { return ControlText(&dialog, id); }
    static void Move(QWidget& dialog, int id, int position) {
        FindControl<QSlider>(&dialog, id)->setValue(position);
    }
    static void Ok(QWidget& dialog) { ClickControl(&dialog, 1); }
    static int Position(const QWidget& dialog, int id) { return FindControl<QSlider>(&dialog, id)->value(); }

    TEffectSettings kept;
    TEqualizerSettings equalizer;
    TEffectParameters params{kept, equalizer};
};

TEST_F(TEffectDialogTest, VolumeAtThirtyDecibelsGivesThreeThousandPercent) {
    TEffectParameters p = Parameters();
    TVolumeDialog dialog(p, nullptr);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("VOLUMEDIALOG"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Adjust Volume"));
    ExpectSliders(dialog, {{100, -60, 60, 0, 101, "0.0"}});
    Move(dialog, 100, 60);
    EXPECT_EQ(Text(dialog, 101), QStringLiteral("30.0"));
    Ok(dialog);
    EXPECT_EQ(VolumePercent(p.volumeFactor), 3162);
    TVolumeDialog again(p, nullptr);
    ExpectSliders(again, {{100, -60, 60, 0, 101, "0.0"}});  // fixed, not kept
    Move(again, 100, -1);
    Ok(again);
    EXPECT_EQ(VolumePercent(p.volumeFactor), 94);
}

TEST_F(TEffectDialogTest, CompressorConfirmedUnchangedGivesMinusTenDecibelsAndHalf) {
    TEffectParameters p = Parameters();
    TCompressorDialog dialog(p, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Compressor"));
    ExpectSliders(dialog, {{101, -120, 0, -20, 107, "-10.0"}});
    EXPECT_EQ(Checked(&dialog, 102), 1);
    Ok(dialog);
    EXPECT_NEAR(p.threshold, std::pow(10.0, -0.5), 1e-6);
    EXPECT_EQ(p.ratio, 0.5f);
    TCompressorDialog infinite(p, nullptr);
    SetChecked(&infinite, 106, true);
    Ok(infinite);
    EXPECT_EQ(p.ratio, 0.0f);
}

TEST_F(TEffectDialogTest, EchoShowsTheKeptDelayAndFeedbackAgain) {
    TEchoDialog dialog(params, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Echo"));
    ExpectSliders(dialog, {{101, 1, 200, 20, 104, "200"}, {102, 0, 100, 50, 105, "50"}});
    Move(dialog, 101, 1);
    Move(dialog, 102, 75);
    EXPECT_EQ(Text(dialog, 104), QStringLiteral("10"));
    Ok(dialog);
    EXPECT_EQ(EchoFrames(44100, kept.echoDelay), 441u);
    EXPECT_EQ(kept.echoFeedback, 75);
    TEchoDialog again(params, nullptr);
    ExpectSliders(again, {{101, 1, 200, 1, 104, "10"}, {102, 0, 100, 75, 105, "75"}});
}

TEST_F(TEffectDialogTest, CancelChangesNoKeptSetting) {
    TEchoDialog dialog(params, nullptr);
    Move(dialog, 101, 7);
    ClickControl(&dialog, 2);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(kept.echoDelay, 0.2f);
}

TEST_F(TEffectDialogTest, FlangerConfirmedUnchangedGivesFortyFourFramesAtOneHertz) {
    TFlangerDialog dialog(params, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Flanger"));
    ExpectSliders(dialog, {{101, 1, 50, 10, 103, "1.0"}, {100, 1, 100, 10, 102, "1.0"}});
    Ok(dialog);
    EXPECT_EQ(FlangerFrames(44100, kept.flangerDelay), 44u);
    EXPECT_EQ(kept.flangerFrequency, 1.0f);
}

TEST_F(TEffectDialogTest, ChorusConfirmedUnchangedGivesElevenFramesAtHalfTheRate) {
    kept.chorusVolume = 3;  // not shown again: the dialog starts at its fixed positions
    TChorusDialog dialog(params, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Chorus"));
    ExpectSliders(dialog,
                  {{101, 3, 50, 5, 103, "0.5"}, {100, 10, 100, 50, 102, "5.0"}, {104, 0, 100, 100, 105, "100"}});
    Ok(dialog);
    EXPECT_EQ(ChorusFrames(22050, kept.chorusDelay), 11u);
    EXPECT_EQ(kept.chorusFrequency, 5.0f);
    EXPECT_EQ(kept.chorusVolume, 100);
}

TEST_F(TEffectDialogTest, StereoEnhancementKeepsItsDelaysAndStartsAtMinusSixDecibels) {
    TStereoEnhanceDialog dialog(params, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Stereo Enhancement"));
    ExpectSliders(dialog, {{100, 0, 100, 30, 0, ""}, {101, 0, 100, 50, 0, ""}, {102, -120, 0, -12, 103, "-6.0"}});
    Ok(dialog);
    EXPECT_EQ(kept.stereoLeftDelay, 30);
    EXPECT_EQ(kept.stereoRightDelay, 50);
    EXPECT_NEAR(kept.stereoGain, std::pow(10.0, -0.3), 1e-6);
    Move(dialog, 100, 70);
    Move(dialog, 102, -40);
    Ok(dialog);
    TStereoEnhanceDialog again(params, nullptr);
    ExpectSliders(again, {{100, 0, 100, 70, 0, ""}, {101, 0, 100, 50, 0, ""}, {102, -120, 0, -12, 103, "-6.0"}});
}

TEST_F(TEffectDialogTest, FadeAfterStartIsOutAndExponentialAndIsShownAgain) {
    TFadeDialog dialog(params, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Fade"));
    EXPECT_EQ(Checked(&dialog, 103), 1);
    EXPECT_EQ(Checked(&dialog, 101), 1);
    Ok(dialog);
    EXPECT_EQ(kept.fadeDirection, 1);
    EXPECT_FALSE(kept.fadeLinear);
    SetChecked(&dialog, 102, true);
    SetChecked(&dialog, 100, true);
    Ok(dialog);
    EXPECT_EQ(kept.fadeDirection, 0);
    EXPECT_TRUE(kept.fadeLinear);
    TFadeDialog again(params, nullptr);
    EXPECT_EQ(Checked(&again, 102), 1);
    EXPECT_EQ(Checked(&again, 100), 1);
}

TEST_F(TEffectDialogTest, MixStartsBothVolumesAtMinusSixDecibels) {
    TMixDialog dialog(kept, nullptr);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("MIXDIALOG"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Mix Volumes"));
    ExpectSliders(dialog, {{100, -40, 0, -12, 102, "-6.0"}, {101, -40, 0, -12, 103, "-6.0"}});
    Move(dialog, 101, 0);
    EXPECT_EQ(Text(dialog, 103), QStringLiteral("0.0"));
    Ok(dialog);
    EXPECT_NEAR(kept.mixTakeVolume, 0.501, 1e-3);
    EXPECT_EQ(kept.mixClipboardVolume, 1.0f);
}

struct TTransposeCase {
    int interval;
    bool up;
    int fine;
    float ratio;
};

TEST_F(TEffectDialogTest, TransposeRatiosFromIntervalDirectionAndFineTune) {
    const TTransposeCase cases[] = {{7, true, 0, 1.4983f}, {7, false, 0, 0.6674f}, {0, true, 50, 1.0595f},
                                    {0, true, 0, 1.0f},    {12, false, 0, 0.5f}};
    for (const TTransposeCase& c : cases) {
        TTransposeDialog dialog(params, nullptr);
        EXPECT_EQ(dialog.objectName(), QStringLiteral("PITCHDIALOG"));
        QComboBox* list = FindControl<QComboBox>(&dialog, 100);
        ASSERT_EQ(list->count(), 13);
        EXPECT_EQ(list->currentText(), QStringLiteral("Prime"));
        EXPECT_EQ(Checked(&dialog, 103), 1);
        ExpectSliders(dialog, {{101, -50, 50, 0, 0, ""}});
        list->setCurrentIndex(c.interval);
        SetChecked(&dialog, c.up ? 103 : 104, true);
        Move(dialog, 101, c.fine);
        Ok(dialog);
        EXPECT_NEAR(kept.transposeRatio, c.ratio, 1e-4) << c.interval << (c.up ? " up " : " down ") << c.fine;
    }
}

TEST_F(TEffectDialogTest, TransposeFineTuneCentresAndCheckBoxesAreKept) {
    TTransposeDialog dialog(params, nullptr);
    EXPECT_EQ(Checked(&dialog, 105), 0);
    EXPECT_EQ(Checked(&dialog, 106), 0);
    Move(dialog, 101, 33);
    ClickControl(&dialog, 102);
    EXPECT_EQ(FindControl<QSlider>(&dialog, 101)->value(), 0);
    SetChecked(&dialog, 105, true);
    SetChecked(&dialog, 106, true);
    Ok(dialog);
    EXPECT_TRUE(kept.lowPass);
    EXPECT_TRUE(kept.maintainDuration);
    TTransposeDialog again(params, nullptr);
    EXPECT_EQ(Checked(&again, 105), 1);
    EXPECT_EQ(Checked(&again, 106), 1);
}

TEST_F(TEffectDialogTest, TimeStretchShowsTheNewDurationOfTheMarkedRange) {
    TTempDir dir;
    auto take = MakeTake(dir.Path(), TPcmFormat::Make(44100, 16, 1), std::vector<int16_t>(44100, 0));
    TTimeStretchDialog dialog(params, *take, TTimeFormat::Smpte(25), nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Time Stretch"));
    ExpectSliders(dialog, {{100, 30, 200, 100, 101, "100"}});
    EXPECT_EQ(Text(dialog, 102), QStringLiteral("New duration : 00:00:01:00"));
    Move(dialog, 100, 150);
    EXPECT_EQ(Text(dialog, 101), QStringLiteral("150"));
    EXPECT_EQ(Text(dialog, 102), QStringLiteral("New duration : 00:00:01:12"));
    Ok(dialog);
    EXPECT_EQ(kept.stretchFactor, 1.5f);
}

class TReverbDialogTest : public TEffectDialogTest {
protected:
    std::filesystem::path Algorithms() const { return std::filesystem::path(TAMSORA_SOURCE_RESOURCES) / "reverb"; }
};

TEST_F(TReverbDialogTest, ListsTheAlgorithmsAndPreselectsConcertHallOne) {
    TEffectParameters p = Parameters();
    TReverbDialog dialog(AppTestContext(), p, Algorithms(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Reverb"));
    ExpectSliders(dialog, {{100, 3, 150, 15, 200, "1.5"}, {101, 0, 100, 30, 201, "30"}});
    QComboBox* list = FindControl<QComboBox>(&dialog, 102);
    ASSERT_GE(list->count(), 2);
    EXPECT_TRUE(list->currentText().startsWith(QStringLiteral("Concert hall 1"), Qt::CaseInsensitive));
    EXPECT_EQ(p.reverbDirectory, Algorithms());
    const int other = list->currentIndex() == 0 ? 1 : 0;
    list->setCurrentIndex(other);
    Move(dialog, 100, 40);
    Move(dialog, 101, 55);
    Ok(dialog);
    EXPECT_EQ(kept.reverbAlgorithm, other);
    EXPECT_EQ(kept.reverbTime, 4.0f);
    EXPECT_EQ(kept.reverbLevel, 0.55f);
    TReverbDialog again(AppTestContext(), p, Algorithms(), nullptr);
    EXPECT_EQ(FindControl<QComboBox>(&again, 102)->currentIndex(), other);
    ExpectSliders(again, {{100, 3, 150, 40, 200, "4.0"}, {101, 0, 100, 55, 201, "55"}});
    EXPECT_TRUE(AppTestContext().errors.empty());
}

TEST_F(TReverbDialogTest, WithoutAlgorithmFilesItSaysSoAndEndsCancelled) {
    TTempDir empty;
    TEffectParameters p = Parameters();
    TReverbDialog dialog(AppTestContext(), p, empty.Path(), nullptr);
    EXPECT_EQ(AppTestContext().errors, std::vector<std::string>{"Cannot find any files containing reverb algorithms."});
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(kept.reverbAlgorithm, -1);
}

// Every effect dialog, worked with the keyboard alone.
TEST_F(TEffectDialogTest, EveryDialogWorksFromTheKeyboard) {
    TTempDir dir;
    auto take = MakeTake(dir.Path(), TPcmFormat::Make(44100, 16, 1), std::vector<int16_t>(100, 0));
    const std::vector<std::function<std::unique_ptr<QDialog>()>> dialogs = {
        [&] { return std::make_unique<TVolumeDialog>(params, nullptr); },
        [&] { return std::make_unique<TCompressorDialog>(params, nullptr); },
        [&] { return std::make_unique<TEchoDialog>(params, nullptr); },
        [&] { return std::make_unique<TFlangerDialog>(params, nullptr); },
        [&] { return std::make_unique<TChorusDialog>(params, nullptr); },
        [&] { return std::make_unique<TStereoEnhanceDialog>(params, nullptr); },
        [&] { return std::make_unique<TFadeDialog>(params, nullptr); },
        [&] { return std::make_unique<TTransposeDialog>(params, nullptr); },
        [&] { return std::make_unique<TTimeStretchDialog>(params, *take, TTimeFormat::Clock(), nullptr); },
        [&] { return std::make_unique<TNormalizeDialog>(params, nullptr); },
        [&] { return std::make_unique<TLoudnessDialog>(params, nullptr); },
        [&] { return std::make_unique<TMixDialog>(kept, nullptr); },
        [&] { return std::make_unique<TEqualizerDialog>(AppTestContext(), params, 44100, nullptr); },
        [&] {
            return std::make_unique<TReverbDialog>(
                AppTestContext(), params, std::filesystem::path(TAMSORA_SOURCE_RESOURCES) / "reverb", nullptr);
        },
    };
    for (const auto& make : dialogs) {
        const std::unique_ptr<QDialog> dialog = make();
        ExpectKeyboardPass(*dialog);
    }
}

// Every slider of the effect dialogs has its value field, in its unit,
// and the two follow each other both ways.
TEST_F(TEffectDialogTest, EverySliderHasAValueFieldKeptInStepBothWays) {
    TTempDir dir;
    auto take = MakeTake(dir.Path(), TPcmFormat::Make(44100, 16, 1), std::vector<int16_t>(100, 0));
    std::vector<std::unique_ptr<TEffectDialog>> dialogs;
    dialogs.push_back(std::make_unique<TVolumeDialog>(params, nullptr));
    dialogs.push_back(std::make_unique<TCompressorDialog>(params, nullptr));
    dialogs.push_back(std::make_unique<TEchoDialog>(params, nullptr));
    dialogs.push_back(std::make_unique<TFlangerDialog>(params, nullptr));
    dialogs.push_back(std::make_unique<TChorusDialog>(params, nullptr));
    dialogs.push_back(std::make_unique<TStereoEnhanceDialog>(params, nullptr));
    dialogs.push_back(std::make_unique<TTransposeDialog>(params, nullptr));
    dialogs.push_back(std::make_unique<TTimeStretchDialog>(params, *take, TTimeFormat::Smpte(25), nullptr));
    dialogs.push_back(std::make_unique<TNormalizeDialog>(params, nullptr));
    dialogs.push_back(std::make_unique<TMixDialog>(kept, nullptr));
    dialogs.push_back(std::make_unique<TEqualizerDialog>(AppTestContext(), params, 44100, nullptr));
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        const auto fields = dialog->findChildren<TSliderField*>();
        int bars = 0;
        for (const QSlider* bar : dialog->findChildren<QSlider*>())
            bars += bar->objectName().startsWith(QStringLiteral("id"));
        EXPECT_EQ(fields.size(), bars);
        for (const TSliderField* field : fields) EXPECT_FALSE(field->suffix().trimmed().isEmpty());
    }

    // Right and Up raise the value that the slider's field shows, Left and
    // Down lower it, on every slider of every dialog.
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        const auto fields = dialog->findChildren<TSliderField*>();
        const auto fieldSum = [&] {
            double sum = 0;
            for (const TSliderField* field : fields) sum += field->value();
            return sum;
        };
        for (QSlider* bar : dialog->findChildren<QSlider*>()) {
            if (!bar->objectName().startsWith(QStringLiteral("id"))) continue;
            bar->setValue((bar->minimum() + bar->maximum()) / 2);
            for (const auto& [key, sign] : {std::pair{Qt::Key_Right, 1}, {Qt::Key_Up, 1}, {Qt::Key_PageUp, 1},
                                            {Qt::Key_Left, -1}, {Qt::Key_Down, -1}, {Qt::Key_PageDown, -1}}) {
                const double before = fieldSum();
                QTest::keyClick(bar, key);
                EXPECT_GT(sign * (fieldSum() - before), 0) << bar->objectName().toStdString() << " key " << key;
            }
        }
    }

    TEchoDialog echo(params, nullptr);
    auto* delay = FindControl<TSliderField>(&echo, 104);
    EXPECT_EQ(delay->suffix(), QStringLiteral(" ms"));
    EXPECT_EQ(delay->minimum(), 10);
    EXPECT_EQ(delay->maximum(), 2000);
    Move(echo, 101, 7);
    EXPECT_EQ(delay->text(), QStringLiteral("70 ms"));
    delay->setValue(1500);
    EXPECT_EQ(Position(echo, 101), 150);
    // A typed value between two positions goes to the nearer one.
    delay->findChild<QLineEdit*>()->setText(QStringLiteral("16"));
    delay->interpretText();
    EXPECT_EQ(Position(echo, 101), 2);
    EXPECT_EQ(delay->text(), QStringLiteral("20 ms"));

    // The equalizer's fields count decibels the way up (the sliders count negated half decibels).
    TEqualizerDialog equalizer(AppTestContext(), params, 44100, nullptr);
    FindControl<TSliderField>(&equalizer, 302)->setValue(6.0);
    EXPECT_EQ(Position(equalizer, 102), -12);
    Move(equalizer, 600, 3);
    EXPECT_EQ(Text(equalizer, 601), QStringLiteral("-3"));
    EXPECT_EQ(FindControl<TSliderField>(&equalizer, 601)->suffix(), QStringLiteral(" dB"));
}

}  // namespace
