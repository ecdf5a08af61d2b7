#pragma once
#include <cstdint>
#include <filesystem>

#include "effect_dialog.h"

class TMessages;

class QComboBox;
class TSample;
struct TEffectParameters;
struct TEffectSettings;

// The parameter dialogs of the effect commands. Each is built over the
// command's parameters, shows its fixed or kept positions, and on OK writes
// its values into the kept settings or the handler's parameters (Cancel
// changes nothing).

// "VOLUMEDIALOG": the volume factor, 10^(p ÷ 40), into the parameters; the
// marked range's peak when the command measured it.
class TVolumeDialog : public TEffectDialog {
    Q_OBJECT
public:
    TVolumeDialog(TEffectParameters& parameters, QWidget* parent);

protected:
    void UpdateTexts() override;
    void WriteValues(TEffectParameters& parameters) const override;
};

// "COMPRESSORDIALOG": threshold 10^(p ÷ 40) and ratio into the parameters.
class TCompressorDialog : public TEffectDialog {
    Q_OBJECT
public:
    TCompressorDialog(TEffectParameters& parameters, QWidget* parent);

protected:
    void WriteValues(TEffectParameters& parameters) const override;
};

// "FADEDIALOG": direction and linearity, kept.
class TFadeDialog : public TEffectDialog {
    Q_OBJECT
public:
    TFadeDialog(TEffectParameters& parameters, QWidget* parent);

protected:
    void WriteValues(TEffectParameters& parameters) const override;
};

// "MIXDIALOG": the take's and the clipboard's volumes, linear, kept.
class TMixDialog : public TEffectDialog {
    Q_OBJECT
public:
    TMixDialog(TEffectSettings& kept, QWidget* parent);
    void accept() override;

private:
    TEffectSettings& kept_;
};

// "ECHODIALOG": delay and feedback, kept.
class TEchoDialog : public TEffectDialog {
    Q_OBJECT
public:
    TEchoDialog(TEffectParameters& parameters, QWidget* parent);

protected:
    void WriteValues(TEffectParameters& parameters) const override;
};

// "FLANGERDIALOG": maximum delay and modulation frequency.
class TFlangerDialog : public TEffectDialog {
    Q_OBJECT
public:
    TFlangerDialog(TEffectParameters& parameters, QWidget* parent);

protected:
    void WriteValues(TEffectParameters& parameters) const override;
};

// "CHORUSDIALOG": maximum delay, modulation frequency and effect volume.
class TChorusDialog : public TEffectDialog {
    Q_OBJECT
public:
    TChorusDialog(TEffectParameters& parameters, QWidget* parent);

protected:
    void WriteValues(TEffectParameters& parameters) const override;
};

// "STEREOENHANCEDIALOG": the two delays (kept and shown again) and the
// cross-feed gain.
class TStereoEnhanceDialog : public TEffectDialog {
    Q_OBJECT
public:
    TStereoEnhanceDialog(TEffectParameters& parameters, QWidget* parent);

protected:
    void WriteValues(TEffectParameters& parameters) const override;
};

// "REVERBDIALOG": reverb time, level and the algorithm, listed from the .rev
// files of the directory. When there is none it says so and exec() ends at
// once as cancelled.
class TReverbDialog : public TEffectDialog {
    Q_OBJECT
public:
    TReverbDialog(TMessages& messages, TEffectParameters& parameters, const std::filesystem::path& algorithmDirectory,
                  QWidget* parent);
    int exec() override;

protected:
    void WriteValues(TEffectParameters& parameters) const override;

private:
    QComboBox* list_;
    bool listed_ = false;
};

// "PITCHDIALOG": the interval, direction and fine tune give the kept ratio;
// the two check boxes are kept and shown again.
class TTransposeDialog : public TEffectDialog {
    Q_OBJECT
public:
    TTransposeDialog(TEffectParameters& parameters, QWidget* parent);

protected:
    void WriteValues(TEffectParameters& parameters) const override;
};

// "TIMESTRETCHDIALOG": the factor, with the new duration of the marked range.
class TTimeStretchDialog : public TEffectDialog {
    Q_OBJECT
public:
    TTimeStretchDialog(TEffectParameters& parameters, const TSample& take, TTimeFormat timeFormat, QWidget* parent);

protected:
    void UpdateTexts() override;
    void WriteValues(TEffectParameters& parameters) const override;

private:
    uint32_t markedLength_;
    uint32_t rate_;
    TTimeFormat timeFormat_;
};

// "NORMALIZEDIALOG" ("Normalize"): the peak to reach, −30 … 0 dBFS in half
// decibels (slider 100, value 101), kept; the marked range's peak as the
// command measured it.
class TNormalizeDialog : public TEffectDialog {
    Q_OBJECT
public:
    TNormalizeDialog(TEffectParameters& parameters, QWidget* parent);

protected:
    void WriteValues(TEffectParameters& parameters) const override;
};

// "LOUDNESSDIALOG" ("Normalize Loudness"): the loudness to reach, one of
// −23, −16 and −14 LUFS (radio buttons 100 … 102), kept; the range's
// integrated loudness as the command measured it.
class TLoudnessDialog : public TEffectDialog {
    Q_OBJECT
public:
    TLoudnessDialog(TEffectParameters& parameters, QWidget* parent);

protected:
    void WriteValues(TEffectParameters& parameters) const override;
};
