// tamsora-cli edit IN OUT OP [FILE] [--from F] [--to T] [--channels C] [--then-undo]
#include <cmath>

#include "cli_support.h"
#include "core/clipboard.h"
#include "core/file_transfer.h"
#include "core/take_commands.h"

namespace {

// Puts a WAVE file's bytes on the clipboard, as another program would.
bool PutFileOnClipboard(const std::string& path, TMemoryClipboard& clipboard, std::string& error) {
    if (!FileExists(path)) {
        error = "Cannot open file " + path;
        return false;
    }
    std::vector<uint8_t> image(FileSizeOf(path));
    FILE* file = std::fopen(path.c_str(), "rb");
    const bool read = file && std::fread(image.data(), 1, image.size(), file) == image.size();
    if (file) std::fclose(file);
    if (!read) {
        error = "Cannot open file " + path;
        return false;
    }
    clipboard.SetImage(std::move(image));
    return true;
}

// An amplitude factor from 0 to 1; the mix dialog's default is -6 dB.
bool VolumeOption(const TCliArgs& args, const std::string& name, double& factor, std::string& error) {
    factor = std::pow(10.0, -6.0 / 20.0);
    if (args.Has(name) && !args.GetDouble(name, factor, error)) return false;
    if (!(factor >= 0.0 && factor <= 1.0)) {
        error = "--" + name + " is an amplitude factor from 0 to 1";
        return false;
    }
    return true;
}

int RunEdit(const std::vector<std::string>& argv) {
    TCliArgs args;
    std::string error;
    const std::set<std::string> options = Options({kRangeOptions, kReadOptions, kWriteOptions, {"take-volume", "clip-volume"}});
    if (!args.Parse(argv, options, Options({{"then-undo"}, kReadFlags}), error)) return UsageError(error);
    const auto& pos = args.Positional();
    if (pos.size() < 3) return UsageError("edit needs IN, OUT and an operation");
    const std::string& op = pos[2];
    const bool needsFile = op == "paste-file" || op == "paste-clip" || op == "mix-clip";
    const bool known = needsFile || op == "none" || op == "delete" || op == "mute" || op == "copy-range";
    if (!known) return UsageError("unknown edit operation \"" + op + "\"");
    if (pos.size() != (needsFile ? 4u : 3u))
        return UsageError(needsFile ? op + " needs a FILE" : op + " takes no further argument");
    if (!CheckWriteOptions(args, pos[1], error)) return UsageError(error);

    TCliStatusLine status;
    TCliTake loaded;
    if (!LoadCliTake(pos[0], args, loaded, &status)) return kExitError;
    TSample& take = *loaded.take;
    TUndoStore& undo = *loaded.undo;
    if (!ApplyRangeOptions(args, take, error)) return UsageError(error);

    TMemoryClipboard clipboard;
    if (op == "paste-clip" || op == "mix-clip") {
        if (!PutFileOnClipboard(pos[3], clipboard, error)) {
            Context().ErrorBox(error, "");
            return kExitError;
        }
        take.SetClipboardFlag(true);
    }
    const bool changesFrames = take.Mark().Length() > 0 || op == "paste-file" || op == "paste-clip";
    TCommandResult result = TCommandResult::Done;
    if (op == "delete") result = DeleteCommand(take, undo, &status);
    else if (op == "mute") result = MuteCommand(take, undo, &status);
    else if (op == "copy-range") return CopyToFileCommand(take, pos[1], &status) == TCommandResult::Done ? kExitOk : kExitError;
    else if (op == "paste-file") result = PasteFromFileCommand(take, undo, pos[3], &status);
    else if (op == "paste-clip") result = PasteCommand(take, undo, clipboard, &status);
    else if (op == "mix-clip") {
        double takeVolume = 0, clipVolume = 0;
        if (!VolumeOption(args, "take-volume", takeVolume, error) || !VolumeOption(args, "clip-volume", clipVolume, error))
            return UsageError(error);
        TClipReport clips;
        result = MixCommand(take, undo, clipboard, takeVolume, clipVolume, &status, &clips);
        ReportClipping(clips, status);
    }
    if (op == "paste-file" && result == TCommandResult::Refused) {
        Context().ErrorBox("Cannot open file ", pos[3]);
        return kExitError;
    }
    if (result == TCommandResult::Failed) return kExitError;
    if (args.Has("then-undo") && op != "none" && !UndoAsAsked(take, undo, changesFrames)) return kExitError;
    return SaveCliTake(take, pos[1], args, &status) ? kExitOk : kExitError;
}

const TCliRegistrar registrar(
    {"edit",
     "  edit IN OUT OP [FILE] [--from F] [--to T] [--channels 1|2|3] [--then-undo]\n"
     "      loads IN, marks [F, T) (default: all), runs OP with undo recorded as the\n"
     "      sample window does, optionally undoes it, and saves to OUT. OP is one of\n"
     "      none, delete, mute, copy-range (writes the marked range to OUT),\n"
     "      paste-file FILE, paste-clip FILE, mix-clip FILE [--take-volume V] [--clip-volume V]\n"
     "      (paste-clip and mix-clip put FILE's WAVE image on the clipboard first;\n"
     "      mix volumes are amplitude factors from 0 to 1, default 0.501 = -6 dB)",
     RunEdit});

}  // namespace
