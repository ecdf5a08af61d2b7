#include "module.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <new>

#include "core/app_context.h"
#include "core/sample.h"
#include "effect_frame.h"
#include "tamsora_efx.h"

namespace {

// The library handle each take keeps from loading its module until the
// processing ends.
std::map<const TSample*, void*>& LoadedModules() {
    static std::map<const TSample*, void*> modules;
    return modules;
}

void* TakeModule(const TSample& take) {
    const auto it = LoadedModules().find(&take);
    return it == LoadedModules().end() ? nullptr : it->second;
}

void FreeModule(const TSample& take) {
    const auto it = LoadedModules().find(&take);
    if (it == LoadedModules().end()) return;
    dlclose(it->second);
    LoadedModules().erase(it);
}

template <class TFunction>
TFunction Export(void* library, const char* name) {
    return reinterpret_cast<TFunction>(dlsym(library, name));
}

// Unloads the take's module when the processing ends, whichever way.
struct TModuleUnload {
    const TSample& take;
    ~TModuleUnload() { FreeModule(take); }
};

// The block size a module asks for: −1 means 1024 bytes.
int64_t BlockBytes(int32_t asked) { return asked == EFX_DEFAULT_BLOCK_SIZE ? 1024 : asked; }

}  // namespace

bool LoadEffectModule(TSample& take, const std::filesystem::path& library, char (&name)[kEffectModuleNameBytes],
                      uint16_t window) {
    FreeModule(take);
    // An absolute path: a bare file name would send dlopen searching the library path.
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(library, ec);
    void* handle = ec ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        Context().ErrorBox("Cannot load DLL file containing the external effect.", "");
        return false;
    }
    const auto init = Export<TEfxInitEffect>(handle, "InitEffect");
    if (!init) {
        Context().ErrorBox("Cannot initialize external effect.", "");
        dlclose(handle);
        return false;
    }
    const TPcmFormat& f = take.Format();
    const TEfxPcmFormat format{f.formatTag, f.channels, f.samplesPerSec, f.avgBytesPerSec, f.blockAlign,
                               f.bitsPerSample};
    name[0] = 0;
    const int16_t accepted = init(window, format, uint16_t(take.ChannelSelection()), name);
    name[kEffectModuleNameBytes - 1] = 0;
    if (accepted == 0) {
        dlclose(handle);
        return false;
    }
    LoadedModules()[&take] = handle;
    return true;
}

bool RunEffectModule(TSample& take, const std::filesystem::path& /*library: loaded already*/,
                     const std::string& name, TStatusLine* status) {
    void* handle = TakeModule(take);
    if (!handle) {
        Context().ErrorBox("Cannot load DLL file containing the external effect.", "");
        return false;
    }
    const TModuleUnload unload{take};
    const auto query = Export<TEfxQueryBlockSize>(handle, "QueryBlockSize");
    if (!query) {
        Context().ErrorBox("Effect DLL contains no QueryBlockSize function.", "");
        return false;
    }
    const int64_t size = BlockBytes(query());
    const auto process = Export<TEfxProcessBlock>(handle, "ProcessBlock");
    if (!process) {
        Context().ErrorBox("Effect DLL contains no processing algorithm.", "");
        return false;
    }
    TEffectFrame frame(take, status, name);
    if (!frame.OpenStore()) return false;
    const uint64_t total = uint64_t(take.Mark().Length()) * take.BlockAlign();
    // Only whole blocks are processed, so a block larger than the range needs no buffer.
    std::unique_ptr<uint8_t[]> buffer;
    if (size > 0 && uint64_t(size) <= total) buffer.reset(new (std::nothrow) uint8_t[size_t(size)]);
    if (size <= 0 || (uint64_t(size) <= total && !buffer)) {
        Context().ErrorBox("Cannot allocate buffer memory.", "");
        return false;
    }
    frame.PushProcessing();
    const uint64_t base = take.FrameOffset(take.Mark().From());
    for (uint64_t done = 0; done + uint64_t(size) <= total; done += uint64_t(size)) {
        const uint32_t offset = uint32_t(base + done);
        if (!take.Store().ReadBlock(offset, buffer.get(), uint32_t(size)) || process(buffer.get(), int32_t(size)) == 0) {
            frame.CloseStore();
            frame.PopProcessing();
            return false;
        }
        if (!take.Store().WriteBlock(offset, buffer.get(), uint32_t(size))) {
            frame.Finish();
            return false;
        }
        if (frame.HaltRequested()) return false;
        frame.ShowProgress(uint32_t(done), uint32_t(total));
    }
    frame.Finish();
    return true;
}

namespace {

// The module loaded for the take, named after itself in the undo data.
bool PrepareModule(TSample& take, const std::filesystem::path& module, uint16_t window, TPreparedEffect& out) {
    char name[kEffectModuleNameBytes];
    if (!LoadEffectModule(take, module, name, window)) return false;
    out.undoName = name;
    out.run = [module, name = out.undoName](TSample& t, TStatusLine* s) {
        const bool ran = RunEffectModule(t, module, name, s);
        // The undo data changed even when the module stopped before its frame began.
        Context().TakeStateChanged();
        return ran;
    };
    return true;
}

constexpr TEffectOption kExternalOptions[] = {
    FileOption("module", "FILE.EFX", "the external effect module"),
};

}  // namespace

constinit const TEffectDescriptor kExternalEffect = {
    .name = "external",
    .options = kExternalOptions,
    .command = TCommand::ExternalEffect,
    .fileDialog = 1003,
    .fromOptions = [](const TEffectValues& v, TSample& take, TPreparedEffect& out, std::string& error) {
        if (PrepareModule(take, v.Text("module"), 0, out)) return true;
        error = "the external effect did not start; nothing changed";
        return false;
    },
    .fromSettings = [](const TEffectParameters& p, TSample& take, TPreparedEffect& out) {
        return PrepareModule(take, p.module, p.window, out);
    },
};
