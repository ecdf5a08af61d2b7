// The reverb algorithm file reader, and the reverb run with what it read
// over a short stereo take, as the Reverb command does.
#include <cmath>
#include <cstdlib>

#include "effects/reverb.h"
#include "effects/reverb_algorithm.h"
#include "core/context_progress.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = WriteFuzzInput(data, size, "input.rev");
    const TReverbAlgorithm algorithm = ReadReverbAlgorithm(path, 1.5f);
    if (algorithm.combCount < 0 || algorithm.combCount > TReverbAlgorithm::kMaxFilters ||
        algorithm.allPassCount < 0 || algorithm.allPassCount > TReverbAlgorithm::kMaxFilters)
        std::abort();
    const auto take = MakeFuzzTake(256, 2);
    TContextProgress quiet(take->Services(), nullptr, 0);
    Reverb(*take, 0.5f, algorithm, quiet);
    return 0;
}
