// Pictures of every effect dialog, for looking at them without running the
// program: effects_ui_screenshots OUTPUT-DIRECTORY writes one PNG per dialog
// (the equalizer with a non-flat curve; the plug-in list of this machine with
// two plug-ins recently used, and the dialog of a limiter plug-in), and the
// echo dialog while its preview plays (on a virtual output) and reports the
// samples it clips. Runs under the offscreen platform, whose pixels are those
// of a real X screen.
#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QSlider>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "widgets/control_names.h"
#include "widgets/picture.h"
#include "widgets/look.h"
#include "core/profile.h"
#include "core/sample.h"
#include "view/settings.h"
#include "audio/audio_devices.h"
#include "core/wave_device.h"
#include "effects/effect_descriptor.h"
#include "effects/effect_list.h"
#include "effects/effect_settings.h"
#include "ui/effects/effect_dialogs.h"
#include "effects/plugin_catalog.h"
#include "effects/plugin_controls.h"
#include "effects/plugin_settings.h"
#include "ui/effects/equalizer_dialog.h"
#include "ui/effects/plugin_dialog.h"
#include "ui/effects/plugin_list_dialog.h"
#include "ui/effects/preview_controls.h"
#include "ui/effects/preview_player.h"
#include "test_support.h"

namespace {

bool Shoot(QDialog& dialog, const std::filesystem::path& file) {
    dialog.adjustSize();
    dialog.show();
    QApplication::processEvents();
    const bool saved = dialog.grab().save(QString::fromStdString(file.string()));
    dialog.hide();
    if (!saved) std::fprintf(stderr, "cannot write %s\n", file.c_str());
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-DIRECTORY\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    InitResources();
    // scripts/screenshots-windows.sh asks for the classic look with TAMSORA_LOOK=classic.
    ApplyLook(qgetenv("TAMSORA_LOOK") == "classic");
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);

    // Messages on stderr.
    TAppContext services;
    const TScopedTestServices installed(services);
    TTempDir dir;
    auto take = MakeTake(dir.Path(), TPcmFormat::Make(44100, 16, 2), RampSamples(44100, 2));
    TEffectSettings kept;
    TSettings settings;
    TEffectParameters parameters(kept, settings.equalizer);
    TPluginCatalog plugins(SettingsPath().parent_path() / kPluginCacheName);
    std::string error;
    if (!plugins.Refresh(error)) std::fprintf(stderr, "no plug-ins: %s\n", error.c_str());
    TProfile profile(SettingsPath());
    for (const char* id : {"amp_stereo", "http://gareus.org/oss/lv2/dpl#stereo"}) NoteRecentPlugin(profile, id);
    const TPluginInfo limiter = plugins.Find("http://gareus.org/oss/lv2/dpl#stereo").value_or(TPluginInfo{});
    parameters.peak = 23197;       // −3 dBFS
    parameters.loudness = -18.26;  // LUFS
    TNoWaveDevices devices;
    TPreviewPlayer player(*take, *FindEffectCommand(TCommand::Echo), devices, 0, 5);

    const std::pair<const char*, std::function<std::unique_ptr<QDialog>()>> dialogs[] = {
        {"volume", [&] { return std::make_unique<TVolumeDialog>(parameters, nullptr); }},
        {"volume-clipping",
         [&] {
             auto dialog = std::make_unique<TVolumeDialog>(parameters, nullptr);
             FindControl<QSlider>(dialog.get(), 100)->setValue(12);  // +6 dB on a peak of -3 dBFS
             return dialog;
         }},
        {"compressor", [&] { return std::make_unique<TCompressorDialog>(parameters, nullptr); }},
        {"echo", [&] { return std::make_unique<TEchoDialog>(parameters, nullptr); }},
        {"reverb",
         [&] { return std::make_unique<TReverbDialog>(services, parameters, DataDirectory() / "reverb", nullptr); }},
        {"flanger", [&] { return std::make_unique<TFlangerDialog>(parameters, nullptr); }},
        {"chorus", [&] { return std::make_unique<TChorusDialog>(parameters, nullptr); }},
        {"transpose", [&] { return std::make_unique<TTransposeDialog>(parameters, nullptr); }},
        {"time-stretch", [&] { return std::make_unique<TTimeStretchDialog>(parameters, *take, TTimeFormat::Clock(), nullptr); }},
        {"stereo-enhancement", [&] { return std::make_unique<TStereoEnhanceDialog>(parameters, nullptr); }},
        {"fade", [&] { return std::make_unique<TFadeDialog>(parameters, nullptr); }},
        {"mix", [&] { return std::make_unique<TMixDialog>(kept, nullptr); }},
        {"normalize", [&] { return std::make_unique<TNormalizeDialog>(parameters, nullptr); }},
        {"normalize-loudness", [&] { return std::make_unique<TLoudnessDialog>(parameters, nullptr); }},
        {"equalizer",
         [&] {
             auto dialog = std::make_unique<TEqualizerDialog>(services, parameters, 44100, nullptr);
             const int positions[] = {-12, -6, 8, 20, -24, 0};
             for (int i = 0; i < 6; ++i) FindControl<QSlider>(dialog.get(), 100 + i)->setValue(positions[i]);
             FindControl<QComboBox>(dialog.get(), 502)->setCurrentIndex(0);
             return dialog;
         }},
        {"plugins", [&] { return std::make_unique<TPluginListDialog>(plugins, RecentPlugins(profile), nullptr); }},
        {"plugin-controls",
         [&] {
             return std::make_unique<TPluginDialog>(limiter, 44100, DefaultValues(limiter, 44100), nullptr,
                                                    &parameters);
         }},
    };
    bool ok = true;
    for (const auto& [name, make] : dialogs) {
        std::unique_ptr<QDialog> dialog = make();
        if (auto* effect = dynamic_cast<TEffectDialog*>(dialog.get())) effect->SetPreview(player);
        ok = Shoot(*dialog, out / ("dialog-effect-" + std::string(name) + ".png")) && ok;
    }

    // A loud take whose period divides the echo delay (8820 frames), so that the echo clips.
    auto loud = MakeTake(dir.Path(), TPcmFormat::Make(44100, 16, 2), ToneSamples(TWaveShape::Sine, 26000, 90, 88200, 2));
    TAudioDevices playing(TVirtualDeviceSet::Standard({}, {}), false);
    TPreviewPlayer preview(*loud, *FindEffectCommand(TCommand::Echo), playing, 0, 5);
    TEchoDialog echo(parameters, nullptr);
    echo.SetPreview(preview);
    FindControl<QAbstractButton>(&echo, TPreviewControls::kPreviewId)->click();
    ok = Shoot(echo, out / "dialog-effect-echo-previewing.png") && ok;
    preview.Stop();
    return ok ? 0 : 1;
}
