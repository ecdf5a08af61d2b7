/*
 * Selection arithmetic and number parsing for playlist edits. Insert and delete change the list
 * and return the next selection, which the caller must take over. Both text conversions cut their
 * input, share one lenient parser and clamp its result.
 */
#include "playlist_editing.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "playlist.h"

namespace {

// Leading blanks, an optional sign and the decimal digits that follow, as a
// runtime text-to-number conversion reads them; 0 when there are none.
int64_t LeadingDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), INT64_MAX / 10);
    return negative ? -value : value;
}

}  // namespace

int InsertElement(TPlayList& list, int selected, std::unique_ptr<TPlayListElement> element) {
    const int at = std::clamp(selected, 0, int(list.Count()));
    // With a full list the element is destroyed and the selection goes back unchanged.
    if (!list.InsertAt(std::move(element), at)) return selected;
    return at;
}

int DeleteElement(TPlayList& list, int selected) {
    if (selected >= 0 && selected < list.Count()) list.RemoveAt(selected);
    const int count = list.Count();
    if (selected >= count) return std::max(count - 1, 0);
    return std::max(selected, 0);
}

int LineAfterRebuild(int remembered, int count) { return std::clamp(remembered, 0, count); }

int16_t LoopsFromText(std::string_view text) {
    // The cut counts characters, blanks and sign included: "1234" gives 123, "-5" gives 1.
    return int16_t(std::clamp<int64_t>(LeadingDecimal(text.substr(0, 3)), 1, 999));
}

int32_t DelayFromText(std::string_view text) {
    return int32_t(std::clamp<int64_t>(LeadingDecimal(text.substr(0, 19)), INT32_MIN, INT32_MAX));
}
