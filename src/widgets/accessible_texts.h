#pragma once
#include <QObject>

class QWidget;

// Gives every control of a window the accessible name and description that
// assistive technology reads, where the window did not set its own: the name
// from the control's text, its label (a buddy, or the label before it in
// its layout) or its group's title; the description from where it lies (the
// group, else the window's title) and what it is called. Sliders and scroll
// bars that take no keyboard focus get it, so that every dialog works with
// the keyboard alone.
void CompleteAccessibleTexts(QWidget& window);

// Completes the texts of every top-level window as it is shown. One
// instance, installed on the application for the program's run.
class TAccessibleTexts : public QObject {
    Q_OBJECT
public:
    TAccessibleTexts();
    ~TAccessibleTexts() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
