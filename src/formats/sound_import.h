#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "channel_mix.h"
#include "core/pcm_format.h"
#include "core/sound_tags.h"
#include "sound_file_type.h"

class TMessages;
class TSample;
class TStatusLine;

struct TImportOptions {
    // TPDF dither when sound of more than 16 bits becomes 16-bit (the
    // "DitherOnImport" setting).
    bool dither = true;
    // Asked which channels to keep of a file of more than two (the file's
    // name and its channel count); false cancels the opening without a
    // message. Without it the first two are kept.
    std::function<bool(const std::string& fileName, int channels, TChannelChoice& choice)> askChannels;
};

// What a take was opened from.
struct TSoundSource {
    std::string typeName;                 // "WAVE", "FLAC", "Ogg Vorbis", …
    std::optional<TSoundFileType> type;   // the type that writes it again, when Tamsora writes it
    std::string encoding;                 // "16-bit", "24-bit", "32-bit float", "IMA ADPCM"; empty for lossy codecs
    int bits = 0;                         // of integer PCM sources, else 0
    bool lossy = false;
    uint32_t rate = 0;
    int channels = 0;
    uint64_t frames = 0;                  // as decoded
    TChannelChoice choice;                // for files of more than two channels
    TPcmFormat takeFormat;
    bool nativeWave = false;  // an 8/16-bit PCM WAVE file that the take's own WAVE code opened
    bool cutShort = false;

    // A file just written from a take in this format.
    static TSoundSource Written(TSoundFileType type, const TPcmFormat& format);

    // The take holds other bits or fewer channels than the file.
    bool Converted() const;
    // Writing the take back in the file's own type keeps everything: a WAVE,
    // FLAC, AIFF, W64, RF64 or CAF file of 8 or 16 bits, mono or stereo.
    bool KeepsEverything() const;
    // "FLAC 24-bit 96000 Hz, opened as 16-bit".
    std::string Describe() const;
    // "song.flac — FLAC 24-bit 96000 Hz, opened as 16-bit".
    std::string Caption(const std::string& fileName) const;
};

// What a take opened from a file would hold, from the file's header alone:
// its frames and format, a file of more than two channels counted as one
// channel (the fewest a choice keeps). None when the header does not tell:
// an MPEG file only estimates its length, and what is no sound file has none.
struct TTakeHeader {
    uint64_t frames = 0;
    TPcmFormat format;
};
std::optional<TTakeHeader> ReadTakeHeader(TMessages& messages, const std::filesystem::path& path);

// Makes the take (made for loading: no format) hold the sound of a file of
// any type libsndfile reads. Plain 8/16-bit PCM WAVE files (and WAVE files
// whose chunks are broken, for the messages) go to the take's own Load, with
// direct edit where it applies; everything else is decoded into the take's
// temporary file with "Loading (press escape to cancel) " progress: 8-bit
// integer sources stay 8-bit, everything else becomes 16-bit, more than two
// channels become what the options choose, any rate from 1 to 999999999 Hz
// is kept. A file that was cut short opens as far as it decodes, with a
// message saying so. Escape cancels without a message.
bool LoadSoundFile(TSample& take, const std::filesystem::path& path, const TImportOptions& options,
                   TStatusLine* status, TSoundSource& source);

// What a look at a file's header gave: all of what LoadSoundFile would open
// (the source and the take's format, frames and channels), or a reason to
// open it instead (a plain WAVE file, which the take's own reader opens
// without reading its sound; an MPEG file, whose length is an estimate; a
// header that promises more than the file holds; a file Tamsora cannot read,
// whose message the opening gives), or a refusal already reported.
enum class TProbeResult { Known, Decode, Failed };
// Reads the header and checks its claims cheaply: the sound chunk's declared
// size, and that the last frame the header promises decodes. Known also gives
// the tags the take would carry.
TProbeResult ProbeSoundFile(const std::filesystem::path& path, const TImportOptions& options, TSoundSource& source,
                            TSoundTags& tags);
