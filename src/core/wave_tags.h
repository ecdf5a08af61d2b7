#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "services.h"
#include "sound_tags.h"

class TRiffFile;

// The tags of a WAVE file's "LIST" chunks of form "INFO" (INAM, IART, IPRD,
// ICRD, ICMT, ITRK, IGNR), wherever they lie in the RIFF form; none when the
// file has none or is no RIFF WAVE file. Text that is not UTF-8 is read as
// Latin-1.
TSoundTags ReadWaveTags(TRiffFile& file);
TSoundTags ReadWaveTags(const std::filesystem::path& path);

// The "LIST" chunk that holds the tags (each value zero-terminated, padded
// to an even size); empty when there are none.
std::vector<uint8_t> BuildInfoList(const TSoundTags& tags);

// Makes a WAVE file in the 44-byte layout, whose header says dataSize,
// end with the tags: the data's pad byte, the "LIST" chunk, nothing after it,
// and the RIFF size covering them. A file without tags ends with its data.
// Tags that would take the file past 4 GB are left out.
bool WriteWaveTags(TMessages& messages, const std::filesystem::path& path, uint32_t dataSize, const TSoundTags& tags);
