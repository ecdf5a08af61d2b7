#pragma once
#include <cstdint>
#include <vector>

#include "effect_host/link/host_wire.h"
#include "tamsora_efx.h"

// The host's side of an external effect module: loads it, lets it set itself
// up, and passes it the blocks the program puts into the shared block. Each
// call takes a request's payload and gives the reply's.
class TModuleServer {
public:
    TModuleServer() = default;
    ~TModuleServer();
    TModuleServer(const TModuleServer&) = delete;
    TModuleServer& operator=(const TModuleServer&) = delete;

    std::vector<uint8_t> Load(TWireReader& request);
    std::vector<uint8_t> Blocks();
    std::vector<uint8_t> Process(TWireReader& request, uint8_t* shared, uint64_t sharedBytes);

private:
    void* library_ = nullptr;
    TEfxProcessBlock process_ = nullptr;
};
