#pragma once
#include <filesystem>

class TPlayList;
class TSample;

// Renders the list into one WAVE file in the take's format: each segment's
// frames loops times, each pause as silence, key waits as nothing. The file
// replaces path only when complete (TReplacementFile), so a failed or
// cancelled render leaves an existing file untouched. Refuses path when it is
// the take's own data file or the file the take came from ("Cannot overwrite
// the source file"). Segment frames past the take's end are not the take's
// sound and are left out.
bool Render(const TPlayList& list, TSample& take, const std::filesystem::path& path);
