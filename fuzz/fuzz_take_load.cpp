// Loading a WAVE file into a take, then reading every sample of it: the take
// must hold exactly the whole frames the file's data chunk has, sample for
// sample. An odd input length edits the file in place where the take can; an
// even one always copies it into the take's temporary file.
#include <algorithm>
#include <cstdlib>

#include "core/sample.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = WriteFuzzInput(data, size, "input.wav");
    const bool directEdit = size % 2 == 1;
    TSample take(FuzzServices(), nullptr, 1, FuzzDir(), directEdit, false);
    if (!take.Load(path, nullptr)) return 0;

    TWaveInfo info;
    if (!ReadWaveInfo(FuzzServices(), path, info) || !AcceptTakeFormat(FuzzServices(), info, path.string())) std::abort();
    const TPcmFormat& format = take.Format();
    const uint64_t present = std::min<uint64_t>(info.dataSize, info.dataAvailable);
    if (!(format == info.format) || take.Length() != present / format.blockAlign) std::abort();
    if (!take.Store().Open()) return 0;
    const uint8_t* sound = data + info.dataOffset;
    for (uint32_t f = 0; f < take.Length(); ++f)
        for (int c = 0; c < format.channels; ++c)
            if (take.ReadSample(f, c) != TSample::ReadImageSample(format, sound, f, c)) std::abort();
    take.Store().Close();
    return 0;
}
