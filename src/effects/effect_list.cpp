#include "effect_list.h"

#include "click_removal.h"
#include "delay.h"
#include "equalizer.h"
#include "hum_removal.h"
#include "level.h"
#include "module.h"
#include "noise_reduction.h"
#include "normalize.h"
#include "plugin_effect.h"
#include "reverb.h"
#include "timescale.h"

namespace {

constinit const TEffectDescriptor* const kEffects[] = {
    &kVolumeEffect,  &kFadeEffect,          &kDcOffsetEffect,  &kReverseEffect,  &kCompressEffect,
    &kEchoEffect,    &kFlangerEffect,       &kChorusEffect,    &kStereoEnhanceEffect, &kReverbEffect,
    &kEqualizerEffect, &kLowPassEffect,     &kTransposeEffect, &kTimeStretchEffect, &kExternalEffect,
    &kPluginEffect,      &kNormalizeEffect, &kLoudnessEffect, &kHighPassEffect, &kLimiterEffect,
    &kNoiseReductionEffect, &kClickRemovalEffect, &kHumRemovalEffect,
};

}  // namespace

std::span<const TEffectDescriptor* const> EffectDescriptors() { return kEffects; }

const TEffectDescriptor* FindEffectCommand(TCommand command) {
    for (const TEffectDescriptor* effect : kEffects)
        if (effect->command == command) return effect;
    return nullptr;
}

const TEffectDescriptor* FindEffect(std::string_view name) {
    for (const TEffectDescriptor* effect : kEffects)
        if (effect->name == name) return effect;
    return nullptr;
}
