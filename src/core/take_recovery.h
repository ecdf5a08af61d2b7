#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "pcm_format.h"

// A temporary take (DATA<n>.TMP) that no running instance holds: what a
// crash left behind. Its frames are what the file holds, whatever its header
// said when the program stopped.
struct TOrphanTake {
    std::filesystem::path path;
    TPcmFormat format;
    uint32_t frames = 0;
};

// The orphaned takes of this user in the private temporary directory, oldest
// number first. Files whose header names no usable format are left alone.
std::vector<TOrphanTake> FindOrphanTakes(const std::filesystem::path& directory);

// Rewrites the orphan's header with the data size its file holds (whole
// frames), so that it reads as a complete WAVE file.
bool RepairOrphanTake(const TOrphanTake& orphan);

// Removes the orphan and the undo and summary files of the same number.
void DiscardOrphanTake(const TOrphanTake& orphan);
