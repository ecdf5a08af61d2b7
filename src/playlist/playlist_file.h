#pragma once
#include <filesystem>

class TPlayList;
class TPlayListOwner;
class TMessages;
class TSample;

// The playlist file (*.PLF): "PLAYLIST", a signed 16-bit element count and
// one record per element (8-byte tag, 16-bit data length, data), all
// little-endian. Segments store frame positions only, so a file applies to
// whatever take it is opened on.

// Writes the list; reports "Could write to file " + path when the file cannot
// be created or written.
bool SavePlayList(TMessages& messages, const TPlayList& list, const std::filesystem::path& path);

// Replaces the list with the file's elements, whose segments address take.
// A file that does not fit the format is rejected as a whole with a message
// naming it, and the list is left as it was.
bool LoadPlayList(TMessages& messages, TPlayList& list, TPlayListOwner* window, TSample* take,
                  const std::filesystem::path& path);
