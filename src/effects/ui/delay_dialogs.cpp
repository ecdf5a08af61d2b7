// The dialogs of the delay-line effects.
#include <QGroupBox>
#include <QVBoxLayout>

#include "effect_dialog_list.h"
#include "effect_dialogs.h"
#include "effects/effect_settings.h"

namespace r = dialog_ranges;

TEchoDialog::TEchoDialog(TEffectSettings& kept, QWidget* parent)
    : TEffectDialog("ECHODIALOG", "Echo Options", parent), kept_(kept) {
    AddSlider(Body(), 101, "Delay period", {"10 ms", "2000 ms"}, r::kEchoDelay, EchoDelayPosition(kept.echoDelay), 104);
    AddSlider(Body(), 102, "Feedback", {"0%", "100 %"}, r::kEchoFeedback, kept.echoFeedback, 105);
    AddButtons();
    UpdateTexts();
}

void TEchoDialog::UpdateTexts() {
    SetValueText(104, WholeText(Position(101) * 10));
    SetValueText(105, WholeText(Position(102)));
}

void TEchoDialog::accept() {
    kept_.echoDelay = EchoDelay(Position(101));
    kept_.echoFeedback = uint8_t(Position(102));
    TEffectDialog::accept();
}

TFlangerDialog::TFlangerDialog(TEffectSettings& kept, QWidget* parent)
    : TEffectDialog("FLANGERDIALOG", "Flanger Settings", parent), kept_(kept) {
    AddSlider(Body(), 101, "Maximum delay time (ms)", {"0.1 ms", "5 ms"}, r::kFlangerDelay, 10, 103);
    AddSlider(Body(), 100, "Modulation frequency in hertz", {"0.1 Hz", "10 Hz"}, r::kFlangerFrequency, 10, 102);
    AddButtons();
    UpdateTexts();
}

void TFlangerDialog::UpdateTexts() {
    SetValueText(103, TenthsText(Position(101)));
    SetValueText(102, TenthsText(Position(100)));
}

void TFlangerDialog::accept() {
    kept_.flangerDelay = Position(101);
    kept_.flangerFrequency = float(Position(100)) / 10.0f;
    TEffectDialog::accept();
}

TChorusDialog::TChorusDialog(TEffectSettings& kept, QWidget* parent)
    : TEffectDialog("CHORUSDIALOG", "Chorus Settings", parent), kept_(kept) {
    AddSlider(Body(), 101, "Maximum delay time (ms)", {"0.3 ms", "5 ms"}, r::kChorusDelay, 5, 103);
    AddSlider(Body(), 100, "Modulation frequency in hertz", {"1 Hz", "10 Hz"}, r::kChorusFrequency, 50, 102);
    AddSlider(Body(), 104, "Effect volume", {"0%", "100%"}, r::kChorusVolume, 100, 105);
    AddButtons();
    UpdateTexts();
}

void TChorusDialog::UpdateTexts() {
    SetValueText(103, TenthsText(Position(101)));
    SetValueText(102, TenthsText(Position(100)));
    SetValueText(105, WholeText(Position(104)));
}

void TChorusDialog::accept() {
    kept_.chorusDelay = float(Position(101)) / 10.0f;
    kept_.chorusFrequency = float(Position(100)) / 10.0f;
    kept_.chorusVolume = int16_t(Position(104));
    TEffectDialog::accept();
}

TStereoEnhanceDialog::TStereoEnhanceDialog(TEffectSettings& kept, QWidget* parent)
    : TEffectDialog("STEREOENHANCEDIALOG", "Stereo Enhancement", parent), kept_(kept) {
    auto* delays = static_cast<QBoxLayout*>(AddGroup(Body(), "Delay time")->layout());
    AddSlider(delays, 100, "Left", {"0 ms", "100 ms"}, r::kStereoDelay, kept.stereoLeftDelay, 0);
    AddSlider(delays, 101, "Right", {"0 ms", "100 ms"}, r::kStereoDelay, kept.stereoRightDelay, 0);
    AddSlider(Body(), 102, "Feedback volume", {"-60 db", "0 dB"}, r::kStereoFeedback, -12, 103);
    AddButtons();
    UpdateTexts();
}

void TStereoEnhanceDialog::UpdateTexts() { SetValueText(103, HalfDecibelText(Position(102))); }

void TStereoEnhanceDialog::accept() {
    kept_.stereoLeftDelay = int16_t(Position(100));
    kept_.stereoRightDelay = int16_t(Position(101));
    kept_.stereoGain = HalfDecibelFactor(Position(102));
    TEffectDialog::accept();
}

constinit const TEffectDialogEntry kEchoDialogEntry = {
    TCommand::Echo, [](QWidget* parent, TEffectParameters& p, const TSample&, const TSettings&) {
        return Confirmed<TEchoDialog>(p.kept, parent);
    }};

constinit const TEffectDialogEntry kFlangerDialogEntry = {
    TCommand::Flanger, [](QWidget* parent, TEffectParameters& p, const TSample&, const TSettings&) {
        return Confirmed<TFlangerDialog>(p.kept, parent);
    }};

constinit const TEffectDialogEntry kChorusDialogEntry = {
    TCommand::Chorus, [](QWidget* parent, TEffectParameters& p, const TSample&, const TSettings&) {
        return Confirmed<TChorusDialog>(p.kept, parent);
    }};

constinit const TEffectDialogEntry kStereoEnhanceDialogEntry = {
    TCommand::StereoEnhance, [](QWidget* parent, TEffectParameters& p, const TSample&, const TSettings&) {
        return Confirmed<TStereoEnhanceDialog>(p.kept, parent);
    }};
