// The plug-in list and the dialog built from a plug-in's controls, offscreen;
// and Effects > Plug-ins through both with a real plug-in.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTreeWidget>

#include "widgets/control_names.h"
#include "app/sample_window.h"
#include "audio/audio_devices.h"
#include "app_test_support.h"
#include "view/menu_table.h"
#include "core/profile.h"
#include "core/sample.h"
#include "effects/effect_commands.h"
#include "view/settings.h"
#include "effects/plugin_catalog.h"
#include "ui/effects/effect_menu.h"
#include "ui/effects/plugin_dialog.h"
#include "ui/effects/plugin_list_dialog.h"
#include "ui/effects/preview_controls.h"
#include "plugin_dirs.h"
#include "test_support.h"

namespace {

TPluginPort Port(const std::string& key, uint32_t flags, float lo, float hi, float def, const std::string& unit = "") {
    TPluginPort port;
    port.key = key;
    port.name = key + " control";
    port.flags = flags | kPortHasMinimum | kPortHasMaximum | kPortHasDefault;
    port.minimum = lo;
    port.maximum = hi;
    port.defaultValue = def;
    port.unit = unit;
    return port;
}

TPluginInfo Limiter() {
    TPluginInfo info;
    info.id = "urn:example:limiter";
    info.name = "Example Limiter";
    info.maker = "Example";
    info.audioPorts = 2;
    TPluginPort mode = Port("mode", kPortEnumeration | kPortInteger, 0, 2, 1);
    mode.scalePoints = {{0, "Auto"}, {1, "MIDI"}, {2, "Manual"}};
    info.controls = {Port("gain", 0, -70, 70, 0, "dB"),         Port("release", kPortLogarithmic, 0.001f, 1, 0.01f),
                     Port("cutoff", kPortSampleRate, 0, 0.5f, 0.25f), Port("enable", kPortToggled, 0, 1, 1),
                     mode,                                        Port("steps", kPortInteger, 0, 16, 3)};
    return info;
}

template <class T>
T* Control(QWidget* dialog, const char* kind, const char* key) {
    T* control = dialog->findChild<T*>(QString::fromLatin1(kind) + ':' + QString::fromLatin1(key));
    EXPECT_NE(control, nullptr) << kind << ":" << key;
    return control;
}

class TPluginDialogTest : public TAppTest {};

TEST_F(TPluginDialogTest, ControlsFollowThePortRanges) {
    TPluginDialog dialog(Limiter(), 48000, DefaultValues(Limiter(), 48000), nullptr);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("PLUGINDIALOG"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Example Limiter"));
    auto* gain = Control<QSlider>(&dialog, "slider", "gain");
    auto* gainValue = Control<QDoubleSpinBox>(&dialog, "value", "gain");
    EXPECT_EQ(gain->maximum(), 1000);
    EXPECT_EQ(gain->value(), 500);
    EXPECT_EQ(gainValue->minimum(), -70);
    EXPECT_EQ(gainValue->maximum(), 70);
    EXPECT_EQ(gainValue->suffix(), QStringLiteral(" dB"));
    EXPECT_EQ(gainValue->decimals(), 1);
    // Logarithmic: 0.01 lies a third of the way from 0.001 to 1.
    EXPECT_EQ(Control<QSlider>(&dialog, "slider", "release")->value(), 333);
    EXPECT_EQ(Control<QDoubleSpinBox>(&dialog, "value", "release")->decimals(), 4);
    // Sampling-rate bounds at 48000 Hz.
    auto* cutoff = Control<QDoubleSpinBox>(&dialog, "value", "cutoff");
    EXPECT_EQ(cutoff->maximum(), 24000);
    EXPECT_EQ(cutoff->value(), 12000);
    EXPECT_TRUE(Control<QCheckBox>(&dialog, "toggle", "enable")->isChecked());
    auto* mode = Control<QComboBox>(&dialog, "choice", "mode");
    ASSERT_EQ(mode->count(), 3);
    EXPECT_EQ(mode->currentText(), QStringLiteral("MIDI"));
    EXPECT_EQ(Control<QSlider>(&dialog, "slider", "steps")->maximum(), 16);
    EXPECT_EQ(Control<QDoubleSpinBox>(&dialog, "value", "steps")->decimals(), 0);
}

TEST_F(TPluginDialogTest, SliderAndSpinBoxKeepInStepAndDefaultsComeBack) {
    TPluginDialog dialog(Limiter(), 48000, {12, 0.5f, 1000, 0, 2, 16}, nullptr);
    EXPECT_EQ(dialog.Values(), (std::vector<float>{12, 0.5f, 1000, 0, 2, 16}));
    Control<QSlider>(&dialog, "slider", "gain")->setValue(750);
    EXPECT_EQ(Control<QDoubleSpinBox>(&dialog, "value", "gain")->value(), 35);
    Control<QDoubleSpinBox>(&dialog, "value", "release")->setValue(0.1);
    EXPECT_EQ(Control<QSlider>(&dialog, "slider", "release")->value(), 667);
    Control<QCheckBox>(&dialog, "toggle", "enable")->setChecked(true);
    Control<QComboBox>(&dialog, "choice", "mode")->setCurrentIndex(0);
    const std::vector<float> values = dialog.Values();
    EXPECT_EQ(values[0], 35);
    EXPECT_FLOAT_EQ(values[1], 0.1f);
    EXPECT_EQ(values[3], 1);
    EXPECT_EQ(values[4], 0);
    dialog.findChild<QPushButton*>(QStringLiteral("defaults"))->click();
    EXPECT_EQ(dialog.Values(), DefaultValues(Limiter(), 48000));
    EXPECT_EQ(Control<QSlider>(&dialog, "slider", "gain")->value(), 500);
}

// A catalog whose cache holds these plug-ins for the directories as they are.
class TListTest : public TAppTest {
protected:
    TListTest() {
        TPluginInfo alpha, beta, gamma;
        alpha.kind = TPluginKind::Ladspa;
        alpha.id = "alpha";
        alpha.name = "Alpha Gain";
        beta.id = "urn:beta";
        beta.name = "Beta Delay";
        beta.category = "Delay";
        gamma.id = "urn:gamma";
        gamma.name = "Gamma Meter";
        gamma.unavailable = "needs foo";
        const std::string cache = "fingerprint\t" + PluginDirectoriesFingerprint() + "\n" +
                                  WritePluginList({alpha, beta, gamma});
        WriteFileBytes(dir / "plugins.cache", std::vector<uint8_t>(cache.begin(), cache.end()));
    }
    TTempDir dir;
    TPluginCatalog catalog{dir / "plugins.cache"};
};

QStringList Visible(const QTreeWidgetItem* group) {
    QStringList names;
    for (int i = 0; i < group->childCount(); ++i)
        if (!group->child(i)->isHidden()) names << group->child(i)->text(0);
    return names;
}

TEST_F(TListTest, RecentFirstSearchAndGreyedWithTheReason) {
    TPluginListDialog list(catalog, {"urn:beta", "gone"}, nullptr);
    auto* tree = list.findChild<QTreeWidget*>(QStringLiteral("plugins"));
    QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItemCount(), 2, 10000);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Recently used"));
    EXPECT_EQ(Visible(tree->topLevelItem(0)), QStringList{QStringLiteral("Beta Delay")});
    const QTreeWidgetItem* all = tree->topLevelItem(1);
    EXPECT_EQ(Visible(all), (QStringList{"Alpha Gain", "Beta Delay", "Gamma Meter"}));
    EXPECT_FALSE(all->child(2)->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(all->child(2)->text(4), QStringLiteral("needs foo"));
    auto* ok = FindControl<QPushButton>(&list, 1);
    EXPECT_TRUE(ok->isEnabled());  // the recent one is selected
    auto* search = list.findChild<QLineEdit*>(QStringLiteral("search"));
    search->setText(QStringLiteral("meter"));
    EXPECT_TRUE(tree->topLevelItem(0)->isHidden());
    EXPECT_EQ(Visible(all), QStringList{QStringLiteral("Gamma Meter")});
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(list.findChild<QLabel*>(QStringLiteral("status"))->text(), QStringLiteral("1 of 3 plug-ins"));
    search->setText(QStringLiteral("gain"));
    ok->click();
    EXPECT_EQ(list.result(), QDialog::Accepted);
    EXPECT_EQ(list.Chosen().id, "alpha");
}

// Effects > Plug-ins: the list, the plug-in's dialog, the effect with undo
// data, and the values kept for the next use.
class TPluginMenuTest : public TFrameTest {
protected:
    void SetUp() override {
        TFrameTest::SetUp();
        samples = RampSamples(20000, 2);
        const auto file = dir / "take.wav";
        WriteFileBytes(file, MakeWaveImage(TPcmFormat::Make(44100, 16, 2), samples));
        ASSERT_TRUE(Frame().OpenFile(file));
        window = Frame().SampleWindows().front();
        window->Take().Mark().Set(1000, 15000);
    }
    // Chooses the plug-in found by the search, sets one spin box, confirms both dialogs.
    bool Apply(const char* search, const char* port, double value, double* shown = nullptr) {
        WhenModal([=](QWidget* list) {
            auto* tree = list->findChild<QTreeWidget*>(QStringLiteral("plugins"));
            QTRY_VERIFY_WITH_TIMEOUT(tree->topLevelItemCount() > 0, 10000);
            list->findChild<QLineEdit*>(QStringLiteral("search"))->setText(QString::fromLatin1(search));
            WhenModal([=](QWidget* dialog) {
                auto* spin = Control<QDoubleSpinBox>(dialog, "value", port);
                if (shown) *shown = spin->value();
                spin->setValue(value);
                ClickControl(dialog, 1);
            });
            ClickControl(list, 1);
        });
        TEffectUiResult out;
        return RunEffectMenuCommand(window, TCommand::Plugins, program_.effectSettings, Settings(), program_.plugins,
                                    program_.devices, window->Take(), window->UndoStore(), nullptr, out) &&
               out.result == TCommandResult::Done;
    }

    TTempDir dir;
    TPluginDirs dirs{dir / "plugins"};
    std::vector<int16_t> samples;
    TSampleWindow* window = nullptr;
};

TEST_F(TPluginMenuTest, AppliesThePluginAndKeepsItsValues) {
    ASSERT_TRUE(Apply("stereo amplifier", "Gain", 0.5));
    const auto out = TakeSamples(window->Take());
    for (size_t i = 0; i < out.size(); ++i) {
        const bool inside = i / 2 >= 1000 && i / 2 < 15000;
        ASSERT_EQ(out[i], inside ? int16_t(samples[i] / 2) : samples[i]) << i;
    }
    EXPECT_EQ(Frame().Action(TCommand::Undo)->text(), QStringLiteral("Undo Stereo Amplifier\tCtrl+Z"));
    TProfile profile(SettingsPath());
    ASSERT_TRUE(profile.Load());
    EXPECT_EQ(profile.GetString("Plug-ins", "Recent", ""), "amp_stereo");
    EXPECT_EQ(profile.GetString("Plug-ins", "amp_stereo", ""), "0.5");
    double shown = 0;
    ASSERT_TRUE(Apply("stereo amplifier", "Gain", 1, &shown));
    EXPECT_EQ(shown, 0.5);
}

// Preview in the plug-in's dialog plays the plug-in on the start of the
// mark with the values shown, the take untouched.
TEST_F(TPluginMenuTest, PreviewPlaysThePluginWithTheValuesShown) {
    const auto played = dir / "played.wav";
    TVirtualDeviceSet set = TVirtualDeviceSet::Standard({}, played);
    set.realTime = false;
    TAudioDevices devices(set, false);
    program_.devices.use = &devices;
    Settings().outputDevice = 1;
    WhenModal([&](QWidget* list) {
        auto* tree = list->findChild<QTreeWidget*>(QStringLiteral("plugins"));
        QTRY_VERIFY_WITH_TIMEOUT(tree->topLevelItemCount() > 0, 10000);
        list->findChild<QLineEdit*>(QStringLiteral("search"))->setText(QStringLiteral("stereo amplifier"));
        WhenModal([&](QWidget* dialog) {
            Control<QDoubleSpinBox>(dialog, "value", "Gain")->setValue(0.5);
            auto* preview = FindControl<QPushButton>(dialog, TPreviewControls::kPreviewId);
            ASSERT_NE(preview, nullptr);
            preview->click();
            QTRY_VERIFY_WITH_TIMEOUT(!preview->isChecked() && std::filesystem::exists(played), 10000);
            ClickControl(dialog, 2);
        });
        ClickControl(list, 1);
    });
    TEffectUiResult out;
    EXPECT_FALSE(RunEffectMenuCommand(window, TCommand::Plugins, program_.effectSettings, Settings(), program_.plugins,
                                      program_.devices, window->Take(), window->UndoStore(), nullptr, out));
    program_.devices.use = nullptr;
    const std::vector<uint8_t> bytes = ReadFileBytes(played);
    ASSERT_EQ(bytes.size(), kWaveHeaderBytes + 14000 * 4);
    for (size_t i = 0; i < 14000 * 2; ++i) {
        const auto heard = int16_t(bytes[kWaveHeaderBytes + 2 * i] | (bytes[kWaveHeaderBytes + 2 * i + 1] << 8));
        ASSERT_EQ(heard, int16_t(samples[2000 + i] / 2)) << i;
    }
    EXPECT_EQ(TakeSamples(window->Take()), samples);
}

}  // namespace
