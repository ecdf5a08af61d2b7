#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "cli_support.h"
#include "effects/effect_descriptor.h"

// One edit or effect on a loaded take: what tamsora-cli edit and apply run
// after loading IN, and what one line of tamsora-cli script runs. Parsing
// comes first, so that a wrong command line is told before anything loads.
enum class TStepResult {
    Done,
    Usage,   // the step does not fit the take (error says why)
    Failed,  // the operation failed; its message is on stderr
};

// kExitOk for a step that was done, else the exit code of its failure (a
// usage error's message printed).
inline int StepExitCode(TStepResult result, const std::string& error) {
    switch (result) {
    case TStepResult::Usage: return UsageError(error);
    case TStepResult::Failed: return kExitError;
    case TStepResult::Done: break;
    }
    return kExitOk;
}

// tamsora-cli edit and apply after parsing: OUT's options checked, a take
// that would grow past 4 GB refused (grown, as for GrowsPastFourGigabytes),
// IN loaded, run(take, status, error) on it and the take saved as OUT
// (unless the step writes OUT itself); the exit code.
template <class TRun>
int RunStepCommand(TAppContext& services, const TCliArgs& args, TRun&& run, const TGrownFrames& grown,
                   bool savesOut = true) {
    const std::string in = args.Positional()[0], out = args.Positional()[1];
    std::string error;
    if (!CheckWriteOptions(args, out, error)) return UsageError(error);
    if (GrowsPastFourGigabytes(services, in, grown)) return kExitError;
    TCliStatusLine status;
    TCliTake loaded;
    if (!LoadCliTake(services, in, args, loaded, &status)) return kExitError;
    if (const int code = StepExitCode(run(loaded, status, error), error); code != kExitOk) return code;
    if (!savesOut) return kExitOk;
    return SaveCliTake(*loaded.take, out, args, &status) ? kExitOk : kExitError;
}

// "OP [FILE] [--from F] [--to T] [--channels C] [--take-volume V]
// [--clip-volume V] [--then-undo]". With command, as tamsora-cli edit takes
// it: after IN and OUT, with the options of reading IN and writing OUT, and
// copy-range writes OUT; else as a line of a script: copy-range needs a FILE.
struct TEditStep {
    TCliArgs args;
    std::string op;
    std::string file;  // of paste-file, paste-clip, mix-clip and, in a script, copy-range
    double takeVolume = 0, clipVolume = 0;
};
bool ParseEditStep(const std::vector<std::string>& argv, bool command, TEditStep& step, std::string& error);
// Whether OUT would overwrite the file that the step pastes or mixes in; true
// after the message.
bool PasteOverwritesIt(TMessages& messages, const TEditStep& step, const std::string& out);
// copy-range writes the marked range to copyTarget and leaves the take as it is.
TStepResult RunEditStep(const TEditStep& step, TCliTake& take, const std::filesystem::path& copyTarget,
                        TCliStatusLine& status, std::string& error);

// "EFFECT [options] [--from F] [--to T] [--channels C] [--then-undo]"; with
// command after IN and OUT and with the options of reading and writing them.
struct TApplyStep {
    TCliArgs args;
    const TEffectDescriptor* effect = nullptr;
    TEffectValues values;
};
bool ParseApplyStep(const std::vector<std::string>& argv, bool command, TApplyStep& step, std::string& error);
TStepResult RunApplyStep(const TApplyStep& step, TCliTake& take, TCliStatusLine& status, std::string& error);
