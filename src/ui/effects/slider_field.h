#pragma once
#include <QDoubleSpinBox>

#include "dialog_values.h"

class QSlider;

// The value field beside a scroll bar of the effect dialogs: the bar's
// position in the unit (ms, Hz, dB, %), typed or stepped, the two kept in
// step both ways. A typed value goes to the nearest position once it is
// entered (Enter, Tab or leaving the field), and the field then shows that
// position's value. Points, whatever the locale, as in the value texts.
class TSliderField : public QDoubleSpinBox {
    Q_OBJECT
public:
    TSliderField(QSlider& bar, TScrollRange range, TValueUnit unit, QWidget* parent);

    // The field's value as the classic value text showed it, without the unit.
    QString ValueText() const { return cleanText(); }

private:
    void ShowPosition(int position);

    QSlider& bar_;
    TScrollRange range_;
    TValueUnit unit_;
};
