#pragma once
#include <QDialog>
#include <QStringList>

#include <string>

#include "dialog_values.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QScrollBar;
class QVBoxLayout;

// The common frame of the effect dialogs: the template name as object name,
// the caption, controls named "id<number>", OK (1) and Cancel (2) below.
// Every notification of any control (a scroll bar moving, a button or list
// changing) rewrites all value texts from the current positions.
class TEffectDialog : public QDialog {
    Q_OBJECT
public:
    TEffectDialog(const char* templateName, const char* caption, QWidget* parent);

    int Position(int id) const;
    bool IsChecked(int id) const;

protected:
    // A horizontal scroll bar under its caption, with its labels below it
    // (first at the left, last at the right, a third in the middle) and the
    // value text textId (0: none) beside it. Steps 1 per arrow, 10 per page.
    QScrollBar* AddSlider(QBoxLayout* layout, int id, const char* caption, const QStringList& labels,
                          TScrollRange range, int position, int textId);
    QGroupBox* AddGroup(QBoxLayout* layout, const char* title);
    QRadioButton* AddRadio(QGroupBox* group, int id, const char* text, bool checked);
    QCheckBox* AddCheck(QBoxLayout* layout, int id, const char* text, bool checked);
    QComboBox* AddList(QBoxLayout* layout, int id, const char* caption);
    // OK and Cancel; call last, after the controls.
    void AddButtons();

    QVBoxLayout* Body() const { return body_; }
    void SetValueText(int id, const std::string& text);
    // Connects a control's notifications to UpdateTexts.
    void Watch(QWidget* control);

    // Rewrites the value texts; the dialogs with texts override it.
    virtual void UpdateTexts() {}

private:
    QVBoxLayout* body_;
};
