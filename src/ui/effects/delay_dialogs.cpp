// The dialogs of the delay-line effects.
#include <QGroupBox>
#include <QVBoxLayout>

#include "effect_dialog_list.h"
#include "effect_dialogs.h"
#include "effects/effect_settings.h"

namespace r = dialog_ranges;
namespace u = value_units;

TEchoDialog::TEchoDialog(TEffectParameters& parameters, QWidget* parent)
    : TEffectDialog("ECHODIALOG", "Echo", parent, &parameters) {
    const TEffectSettings& kept = parameters.kept;
    AddSlider(Body(), 101, "Delay period", {"10 ms", "2000 ms"}, r::kEchoDelay, EchoDelayPosition(kept.echoDelay),
              u::kEchoDelay, 104);
    AddSlider(Body(), 102, "Feedback", {"0%", "100 %"}, r::kEchoFeedback, kept.echoFeedback, u::kPercent, 105);
    AddButtons();
}

void TEchoDialog::WriteValues(TEffectParameters& p) const {
    p.kept.echoDelay = EchoDelay(Position(101));
    p.kept.echoFeedback = uint8_t(Position(102));
}

TFlangerDialog::TFlangerDialog(TEffectParameters& parameters, QWidget* parent)
    : TEffectDialog("FLANGERDIALOG", "Flanger", parent, &parameters) {
    AddSlider(Body(), 101, "Maximum delay time (ms)", {"0.1 ms", "5 ms"}, r::kFlangerDelay, 10, u::kTenthsMs, 103);
    AddSlider(Body(), 100, "Modulation frequency in hertz", {"0.1 Hz", "10 Hz"}, r::kFlangerFrequency, 10,
              u::kTenthsHz, 102);
    AddButtons();
}

void TFlangerDialog::WriteValues(TEffectParameters& p) const {
    p.kept.flangerDelay = Position(101);
    p.kept.flangerFrequency = float(Position(100)) / 10.0f;
}

TChorusDialog::TChorusDialog(TEffectParameters& parameters, QWidget* parent)
    : TEffectDialog("CHORUSDIALOG", "Chorus", parent, &parameters) {
    AddSlider(Body(), 101, "Maximum delay time (ms)", {"0.3 ms", "5 ms"}, r::kChorusDelay, 5, u::kTenthsMs, 103);
    AddSlider(Body(), 100, "Modulation frequency in hertz", {"1 Hz", "10 Hz"}, r::kChorusFrequency, 50,
              u::kTenthsHz, 102);
    AddSlider(Body(), 104, "Effect volume", {"0%", "100%"}, r::kChorusVolume, 100, u::kPercent, 105);
    AddButtons();
}

void TChorusDialog::WriteValues(TEffectParameters& p) const {
    p.kept.chorusDelay = float(Position(101)) / 10.0f;
    p.kept.chorusFrequency = float(Position(100)) / 10.0f;
    p.kept.chorusVolume = int16_t(Position(104));
}

TStereoEnhanceDialog::TStereoEnhanceDialog(TEffectParameters& parameters, QWidget* parent)
    : TEffectDialog("STEREOENHANCEDIALOG", "Stereo Enhancement", parent, &parameters) {
    const TEffectSettings& kept = parameters.kept;
    auto* delays = static_cast<QBoxLayout*>(AddGroup(Body(), "Delay time")->layout());
    AddSlider(delays, 100, "Left", {"0 ms", "100 ms"}, r::kStereoDelay, kept.stereoLeftDelay, u::kMilliseconds);
    AddSlider(delays, 101, "Right", {"0 ms", "100 ms"}, r::kStereoDelay, kept.stereoRightDelay, u::kMilliseconds);
    AddSlider(Body(), 102, "Feedback volume", {"-60 db", "0 dB"}, r::kStereoFeedback, -12, u::kHalfDecibels, 103);
    AddButtons();
}

void TStereoEnhanceDialog::WriteValues(TEffectParameters& p) const {
    p.kept.stereoLeftDelay = int16_t(Position(100));
    p.kept.stereoRightDelay = int16_t(Position(101));
    p.kept.stereoGain = HalfDecibelFactor(Position(102));
}

constinit const TEffectDialogEntry kEchoDialogEntry = {
    TCommand::Echo,
    [](QWidget* parent, TEffectParameters& p, const TSample&, const TSettings&, TPreviewPlayer* preview) {
        return ConfirmedWithPreview<TEchoDialog>(preview, p, parent);
    }};

constinit const TEffectDialogEntry kFlangerDialogEntry = {
    TCommand::Flanger,
    [](QWidget* parent, TEffectParameters& p, const TSample&, const TSettings&, TPreviewPlayer* preview) {
        return ConfirmedWithPreview<TFlangerDialog>(preview, p, parent);
    }};

constinit const TEffectDialogEntry kChorusDialogEntry = {
    TCommand::Chorus,
    [](QWidget* parent, TEffectParameters& p, const TSample&, const TSettings&, TPreviewPlayer* preview) {
        return ConfirmedWithPreview<TChorusDialog>(preview, p, parent);
    }};

constinit const TEffectDialogEntry kStereoEnhanceDialogEntry = {
    TCommand::StereoEnhance,
    [](QWidget* parent, TEffectParameters& p, const TSample&, const TSettings&, TPreviewPlayer* preview) {
        return ConfirmedWithPreview<TStereoEnhanceDialog>(preview, p, parent);
    }};
