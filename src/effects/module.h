#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "effect_descriptor.h"

class TSample;
class TProgressToken;

// Bytes of the name buffer a module fills in, terminating zero included.
constexpr size_t kEffectModuleNameBytes = 80;

// Loads an external effect module (a shared object ending in .EFX) and lets
// it set itself up for the take; on success the module's name is in name and
// the take keeps the module loaded until RunEffectModule ends. False when the
// module cannot be loaded or initialised (reported) or was cancelled by its
// user (not reported).
bool LoadEffectModule(TSample& take, const std::filesystem::path& library, char (&name)[kEffectModuleNameBytes],
                      uint16_t window);

// Passes the marked range through the take's loaded module block by block,
// then unloads it. True when every whole block was processed.
bool RunEffectModule(TSample& take, const std::filesystem::path& library, const std::string& name,
                     TProgressToken& progress);

// The external effects' descriptor.
extern const TEffectDescriptor kExternalEffect;
