// tamsora-cli render: a playlist applied to a take, rendered into one sound file.
#include "cli_support.h"
#include "core/file_checks.h"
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
    const std::filesystem::path rendered =
        CreateScratchFile(take.Services(), PrivateTempDir("", take.Services()), "render-");
    TCliTake result;
    const bool done = !rendered.empty() && Render(list, take, rendered) &&
                      LoadCliTake(take.Services(), rendered.string(), args, result, status) &&
                      SaveCliTake(*result.take, out.string(), args, status);
    std::error_code ignored;
    if (!rendered.empty()) std::filesystem::remove(rendered, ignored);
    return done;
}

int RunRender(TAppContext& services, const std::vector<std::string>& args) {
    TCliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, Options({kReadOptions, kWriteOptions}), kReadFlags, error)) return UsageError(error);
    if (parsed.Positional().size() != 3) return UsageError("render needs PLAYLIST.plf TAKE OUT");
    const std::string& playlistPath = parsed.Positional()[0];
    const std::string& out = parsed.Positional()[2];
    if (!CheckWriteOptions(parsed, out, error)) return UsageError(error);
    if (OverwritesSource(services, out, {playlistPath, parsed.Positional()[1]})) return kExitError;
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
