#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "effect_descriptor.h"

class TEffectHost;
class TSample;
class TProgressToken;

// Bytes of the name buffer a module fills in, terminating zero included.
constexpr size_t kEffectModuleNameBytes = 80;

// A module loaded for one take: the effect host it lives in.
struct TLoadedModule {
    TLoadedModule();
    ~TLoadedModule();
    TLoadedModule(TLoadedModule&&) noexcept;
    TLoadedModule& operator=(TLoadedModule&&) noexcept;

    std::unique_ptr<TEffectHost> host;
};

// Loads an external effect module (a shared object ending in .EFX) and lets
// it set itself up for the take; on success the module's name is in name and
// loaded holds the module until RunEffectModule ends. False when the module
// cannot be loaded or initialised (reported) or was cancelled by its user
// (not reported).
bool LoadEffectModule(TSample& take, const std::filesystem::path& library, char (&name)[kEffectModuleNameBytes],
                      uint16_t window, TLoadedModule& loaded);

// Passes the marked range through the loaded module block by block, then
// unloads it. True when every whole block was processed.
bool RunEffectModule(TSample& take, TLoadedModule& loaded, const std::string& name, TProgressToken& progress);

// The external effects' descriptor.
extern const TEffectDescriptor kExternalEffect;
