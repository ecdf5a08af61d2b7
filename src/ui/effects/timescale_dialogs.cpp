// The dialogs of transpose and time stretch.
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "widgets/control_names.h"
#include "core/sample.h"
#include "effect_dialog_list.h"
#include "effect_dialogs.h"
#include "effects/effect_settings.h"
#include "effects/timescale.h"
#include "view/settings.h"

namespace r = dialog_ranges;
namespace u = value_units;

TTransposeDialog::TTransposeDialog(TEffectParameters& parameters, QWidget* parent)
    : TEffectDialog("PITCHDIALOG", "Transpose", parent, &parameters) {
    const TEffectSettings& kept = parameters.kept;
    QComboBox* intervals = AddList(Body(), 100, "Transpose");
    for (const char* name : IntervalNames()) intervals->addItem(QString::fromLatin1(name));
    intervals->setCurrentIndex(0);
    auto* row = new QHBoxLayout;
    Body()->addLayout(row);
    QGroupBox* direction = AddGroup(row, "");
    AddRadio(direction, 103, "Up", true);
    AddRadio(direction, 104, "Down", false);
    auto* checks = new QVBoxLayout;
    row->addLayout(checks);
    AddCheck(checks, 105, "Apply low pass filter", kept.lowPass);
    AddCheck(checks, 106, "Maintain duration", kept.maintainDuration);
    // The field counts in cents: the slider's ends lie a whole semitone from 0.
    QSlider* fine =
        AddSlider(Body(), 101, "Fine tune", {"- ½ semitone", "0", "+ ½ semitone"}, r::kFineTune, 0, u::kCents);
    auto* centre = new QPushButton(QStringLiteral("> <"), this);
    centre->setObjectName(ControlName(102));
    centre->setAutoDefault(false);
    connect(centre, &QPushButton::clicked, fine, [fine] { fine->setValue(0); });
    Body()->addWidget(centre, 0, Qt::AlignHCenter);
    AddButtons();
}

void TTransposeDialog::WriteValues(TEffectParameters& p) const {
    const int interval = FindControl<QComboBox>(this, 100)->currentIndex();
    p.kept.transposeRatio = TransposeRatio(interval < 0 ? 0 : interval, Position(101), IsChecked(103));
    p.kept.lowPass = IsChecked(105);
    p.kept.maintainDuration = IsChecked(106);
}

TTimeStretchDialog::TTimeStretchDialog(TEffectParameters& parameters, const TSample& take, TTimeFormat timeFormat,
                                       QWidget* parent)
    : TEffectDialog("TIMESTRETCHDIALOG", "Time Stretch", parent, &parameters),
      markedLength_(take.Mark().Length()), rate_(take.Format().samplesPerSec), timeFormat_(timeFormat) {
    AddSlider(Body(), 100, "New duration", {"30%", "100%", "200%"}, r::kDuration, 100, u::kPercent, 101);
    auto* duration = new QLabel(this);
    duration->setObjectName(ControlName(102));
    Body()->addWidget(duration);
    AddButtons();
    UpdateTexts();
}

void TTimeStretchDialog::UpdateTexts() {
    SetValueText(102, NewDurationText(Position(100), markedLength_, rate_, timeFormat_));
}

void TTimeStretchDialog::WriteValues(TEffectParameters& p) const {
    p.kept.stretchFactor = float(Position(100)) / 100.0f;
}

constinit const TEffectDialogEntry kTransposeDialogEntry = {
    TCommand::Transpose,
    [](QWidget* parent, TEffectParameters& p, const TSample&, const TSettings&, TPreviewPlayer* preview) {
        return ConfirmedWithPreview<TTransposeDialog>(preview, p, parent);
    }};

constinit const TEffectDialogEntry kTimeStretchDialogEntry = {
    TCommand::TimeStretch,
    [](QWidget* parent, TEffectParameters& p, const TSample& take, const TSettings& settings,
       TPreviewPlayer* preview) {
        return ConfirmedWithPreview<TTimeStretchDialog>(preview, p, take, settings.TimeFormat(), parent);
    }};
