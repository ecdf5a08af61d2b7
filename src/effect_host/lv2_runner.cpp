#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <cstring>

#include "effect_host/link/host_messages.h"
#include "lv2_host_features.h"
#include "lv2_nodes.h"
#include "plugin_runner.h"

namespace {

// What one instance's ports are connected to, besides the audio.
struct TLv2Ports {
    std::vector<float> values;  // per port: control inputs and outputs
    std::vector<std::vector<float>> cv;  // per port: CV buffers, empty for other ports
    std::vector<std::vector<uint64_t>> atoms;  // per port: atom sequences, 8-byte aligned
};

class TLv2Runner : public TPluginRunner {
public:
    ~TLv2Runner() override {
        for (LilvInstance* instance : instances_) {
            lilv_instance_deactivate(instance);
            lilv_instance_free(instance);
        }
        if (symbol_) lilv_node_free(symbol_);
        nodes_.reset();
        if (world_) lilv_world_free(world_);
    }

    bool Open(const TPluginRequest& request, std::string& error) {
        world_ = lilv_world_new();
        nodes_ = std::make_unique<TLv2Nodes>(world_);
        LilvNode* bundle = lilv_new_uri(world_, request.location.c_str());
        LilvNode* uri = lilv_new_uri(world_, request.id.c_str());
        lilv_world_load_bundle(world_, bundle);
        plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
        const bool found = plugin_ != nullptr;
        if (found) lilv_world_load_resource(world_, uri);
        lilv_node_free(bundle);
        if (!found) {
            lilv_node_free(uri);
            error = "is no longer installed";
            return false;
        }
        const bool started = Start(request, uri, error);
        lilv_node_free(uri);
        return started;
    }

    uint32_t AudioPorts() const override { return uint32_t(inputs_.size()); }

    void Run(float* const* inputs, float* const* outputs) override {
        const size_t n = inputs_.size();
        for (size_t i = 0; i < instances_.size(); ++i) {
            LilvInstance* instance = instances_[i];
            for (size_t k = 0; k < n; ++k) {
                lilv_instance_connect_port(instance, inputs_[k], inputs[i * n + k]);
                lilv_instance_connect_port(instance, outputs_[k], outputs[i * n + k]);
            }
            ResetAtoms(ports_[i]);
            lilv_instance_run(instance, kPluginBlockFrames);
            workers_[i]->EndCycle();
        }
    }

    bool Restart() override {
        for (LilvInstance* instance : instances_)
            if (!lilv_instance_get_descriptor(instance)->activate) return false;
        for (LilvInstance* instance : instances_) {
            lilv_instance_deactivate(instance);
            lilv_instance_activate(instance);
        }
        return true;
    }

    float Latency() const override { return latencyPort_ < 0 ? 0 : ports_[0].values[size_t(latencyPort_)]; }

private:
    bool Start(const TPluginRequest& request, const LilvNode* uri, std::string& error) {
        const uint32_t count = lilv_plugin_get_num_ports(plugin_);
        kinds_.resize(count);
        std::vector<float> defaults(count, 0.0f);
        lilv_plugin_get_port_ranges_float(plugin_, nullptr, nullptr, defaults.data());
        uint32_t atomBytes = 8192;
        for (uint32_t p = 0; p < count; ++p) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, p);
            kinds_[p] = ClassifyPort(*nodes_, plugin_, port);
            if (kinds_[p] == TLv2PortKind::AudioIn) inputs_.push_back(p);
            if (kinds_[p] == TLv2PortKind::AudioOut) outputs_.push_back(p);
            if (kinds_[p] == TLv2PortKind::AtomIn || kinds_[p] == TLv2PortKind::AtomOut)
                atomBytes = std::max(atomBytes, AtomBufferBytes(*nodes_, plugin_, port));
            if (kinds_[p] == TLv2PortKind::Unknown) {
                error = "has a port Tamsora cannot connect";
                return false;
            }
            if (defaults[p] != defaults[p]) defaults[p] = 0;  // NaN: no default given
        }
        if (inputs_.size() != outputs_.size() || inputs_.empty() || inputs_.size() > 2) {
            error = "has no audio ports Tamsora can use";
            return false;
        }
        if (lilv_plugin_has_latency(plugin_)) latencyPort_ = long(lilv_plugin_get_latency_port_index(plugin_));
        host_ = std::make_unique<TLv2Host>(request.rate, kPluginBlockFrames, atomBytes);
        sequenceType_ = host_->Map(LV2_ATOM__Sequence);
        chunkType_ = host_->Map(LV2_ATOM__Chunk);
        LilvState* defaultState = lilv_state_new_from_world(world_, host_->UridMap(), uri);
        for (uint32_t i = 0; i < request.instances; ++i) {
            workers_.push_back(std::make_unique<TLv2Worker>());
            LilvInstance* instance = lilv_plugin_instantiate(plugin_, request.rate, host_->Features(*workers_.back()));
            if (!instance) {
                error = "cannot be started";
                if (defaultState) lilv_state_free(defaultState);
                return false;
            }
            instances_.push_back(instance);
            workers_.back()->Attach(static_cast<const LV2_Worker_Interface*>(
                                        lilv_instance_get_extension_data(instance, LV2_WORKER__interface)),
                                    lilv_instance_get_handle(instance));
            ports_.push_back(Connect(instance, defaults, atomBytes));
            if (defaultState) {
                current_ = &ports_.back();
                lilv_state_restore(defaultState, instance, SetPortValue, this, 0, host_->Features(*workers_.back()));
            }
            for (const auto& [index, value] : request.controls)
                if (index < count && kinds_[index] == TLv2PortKind::ControlIn) ports_.back().values[index] = value;
            lilv_instance_activate(instance);
        }
        if (defaultState) lilv_state_free(defaultState);
        return true;
    }

    TLv2Ports Connect(LilvInstance* instance, const std::vector<float>& defaults, uint32_t atomBytes) {
        const size_t count = kinds_.size();
        TLv2Ports ports{defaults, std::vector<std::vector<float>>(count), std::vector<std::vector<uint64_t>>(count)};
        for (size_t p = 0; p < count; ++p) {
            switch (kinds_[p]) {
            case TLv2PortKind::CvIn:
            case TLv2PortKind::CvOut: ports.cv[p].assign(kPluginBlockFrames, 0.0f); break;
            case TLv2PortKind::AtomIn:
            case TLv2PortKind::AtomOut: ports.atoms[p].assign((atomBytes + 7) / 8, 0); break;
            default: break;
            }
        }
        // The vectors' buffers stay where they are when ports is moved into ports_.
        for (size_t p = 0; p < count; ++p) {
            void* at = nullptr;
            if (kinds_[p] == TLv2PortKind::ControlIn || kinds_[p] == TLv2PortKind::ControlOut) at = &ports.values[p];
            else if (!ports.cv[p].empty()) at = ports.cv[p].data();
            else if (!ports.atoms[p].empty()) at = ports.atoms[p].data();
            if (at || kinds_[p] == TLv2PortKind::Optional) lilv_instance_connect_port(instance, uint32_t(p), at);
        }
        return ports;
    }

    // An empty sequence into every atom input, the whole buffer offered to every atom output.
    void ResetAtoms(TLv2Ports& ports) {
        for (size_t p = 0; p < kinds_.size(); ++p) {
            if (ports.atoms[p].empty()) continue;
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(ports.atoms[p].data());
            if (kinds_[p] == TLv2PortKind::AtomIn) {
                sequence->atom = {sizeof(LV2_Atom_Sequence_Body), sequenceType_};
                sequence->body = {0, 0};
            } else {
                sequence->atom = {uint32_t(ports.atoms[p].size() * 8 - sizeof(LV2_Atom)), chunkType_};
            }
        }
    }

    static void SetPortValue(const char* symbol, void* data, const void* value, uint32_t size, uint32_t type) {
        auto* self = static_cast<TLv2Runner*>(data);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(self->plugin_, self->SymbolNode(symbol));
        if (!port || size != sizeof(float) || type != self->host_->Map(LV2_ATOM__Float)) return;
        const uint32_t index = lilv_port_get_index(self->plugin_, port);
        if (self->kinds_[index] == TLv2PortKind::ControlIn) std::memcpy(&self->current_->values[index], value, 4);
    }

    const LilvNode* SymbolNode(const char* symbol) {
        if (symbol_) lilv_node_free(symbol_);
        symbol_ = lilv_new_string(world_, symbol);
        return symbol_;
    }

    LilvWorld* world_ = nullptr;
    std::unique_ptr<TLv2Nodes> nodes_;
    const LilvPlugin* plugin_ = nullptr;
    std::unique_ptr<TLv2Host> host_;
    std::vector<TLv2PortKind> kinds_;
    std::vector<uint32_t> inputs_, outputs_;
    long latencyPort_ = -1;
    LV2_URID sequenceType_ = 0, chunkType_ = 0;
    std::vector<std::unique_ptr<TLv2Worker>> workers_;
    std::vector<LilvInstance*> instances_;
    std::vector<TLv2Ports> ports_;
    TLv2Ports* current_ = nullptr;  // the instance whose default state is being restored
    LilvNode* symbol_ = nullptr;
};

}  // namespace

std::unique_ptr<TPluginRunner> OpenLv2Plugin(const TPluginRequest& request, std::string& error) {
    auto runner = std::make_unique<TLv2Runner>();
    if (!runner->Open(request, error)) return nullptr;
    return runner;
}
