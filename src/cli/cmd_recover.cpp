// tamsora-cli recover [--save DIR | --discard]
#include <cstdio>

#include "cli_support.h"
#include "core/file_transfer.h"
#include "core/take_recovery.h"
#include "core/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Goes through the takes left behind in the private temporary directory and lists, saves or
// discards those with unsaved changes. RunRecover chooses the action for each orphan: List only
// prints it, while SaveRecovered loads it into a new take and writes that to a target file. With
// --save an orphan with unsaved changes is discarded only after all its files are written, so a
// failed one stays for another try.
void List(const TOrphanTake& orphan) {
    std::printf("%s: %s, %s, %u frames (%s)\n", orphan.path.c_str(), orphan.Label().c_str(),
                orphan.format.Describe().c_str(), orphan.frames,
                TSample::FormatSmpte(orphan.frames, orphan.format.samplesPerSec, 25).c_str());
    if (orphan.InterruptedOperation().empty()) return;
    std::printf("  %s was interrupted; %s\n", orphan.InterruptedOperation().c_str(),
                orphan.UndoBeforeInterruption() ? "--save also writes the take as it was before it"
                                                : "the take is as the interruption left it");
}

// Loads the repaired orphan into a take of its own, optionally as it was
// before its interrupted operation, and saves it as target (never over a file).
bool SaveRecovered(TAppContext& services, const TOrphanTake& orphan, bool before, const fs::path& dir,
                   const fs::path& target, TStatusLine& status) {
    if (fs::exists(target)) {
        services.ErrorBox(target.string(), " already exists; nothing was written over it.");
        return false;
    }
    const int16_t number = services.TakeNumbers().Claim(dir);
    if (number == 0) return false;
    TSample take(services, nullptr, number, dir, false, false);
    if (!take.Load(orphan.path, &status)) return false;
    take.SetTags(orphan.state.tags);
    if (before && !RestoreStateBeforeInterruption(take, orphan, &status)) return false;
    if (!take.Save(target, &status)) return false;
    std::printf("%s\n", target.c_str());
    return true;
}

int RunRecover(TAppContext& services, const std::vector<std::string>& argv) {
    TCliArgs args;
    std::string error;
    if (!args.Parse(argv, {"save"}, {"discard"}, error)) return UsageError(error);
    if (!args.Positional().empty() || (args.Has("save") && args.Has("discard")))
        return UsageError("recover takes --save DIR or --discard, not both");
    const fs::path dir = PrivateTempDir("", services);
    if (dir.empty()) return kExitError;
    TCliStatusLine status;
    int result = kExitOk;
    for (const TOrphanTake& orphan : FindOrphanTakes(dir)) {
        // A take without unsaved changes is a copy of a file on disk.
        if (!orphan.HoldsUnsavedChanges()) {
            if (args.Has("save") || args.Has("discard")) DiscardOrphanTake(orphan);
            continue;
        }
        if (args.Has("discard")) {
            DiscardOrphanTake(orphan);
            std::printf("discarded %s (%s)\n", orphan.path.stem().c_str(), orphan.Label().c_str());
        } else if (args.Has("save")) {
            const std::string stem = orphan.hasState && !orphan.state.source.empty()
                                         ? orphan.state.source.stem().string()
                                         : std::string("take");
            const fs::path base = fs::path(args.Get("save")) / ("recovered-" + std::to_string(orphan.number) + "-" + stem);
            bool saved = RepairOrphanTake(services, orphan) &&
                         SaveRecovered(services, orphan, false, dir, base.string() + ".wav", status);
            if (saved && orphan.UndoBeforeInterruption())
                saved = SaveRecovered(services, orphan, true, dir, base.string() + "-before.wav", status);
            if (saved) DiscardOrphanTake(orphan);
            else result = kExitError;
        } else {
            List(orphan);
        }
    }
    return result;
}

const TCliRegistrar registrar(
    {"recover",
     "  recover [--save DIR | --discard]\n"
     "      lists the takes with unsaved changes that a crash left in the temporary\n"
     "      directory, by the file each came from; --save writes each as\n"
     "      DIR/recovered-N-NAME.wav (and, when an interrupted operation can be taken\n"
     "      back, DIR/recovered-N-NAME-before.wav as it was before it) and removes it,\n"
     "      --discard removes them",
     RunRecover});

}  // namespace
