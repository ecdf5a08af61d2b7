#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "playlist_element.h"

// The playlist document: its elements in playing order, owned. The count
// is a signed 16-bit value, as the playlist file stores it.
class TPlayList {
public:
    static constexpr int16_t kMaxCount = 32767;

    // Null when i is outside the list.
    TPlayListElement* ElementAt(int i) const;
    // Inserts before position i (i = Count() appends; past the end appends
    // too). False, with the element dropped, when the list is full.
    bool InsertAt(std::unique_ptr<TPlayListElement> element, int i);
    // Deletes the element at position i; nothing when there is none.
    void RemoveAt(int i);

    bool IsEmpty() const { return elements_.empty(); }
    int16_t Count() const { return int16_t(elements_.size()); }

private:
    std::vector<std::unique_ptr<TPlayListElement>> elements_;
};
