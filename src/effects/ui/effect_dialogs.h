#pragma once
#include <cstdint>
#include <filesystem>

#include "effect_dialog.h"

class QComboBox;
class TSample;
struct TEffectParameters;
struct TEffectSettings;

// The parameter dialogs of the effect commands. Each is built for one
// command, shows its fixed or kept positions, and on OK writes its values
// into the kept settings or the handler's parameters (Cancel changes nothing).

// "VOLUMEDIALOG": the volume factor, 10^(p ÷ 40), into the parameters.
class TVolumeDialog : public TEffectDialog {
    Q_OBJECT
public:
    TVolumeDialog(TEffectParameters& parameters, QWidget* parent);
    void accept() override;

protected:
    void UpdateTexts() override;

private:
    TEffectParameters& parameters_;
};

// "COMPRESSORDIALOG": threshold 10^(p ÷ 40) and ratio into the parameters.
class TCompressorDialog : public TEffectDialog {
    Q_OBJECT
public:
    TCompressorDialog(TEffectParameters& parameters, QWidget* parent);
    void accept() override;

protected:
    void UpdateTexts() override;

private:
    TEffectParameters& parameters_;
};

// "FADEDIALOG": direction and linearity, kept.
class TFadeDialog : public TEffectDialog {
    Q_OBJECT
public:
    TFadeDialog(TEffectSettings& kept, QWidget* parent);
    void accept() override;

private:
    TEffectSettings& kept_;
};

// "MIXDIALOG": the take's and the clipboard's volumes, linear, kept.
class TMixDialog : public TEffectDialog {
    Q_OBJECT
public:
    TMixDialog(TEffectSettings& kept, QWidget* parent);
    void accept() override;

protected:
    void UpdateTexts() override;

private:
    TEffectSettings& kept_;
};

// "ECHODIALOG": delay and feedback, kept.
class TEchoDialog : public TEffectDialog {
    Q_OBJECT
public:
    TEchoDialog(TEffectSettings& kept, QWidget* parent);
    void accept() override;

protected:
    void UpdateTexts() override;

private:
    TEffectSettings& kept_;
};

// "FLANGERDIALOG": maximum delay and modulation frequency.
class TFlangerDialog : public TEffectDialog {
    Q_OBJECT
public:
    TFlangerDialog(TEffectSettings& kept, QWidget* parent);
    void accept() override;

protected:
    void UpdateTexts() override;

private:
    TEffectSettings& kept_;
};

// "CHORUSDIALOG": maximum delay, modulation frequency and effect volume.
class TChorusDialog : public TEffectDialog {
    Q_OBJECT
public:
    TChorusDialog(TEffectSettings& kept, QWidget* parent);
    void accept() override;

protected:
    void UpdateTexts() override;

private:
    TEffectSettings& kept_;
};

// "STEREOENHANCEDIALOG": the two delays (kept and shown again) and the
// cross-feed gain.
class TStereoEnhanceDialog : public TEffectDialog {
    Q_OBJECT
public:
    TStereoEnhanceDialog(TEffectSettings& kept, QWidget* parent);
    void accept() override;

protected:
    void UpdateTexts() override;

private:
    TEffectSettings& kept_;
};

// "REVERBDIALOG": reverb time, level and the algorithm, listed from the .rev
// files of the directory. When there is none it says so and exec() ends at
// once as cancelled.
class TReverbDialog : public TEffectDialog {
    Q_OBJECT
public:
    TReverbDialog(TEffectParameters& parameters, const std::filesystem::path& algorithmDirectory, QWidget* parent);
    int exec() override;
    void accept() override;

protected:
    void UpdateTexts() override;

private:
    TEffectParameters& parameters_;
    QComboBox* list_;
    bool listed_ = false;
};

// "PITCHDIALOG": the interval, direction and fine tune give the kept ratio;
// the two check boxes are kept and shown again.
class TTransposeDialog : public TEffectDialog {
    Q_OBJECT
public:
    TTransposeDialog(TEffectSettings& kept, QWidget* parent);
    void accept() override;

private:
    TEffectSettings& kept_;
};

// "TIMESTRETCHDIALOG": the factor, with the new duration of the marked range.
class TTimeStretchDialog : public TEffectDialog {
    Q_OBJECT
public:
    TTimeStretchDialog(TEffectSettings& kept, const TSample& take, int framesPerSecond, QWidget* parent);
    void accept() override;

protected:
    void UpdateTexts() override;

private:
    TEffectSettings& kept_;
    uint32_t markedLength_;
    uint32_t rate_;
    int framesPerSecond_;
};
