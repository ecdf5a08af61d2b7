// tamsora-cli render: a playlist applied to a take, rendered into one WAVE file.
#include "cli_support.h"
#include "core/file_checks.h"
#include "playlist/playlist.h"
#include "playlist/playlist_file.h"
#include "playlist/playlist_render.h"

namespace {

int RunRender(const std::vector<std::string>& args) {
    TCliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, {}, {}, error)) return UsageError(error);
    if (parsed.Positional().size() != 3) return UsageError("render needs PLAYLIST.plf TAKE.wav OUT.wav");
    const std::string& playlistPath = parsed.Positional()[0];
    if (OverwritesSource(parsed.Positional()[2], {playlistPath, parsed.Positional()[1]})) return kExitError;
    TCliStatusLine status;
    TCliTake take;
    if (!LoadCliTake(parsed.Positional()[1], take, &status, TCliTakeUse::Read)) return kExitError;
    TPlayList list;
    if (!LoadPlayList(list, nullptr, take.take.get(), playlistPath)) return kExitError;
    return Render(list, *take.take, parsed.Positional()[2]) ? kExitOk : kExitError;
}

const TCliRegistrar registrar({"render",
                               "  render PLAYLIST.plf TAKE.wav OUT.wav\n"
                               "      Applies the playlist to TAKE and renders it into one WAVE file OUT:\n"
                               "      segments with their loops, pauses as silence, key waits as nothing.",
                               RunRender});

}  // namespace
