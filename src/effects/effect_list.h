#pragma once
#include <span>
#include <string_view>

#include "effect_descriptor.h"

// Every effect, in the order tamsora-cli apply lists them.
std::span<const TEffectDescriptor* const> EffectDescriptors();

// The effect of a menu command; null when the command is no effect command.
const TEffectDescriptor* FindEffectCommand(TCommand command);

// The effect of a name on the command line; null when there is none.
const TEffectDescriptor* FindEffect(std::string_view name);
