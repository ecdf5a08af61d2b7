#pragma once
#include <ctime>
#include <string>

#include "core/time_format.h"

struct TOrphanTake;

// One line of the recovery dialog: a take that a crash left with unsaved
// changes, as the user knows it.
struct TRecoveryRow {
    std::string name;    // "f.wav", "New take"
    std::string format;  // "16-bit stereo, 44100 Hz"
    std::string length;  // in the time format of the settings
    std::string when;    // its last change, local time: "2027-01-05 01:23"
    std::string note;    // "stopped while Echo ran", or empty
    bool operator==(const TRecoveryRow&) const = default;
};

// The row of an orphan whose file was last written at changed.
TRecoveryRow RecoveryRow(const TOrphanTake& orphan, TTimeFormat timeFormat, std::time_t changed);
