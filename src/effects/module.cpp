#include "module.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/app_context.h"
#include "core/file_checks.h"
#include "core/sample.h"
#include "effect_frame.h"
#include "effect_host.h"
#include "effect_host/link/host_messages.h"
#include "effect_host/link/host_wire.h"
#include "scratch_file.h"
#include "tamsora_efx.h"

namespace {

// Bytes of whole blocks that travel to the host at a time.
constexpr uint64_t kExchangeBytes = 256 * 1024;

// Unloads the module when the processing ends, whichever way.
struct TModuleUnload {
    TLoadedModule& loaded;
    ~TModuleUnload() { loaded.host.reset(); }
};

// The block size a module asks for: −1 means 1024 bytes.
int64_t BlockBytes(int32_t asked) { return asked == EFX_DEFAULT_BLOCK_SIZE ? 1024 : asked; }

void ReportStop(TMessages& messages, const std::string& name, const TEffectHost& host) {
    messages.ErrorBox("The effect module " + name + " stopped: " + host.StopReason(), "");
}

// The processed bytes of the range into the take, in pieces of one exchange.
bool CopyIntoTake(TSample& take, TScratchFile& scratch, uint32_t base, uint64_t bytes, uint8_t* buffer) {
    for (uint64_t done = 0; done < bytes;) {
        const size_t n = size_t(std::min(kExchangeBytes, bytes - done));
        if (!scratch.Read(done, buffer, n)) return false;
        if (!take.Store().WriteBlock(uint32_t(base + done), buffer, uint32_t(n))) {
            take.Services().ErrorBox("Cannot write to temporary file.", "");
            return false;
        }
        done += n;
    }
    return true;
}

}  // namespace

TLoadedModule::TLoadedModule() = default;
TLoadedModule::~TLoadedModule() = default;
TLoadedModule::TLoadedModule(TLoadedModule&&) noexcept = default;
TLoadedModule& TLoadedModule::operator=(TLoadedModule&&) noexcept = default;

bool LoadEffectModule(TSample& take, const std::filesystem::path& library, char (&name)[kEffectModuleNameBytes],
                      uint16_t window, TLoadedModule& loaded) {
    loaded.host.reset();
    // An absolute path: a bare file name would send dlopen searching the library path.
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(library, ec);
    // The host's dlopen would wait for ever on a FIFO.
    const int fd = ec ? -1 : OpenRegularFile(path);
    if (fd < 0) {
        ReportOpenFailure(take.Services(), path, "Cannot load DLL file containing the external effect.", "");
        return false;
    }
    ::close(fd);
    auto host = std::make_unique<TEffectHost>(take.Services());
    if (!host->Start()) return false;
    const TPcmFormat& f = take.Format();
    const std::vector<uint8_t> request = TWireWriter()
                                             .Str(path.string())
                                             .U32(f.formatTag)
                                             .U32(f.channels)
                                             .U32(f.samplesPerSec)
                                             .U32(f.avgBytesPerSec)
                                             .U32(f.blockAlign)
                                             .U32(f.bitsPerSample)
                                             .U32(uint16_t(take.ChannelSelection()))
                                             .U32(window)
                                             .Data();
    // The module may show a dialog of its own; the take is busy meanwhile
    // and can be halted (the halt command then pops the activity).
    take.PushActivity(kActivityProcessing);
    take.Services().TakeStateChanged();
    std::vector<uint8_t> reply;
    const bool answered = host->Call(kLoadModule, request, reply, take.TakeNumber());
    if (!host->Halted()) take.PopActivity();
    take.Services().TakeStateChanged();
    if (!answered) {
        ReportStop(take.Services(), path.filename().string(), *host);
        return false;
    }
    TWireReader answer(reply);
    uint32_t result = 0;
    std::string moduleName;
    if (!answer.U32(result) || !answer.Str(moduleName)) {
        host->Abandon();
        ReportStop(take.Services(), path.filename().string(), *host);
        return false;
    }
    if (TModuleLoad(result) == TModuleLoad::CannotLoad) {
        take.Services().ErrorBox("Cannot load DLL file containing the external effect.", "");
        return false;
    }
    if (TModuleLoad(result) == TModuleLoad::NoInit) {
        take.Services().ErrorBox("Cannot initialize external effect.", "");
        return false;
    }
    if (TModuleLoad(result) != TModuleLoad::Loaded) return false;
    const size_t length = std::min(moduleName.size(), kEffectModuleNameBytes - 1);
    std::memcpy(name, moduleName.data(), length);
    name[length] = 0;
    loaded.host = std::move(host);
    return true;
}

bool RunEffectModule(TSample& take, TLoadedModule& loaded, const std::string& name, TProgressToken& progress) {
    TEffectHost* host = loaded.host.get();
    if (!host) {
        take.Services().ErrorBox("Cannot load DLL file containing the external effect.", "");
        return false;
    }
    const TModuleUnload unload{loaded};
    std::vector<uint8_t> reply;
    if (!host->Call(kModuleBlocks, {}, reply, take.TakeNumber())) {
        ReportStop(take.Services(), name, *host);
        return false;
    }
    TWireReader answer(reply);
    uint32_t ready = 0;
    int32_t asked = 0;
    if (!answer.U32(ready) || !answer.I32(asked)) {
        host->Abandon();
        ReportStop(take.Services(), name, *host);
        return false;
    }
    if (TModuleBlocks(ready) == TModuleBlocks::NoQuery) {
        take.Services().ErrorBox("Effect DLL contains no QueryBlockSize function.", "");
        return false;
    }
    if (TModuleBlocks(ready) == TModuleBlocks::NoProcess) {
        take.Services().ErrorBox("Effect DLL contains no processing algorithm.", "");
        return false;
    }
    const int64_t size = BlockBytes(asked);
    TEffectFrame frame(take, progress, name);
    if (!frame.OpenStore()) return false;
    const uint64_t total = uint64_t(take.Mark().Length()) * take.BlockAlign();
    if (size <= 0) {
        take.Services().ErrorBox("Cannot allocate buffer memory.", "");
        return false;
    }
    // Only whole blocks are processed, so a block larger than the range needs no buffer.
    const uint64_t blocks = total / uint64_t(size);
    const uint64_t perExchange = std::min(blocks, std::max<uint64_t>(1, kExchangeBytes / uint64_t(size)));
    TScratchFile scratch(take.Services());
    uint8_t* shared = nullptr;
    if (blocks > 0) {
        if (!scratch.Open(take.Store().Path().parent_path())) return false;
        shared = host->Share(std::max<uint64_t>(perExchange * uint64_t(size), kExchangeBytes), take.TakeNumber());
        if (!shared) {
            if (!host->StopReason().empty()) ReportStop(take.Services(), name, *host);
            else take.Services().ErrorBox("Cannot allocate buffer memory.", "");
            return false;
        }
    }
    frame.PushProcessing();
    const uint32_t base = take.FrameOffset(take.Mark().From());
    const auto stop = [&](bool reported) {
        if (!reported) ReportStop(take.Services(), name, *host);
        frame.CloseStore();
        // A halted host: the halt command has popped the activity already.
        if (!host->Halted()) frame.PopProcessing();
        return false;
    };
    uint64_t done = 0;  // blocks processed
    bool refused = false;
    while (done < blocks && !refused) {
        const uint64_t n = std::min(perExchange, blocks - done);
        const uint64_t offset = done * uint64_t(size);
        if (!take.Store().ReadBlock(uint32_t(base + offset), shared, uint32_t(n * uint64_t(size)))) return stop(true);
        if (!host->Call(kProcessBlocks, TWireWriter().U32(uint32_t(n)).U32(uint32_t(size)).Data(), reply,
                        take.TakeNumber()))
            return stop(false);
        TWireReader processed(reply);
        uint32_t count = 0, stopped = 0;
        if (!processed.U32(count) || !processed.U32(stopped) || count > n) {
            host->Abandon();
            return stop(false);
        }
        if (!scratch.Write(offset, shared, size_t(count) * size_t(size))) return stop(true);
        done += count;
        refused = stopped != 0;
        if (!refused && frame.Halted(uint32_t(done * uint64_t(size)), uint32_t(total))) {
            take.Services().ErrorBox("The effect module " + name + " stopped: was halted", "");
            return false;
        }
    }
    // The module has finished, or refused a block: what it processed goes into the take.
    if (!CopyIntoTake(take, scratch, base, done * uint64_t(size), shared)) {
        frame.Finish();
        return false;
    }
    if (refused) return stop(true);
    frame.Finish();
    return true;
}

namespace {

// The module loaded for the take, named after itself in the undo data.
bool PrepareModule(TSample& take, const std::filesystem::path& module, uint16_t window, TPreparedEffect& out) {
    char name[kEffectModuleNameBytes];
    auto loaded = std::make_shared<TLoadedModule>();
    if (!LoadEffectModule(take, module, name, window, *loaded)) return false;
    out.undoName = name;
    // A module gets whole frames and may change any channel of them.
    out.wholeFrames = true;
    out.run = [loaded, name = out.undoName](TSample& t, TProgressToken& s) {
        const bool ran = RunEffectModule(t, *loaded, name, s);
        // The undo data changed even when the module stopped before its frame began.
        t.Services().TakeStateChanged();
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
