// Writes the seed playlists of the fuzz corpus into the directory given:
// an empty list, each kind of element alone, and a mixed list.
#include <cstdio>
#include <memory>

#include "core/app_context.h"
#include "playlist/playlist.h"
#include "playlist/playlist_file.h"

namespace {

// The caller owns the segment until it moves it into a list. Volume and pan are the same for each
// seed; range, loops and comment vary.
std::unique_ptr<TSegment> Segment(uint32_t from, uint32_t to, int16_t loops, const char* comment) {
    auto segment = std::make_unique<TSegment>(nullptr, nullptr, from, to);
    segment->SetLoops(loops);
    segment->SetVolume(80);
    segment->SetPan(30);
    segment->SetComment(comment);
    return segment;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s directory\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    TPlayList empty, segment, pause, keyWait, mixed;
    segment.InsertAt(Segment(0, 44100, 1, ""), 0);
    pause.InsertAt(std::make_unique<TPause>(nullptr, 1500), 0);
    keyWait.InsertAt(std::make_unique<TKeyWait>(), 0);
    mixed.InsertAt(Segment(100, 22050, 3, "intro"), 0);
    mixed.InsertAt(std::make_unique<TPause>(nullptr, 250), 1);
    mixed.InsertAt(std::make_unique<TKeyWait>(), 2);
    mixed.InsertAt(Segment(88200, 44100, 999, "sixty-three characters: the longest comment a segment can hold."), 3);
    TAppContext services;
    const bool ok = SavePlayList(services, empty, dir / "empty.plf") && SavePlayList(services, segment, dir / "segment.plf") &&
                    SavePlayList(services, pause, dir / "pause.plf") &&
                    SavePlayList(services, keyWait, dir / "keywait.plf") && SavePlayList(services, mixed, dir / "mixed.plf");
    return ok ? 0 : 1;
}
