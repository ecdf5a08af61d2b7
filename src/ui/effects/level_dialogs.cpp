// The dialogs of the level effects and of Mix with Clipboard Content.
#include <QGroupBox>
#include <QVBoxLayout>

#include "effect_dialog_list.h"
#include "effect_dialogs.h"
#include "effects/effect_settings.h"

namespace r = dialog_ranges;
namespace u = value_units;

TVolumeDialog::TVolumeDialog(TEffectParameters& parameters, QWidget* parent)
    : TEffectDialog("VOLUMEDIALOG", "Adjust Volume", parent, &parameters) {
    AddSlider(Body(), 100, "Desired volume", {"-30 dB", "0 dB", "30 dB"}, r::kVolume, 0, u::kHalfDecibels, 101);
    AddPeakText(Body());
    AddButtons();
}

void TVolumeDialog::UpdateTexts() { ShowPeakAfter(FieldValue(u::kHalfDecibels, Position(100))); }

void TVolumeDialog::WriteValues(TEffectParameters& p) const { p.volumeFactor = HalfDecibelFactor(Position(100)); }

TCompressorDialog::TCompressorDialog(TEffectParameters& parameters, QWidget* parent)
    : TEffectDialog("COMPRESSORDIALOG", "Compressor", parent, &parameters) {
    AddSlider(Body(), 101, "Threshold level", {"- 60 dB", "0 dB"}, r::kThreshold, -20, u::kHalfDecibels, 107);
    QGroupBox* ratio = AddGroup(Body(), "Ratio");
    AddRadio(ratio, 102, "1/2", true);
    AddRadio(ratio, 103, "1/4", false);
    AddRadio(ratio, 104, "1/8", false);
    AddRadio(ratio, 106, "1/oo", false);
    AddButtons();
}

void TCompressorDialog::WriteValues(TEffectParameters& p) const {
    p.threshold = HalfDecibelFactor(Position(101));
    for (int button : kRatioButtons)
        if (IsChecked(button)) p.ratio = CompressorRatio(button);
}

TFadeDialog::TFadeDialog(TEffectParameters& parameters, QWidget* parent)
    : TEffectDialog("FADEDIALOG", "Fade", parent, &parameters) {
    const TEffectSettings& kept = parameters.kept;
    QGroupBox* direction = AddGroup(Body(), "Direction");
    AddRadio(direction, 102, "Fade in", kept.fadeDirection == 0);
    AddRadio(direction, 103, "Fade out", kept.fadeDirection == 1);
    QGroupBox* linearity = AddGroup(Body(), "Linearity");
    AddRadio(linearity, 100, "Linear", kept.fadeLinear);
    AddRadio(linearity, 101, "Exponential", !kept.fadeLinear);
    AddButtons();
}

void TFadeDialog::WriteValues(TEffectParameters& p) const {
    p.kept.fadeDirection = IsChecked(102) ? 0 : 1;
    p.kept.fadeLinear = IsChecked(100);
}

TMixDialog::TMixDialog(TEffectSettings& kept, QWidget* parent)
    : TEffectDialog("MIXDIALOG", "Mix Volumes", parent), kept_(kept) {
    auto* sliders = static_cast<QBoxLayout*>(AddGroup(Body(), "Volume Sliders")->layout());
    AddSlider(sliders, 100, "Original Volume:", {"-20 dB", "0 dB"}, r::kMix, -12, u::kHalfDecibels, 102);
    AddSlider(sliders, 101, "Clipboard Volume:", {"-20 dB", "0 dB"}, r::kMix, -12, u::kHalfDecibels, 103);
    AddButtons();
}

void TMixDialog::accept() {
    kept_.mixTakeVolume = HalfDecibelFactor(Position(100));
    kept_.mixClipboardVolume = HalfDecibelFactor(Position(101));
    TEffectDialog::accept();
}

constinit const TEffectDialogEntry kVolumeDialogEntry = {
    TCommand::Volume,
    [](QWidget* parent, TEffectParameters& p, const TSample&, const TSettings&, TPreviewPlayer* preview) {
        return ConfirmedWithPreview<TVolumeDialog>(preview, p, parent);
    }};

constinit const TEffectDialogEntry kCompressorDialogEntry = {
    TCommand::Compressor,
    [](QWidget* parent, TEffectParameters& p, const TSample&, const TSettings&, TPreviewPlayer* preview) {
        return ConfirmedWithPreview<TCompressorDialog>(preview, p, parent);
    }};

constinit const TEffectDialogEntry kFadeDialogEntry = {
    TCommand::Fade,
    [](QWidget* parent, TEffectParameters& p, const TSample&, const TSettings&, TPreviewPlayer* preview) {
        return ConfirmedWithPreview<TFadeDialog>(preview, p, parent);
    }};
