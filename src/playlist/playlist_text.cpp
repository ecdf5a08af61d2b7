#include "playlist_text.h"

#include <cstdio>

#include "playlist.h"

namespace {

constexpr const char* kFieldGap = "          ";

std::string TimeText(const TPlayTime& time, const std::optional<TTimeFormat>& format) {
    if (!format) return time.Text();
    return format->UnitsText(uint64_t(time.Milliseconds()) * format->UnitsPerSecond() / 1000);
}

}  // namespace

std::string ElementCountText(int count) {
    return "Playlist contains " + std::to_string(count) + (count == 1 ? " element" : " elements");
}

const char* const kPlayListHeadings[6] = {"From (SMPTE)", "To (SMPTE)", "Duration (SMPTE)",
                                           "Total (SMPTE)", "Loops",      "Comments"};

std::array<std::string, 6> PlayListHeadings(TTimeFormat format) {
    if (format.smpte)
        return {kPlayListHeadings[0], kPlayListHeadings[1], kPlayListHeadings[2], kPlayListHeadings[3],
                kPlayListHeadings[4], kPlayListHeadings[5]};
    return {"From", "To", "Duration", "Total", kPlayListHeadings[4], kPlayListHeadings[5]};
}

std::vector<std::string> ElementFields(const TPlayListElement& element, const TPlayTime& total,
                                       const std::optional<TTimeFormat>& format) {
    if (const auto* segment = dynamic_cast<const TSegment*>(&element)) {
        char loops[16];
        std::snprintf(loops, sizeof loops, "%.3d", segment->Loops());
        const TPlayTime start = segment->StartTime();
        const TPlayTime end = segment->EndTime();
        return {TimeText(start, format), TimeText(end, format), TimeText(end - start, format),
                TimeText(total, format), loops, segment->Comment()};
    }
    if (const auto* pause = dynamic_cast<const TPause*>(&element))
        return {"Pause for " + std::to_string(pause->Delay()) + " ms"};
    return {"Wait for keypress"};
}

namespace {

std::string JoinFields(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) line += (i ? kFieldGap : "") + fields[i];
    return line;
}

}  // namespace

std::string ElementLine(const TPlayListElement& element, const TPlayTime& total) {
    return JoinFields(ElementFields(element, total));
}

std::vector<std::vector<std::string>> PlayListFields(const TPlayList& list,
                                                     const std::optional<TTimeFormat>& format) {
    std::vector<std::vector<std::string>> rows;
    TPlayTime total;
    for (int i = 0; i < list.Count(); ++i) {
        const TPlayListElement& element = *list.ElementAt(i);
        total = total + element.Duration();
        rows.push_back(ElementFields(element, total, format));
    }
    return rows;
}

std::vector<std::string> PlayListLines(const TPlayList& list) {
    std::vector<std::string> lines;
    for (const std::vector<std::string>& fields : PlayListFields(list)) lines.push_back(JoinFields(fields));
    return lines;
}
