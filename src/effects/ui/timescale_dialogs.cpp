// The dialogs of transpose and time stretch.
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "widgets/control_names.h"
#include "core/sample.h"
#include "effect_dialog_list.h"
#include "effect_dialogs.h"
#include "effects/effect_settings.h"
#include "effects/timescale.h"
#include "view/settings.h"

namespace r = dialog_ranges;

TTransposeDialog::TTransposeDialog(TEffectSettings& kept, QWidget* parent)
    : TEffectDialog("PITCHDIALOG", "Transpose", parent), kept_(kept) {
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
    QScrollBar* fine = AddSlider(Body(), 101, "Fine tune", {"- ½ semitone", "0", "+ ½ semitone"}, r::kFineTune, 0, 0);
    auto* centre = new QPushButton(QStringLiteral("> <"), this);
    centre->setObjectName(ControlName(102));
    centre->setAutoDefault(false);
    connect(centre, &QPushButton::clicked, fine, [fine] { fine->setValue(0); });
    Body()->addWidget(centre, 0, Qt::AlignHCenter);
    AddButtons();
}

void TTransposeDialog::accept() {
    const int interval = FindControl<QComboBox>(this, 100)->currentIndex();
    kept_.transposeRatio = TransposeRatio(interval < 0 ? 0 : interval, Position(101), IsChecked(103));
    kept_.lowPass = IsChecked(105);
    kept_.maintainDuration = IsChecked(106);
    TEffectDialog::accept();
}

TTimeStretchDialog::TTimeStretchDialog(TEffectSettings& kept, const TSample& take, int framesPerSecond,
                                       QWidget* parent)
    : TEffectDialog("TIMESTRETCHDIALOG", "Time Stretching", parent), kept_(kept),
      markedLength_(take.Mark().Length()), rate_(take.Format().samplesPerSec), framesPerSecond_(framesPerSecond) {
    AddSlider(Body(), 100, "New duration", {"30%", "100%", "200%"}, r::kDuration, 100, 101);
    auto* duration = new QLabel(this);
    duration->setObjectName(ControlName(102));
    Body()->addWidget(duration);
    AddButtons();
    UpdateTexts();
}

void TTimeStretchDialog::UpdateTexts() {
    const int p = Position(100);
    SetValueText(101, WholeText(p));
    SetValueText(102, NewDurationText(p, markedLength_, rate_, framesPerSecond_));
}

void TTimeStretchDialog::accept() {
    kept_.stretchFactor = float(Position(100)) / 100.0f;
    TEffectDialog::accept();
}

constinit const TEffectDialogEntry kTransposeDialogEntry = {
    TCommand::Transpose, [](QWidget* parent, TEffectParameters& p, const TSample&, const TSettings&) {
        return Confirmed<TTransposeDialog>(p.kept, parent);
    }};

constinit const TEffectDialogEntry kTimeStretchDialogEntry = {
    TCommand::TimeStretch, [](QWidget* parent, TEffectParameters& p, const TSample& take, const TSettings& settings) {
        return Confirmed<TTimeStretchDialog>(p.kept, take, settings.framesPerSecond, parent);
    }};
