#pragma once
#include <filesystem>

// Whether an MPEG audio file ends inside a frame: the decoder drops such a
// frame without a word, so this is how a cut-short MP3 shows. Walks the frame
// headers from the first one (after an ID3v2 tag) to the end (before an
// ID3v1 tag); a file whose frames cannot be followed to the end (free-format
// bit rates, junk between frames) counts as whole.
bool MpegEndsInsideAFrame(const std::filesystem::path& path);
