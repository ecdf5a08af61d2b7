#pragma once
#include <array>
#include <filesystem>

#include "effect_dialog.h"
#include "effects/equalizer.h"

class QComboBox;
class QLineEdit;
class TResponsePlot;
struct TEffectParameters;

// "EQUALIZERDIALOG": six bands (slider 100 + i in negated half decibels,
// centre field 200 + i, gain field 300 + i in dB, bandwidth list 500 + i), the
// overall slider 600 with its label "Overall" and its field 601 in dB, Load
// (700), Save (701), Reset (400), the response plot 800 and its labels 801 …
// 804 and 900 … 902, and the marked range's peak when the command measured
// it. OK writes the kept settings and the six linear gains of the
// parameters; Load stores what it read in the kept settings at once, even if
// the dialog is then cancelled.
class TEqualizerDialog : public TEffectDialog {
    Q_OBJECT
public:
    TEqualizerDialog(TMessages& messages, TEffectParameters& parameters, uint32_t rate, QWidget* parent);

    // The combined response of the bands as shown, x 0 … 1 across the plot, result 0 … 1.
    virtual float ResponseAt(double x) const;

    void Reset();
    void Load(const std::filesystem::path& file);
    // Asks before overwriting an existing file; false when not written.
    bool Save(const std::filesystem::path& file);

protected:
    void UpdateTexts() override;
    void WriteValues(TEffectParameters& parameters) const override;

private:
    void ShowBand(int band, const TEqualizerBand& settings);
    // The band as the controls show it; a list without a selection keeps the
    // kept bandwidth.
    TEqualizerBand BandFromControls(int band) const;
    float Bandwidth(int band) const;
    // The largest gain (dB) of the response as plotted, at most the plot's top.
    double LargestGain() const;
    QWidget* BuildBands();
    QWidget* BuildPlot(uint32_t rate);

    TMessages& messages_;
    TEqualizerSettings& kept_;
    TEqualizerResponse response_;
    std::array<QLineEdit*, 6> centres_{};
    std::array<QComboBox*, 6> bandwidths_{};
    TResponsePlot* plot_ = nullptr;
    bool ready_ = false;
};
