#pragma once
#include <sndfile.h>

#include <string>

#include "core/sound_tags.h"
#include "sound_file_type.h"

// The tags of a file open for reading (of libsndfile's format), through
// libsndfile's string API; an MP3 file's numbered genre by its name.
TSoundTags ReadSndfileTags(SNDFILE* file, int format);

// Gives a file open for writing, before its first frames, the tags its type
// holds: every field in WAVE, FLAC, Ogg Vorbis, Opus and MP3 (ID3, whose
// text is Latin-1), title, artist and comment in AIFF, none in W64. What the
// type cannot hold is said in note (appended), as is a tag not written.
void WriteSndfileTags(SNDFILE* file, TSoundFileType type, const TSoundTags& tags, std::string* note);
