#pragma once
#include <QDialog>
#include <QStringList>

#include <string>

#include "dialog_values.h"

class QBoxLayout;
class QHBoxLayout;
class TPreviewControls;
class TPreviewPlayer;
struct TEffectParameters;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSlider;
class QVBoxLayout;

// The common frame of the effect dialogs: the template name as object name,
// the caption, controls named "id<number>", OK (1) and Cancel (2) below.
// Every notification of any control (a scroll bar moving, a button or list
// changing) rewrites all value texts from the current positions. An effect's
// dialog is built over the command's parameters: OK writes its values there
// (WriteValues), and with a preview player the dialog gets Preview and Stop,
// which play the effect with the values it shows.
class TEffectDialog : public QDialog {
    Q_OBJECT
public:
    TEffectDialog(const char* templateName, const char* caption, QWidget* parent,
                  TEffectParameters* parameters = nullptr);
    ~TEffectDialog() override;

    int Position(int id) const;
    bool IsChecked(int id) const;
    // Adds Preview and Stop to the button row (after AddButtons).
    void SetPreview(TPreviewPlayer& player);
    void accept() override;

protected:
    // A horizontal scroll bar under its caption, with its labels below it
    // (first at the left, last at the right, a third in the middle) and its
    // value field (TSliderField) in the unit beside it, named textId (0: no
    // classic value text; then "field<id>"). Steps 1 per arrow, 10 per page.
    QSlider* AddSlider(QBoxLayout* layout, int id, const char* caption, const QStringList& labels,
                          TScrollRange range, int position, TValueUnit unit, int textId = 0);
    // "Peak: ..." of the marked range, as the command measured it (nothing
    // when it did not).
    void AddPeakText(QBoxLayout* layout);
    // The peak text for the gain (dB) that the dialog's values now give, in
    // bold when that clips.
    void ShowPeakAfter(double gainDb);
    QGroupBox* AddGroup(QBoxLayout* layout, const char* title);
    QRadioButton* AddRadio(QGroupBox* group, int id, const char* text, bool checked);
    QCheckBox* AddCheck(QBoxLayout* layout, int id, const char* text, bool checked);
    QComboBox* AddList(QBoxLayout* layout, int id, const char* caption);
    // OK and Cancel; call last, after the controls.
    void AddButtons();

    QVBoxLayout* Body() const { return body_; }
    void SetValueText(int id, const std::string& text);
    // Connects a control's notifications to UpdateTexts (and a playing
    // preview's restart with the new values).
    void Watch(QWidget* control);

    // Rewrites the value texts; the dialogs with texts override it.
    virtual void UpdateTexts() {}
    // The values as OK hands them over, into parameters (the command's, or a
    // preview's copy of them).
    virtual void WriteValues(TEffectParameters& parameters) const { (void)parameters; }
    TEffectParameters& Parameters() const { return *parameters_; }

private:
    void Changed();

    QVBoxLayout* body_;
    QHBoxLayout* buttonRow_ = nullptr;
    TEffectParameters* parameters_;
    TPreviewControls* preview_ = nullptr;
    QLabel* peak_ = nullptr;
};
