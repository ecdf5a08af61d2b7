#include "effect_dialog_list.h"

namespace {

constinit const TEffectDialogEntry* const kDialogs[] = {
    &kVolumeDialogEntry,      &kCompressorDialogEntry, &kFadeDialogEntry,          &kEchoDialogEntry,
    &kFlangerDialogEntry,     &kChorusDialogEntry,     &kStereoEnhanceDialogEntry, &kReverbDialogEntry,
    &kTransposeDialogEntry,   &kTimeStretchDialogEntry, &kEqualizerDialogEntry,    &kExternalEffectDialogEntry,
    &kPluginDialogEntry,      &kNormalizeDialogEntry,  &kLoudnessDialogEntry,
};

}  // namespace

const TEffectDialogEntry* FindEffectDialog(TCommand command) {
    for (const TEffectDialogEntry* entry : kDialogs)
        if (entry->command == command) return entry;
    return nullptr;
}
