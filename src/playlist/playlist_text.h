#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/time_format.h"
#include "play_time.h"

class TPlayList;
class TPlayListElement;

// "Playlist contains <n> element" (n = 1) or "... elements".
std::string ElementCountText(int count);

// The playlist window's columns of one element; total is the playing time
// up to and including it. A segment fills all six: From, To, one pass, the
// total, the loops (three digits) and the comment; a pause or a key wait has
// one text only. The times are written in format, or as "HH:MM:SS:FF" in
// hundredths of a second without one.
std::vector<std::string> ElementFields(const TPlayListElement& element, const TPlayTime& total,
                                       const std::optional<TTimeFormat>& format = std::nullopt);
// The element's fields as one line, ten blanks apart.
std::string ElementLine(const TPlayListElement& element, const TPlayTime& total);
// The headings of the six columns.
extern const char* const kPlayListHeadings[6];
// The headings for times in format: the SMPTE ones name it, the others not.
std::array<std::string, 6> PlayListHeadings(TTimeFormat format);

// One line per element, in order, with the running total (the window adds
// its empty last line).
std::vector<std::string> PlayListLines(const TPlayList& list);
// The fields of every element, in order, with the running total.
std::vector<std::vector<std::string>> PlayListFields(const TPlayList& list,
                                                     const std::optional<TTimeFormat>& format = std::nullopt);
