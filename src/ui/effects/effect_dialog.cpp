#include "effect_dialog.h"
#include "widgets/dialog_flags.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "effects/effect_descriptor.h"
#include "effects/effect_settings.h"
#include "effects/equalizer.h"
#include "preview_controls.h"
#include "preview_player.h"
#include "slider_field.h"
#include "widgets/control_names.h"

TEffectDialog::TEffectDialog(const char* templateName, const char* caption, QWidget* parent,
                             TEffectParameters* parameters)
    : QDialog(parent, kDialogFlags), body_(new QVBoxLayout(this)), parameters_(parameters) {
    setObjectName(QString::fromLatin1(templateName));
    setWindowTitle(QString::fromLatin1(caption));
}

TEffectDialog::~TEffectDialog() = default;

void TEffectDialog::accept() {
    if (parameters_) WriteValues(*parameters_);
    QDialog::accept();
}

void TEffectDialog::SetPreview(TPreviewPlayer& player) {
    if (!parameters_ || !buttonRow_ || preview_) return;
    preview_ = new TPreviewControls(
        player,
        [this, &player] {
            // The dialog's values over copies of the kept settings: nothing is kept before OK.
            TEffectSettings kept = parameters_->kept;
            TEqualizerSettings equalizer = parameters_->equalizer;
            TEffectParameters values(*parameters_, kept, equalizer);
            WriteValues(values);
            player.Start(values);
        },
        this);
    preview_->InsertInto(*buttonRow_);
    // Above the buttons, where a long text does not widen the dialog's rows.
    body_->insertWidget(body_->indexOf(buttonRow_), preview_->ClipText());
}

void TEffectDialog::Changed() {
    UpdateTexts();
    if (preview_) preview_->ValuesChanged();
}

int TEffectDialog::Position(int id) const {
    const QAbstractSlider* bar = FindControl<QAbstractSlider>(this, id);
    return bar ? bar->value() : 0;
}

bool TEffectDialog::IsChecked(int id) const { return Checked(this, id) != 0; }

void TEffectDialog::Watch(QWidget* control) {
    if (auto* bar = qobject_cast<QAbstractSlider*>(control))
        connect(bar, &QAbstractSlider::valueChanged, this, [this] { Changed(); });
    else if (auto* spin = qobject_cast<QDoubleSpinBox*>(control))
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this] { Changed(); });
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        connect(button, &QAbstractButton::toggled, this, [this] { Changed(); });
    else if (auto* list = qobject_cast<QComboBox*>(control))
        connect(list, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        connect(edit, &QLineEdit::textChanged, this, [this] { Changed(); });
}

QSlider* TEffectDialog::AddSlider(QBoxLayout* layout, int id, const char* caption, const QStringList& labels,
                                     TScrollRange range, int position, TValueUnit unit, int textId) {
    layout->addWidget(new QLabel(QString::fromUtf8(caption), this));
    auto* row = new QHBoxLayout;
    auto* bar = new QSlider(Qt::Horizontal, this);
    bar->setObjectName(ControlName(id));
    bar->setRange(range.minimum, range.maximum);
    bar->setSingleStep(1);
    bar->setPageStep(10);
    bar->setValue(position);
    bar->setMinimumWidth(220);
    row->addWidget(bar, 1);
    auto* field = new TSliderField(*bar, range, unit, this);
    field->setObjectName(textId ? ControlName(textId) : QStringLiteral("field%1").arg(id));
    field->setAccessibleName(QString::fromUtf8(caption) + QStringLiteral(" in ") + QString::fromUtf8(unit.unit));
    row->addWidget(field);
    layout->addLayout(row);
    auto* labelRow = new QHBoxLayout;
    for (int i = 0; i < labels.size(); ++i) {
        auto* label = new QLabel(labels[i], this);
        const bool last = i == labels.size() - 1;
        label->setAlignment(i == 0 ? Qt::AlignLeft : last ? Qt::AlignRight : Qt::AlignHCenter);
        labelRow->addWidget(label, 1);
    }
    labelRow->addSpacing(field->sizeHint().width() + row->spacing());
    layout->addLayout(labelRow);
    Watch(bar);
    return bar;
}

void TEffectDialog::AddPeakText(QBoxLayout* layout) {
    if (!parameters_ || !parameters_->peak) return;
    peak_ = new QLabel(QString::fromStdString(PeakText(*parameters_->peak)), this);
    peak_->setObjectName(QStringLiteral("peak"));
    layout->addWidget(peak_);
}

void TEffectDialog::ShowPeakAfter(double gainDb) {
    if (!peak_) return;
    const int32_t peak = *parameters_->peak;
    peak_->setText(QString::fromStdString(PeakText(peak, gainDb)));
    QFont font = peak_->font();
    font.setBold(GainClips(peak, gainDb));
    peak_->setFont(font);
}

QGroupBox* TEffectDialog::AddGroup(QBoxLayout* layout, const char* title) {
    auto* group = new QGroupBox(QString::fromUtf8(title), this);
    new QVBoxLayout(group);
    layout->addWidget(group);
    return group;
}

QRadioButton* TEffectDialog::AddRadio(QGroupBox* group, int id, const char* text, bool checked) {
    auto* button = new QRadioButton(QString::fromUtf8(text), group);
    button->setObjectName(ControlName(id));
    button->setChecked(checked);
    group->layout()->addWidget(button);
    Watch(button);
    return button;
}

QCheckBox* TEffectDialog::AddCheck(QBoxLayout* layout, int id, const char* text, bool checked) {
    auto* box = new QCheckBox(QString::fromUtf8(text), this);
    box->setObjectName(ControlName(id));
    box->setChecked(checked);
    layout->addWidget(box);
    Watch(box);
    return box;
}

QComboBox* TEffectDialog::AddList(QBoxLayout* layout, int id, const char* caption) {
    layout->addWidget(new QLabel(QString::fromUtf8(caption), this));
    auto* list = new QComboBox(this);
    list->setObjectName(ControlName(id));
    layout->addWidget(list);
    Watch(list);
    return list;
}

void TEffectDialog::AddButtons() {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(ControlName(1));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(ControlName(2));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(ok);
    row->addWidget(cancel);
    body_->addLayout(row);
    buttonRow_ = row;
}

void TEffectDialog::SetValueText(int id, const std::string& text) {
    if (QLabel* label = FindControl<QLabel>(this, id)) label->setText(QString::fromStdString(text));
}
