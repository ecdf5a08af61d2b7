/*
 * Hands every caller the same settings object, built on the first call.
 */
#include "effect_settings.h"

TEffectSettings& EffectSettings() {
    static TEffectSettings settings;
    return settings;
}
