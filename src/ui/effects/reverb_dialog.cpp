#include <QComboBox>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/sample.h"
#include "effect_dialog_list.h"
#include "effect_dialogs.h"
#include "effects/effect_settings.h"
#include "effects/reverb_algorithm.h"
#include "view/settings.h"

namespace r = dialog_ranges;
namespace u = value_units;

TReverbDialog::TReverbDialog(TMessages& messages, TEffectParameters& parameters,
                             const std::filesystem::path& algorithmDirectory, QWidget* parent)
    : TEffectDialog("REVERBDIALOG", "Reverb", parent, &parameters) {
    const TEffectSettings& kept = parameters.kept;
    AddSlider(Body(), 100, "Reverb time (s)", {"0.3 s", "15 s"}, r::kReverbTime, ReverbTimePosition(kept.reverbTime),
              u::kTenthsSecond, 200);
    AddSlider(Body(), 101, "Reverb level", {"0 %", "100 %"}, r::kReverbLevel, ReverbLevelPosition(kept.reverbLevel),
              u::kPercent, 201);
    list_ = AddList(Body(), 102, "Algorithm");
    AddButtons();
    TReverbAlgorithmList algorithms;
    listed_ = ListReverbAlgorithms(messages, algorithmDirectory, algorithms);
    if (listed_) {
        parameters.reverbDirectory = algorithms.directory;
        for (const std::string& name : algorithms.names) list_->addItem(QString::fromStdString(name));
        list_->setCurrentIndex(InitialReverbSelection(algorithms.names, kept.reverbAlgorithm));
    }
}

int TReverbDialog::exec() { return listed_ ? TEffectDialog::exec() : int(QDialog::Rejected); }

void TReverbDialog::WriteValues(TEffectParameters& p) const {
    p.kept.reverbTime = ReverbTime(Position(100));
    p.kept.reverbLevel = ReverbLevel(Position(101));
    p.kept.reverbAlgorithm = int16_t(list_->currentIndex());
}

constinit const TEffectDialogEntry kReverbDialogEntry = {
    TCommand::Reverb,
    [](QWidget* parent, TEffectParameters& p, const TSample& take, const TSettings& settings, TPreviewPlayer* preview) {
        return ConfirmedWithPreview<TReverbDialog>(preview, take.Services(), p, settings.ProgramDirectory() / "reverb",
                                                   parent);
    }};
