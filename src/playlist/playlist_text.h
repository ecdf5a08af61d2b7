#pragma once
#include <string>
#include <vector>

#include "play_time.h"

class TPlayList;
class TPlayListElement;

// "Playlist contains <n> element" (n = 1) or "... elements".
std::string ElementCountText(int count);

// The playlist window's line of one element; total is the playing time up
// to and including it. A segment shows From, To, one pass, the total, the
// loops (three digits) and the comment, ten blanks apart.
std::string ElementLine(const TPlayListElement& element, const TPlayTime& total);

// One line per element, in order, with the running total (the window adds
// its empty last line).
std::vector<std::string> PlayListLines(const TPlayList& list);
