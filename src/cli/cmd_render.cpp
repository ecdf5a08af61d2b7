// tamsora-cli render: a playlist applied to a take, rendered into one sound file.
#include "cli_support.h"
#include "core/file_transfer.h"
#include "core/temp_dir.h"
#include "playlist/playlist.h"
#include "playlist/playlist_file.h"
#include "playlist/playlist_render.h"

namespace {

// Renders into a WAVE file, then writes that as the type OUT asks for.
bool RenderAs(const TPlayList& list, TSample& take, const std::filesystem::path& out, const TCliArgs& args,
              TStatusLine* status) {
    TSoundFileType type;
    std::string error;
    OutputType(args, out.string(), type, error);
    if (type == TSoundFileType::Wave) return Render(list, take, out);
    TAppContext& services = take.Services();
    const TNamedScratchFile rendered(services, PrivateTempDir("", services), "render-");
    TCliTake result;
    return rendered.Made() && Render(list, take, rendered.Path()) &&
           LoadCliTake(services, rendered.Path().string(), args, result, status) &&
           SaveCliTake(*result.take, out.string(), args, status);
}

int RunRender(TAppContext& services, const std::vector<std::string>& args) {
    TCliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, Options({kReadOptions, kWriteOptions}), kReadFlags, error)) return UsageError(error);
    if (parsed.Positional().size() != 3) return UsageError("render needs PLAYLIST.plf TAKE OUT");
    const std::string& playlistPath = parsed.Positional()[0];
    const std::string& out = parsed.Positional()[2];
    if (!CheckWriteOptions(parsed, out, error)) return UsageError(error);
    if (OutputOverwritesInput(services, out, {playlistPath, parsed.Positional()[1]})) return kExitError;
    TCliStatusLine status;
    TCliTake take;
    if (!LoadCliTake(services, parsed.Positional()[1], parsed, take, &status, TCliTakeUse::Read)) return kExitError;
    TPlayList list;
    if (!LoadPlayList(services, list, nullptr, take.take.get(), playlistPath)) return kExitError;
    return WriteCliOutput(
               services, out,
               [&](const std::filesystem::path& path) { return RenderAs(list, *take.take, path, parsed, &status); })
               ? kExitOk
               : kExitError;
}

const TCliRegistrar registrar({"render",
                               "  render PLAYLIST.plf TAKE OUT [--format TYPE]\n"
                               "      Applies the playlist to TAKE and renders it into one sound file OUT:\n"
                               "      segments with their loops, pauses as silence, key waits as nothing.",
                               RunRender});

}  // namespace
