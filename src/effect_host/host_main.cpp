// tamsora-effect-host: runs external effect modules and LV2 and LADSPA
// plug-ins apart from the program, so that one that crashes, aborts, exits or
// hangs cannot take the program and its takes down with it.
//   tamsora-effect-host scan PARENT    writes the plug-in list to stdout
//   tamsora-effect-host describe PARENT ID   the same for the one plug-in ID
//   tamsora-effect-host serve PARENT   answers the program's requests on fd 3,
//                                      with the shared sample block on fd 4
// PARENT is the program's process id: the host ends when the program does.
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "effect_host/link/host_messages.h"
#include "effect_host/link/host_wire.h"
#include "module_server.h"
#include "plugin_runner.h"
#include "plugin_scan.h"

// Under AddressSanitizer, a module's crash is to end the host with its own
// signal, as it does in a normal build, for the program to report; and the
// plug-ins' own mismatched allocations (caps frees its instances with the
// wrong size) are theirs, not the host's.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:handle_sigill=0:"
           "new_delete_type_mismatch=0:alloc_dealloc_mismatch=0";
}

// The leak check of AddressSanitizer, where the build has one.
extern "C" void __lsan_disable() __attribute__((weak));

namespace {

// What modules and plug-ins allocate and never free is theirs: once foreign
// code is about to be loaded, the host's leak check looks no further.
void IgnoreForeignLeaks() {
    if (__lsan_disable) __lsan_disable();
}

class THostSession {
public:
    ~THostSession() {
        plugin_.reset();
        if (shared_) ::munmap(shared_, sharedBytes_);
    }

    // Until the program closes the connection; 1 when it sent something broken.
    int Run() {
        TWireMessage message;
        while (ReceiveWireMessage(kHostSocketFd, message)) {
            TWireReader request(message.payload);
            std::vector<uint8_t> reply;
            if (message.type == kLoadModule || message.type == kOpenPlugin) IgnoreForeignLeaks();
            switch (message.type) {
            case kMapShared: reply = Map(request); break;
            case kLoadModule: reply = module_.Load(request); break;
            case kModuleBlocks: reply = module_.Blocks(); break;
            case kProcessBlocks: reply = module_.Process(request, shared_, sharedBytes_); break;
            case kOpenPlugin: reply = OpenPlugin(request); break;
            case kRunPlugin: reply = RunPlugin(request); break;
            case kRestartPlugin: reply = RestartPlugin(); break;
            default: return 1;
            }
            if (!SendWireMessage(kHostSocketFd, kHostReply, reply)) return 1;
        }
        return 0;
    }

private:
    std::vector<uint8_t> Map(TWireReader& request) {
        uint64_t bytes = 0;
        if (!request.U64(bytes)) return TWireWriter().U32(0).Data();
        if (shared_) ::munmap(shared_, sharedBytes_);
        void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, kHostSharedFd, 0);
        shared_ = at == MAP_FAILED ? nullptr : static_cast<uint8_t*>(at);
        sharedBytes_ = shared_ ? bytes : 0;
        return TWireWriter().U32(shared_ ? 1 : 0).Data();
    }

    std::vector<uint8_t> OpenPlugin(TWireReader& r) {
        TPluginRequest p;
        uint32_t kind = 0, count = 0;
        r.U32(kind), r.Str(p.id), r.Str(p.location), r.U32(p.descriptorIndex), r.F64(p.rate), r.U32(p.instances);
        r.U32(count);
        for (uint32_t i = 0; r.Ok() && i < count; ++i) {
            uint32_t index = 0;
            float value = 0;
            r.U32(index), r.F32(value);
            p.controls.emplace_back(index, value);
        }
        p.kind = TPluginKind(kind);
        std::string error;
        plugin_.reset();
        if (!r.Ok() || p.instances < 1 || p.instances > 2) error = "was asked for in a way it cannot be run";
        else plugin_ = Open(p, error);
        opened_ = p;
        instances_ = plugin_ ? p.instances : 0;
        const uint32_t ports = plugin_ ? plugin_->AudioPorts() : 0;
        return TWireWriter().U32(plugin_ ? 1 : 0).Str(error).U32(ports).U32(ports).Data();
    }

    static std::unique_ptr<TPluginRunner> Open(const TPluginRequest& p, std::string& error) {
        return p.kind == TPluginKind::Lv2 ? OpenLv2Plugin(p, error) : OpenLadspaPlugin(p, error);
    }

    // A plug-in that cannot be brought back to its initial state in place
    // (it has no activation) is opened again.
    std::vector<uint8_t> RestartPlugin() {
        if (plugin_ && !plugin_->Restart()) {
            plugin_.reset();
            std::string error;
            plugin_ = Open(opened_, error);
            instances_ = plugin_ ? opened_.instances : 0;
        }
        return TWireWriter().U32(plugin_ ? 1 : 0).Data();
    }

    std::vector<uint8_t> RunPlugin(TWireReader& request) {
        uint32_t blocks = 0;
        const size_t buffers = plugin_ ? size_t(instances_) * plugin_->AudioPorts() : 0;
        if (!request.U32(blocks) || blocks < 1 || blocks > kPluginExchangeBlocks || !plugin_ ||
            2 * buffers * kPluginExchangeFrames * sizeof(float) > sharedBytes_)
            return {};
        std::vector<float*> inputs(buffers), outputs(buffers);
        auto* samples = reinterpret_cast<float*>(shared_);
        for (uint32_t k = 0; k < blocks; ++k) {
            for (size_t b = 0; b < buffers; ++b) {
                inputs[b] = samples + b * kPluginExchangeFrames + k * kPluginBlockFrames;
                outputs[b] = samples + (buffers + b) * kPluginExchangeFrames + k * kPluginBlockFrames;
            }
            plugin_->Run(inputs.data(), outputs.data());
        }
        return TWireWriter().F32(plugin_->Latency()).Data();
    }

    uint8_t* shared_ = nullptr;
    uint64_t sharedBytes_ = 0;
    TModuleServer module_;
    std::unique_ptr<TPluginRunner> plugin_;
    TPluginRequest opened_;  // what plugin_ was opened with
    uint32_t instances_ = 0;
};

// The host lives only as long as the program that started it.
bool FollowParent(const char* parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    return ::getppid() == pid_t(std::atol(parent));
}

int Scan(const std::string& only) {
    // Whatever the plug-ins print while loading goes to stderr, not into the list.
    const int out = ::dup(STDOUT_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    // A URI has a colon; a LADSPA label may have one too, so both are asked.
    std::vector<TPluginInfo> plugins = ScanLv2Plugins(only);
    if (only.empty() || plugins.empty())
        for (TPluginInfo& info : ScanLadspaPlugins(only)) plugins.push_back(std::move(info));
    const std::string text = WritePluginList(plugins);
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(out, text.data() + done, text.size() - done);
        if (n <= 0) return 1;
        done += size_t(n);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Crashing plug-ins leave no core files behind.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (argc == 3 && std::strcmp(argv[1], "scan") == 0) return FollowParent(argv[2]) ? Scan("") : 1;
    if (argc == 4 && std::strcmp(argv[1], "describe") == 0 && *argv[3])
        return FollowParent(argv[2]) ? Scan(argv[3]) : 1;
    if (argc == 3 && std::strcmp(argv[1], "serve") == 0) {
        if (!FollowParent(argv[2])) return 1;
        THostSession session;
        return session.Run();
    }
    std::fprintf(stderr, "usage: tamsora-effect-host scan|serve PARENT-PID, describe PARENT-PID ID (started by Tamsora)\n");
    return 2;
}
