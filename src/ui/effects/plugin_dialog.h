#pragma once
#include <QStringList>

#include <vector>

#include "effect_dialog.h"
#include "effects/plugin_controls.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSlider;

// "PLUGINDIALOG", captioned with the plug-in's name: a row per control of
// the plug-in, built from its ports — a slider and a spin box (with the
// port's unit) for a range, a check box for a toggle, a list for an
// enumeration — at the take's sampling rate; "Defaults" puts every control
// back to the plug-in's default. Values() is what the controls show now.
// Built over the command's parameters, OK writes the plug-in and its values
// there, and a preview plays them.
class TPluginDialog : public TEffectDialog {
    Q_OBJECT
public:
    TPluginDialog(const TPluginInfo& plugin, double rate, const std::vector<float>& values, QWidget* parent,
                  TEffectParameters* parameters = nullptr);

    std::vector<float> Values() const;
    void ResetToDefaults();

protected:
    void WriteValues(TEffectParameters& parameters) const override;

private:
    // The widgets of one control; those its kind does not use are null.
    struct TControlRow {
        TControlSpec spec;
        QSlider* slider = nullptr;
        QDoubleSpinBox* spin = nullptr;
        QCheckBox* toggle = nullptr;
        QComboBox* choice = nullptr;
    };
    QWidget* BuildRows(const TPluginInfo& plugin, double rate);
    void Show(TControlRow& row, double value);

    TPluginInfo plugin_;
    std::vector<TControlRow> rows_;
    std::vector<double> values_;
};
