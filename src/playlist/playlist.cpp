/*
 * Bounds-checked operations on the owned element vector: a bad position yields null or no change,
 * and InsertAt clamps its position and stops where Count() could no longer hold the size.
 */
#include "playlist.h"

#include <algorithm>

TPlayListElement* TPlayList::ElementAt(int i) const {
    return i >= 0 && i < Count() ? elements_[size_t(i)].get() : nullptr;
}

bool TPlayList::InsertAt(std::unique_ptr<TPlayListElement> element, int i) {
    if (Count() == kMaxCount) return false;
    elements_.insert(elements_.begin() + std::clamp(i, 0, int(Count())), std::move(element));
    return true;
}

void TPlayList::RemoveAt(int i) {
    if (i >= 0 && i < Count()) elements_.erase(elements_.begin() + i);
}
