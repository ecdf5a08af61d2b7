// The dialogs of peak and loudness normalisation.
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

#include "effect_dialog_list.h"
#include "effect_dialogs.h"
#include "effects/effect_settings.h"
#include "effects/normalize.h"

namespace r = dialog_ranges;
namespace u = value_units;

namespace {

// The loudness targets' buttons, in the order of kLoudnessTargets.
constexpr int kTargetButtons[] = {100, 101, 102};
constexpr const char* kTargetTexts[] = {"-23 LUFS (EBU R128, broadcast)", "-16 LUFS", "-14 LUFS (streaming)"};

}  // namespace

TNormalizeDialog::TNormalizeDialog(TEffectParameters& parameters, QWidget* parent)
    : TEffectDialog("NORMALIZEDIALOG", "Normalize", parent, &parameters) {
    AddSlider(Body(), 100, "Peak level", {"-30 dB", "0 dB"}, r::kNormalizePeak,
              NormalizePosition(parameters.kept.normalizePeakDb), u::kHalfDecibels, 101);
    AddPeakText(Body());
    AddButtons();
}

void TNormalizeDialog::WriteValues(TEffectParameters& p) const { p.kept.normalizePeakDb = NormalizePeak(Position(100)); }

TLoudnessDialog::TLoudnessDialog(TEffectParameters& parameters, QWidget* parent)
    : TEffectDialog("LOUDNESSDIALOG", "Normalize Loudness", parent, &parameters) {
    QGroupBox* targets = AddGroup(Body(), "Loudness to reach");
    for (size_t i = 0; i < std::size(kTargetButtons); ++i)
        AddRadio(targets, kTargetButtons[i], kTargetTexts[i],
                 std::abs(parameters.kept.loudnessTarget - kLoudnessTargets[i]) < 0.05);
    if (parameters.loudness) {
        auto* text = new QLabel(QString::fromStdString(LoudnessText(*parameters.loudness)), this);
        text->setObjectName(QStringLiteral("loudness"));
        Body()->addWidget(text);
    }
    AddButtons();
}

void TLoudnessDialog::WriteValues(TEffectParameters& p) const {
    for (size_t i = 0; i < std::size(kTargetButtons); ++i)
        if (IsChecked(kTargetButtons[i])) p.kept.loudnessTarget = float(kLoudnessTargets[i]);
}

constinit const TEffectDialogEntry kNormalizeDialogEntry = {
    TCommand::Normalize,
    [](QWidget* parent, TEffectParameters& p, const TSample&, const TSettings&, TPreviewPlayer* preview) {
        return ConfirmedWithPreview<TNormalizeDialog>(preview, p, parent);
    }};

constinit const TEffectDialogEntry kLoudnessDialogEntry = {
    TCommand::NormalizeLoudness,
    [](QWidget* parent, TEffectParameters& p, const TSample&, const TSettings&, TPreviewPlayer* preview) {
        return ConfirmedWithPreview<TLoudnessDialog>(preview, p, parent);
    }};
