#include "module_server.h"

#include <dlfcn.h>

#include "effect_host/link/host_messages.h"

namespace {

template <class TFunction>
TFunction Export(void* library, const char* name) {
    return reinterpret_cast<TFunction>(dlsym(library, name));
}

std::vector<uint8_t> LoadReply(TModuleLoad result, const char* name = "") {
    return TWireWriter().U32(uint32_t(result)).Str(name).Data();
}

}  // namespace

TModuleServer::~TModuleServer() {
    if (library_) dlclose(library_);
}

std::vector<uint8_t> TModuleServer::Load(TWireReader& request) {
    std::string path;
    uint32_t tag = 0, channels = 0, rate = 0, bytesPerSecond = 0, blockAlign = 0, bits = 0, selection = 0, window = 0;
    request.Str(path);
    request.U32(tag), request.U32(channels), request.U32(rate), request.U32(bytesPerSecond);
    request.U32(blockAlign), request.U32(bits), request.U32(selection), request.U32(window);
    if (!request.Ok() || library_) return LoadReply(TModuleLoad::CannotLoad);
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) return LoadReply(TModuleLoad::CannotLoad);
    const auto init = Export<TEfxInitEffect>(library_, "InitEffect");
    if (!init) return LoadReply(TModuleLoad::NoInit);
    const TEfxPcmFormat format{uint16_t(tag),          uint16_t(channels), rate, bytesPerSecond,
                               uint16_t(blockAlign), uint16_t(bits)};
    char name[EFX_NAME_BYTES] = {};
    const int16_t accepted = init(uint16_t(window), format, uint16_t(selection), name);
    name[EFX_NAME_BYTES - 1] = 0;
    return LoadReply(accepted == 0 ? TModuleLoad::Declined : TModuleLoad::Loaded, name);
}

std::vector<uint8_t> TModuleServer::Blocks() {
    const auto query = library_ ? Export<TEfxQueryBlockSize>(library_, "QueryBlockSize") : nullptr;
    if (!query) return TWireWriter().U32(uint32_t(TModuleBlocks::NoQuery)).I32(0).Data();
    const int32_t size = query();
    process_ = Export<TEfxProcessBlock>(library_, "ProcessBlock");
    return TWireWriter().U32(uint32_t(process_ ? TModuleBlocks::Ready : TModuleBlocks::NoProcess)).I32(size).Data();
}

std::vector<uint8_t> TModuleServer::Process(TWireReader& request, uint8_t* shared, uint64_t sharedBytes) {
    uint32_t count = 0, bytes = 0;
    request.U32(count), request.U32(bytes);
    uint32_t done = 0;
    bool stopped = !request.Ok() || !process_ || uint64_t(count) * bytes > sharedBytes;
    for (; !stopped && done < count; ++done) {
        if (process_(shared + uint64_t(done) * bytes, int32_t(bytes)) == 0) {
            stopped = true;
            break;
        }
    }
    return TWireWriter().U32(done).U32(stopped ? 1 : 0).Data();
}
