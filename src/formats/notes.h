#pragma once
#include <string>

// Notes for the user about what a written file could not hold, one sentence
// after another.
inline std::string JoinNotes(const std::string& a, const std::string& b) {
    return a.empty() || b.empty() ? a + b : a + " " + b;
}
