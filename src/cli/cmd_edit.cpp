// tamsora-cli edit IN OUT OP [FILE] [--from F] [--to T] [--channels C] [--then-undo]
#include <cmath>

#include "cli_support.h"
#include "core/clipboard.h"
#include "core/file_checks.h"
#include "core/file_transfer.h"
#include "core/take_commands.h"
#include "core/temp_dir.h"
#include "formats/sound_writer.h"
#include "take_steps.h"

namespace {

// Puts a WAVE file's bytes on the clipboard, as another program would.
bool PutFileOnClipboard(const std::string& path, TMemoryClipboard& clipboard, std::string& error) {
    if (!FileExists(path)) {
        error = "Cannot open file " + path;
        return false;
    }
    // The size is taken before the file is opened; if fewer bytes can then be read, the comparison
    // below fails and nothing reaches the clipboard.
    std::vector<uint8_t> image(FileSizeOf(path));
    FILE* file = std::fopen(path.c_str(), "rb");
    const bool read = file && std::fread(image.data(), 1, image.size(), file) == image.size();
    // Closed before the result is tested, so the failure path does not leak the handle.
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
    // 10^(-0.3) is about 0.501; it stays in factor when the option is absent.
    factor = std::pow(10.0, -6.0 / 20.0);
    if (args.Has(name) && !args.GetDouble(name, factor, error)) return false;
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!(factor >= 0.0 && factor <= 1.0)) {
        error = "--" + name + " is an amplitude factor from 0 to 1";
        return false;
    }
    return true;
}

// Writes the marked range as target, standard output when it is "-", in the
// type --format or target's extension asks for: a WAVE file directly, any
// other type from a WAVE copy of the range in the private temporary directory.
TCommandResult CopyRangeAs(TSample& take, const std::string& target, const TCliArgs& args, TCliStatusLine& status) {
    TSoundFileType type;
    double quality;
    std::string error;
    TAppContext& services = take.Services();
    if (!OutputType(args, target, type, error) || !EncodingQuality(args, quality, error)) {
        services.ErrorBox("tamsora-cli: ", error);
        return TCommandResult::Failed;
    }
    const bool written = WriteCliOutput(services, target, [&](const std::filesystem::path& path) {
        if (type == TSoundFileType::Wave) return CopyToFileCommand(take, path, &status) == TCommandResult::Done;
        if (OverwritesSource(services, path, {take.SourcePath(), take.Store().Path()})) return false;
        const TNamedScratchFile range(services, PrivateTempDir("", services), "range-");
        if (!range.Made() || CopyToFileCommand(take, range.Path(), &status) != TCommandResult::Done) return false;
        TCliTake piece;
        std::string note;
        const bool saved = LoadCliTake(services, range.Path().string(), TCliArgs(), piece, &status, TCliTakeUse::Read) &&
                           SaveSoundFile(*piece.take, type, quality, path, &status, &note);
        if (saved) PrintNote(note);
        return saved;
    });
    return written ? TCommandResult::Done : TCommandResult::Failed;
}

}  // namespace

// Checks the operation, its argument count and the mix volumes without opening a file, so mistakes
// show before any work. With command false, argv starts at the operation.
bool ParseEditStep(const std::vector<std::string>& argv, bool command, TEditStep& step, std::string& error) {
    const std::set<std::string> volumes = {"take-volume", "clip-volume"};
    const std::set<std::string> options =
        command ? Options({kRangeOptions, kReadOptions, kWriteOptions, volumes}) : Options({kRangeOptions, volumes});
    const std::set<std::string> flags = command ? Options({{"then-undo"}, kReadFlags}) : std::set<std::string>{"then-undo"};
    if (!step.args.Parse(argv, options, flags, error)) return false;
    const auto& pos = step.args.Positional();
    const size_t leading = command ? 2 : 0;
    // Only a lower limit here: whether a FILE must follow is not known until the operation has
    // been read.
    if (pos.size() <= leading) {
        error = command ? "edit needs IN, OUT and an operation" : "edit needs an operation";
        return false;
    }
    step.op = pos[leading];
    // In a step, copy-range has no OUT to write to and so needs a FILE of its own; as a command it
    // writes to OUT.
    const bool needsFile = step.op == "paste-file" || step.op == "paste-clip" || step.op == "mix-clip" ||
                           (!command && step.op == "copy-range");
    const bool known = needsFile || step.op == "none" || step.op == "delete" || step.op == "mute" ||
                       step.op == "copy-range";
    if (!known) {
        error = "unknown edit operation \"" + step.op + "\"";
        return false;
    }
    // The count must match exactly: as a command, delete needs 2 + 1 = 3 positionals and
    // paste-file 2 + 2 = 4.
    if (pos.size() != leading + (needsFile ? 2u : 1u)) {
        error = needsFile ? step.op + " needs a FILE" : step.op + " takes no further argument";
        return false;
    }
    if (needsFile) step.file = pos[leading + 1];
    // The volumes are converted and checked only for mix-clip; other operations succeed here
    // without looking at them.
    return step.op != "mix-clip" || (VolumeOption(step.args, "take-volume", step.takeVolume, error) &&
                                     VolumeOption(step.args, "clip-volume", step.clipVolume, error));
}

namespace {

// The frames of a take after a paste, from the headers of the take's file
// and of the step's FILE; none when a header does not tell.
std::optional<uint64_t> PastedFrames(TMessages& messages, const TEditStep& step, const TTakeHeader& in) {
    const std::optional<TTakeHeader> piece = ReadTakeHeader(messages, step.file);
    if (!piece) return std::nullopt;
    return in.frames + piece->frames;
}

}  // namespace

bool PasteOverwritesIt(TMessages& messages, const TEditStep& step, const std::string& out) {
    return !step.file.empty() && step.op != "copy-range" && OutputOverwritesInput(messages, out, {step.file});
}

TStepResult RunEditStep(const TEditStep& step, TCliTake& loaded, const std::filesystem::path& copyTarget,
                        TCliStatusLine& status, std::string& error) {
    TSample& take = *loaded.take;
    TUndoStore& undo = *loaded.undo;
    if (!ApplyRangeOptions(step.args, take, error)) return TStepResult::Usage;
    const std::string& op = step.op;
    TMemoryClipboard clipboard;
    if (op == "paste-clip" || op == "mix-clip") {
        std::string message;
        if (!PutFileOnClipboard(step.file, clipboard, message)) {
            take.Services().ErrorBox(message, "");
            return TStepResult::Failed;
        }
        take.SetClipboardFlag(true);
    }
    // copy-range writes a file and leaves the take as it is.
    const bool changesFrames =
        op != "copy-range" && (take.Mark().Length() > 0 || op == "paste-file" || op == "paste-clip");
    const uint64_t recorded = undo.Recorded();
    TCommandResult result = TCommandResult::Done;
    if (op == "delete") result = DeleteCommand(take, undo, &status);
    else if (op == "mute") result = MuteCommand(take, undo, &status);
    else if (op == "copy-range") result = CopyRangeAs(take, copyTarget.string(), step.args, status);
    else if (op == "paste-file") result = PasteFromFileCommand(take, undo, step.file, &status);
    else if (op == "paste-clip") result = PasteCommand(take, undo, clipboard, &status);
    else if (op == "mix-clip") {
        TClipReport clips;
        result = MixCommand(take, undo, clipboard, step.takeVolume, step.clipVolume, &status, &clips);
        ReportClipping(clips, status);
    }
    if (op == "paste-file" && result == TCommandResult::Refused) {
        take.Services().ErrorBox("Cannot open file ", step.file);
        return TStepResult::Failed;
    }
    if (result == TCommandResult::Failed) return TStepResult::Failed;
    if (step.args.Has("then-undo") && op != "none" && !UndoAsAsked(take, undo, changesFrames, recorded))
        return TStepResult::Failed;
    return TStepResult::Done;
}

namespace {

int RunEdit(TAppContext& services, const std::vector<std::string>& argv) {
    TEditStep step;
    std::string error;
    if (!ParseEditStep(argv, true, step, error)) return UsageError(error);
    const std::string out = step.args.Positional()[1];
    if (PasteOverwritesIt(services, step, out)) return kExitError;
    // copy-range writes OUT itself.
    return RunStepCommand(
        services, step.args,
        [&](TCliTake& loaded, TCliStatusLine& status, std::string& failure) {
            return RunEditStep(step, loaded, out, status, failure);
        },
        step.op == "paste-file" || step.op == "paste-clip"
            ? TGrownFrames([&](const TTakeHeader& in) { return PastedFrames(services, step, in); })
            : TGrownFrames(),
        step.op != "copy-range");
}

const TCliRegistrar registrar(
    {"edit",
     "  edit IN OUT OP [FILE] [--from F] [--to T] [--channels 1|2|3] [--then-undo]\n"
     "      loads IN, marks [F, T) (default: all), runs OP with undo recorded as the\n"
     "      sample window does, optionally undoes it, and saves to OUT. OP is one of\n"
     "      none, delete, mute, copy-range (writes the marked range to OUT, in the type\n"
     "      OUT's extension or --format picks),\n"
     "      paste-file FILE, paste-clip FILE, mix-clip FILE [--take-volume V] [--clip-volume V]\n"
     "      (paste-clip and mix-clip put FILE's WAVE image on the clipboard first;\n"
     "      mix volumes are amplitude factors from 0 to 1, default 0.501 = -6 dB)",
     RunEdit});

}  // namespace
