// The WAVE chunk reader over a clipboard image and over a file: both must
// accept the same inputs with the same result, what it reports must lie
// inside the image, and an accepted image must paste into a take of its
// format.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/clipboard.h"
#include "core/riff_file.h"
#include "core/sample.h"
#include "core/wave_header.h"
#include "core/wave_tags.h"
#include "fuzz_support.h"

namespace {

bool SameInfo(const TWaveInfo& a, const TWaveInfo& b) {
    return a.format == b.format && a.formatChunkSize == b.formatChunkSize && a.subFormatTag == b.subFormatTag &&
           a.dataOffset == b.dataOffset && a.dataSize == b.dataSize && a.dataAvailable == b.dataAvailable;
}

// Pastes the image into an empty take of its own format: the take must then
// hold the image's whole frames, sample for sample.
void PasteImage(const std::vector<uint8_t>& image, const TWaveInfo& info) {
    TMemoryClipboard clipboard;
    clipboard.SetImage(image);
    const TPcmFormat& format = info.format;
    TSample take(FuzzServices(), &format, 1, FuzzDir(), false, false);
    if (!take.PasteFromClipboard(clipboard, nullptr)) return;
    if (take.Length() != std::min<uint64_t>(info.dataSize, info.dataAvailable) / format.blockAlign) std::abort();
    if (!take.Store().Open()) return;
    const uint8_t* sound = image.data() + info.dataOffset;
    for (uint32_t f = 0; f < take.Length(); ++f)
        for (int c = 0; c < format.channels; ++c)
            if (take.ReadSample(f, c) != TSample::ReadImageSample(format, sound, f, c)) std::abort();
    take.Store().Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> image(data, data + size);
    TMemoryRiffFile memory(image);
    TWaveInfo fromMemory;
    const bool memoryRead = ReadWaveInfo(FuzzServices(), memory, fromMemory);
    if (memoryRead) {
        if (fromMemory.dataAvailable > fromMemory.dataSize || fromMemory.dataOffset > size ||
            fromMemory.dataAvailable > size - fromMemory.dataOffset)
            std::abort();  // the reader claims bytes the image does not hold
        TWaveInfo accepted = fromMemory;
        if (AcceptTakeFormat(FuzzServices(), accepted, "")) PasteImage(image, accepted);
    }

    const auto path = WriteFuzzInput(data, size, "input.wav");
    TWaveInfo fromFile;
    const bool fileRead = ReadWaveInfo(FuzzServices(), path, fromFile);
    if (fileRead != memoryRead || (fileRead && !SameInfo(fromFile, fromMemory))) std::abort();
    if (fileRead) AcceptTakeFormat(FuzzServices(), fromFile, path.string());
    // The tags are the same read from memory or from the file.
    if (!(ReadWaveTags(memory) == ReadWaveTags(path))) std::abort();
    return 0;
}
