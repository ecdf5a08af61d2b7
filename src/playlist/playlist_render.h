#pragma once
#include <filesystem>

class TPlayList;
class TSample;

// Renders the list into one WAVE file in the take's format: each segment's
// frames loops times, each pause as silence, key waits as nothing. The file
// is written beside path and renamed into place only when complete, so a
// failed or cancelled render leaves an existing file untouched. Refuses
// path when it is the take's own data file ("Cannot overwrite the source
// file"). Segment frames past the take's end are not the take's sound and
// are left out.
bool Render(const TPlayList& list, TSample& take, const std::filesystem::path& path);
