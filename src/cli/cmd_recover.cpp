// tamsora-cli recover [--save DIR | --discard]
#include <cstdio>

#include "cli_support.h"
#include "core/take_recovery.h"
#include "core/temp_dir.h"

namespace {

int RunRecover(const std::vector<std::string>& argv) {
    TCliArgs args;
    std::string error;
    if (!args.Parse(argv, {"save"}, {"discard"}, error)) return UsageError(error);
    if (!args.Positional().empty() || (args.Has("save") && args.Has("discard")))
        return UsageError("recover takes --save DIR or --discard, not both");
    const std::filesystem::path dir = PrivateTempDir("");
    if (dir.empty()) return kExitError;
    const std::vector<TOrphanTake> orphans = FindOrphanTakes(dir);
    TCliStatusLine status;
    int result = kExitOk;
    for (const TOrphanTake& orphan : orphans) {
        const std::string stem = orphan.path.stem().string();
        if (args.Has("discard")) {
            DiscardOrphanTake(orphan);
            std::printf("discarded %s\n", stem.c_str());
        } else if (args.Has("save")) {
            const std::filesystem::path target = std::filesystem::path(args.Get("save")) / ("recovered-" + stem + ".wav");
            const int16_t number = ClaimTakeNumber(dir);
            if (number == 0) return kExitError;
            TSample take(nullptr, number, dir, false, false);
            if (RepairOrphanTake(orphan) && take.Load(orphan.path, &status) && take.Save(target, &status)) {
                DiscardOrphanTake(orphan);
                std::printf("%s\n", target.c_str());
            } else {
                result = kExitError;
            }
        } else {
            std::printf("%s: %s, %u frames (%s)\n", orphan.path.c_str(), orphan.format.Describe().c_str(),
                        orphan.frames,
                        TSample::FormatSmpte(orphan.frames, orphan.format.samplesPerSec, 25).c_str());
        }
    }
    return result;
}

const TCliRegistrar registrar({"recover",
                               "  recover [--save DIR | --discard]\n"
                               "      lists the takes a crash left in the temporary directory; --save writes\n"
                               "      each as DIR/recovered-DATA<n>.wav and removes it, --discard removes them",
                               RunRecover});

}  // namespace
