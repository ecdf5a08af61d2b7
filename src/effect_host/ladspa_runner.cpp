#include <dlfcn.h>
#include <ladspa.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "effect_host/link/host_messages.h"
#include "plugin_runner.h"

namespace {

// The LADSPA convention: a control output named "latency" reports it.
bool IsLatencyPort(const char* name) {
    if (!name || std::strlen(name) != 7) return false;
    return std::equal(name, name + 7, "latency",
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

class TLadspaRunner : public TPluginRunner {
public:
    ~TLadspaRunner() override {
        for (LADSPA_Handle handle : handles_) {
            if (descriptor_->deactivate) descriptor_->deactivate(handle);
            descriptor_->cleanup(handle);
        }
        if (library_) dlclose(library_);
    }

    bool Open(const TPluginRequest& request, std::string& error) {
        library_ = dlopen(request.location.c_str(), RTLD_NOW | RTLD_LOCAL);
        const auto find = library_ ? reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(library_, "ladspa_descriptor"))
                                   : nullptr;
        descriptor_ = find ? find(request.descriptorIndex) : nullptr;
        if (!descriptor_ || !descriptor_->Label || request.id != descriptor_->Label) {
            error = "cannot load " + request.location;
            return false;
        }
        const unsigned long ports = descriptor_->PortCount;
        for (unsigned long p = 0; p < ports; ++p) {
            const LADSPA_PortDescriptor kind = descriptor_->PortDescriptors[p];
            if (LADSPA_IS_PORT_AUDIO(kind)) (LADSPA_IS_PORT_INPUT(kind) ? inputs_ : outputs_).push_back(p);
            else if (LADSPA_IS_PORT_OUTPUT(kind) && IsLatencyPort(descriptor_->PortNames[p])) latencyPort_ = long(p);
        }
        if (inputs_.size() != outputs_.size() || inputs_.empty() || inputs_.size() > 2 || !descriptor_->run) {
            error = "has no audio ports Tamsora can use";
            return false;
        }
        controls_.assign(request.instances, std::vector<LADSPA_Data>(ports, 0.0f));
        for (uint32_t i = 0; i < request.instances; ++i) {
            LADSPA_Handle handle = descriptor_->instantiate(descriptor_, (unsigned long)(request.rate));
            if (!handle) {
                error = "cannot be started";
                return false;
            }
            handles_.push_back(handle);
            for (const auto& [index, value] : request.controls)
                if (index < ports) controls_[i][index] = value;
            for (unsigned long p = 0; p < ports; ++p)
                if (LADSPA_IS_PORT_CONTROL(descriptor_->PortDescriptors[p]))
                    descriptor_->connect_port(handle, p, &controls_[i][p]);
            if (descriptor_->activate) descriptor_->activate(handle);
        }
        return true;
    }

    uint32_t AudioPorts() const override { return uint32_t(inputs_.size()); }

    void Run(float* const* inputs, float* const* outputs) override {
        const size_t n = inputs_.size();
        for (size_t i = 0; i < handles_.size(); ++i) {
            for (size_t k = 0; k < n; ++k) {
                descriptor_->connect_port(handles_[i], inputs_[k], inputs[i * n + k]);
                descriptor_->connect_port(handles_[i], outputs_[k], outputs[i * n + k]);
            }
            descriptor_->run(handles_[i], kPluginBlockFrames);
        }
    }

    bool Restart() override {
        if (!descriptor_->activate) return false;
        for (LADSPA_Handle handle : handles_) {
            if (descriptor_->deactivate) descriptor_->deactivate(handle);
            descriptor_->activate(handle);
        }
        return true;
    }

    float Latency() const override { return latencyPort_ < 0 ? 0 : controls_[0][size_t(latencyPort_)]; }

private:
    void* library_ = nullptr;
    const LADSPA_Descriptor* descriptor_ = nullptr;
    std::vector<LADSPA_Handle> handles_;
    std::vector<std::vector<LADSPA_Data>> controls_;  // per instance, per port
    std::vector<unsigned long> inputs_, outputs_;
    long latencyPort_ = -1;
};

}  // namespace

std::unique_ptr<TPluginRunner> OpenLadspaPlugin(const TPluginRequest& request, std::string& error) {
    auto runner = std::make_unique<TLadspaRunner>();
    if (!runner->Open(request, error)) return nullptr;
    return runner;
}
