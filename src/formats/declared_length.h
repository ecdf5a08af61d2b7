#pragma once
#include <filesystem>

// Whether a WAVE (RIFF or RIFX), RF64, W64 or AIFF file ends before the end
// its sound chunk's size declares: libsndfile then opens the sound that is
// there as if it were all. False for other files, for a size that says it is
// unknown (0, or 0x7FFFF000 and above in a 32-bit size, as writers into a
// pipe leave it) and for a file whose chunks cannot be followed to the sound.
bool SoundChunkCutShort(const std::filesystem::path& path);
