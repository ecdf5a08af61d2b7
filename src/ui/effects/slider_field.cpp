#include "slider_field.h"

#include <QLocale>
#include <QSlider>
#include <QSignalBlocker>

#include <cmath>

TSliderField::TSliderField(QSlider& bar, TScrollRange range, TValueUnit unit, QWidget* parent)
    : QDoubleSpinBox(parent), bar_(bar), range_(range), unit_(unit) {
    setLocale(QLocale::c());
    setDecimals(unit.decimals);
    const auto [low, high] = FieldRange(unit, range);
    setRange(low, high);
    setSingleStep(std::abs(unit.scale));
    setSuffix(QStringLiteral(" ") + QString::fromUtf8(unit.unit));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setKeyboardTracking(false);
    // Right and Up raise the value the field shows, whichever way the
    // positions count.
    bar.setInvertedControls(unit.scale < 0);
    ShowPosition(bar.value());
    connect(&bar, &QAbstractSlider::valueChanged, this, &TSliderField::ShowPosition);
    connect(this, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        const int position = FieldPosition(unit_, value, range_);
        if (position != bar_.value()) bar_.setValue(position);
        // A value between two positions shows the one it went to.
        ShowPosition(bar_.value());
    });
}

void TSliderField::ShowPosition(int position) {
    const double value = FieldValue(unit_, position);
    if (value == this->value() && !text().isEmpty()) return;
    const QSignalBlocker blocker(this);
    setValue(value);
}
