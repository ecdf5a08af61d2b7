// tamsora-cli playlist: the playlist window's lines of a playlist applied to a take.
#include <cstdio>

#include "cli_support.h"
#include "playlist/playlist.h"
#include "playlist/playlist_file.h"
#include "playlist/playlist_text.h"

namespace {

int RunPlaylist(TAppContext& services, const std::vector<std::string>& args) {
    TCliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, kReadOptions, kReadFlags, error)) return UsageError(error);
    if (parsed.Positional().size() != 2) return UsageError("playlist needs PLAYLIST.plf TAKE.wav");
    TCliStatusLine status;
    TCliTake take;
    if (!LoadCliTake(services, parsed.Positional()[1], parsed, take, &status, TCliTakeUse::Read)) return kExitError;
    TPlayList list;
    if (!LoadPlayList(services, list, nullptr, take.take.get(), parsed.Positional()[0])) return kExitError;
    for (const std::string& line : PlayListLines(list)) std::printf("%s\n", EscapeControlCharacters(line).c_str());
    std::printf("%s\n", ElementCountText(list.Count()).c_str());
    return kExitOk;
}

const TCliRegistrar registrar({"playlist",
                               "  playlist PLAYLIST.plf TAKE.wav\n"
                               "      Prints the playlist window's line of each element of the playlist,\n"
                               "      applied to TAKE (times at its sampling rate), and the element count.",
                               RunPlaylist});

}  // namespace
