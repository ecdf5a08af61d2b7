// The noise profile reader: a profile it accepts is written back to the same
// text and read again to the same profile, and cleans a short take.
#include <cstdlib>
#include <string_view>

#include "core/context_progress.h"
#include "effects/noise_profile.h"
#include "effects/noise_reduction.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TNoiseProfile profile;
    std::string error;
    if (!ParseNoiseProfile(std::string_view(reinterpret_cast<const char*>(data), size), profile, error)) return 0;
    TNoiseProfile again;
    if (!ParseNoiseProfile(FormatNoiseProfile(profile), again, error) || again.power != profile.power ||
        again.rate != profile.rate || again.size != profile.size)
        std::abort();
    const auto take = MakeFuzzTake(4096, 2);
    profile.rate = take->Format().samplesPerSec;
    TContextProgress quiet(take->Services(), nullptr, 0);
    ReduceNoise(*take, profile, {}, quiet);
    return 0;
}
