#include "plugin_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

#include "effects/effect_descriptor.h"

namespace {

// Controls shown at once before the rows scroll.
constexpr int kVisibleHeight = 420;

QString Name(const char* kind, const std::string& key) {
    return QString::fromLatin1(kind) + QLatin1Char(':') + QString::fromStdString(key);
}

}  // namespace

TPluginDialog::TPluginDialog(const TPluginInfo& plugin, double rate, const std::vector<float>& values,
                             QWidget* parent, TEffectParameters* parameters)
    : TEffectDialog("PLUGINDIALOG", "", parent, parameters), plugin_(plugin) {
    setWindowTitle(QString::fromStdString(plugin.name));
    auto* about = new QLabel(QString::fromStdString(plugin.name + " (" + PluginKindName(plugin.kind) +
                                                    (plugin.maker.empty() ? "" : ", " + plugin.maker) + ")"),
                             this);
    Body()->addWidget(about);
    if (plugin.controls.empty()) {
        Body()->addWidget(new QLabel(QStringLiteral("This plug-in has no controls."), this));
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        QWidget* rows = BuildRows(plugin, rate);
        scroll->setWidget(rows);
        scroll->setMinimumHeight(std::min(rows->sizeHint().height(), kVisibleHeight));
        scroll->setMinimumWidth(rows->sizeHint().width() + 24);
        Body()->addWidget(scroll, 1);
    }
    for (size_t i = 0; i < rows_.size(); ++i) Show(rows_[i], i < values.size() ? values[i] : rows_[i].spec.defaultValue);
    auto* defaults = new QPushButton(QStringLiteral("&Defaults"), this);
    defaults->setObjectName(QStringLiteral("defaults"));
    connect(defaults, &QPushButton::clicked, this, [this] { ResetToDefaults(); });
    auto* row = new QHBoxLayout;
    row->addWidget(defaults);
    row->addStretch(1);
    Body()->addLayout(row);
    AddButtons();
}

QWidget* TPluginDialog::BuildRows(const TPluginInfo& plugin, double rate) {
    auto* widget = new QWidget;
    auto* grid = new QGridLayout(widget);
    grid->setContentsMargins(0, 0, 0, 0);
    rows_.resize(plugin.controls.size());
    values_.assign(plugin.controls.size(), 0);
    for (size_t i = 0; i < plugin.controls.size(); ++i) {
        const TPluginPort& port = plugin.controls[i];
        TControlRow& row = rows_[i];
        row.spec = ControlSpec(port, rate);
        const int line = int(i);
        grid->addWidget(new QLabel(QString::fromStdString(port.name), widget), line, 0);
        switch (row.spec.kind) {
        case TControlKind::Toggle:
            row.toggle = new QCheckBox(widget);
            row.toggle->setObjectName(Name("toggle", port.key));
            grid->addWidget(row.toggle, line, 1);
            connect(row.toggle, &QCheckBox::toggled, this, [this, i](bool on) { values_[i] = on ? 1 : 0; });
            Watch(row.toggle);
            break;
        case TControlKind::Choice:
            row.choice = new QComboBox(widget);
            row.choice->setObjectName(Name("choice", port.key));
            for (const TScalePoint& point : row.spec.choices)
                row.choice->addItem(QString::fromStdString(point.label), double(point.value));
            grid->addWidget(row.choice, line, 1, 1, 2);
            connect(row.choice, &QComboBox::currentIndexChanged, this,
                    [this, i](int index) { values_[i] = rows_[i].choice->itemData(index).toDouble(); });
            Watch(row.choice);
            break;
        case TControlKind::Range: {
            row.slider = new QSlider(Qt::Horizontal, widget);
            row.slider->setObjectName(Name("slider", port.key));
            row.slider->setRange(0, SliderSteps(row.spec));
            row.slider->setMinimumWidth(200);
            row.spin = new QDoubleSpinBox(widget);
            row.spin->setObjectName(Name("value", port.key));
            row.spin->setDecimals(SpinDecimals(row.spec));
            row.spin->setRange(row.spec.minimum, row.spec.maximum);
            row.spin->setSingleStep(row.spec.integer ? 1 : (row.spec.maximum - row.spec.minimum) / 100);
            if (!row.spec.unit.empty()) row.spin->setSuffix(QStringLiteral(" ") + QString::fromStdString(row.spec.unit));
            grid->addWidget(row.slider, line, 1);
            grid->addWidget(row.spin, line, 2);
            connect(row.slider, &QSlider::valueChanged, this, [this, i](int position) {
                TControlRow& r = rows_[i];
                values_[i] = SliderValue(r.spec, position);
                const QSignalBlocker block(r.spin);
                r.spin->setValue(values_[i]);
            });
            connect(row.spin, &QDoubleSpinBox::valueChanged, this, [this, i](double value) {
                TControlRow& r = rows_[i];
                values_[i] = FitControl(r.spec, value);
                const QSignalBlocker block(r.slider);
                r.slider->setValue(SliderPosition(r.spec, values_[i]));
            });
            Watch(row.slider);
            Watch(row.spin);
            break;
        }
        }
    }
    grid->setColumnStretch(1, 1);
    return widget;
}

void TPluginDialog::Show(TControlRow& row, double value) {
    const size_t i = size_t(&row - rows_.data());
    values_[i] = FitControl(row.spec, value);
    if (row.toggle) {
        const QSignalBlocker block(row.toggle);
        row.toggle->setChecked(values_[i] > 0);
    }
    if (row.choice) {
        const QSignalBlocker block(row.choice);
        for (size_t k = 0; k < row.spec.choices.size(); ++k)
            if (row.spec.choices[k].value == values_[i]) row.choice->setCurrentIndex(int(k));
    }
    if (row.slider) {
        const QSignalBlocker blockSlider(row.slider), blockSpin(row.spin);
        row.slider->setValue(SliderPosition(row.spec, values_[i]));
        row.spin->setValue(values_[i]);
    }
}

void TPluginDialog::WriteValues(TEffectParameters& parameters) const {
    parameters.plugin.plugin = plugin_;
    parameters.plugin.values = Values();
}

std::vector<float> TPluginDialog::Values() const {
    std::vector<float> values;
    for (const double value : values_) values.push_back(float(value));
    return values;
}

void TPluginDialog::ResetToDefaults() {
    for (TControlRow& row : rows_) Show(row, row.spec.defaultValue);
}
