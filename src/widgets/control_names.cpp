/*
 * Reaches dialog buttons by number through their object names; a missing button reads as
 * unchecked, and setting it does nothing.
 */
#include "control_names.h"

QString ControlName(int id) { return QStringLiteral("id%1").arg(id); }

int Checked(const QWidget* dialog, int id) {
    const QAbstractButton* button = FindControl<QAbstractButton>(dialog, id);
    return button && button->isChecked() ? 1 : 0;
}

void SetChecked(const QWidget* dialog, int id, bool checked) {
    if (QAbstractButton* button = FindControl<QAbstractButton>(dialog, id)) button->setChecked(checked);
}
