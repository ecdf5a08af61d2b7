#pragma once
#include <filesystem>
#include <string>

#include "core/pcm_format.h"
#include "sound_file_type.h"

class TSample;
class TStatusLine;

// Today's rate conversion (linear interpolation in sixteenths of a frame) or
// libsoxr's high-quality one.
enum class TRateConversion { Linear, HighQuality };

// What a file is written as.
struct TWriteChoice {
    TSoundFileType type = TSoundFileType::Wave;
    TPcmFormat format;       // the file's rate, bits (8 or 16; lossy types ignore them) and channels
    double quality = 0.5;    // lossy types: 0 smallest … 1 best
    TRateConversion conversion = TRateConversion::Linear;
};

// Writes the whole take as a file of the chosen type and format, converting
// rate, resolution and channel count as Export does (a stereo take becomes
// mono by its left channel), through a new file that replaces the target
// only when complete. A WAVE file with today's conversion is the take's own
// Export, byte for byte. A type that does not hold the rate (Opus, MP3) is
// written at the nearest rate it holds, and a take of other bits than 8 or
// 16 as 8 or 16 bits in every type but WAVE; note says so. A file whose
// writing fails anywhere, also while libsndfile closes it, is not put in
// place. Escape cancels without a message; text is the progress text.
bool WriteSoundFile(TSample& take, const TWriteChoice& choice, const std::filesystem::path& target,
                    const std::string& text, TStatusLine* status, std::string* note);

// Save and Save As in a type: a WAVE file is the take's own Save (with its
// move-on-save and direct-edit rules); any other type is written from the
// take in its own format (Opus and MP3 at a rate they hold, converted with
// high quality) with the text "Saving", and the take is then unmodified.
bool SaveSoundFile(TSample& take, TSoundFileType type, double quality, const std::filesystem::path& target,
                   TStatusLine* status, std::string* note);
