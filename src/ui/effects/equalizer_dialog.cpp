#include "equalizer_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "widgets/control_names.h"
#include "core/app_context.h"
#include "core/sample.h"
#include "effects/reverb_algorithm.h"
#include "effect_dialog_list.h"
#include "file_choice.h"
#include "response_plot.h"
#include "slider_field.h"

namespace r = dialog_ranges;
namespace u = value_units;

namespace {

QLabel* NamedLabel(int id, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(ControlName(id));
    return label;
}

QSlider* VerticalSlider(int id, TScrollRange range, QWidget* parent) {
    auto* bar = new QSlider(Qt::Vertical, parent);
    // Positions count downwards, as on the scroll bars they were: the lowest,
    // the largest gain, at the top (the value field beside it makes Up raise
    // the gain).
    bar->setInvertedAppearance(true);
    bar->setObjectName(ControlName(id));
    bar->setRange(range.minimum, range.maximum);
    bar->setSingleStep(1);
    bar->setPageStep(10);
    bar->setMinimumHeight(120);
    return bar;
}

// The value field above a vertical slider, named fieldId.
TSliderField* SliderField(QSlider& bar, int fieldId, TScrollRange range, TValueUnit unit, QWidget* parent) {
    auto* field = new TSliderField(bar, range, unit, parent);
    field->setObjectName(ControlName(fieldId));
    return field;
}

QPushButton* Button(int id, const char* text, QWidget* parent) {
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(ControlName(id));
    button->setAutoDefault(false);
    return button;
}

const QString kFilter = QStringLiteral("*.EQ");
const QString kSuffix = QStringLiteral("EQ");

}  // namespace

TEqualizerDialog::TEqualizerDialog(TMessages& messages, TEffectParameters& parameters, uint32_t rate, QWidget* parent)
    : TEffectDialog("EQUALIZERDIALOG", "Equalizer", parent, &parameters),
      messages_(messages),
      kept_(parameters.equalizer),
      response_(int32_t(rate)) {
    auto* row = new QHBoxLayout;
    Body()->addLayout(row);
    row->addWidget(BuildBands());
    row->addWidget(BuildPlot(rate), 1);
    auto* buttons = new QHBoxLayout;
    Body()->addLayout(buttons);
    QPushButton* load = Button(700, "Load...", this);
    QPushButton* save = Button(701, "Save...", this);
    QPushButton* reset = Button(400, "Reset", this);
    buttons->addWidget(load);
    buttons->addWidget(save);
    buttons->addWidget(reset);
    buttons->addStretch(1);
    AddPeakText(Body());
    connect(reset, &QPushButton::clicked, this, &TEqualizerDialog::Reset);
    connect(load, &QPushButton::clicked, this, [this] {
        const QString file = ChooseFile(this, QStringLiteral("Open"), {}, kFilter, kSuffix, false);
        if (!file.isEmpty()) Load(file.toStdString());
    });
    connect(save, &QPushButton::clicked, this, [this] {
        const QString file = ChooseFile(this, QStringLiteral("Save As"), {}, kFilter, kSuffix, true);
        if (!file.isEmpty()) Save(file.toStdString());
    });
    AddButtons();

    for (int i = 0; i < TEqualizerSettings::kBands; ++i) ShowBand(i, kept_.bands[i]);
    FindControl<QSlider>(this, 600)->setValue(OverallPosition(kept_.overallGain));
    ready_ = true;
    UpdateTexts();
}

QWidget* TEqualizerDialog::BuildBands() {
    auto* bands = new QWidget(this);
    auto* grid = new QGridLayout(bands);
    for (int i = 0; i < TEqualizerSettings::kBands; ++i) {
        QSlider* bar = VerticalSlider(100 + i, r::kBand, bands);
        bar->setAccessibleName(QStringLiteral("Gain of band %1").arg(i + 1));
        TSliderField* gain = SliderField(*bar, 300 + i, r::kBand, u::kBandGain, bands);
        gain->setAccessibleName(QStringLiteral("Gain of band %1 in dB").arg(i + 1));
        grid->addWidget(gain, 0, i, Qt::AlignHCenter);
        grid->addWidget(bar, 1, i, Qt::AlignHCenter);
        // Tab follows the column down: the field above its slider first.
        setTabOrder(gain, bar);
        Watch(bar);
        centres_[i] = new QLineEdit(bands);
        centres_[i]->setObjectName(ControlName(200 + i));
        centres_[i]->setAccessibleName(QStringLiteral("Centre frequency of band %1").arg(i + 1));
        centres_[i]->setMaximumWidth(56);
        grid->addWidget(centres_[i], 2, i);
        Watch(centres_[i]);
        bandwidths_[i] = new QComboBox(bands);
        bandwidths_[i]->setObjectName(ControlName(500 + i));
        bandwidths_[i]->setAccessibleName(QStringLiteral("Bandwidth of band %1").arg(i + 1));
        for (const char* choice : BandwidthChoices()) bandwidths_[i]->addItem(QString::fromLatin1(choice));
        grid->addWidget(bandwidths_[i], 3, i);
        Watch(bandwidths_[i]);
    }
    const int overall = TEqualizerSettings::kBands;
    QSlider* bar = VerticalSlider(600, r::kOverall, bands);
    bar->setAccessibleName(QStringLiteral("Overall gain"));
    TSliderField* gain = SliderField(*bar, 601, r::kOverall, u::kOverallGain, bands);
    gain->setAccessibleName(QStringLiteral("Overall gain in dB"));
    grid->addWidget(gain, 0, overall, Qt::AlignHCenter);
    grid->addWidget(bar, 1, overall, Qt::AlignHCenter);
    setTabOrder(gain, bar);
    grid->addWidget(new QLabel(QStringLiteral("Overall"), bands), 2, overall, Qt::AlignHCenter);
    Watch(bar);
    return bands;
}

QWidget* TEqualizerDialog::BuildPlot(uint32_t rate) {
    auto* area = new QWidget(this);
    auto* grid = new QGridLayout(area);
    auto* decibels = new QVBoxLayout;
    for (int id : {900, 901, 902}) {
        decibels->addWidget(NamedLabel(id, area), 0, Qt::AlignRight);
        if (id != 902) decibels->addStretch(1);
    }
    grid->addLayout(decibels, 0, 0);
    plot_ = new TResponsePlot([this](double x) { return ResponseAt(x); }, area);
    grid->addWidget(plot_, 0, 1);
    auto* frequencies = new QHBoxLayout;
    const auto labels = FrequencyLabels(rate);
    for (int k = 0; k < 4; ++k) {
        QLabel* label = NamedLabel(801 + k, area);
        label->setText(QString::fromStdString(labels[k]));
        frequencies->addWidget(label);
        if (k != 3) frequencies->addStretch(1);
    }
    grid->addLayout(frequencies, 1, 1);
    return area;
}

void TEqualizerDialog::ShowBand(int band, const TEqualizerBand& settings) {
    FindControl<QSlider>(this, 100 + band)->setValue(settings.position);
    centres_[band]->setText(QString::number(settings.centre));
    bandwidths_[band]->setCurrentIndex(BandwidthIndex(settings.bandwidth));
}

float TEqualizerDialog::Bandwidth(int band) const {
    if (bandwidths_[band]->currentIndex() < 0) return kept_.bands[band].bandwidth;
    return float(ParseDecimal(bandwidths_[band]->currentText().toStdString()));
}

TEqualizerBand TEqualizerDialog::BandFromControls(int band) const {
    TEqualizerBand b;
    b.position = int16_t(Position(100 + band));
    b.centre = CentreValue(centres_[band]->text().toStdString());
    b.bandwidth = Bandwidth(band);
    return b;
}

float TEqualizerDialog::ResponseAt(double x) const { return response_.ResponseAt(x); }

void TEqualizerDialog::UpdateTexts() {
    const int overall = Position(600);
    const auto labels = DecibelLabels(overall);
    for (int k = 0; k < 3; ++k) SetValueText(900 + k, labels[k]);
    if (!ready_) return;
    std::array<TEqualizerBand, TEqualizerSettings::kBands> bands;
    for (int i = 0; i < TEqualizerSettings::kBands; ++i) bands[i] = BandFromControls(i);
    response_.Update(bands, overall);
    if (plot_) plot_->update();
    ShowPeakAfter(LargestGain());
}

double TEqualizerDialog::LargestGain() const {
    // The plot spans ± (|overall| + 15) dB, as its labels say.
    const double top = std::abs(Position(600)) + 15;
    constexpr int kSteps = 400;
    double largest = -top;
    for (int i = 0; i <= kSteps; ++i) largest = std::max(largest, top * (2.0 * ResponseAt(double(i) / kSteps) - 1));
    return largest;
}

void TEqualizerDialog::Reset() {
    ready_ = false;
    for (int i = 0; i < TEqualizerSettings::kBands; ++i) {
        FindControl<QSlider>(this, 100 + i)->setValue(0);
        bandwidths_[i]->setCurrentIndex(kResetBandwidthIndex);
        centres_[i]->setText(QString::number(TEqualizerSettings::kDefaultCentres[i]));
    }
    FindControl<QSlider>(this, 600)->setValue(0);
    ready_ = true;
    UpdateTexts();
}

void TEqualizerDialog::Load(const std::filesystem::path& file) {
    ready_ = false;
    const auto bands = ReadEqualizerFile(file);
    for (int i = 0; i < TEqualizerSettings::kBands; ++i) {
        kept_.bands[i] = bands[i];
        ShowBand(i, bands[i]);
    }
    ready_ = true;
    UpdateTexts();
}

bool TEqualizerDialog::Save(const std::filesystem::path& file) {
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        const QString name = QString::fromStdString(file.filename().string()).toUpper();
        if (messages_.Ask(name.toStdString() + " already exists.  Overwrite?", false) != TAnswer::Yes) return false;
    }
    std::array<TEqualizerFileBand, TEqualizerSettings::kBands> bands;
    for (int i = 0; i < TEqualizerSettings::kBands; ++i) {
        bands[i].position = int16_t(Position(100 + i));
        bands[i].centreText = centres_[i]->text().toStdString();
        bands[i].bandwidth = Bandwidth(i);
    }
    return WriteEqualizerFile(messages_, file, bands);
}

void TEqualizerDialog::WriteValues(TEffectParameters& p) const {
    for (int i = 0; i < TEqualizerSettings::kBands; ++i) {
        p.equalizer.bands[i] = BandFromControls(i);
        p.equalizerGains[i] = float(PositionGain(p.equalizer.bands[i].position));
    }
    p.equalizer.overallGain = OverallGain(Position(600));
}

constinit const TEffectDialogEntry kEqualizerDialogEntry = {
    TCommand::Equalizer,
    [](QWidget* parent, TEffectParameters& p, const TSample& take, const TSettings&, TPreviewPlayer* preview) {
        return ConfirmedWithPreview<TEqualizerDialog>(preview, take.Services(), p, take.Format().samplesPerSec, parent);
    }};
