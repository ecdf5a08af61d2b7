#include "playlist_text.h"

#include <cstdio>

#include "playlist.h"

namespace {

constexpr const char* kFieldGap = "          ";

}  // namespace

std::string ElementCountText(int count) {
    return "Playlist contains " + std::to_string(count) + (count == 1 ? " element" : " elements");
}

std::string ElementLine(const TPlayListElement& element, const TPlayTime& total) {
    if (const auto* segment = dynamic_cast<const TSegment*>(&element)) {
        char loops[16];
        std::snprintf(loops, sizeof loops, "%.3d", segment->Loops());
        const TPlayTime start = segment->StartTime();
        const TPlayTime end = segment->EndTime();
        return start.Text() + kFieldGap + end.Text() + kFieldGap + (end - start).Text() + kFieldGap + total.Text() +
               kFieldGap + loops + kFieldGap + segment->Comment();
    }
    if (const auto* pause = dynamic_cast<const TPause*>(&element))
        return "Pause for " + std::to_string(pause->Delay()) + " ms";
    return "Wait for keypress";
}

std::vector<std::string> PlayListLines(const TPlayList& list) {
    std::vector<std::string> lines;
    TPlayTime total;
    for (int i = 0; i < list.Count(); ++i) {
        const TPlayListElement& element = *list.ElementAt(i);
        total = total + element.Duration();
        lines.push_back(ElementLine(element, total));
    }
    return lines;
}
