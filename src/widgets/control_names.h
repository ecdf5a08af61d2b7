#pragma once
#include <QAbstractButton>
#include <QString>
#include <QWidget>

// Dialog controls keep their classic numbers as object names "id<number>".
QString ControlName(int id);

template <class T>
T* FindControl(const QWidget* dialog, int id) {
    return dialog->findChild<T*>(ControlName(id));
}

// 1 when the button with this number is checked, else 0.
int Checked(const QWidget* dialog, int id);
void SetChecked(const QWidget* dialog, int id, bool checked);
