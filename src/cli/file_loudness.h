#pragma once
#include <filesystem>

#include "effects/loudness.h"

class TEventPump;
class TStatusLine;

// The loudness and true peak of every channel of a sound file as it is
// stored, each channel weighted by its place (ITU BS.1770: surrounds +1.5 dB,
// the low-frequency channel left out), before any choice of channels or
// reduction to 16 bits. Progress "Measuring loudness"; false when libsndfile
// cannot read the file (opened reports it, unset) or Escape halted it.
bool MeasureFileLoudness(TEventPump& events, const std::filesystem::path& path, TStatusLine* status, TLoudness& out,
                         bool& opened);

// Standard input's copy is gone once its take is loaded: the loudness of
// all the channels of more than two can only be measured from a named file.
constexpr const char* kSurroundFromStandardInput =
    "The loudness of more than two channels is measured from the file: name it instead of -.";
