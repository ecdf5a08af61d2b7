// tamsora-cli script IN OUT FILE: several edits, effects, undos and redos on one take.
#include <chrono>
#include <cstdio>
#include <algorithm>

#include "cli_support.h"
#include "core/take_commands.h"
#include "script_words.h"
#include "take_steps.h"

namespace {

// One line: the step it names, run on the take.
TStepResult RunLine(const std::vector<std::string>& words, const std::string& out, TCliTake& take,
                    TCliStatusLine& status, std::string& error) {
    const std::string& kind = words[0];
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    if (kind == "edit") {
        TEditStep step;
        if (!ParseEditStep(rest, false, step, error)) return TStepResult::Usage;
        if (PasteOverwritesIt(take.take->Services(), step, out)) return TStepResult::Failed;
        return RunEditStep(step, take, step.file, status, error);
    }
    if (kind == "apply") {
        TApplyStep step;
        if (!ParseApplyStep(rest, false, step, error)) return TStepResult::Usage;
        return RunApplyStep(step, take, status, error);
    }
    if (kind == "undo" || kind == "redo") {
        const bool redo = kind == "redo";
        if (!rest.empty()) {
            error = kind + " takes no argument";
            return TStepResult::Usage;
        }
        if (!(redo ? take.undo->RedoAvailable() : take.undo->Available())) {
            error = redo ? "nothing to redo" : "nothing to undo";
            return TStepResult::Usage;
        }
        return (redo ? RedoCommand : UndoCommand)(*take.take, *take.undo) == TCommandResult::Done ? TStepResult::Done
                                                                                                  : TStepResult::Failed;
    }
    error = "unknown step \"" + kind + "\" (edit, apply, undo or redo)";
    return TStepResult::Usage;
}

// Every line of the file; false after "Cannot open file " + path when it
// cannot be read to its end (a directory, a read error).
bool ReadLines(TMessages& messages, const std::string& path, std::vector<std::string>& lines) {
    FILE* file = std::fopen(path.c_str(), "rb");
    std::string text;
    char buffer[65536];
    size_t n;
    while (file && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    const bool read = file && !std::ferror(file);
    if (file) std::fclose(file);
    if (!read) {
        messages.ErrorBox("Cannot open file ", path);
        return false;
    }
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

// Prints the undo records, then the redo records, then the totals. The byte total comes from the
// store itself and is not summed from the lines.
void PrintHistory(const TUndoStore& undo) {
    size_t files = 0;
    for (const TUndoRecord& record : undo.UndoRecords()) {
        std::printf("undo\t%s\t%llu\n", record.name.c_str(), static_cast<unsigned long long>(record.bytes));
        // Adds one for a record that has a file and nothing for one without, which still gets its
        // line.
        files += !record.file.empty();
    }
    // Runs from the last record to the first. Testing before the decrement keeps the unsigned
    // index from wrapping: three records give 2, 1, 0, and an empty list gives no pass.
    for (size_t i = undo.RedoRecords().size(); i-- > 0;) {
        const TUndoRecord& record = undo.RedoRecords()[i];
        std::printf("redo\t%s\t%llu\n", record.name.c_str(), static_cast<unsigned long long>(record.bytes));
        files += !record.file.empty();
    }
    std::printf("history\t%llu bytes in %zu files\n", static_cast<unsigned long long>(undo.DiskBytes()), files);
}

int RunScript(TAppContext& services, const std::vector<std::string>& argv) {
    TCliArgs args;
    std::string error;
    if (!args.Parse(argv, Options({{"undo-levels", "undo-mb"}, kReadOptions, kWriteOptions}),
                    Options({{"history", "times"}, kReadFlags}), error))
        return UsageError(error);
    if (args.Positional().size() != 3) return UsageError("script needs IN, OUT and FILE");
    if (!CheckWriteOptions(args, args.Positional()[1], error)) return UsageError(error);
    uint32_t levels = TUndoStore::kDefaultLevels, megabytes = uint32_t(TUndoStore::kDefaultDiskBytes >> 20);
    if ((args.Has("undo-levels") && !args.GetUnsigned("undo-levels", levels, error)) ||
        (args.Has("undo-mb") && !args.GetUnsigned("undo-mb", megabytes, error)))
        return UsageError(error);
    if (levels == 0) return UsageError("--undo-levels must be at least 1");
    std::vector<std::string> lines;
    if (!ReadLines(services, args.Positional()[2], lines)) return kExitError;

    TCliStatusLine status;
    TCliTake take;
    if (!LoadCliTake(services, args.Positional()[0], args, take, &status)) return kExitError;
    take.undo->SetLimits(levels, uint64_t(megabytes) << 20);
    for (int number = 0; const std::string& line : lines) {
        ++number;
        std::vector<std::string> words;
        if (!SplitScriptWords(line, words, error)) {
            std::fprintf(stderr, "tamsora-cli: line %d: %s\n", number, error.c_str());
            return kExitError;
        }
        if (words.empty() || words[0][0] == '#') continue;
        const auto start = std::chrono::steady_clock::now();
        const TStepResult result = RunLine(words, args.Positional()[1], take, status, error);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (result == TStepResult::Usage) {
            std::fprintf(stderr, "tamsora-cli: line %d: %s\n", number, error.c_str());
            return kExitError;
        }
        if (result == TStepResult::Failed) {
            std::fprintf(stderr, "tamsora-cli: line %d: %s failed\n", number, line.c_str());
            return kExitError;
        }
        if (args.Has("times")) std::printf("line %d\t%s\t%.1f ms\n", number, words[0].c_str(), took.count());
    }
    if (args.Has("history")) PrintHistory(*take.undo);
    // OUT is written only after everything the run printed.
    if (!StandardOutputWritten(services)) return kExitError;
    return SaveCliTake(*take.take, args.Positional()[1], args, &status) ? kExitOk : kExitError;
}

const TCliRegistrar registrar(
    {"script",
     "  script IN OUT FILE [--undo-levels N] [--undo-mb M] [--history] [--times]\n"
     "      loads IN, runs the steps of FILE on it, one a line, and saves to OUT\n"
     "      (reading and writing as edit does):\n"
     "      edit OP [FILE] [options as for edit; copy-range needs a FILE],\n"
     "      apply EFFECT [options as for apply], undo, redo. Blank lines and lines\n"
     "      starting with # are skipped. A failing step stops the run with its line\n"
     "      number and exit code 1; OUT is then not written. The history keeps N\n"
     "      records (default 100) in M MB (default 2048). --history lists the\n"
     "      records and their bytes at the end, --times each step's wall time.",
     RunScript});

}  // namespace
