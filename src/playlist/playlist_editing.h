#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

class TPlayList;
class TPlayListElement;

// The editing rules of the playlist window over its list and its selected
// line; the window shows one line per element and an empty last line
// (line Count()), so a selection runs from 0 to Count().

// Inserts element before the selected line (the empty last line appends);
// returns the line to select afterwards, the new element's.
// A full list keeps its elements and selection.
int InsertElement(TPlayList& list, int selected, std::unique_ptr<TPlayListElement> element);

// Deletes the element on the selected line, if it holds one; returns the
// line to select: the same line, or the last element's when the deleted one
// was last (0 for an empty list).
int DeleteElement(TPlayList& list, int selected);

// The line selected after the lines were rebuilt: the remembered one, at most the empty last line.
int LineAfterRebuild(int remembered, int count);

// Loops from the segment dialog's text: the decimal value of its first three
// characters, 1 … 999 (an empty or zero text gives 1).
int16_t LoopsFromText(std::string_view text);

// A pause delay in milliseconds from the pause dialog's text (at most 19
// characters): its decimal value, held to the 32 bits a delay has.
int32_t DelayFromText(std::string_view text);
