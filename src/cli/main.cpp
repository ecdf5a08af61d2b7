// tamsora-cli: the batch front end over the same take operations as the
// desktop program.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "cli_support.h"
#include "core/termination_cleanup.h"

namespace {

void PrintHelp() {
    std::printf("Usage: tamsora-cli COMMAND [ARGUMENTS]\n\n"
                "Runs Tamsora's take operations without a window. Errors go to stderr;\n"
                "the exit code is 1 when an operation fails and 2 on a usage error.\n\nCommands:\n");
    for (const TCliCommand& command : CliCommands()) std::printf("%s\n", command.usage);
    std::printf("\nFRAME values are sample frames from the start of the take; --channels is\n"
                "1 (left), 2 (right) or 3 (both, the default).\n\n"
                "Every command reads WAVE, W64, RF64, AIFF, CAF, FLAC, Ogg Vorbis, Opus and MP3\n"
                "files; a FILE or IN of - reads a WAVE file from standard input. Files of more\n"
                "than two channels give channels 1+2 unless --channels-from 1+2|mix|N says\n"
                "otherwise; 24-bit, 32-bit and float sound becomes 16-bit with TPDF dither\n"
                "unless --no-dither. OUT's extension (or --format wave|flac|vorbis|opus|mp3|\n"
                "aiff|w64|rf64|caf) picks what is written, --encoding-quality 0-10 (default\n"
                "5) the size of the lossy ones; an OUT of - writes the file to standard output.\n");
}

}  // namespace

int main(int argc, char** argv) {
    TCliContext context;
    // A full disk or a file-size limit fails the write it stops; TERM, HUP,
    // INT and PIPE take the temporary files and unfinished outputs with the
    // program.
    IgnoreFileSizeSignal();
    RemoveFilesOnTermination();
    if (argc < 2) {
        PrintHelp();
        return UsageError("a command is needed");
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintHelp();
        return StandardOutputWritten(context) ? kExitOk : kExitError;
    }
    for (const TCliCommand& command : CliCommands()) {
        if (name == command.name) {
            const std::vector<std::string> args(argv + 2, argv + argc);
            if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
                std::printf("%s\n", command.usage);
                return StandardOutputWritten(context) ? kExitOk : kExitError;
            }
            try {
                // What a command printed is part of its result.
                const int code = command.run(context, args);
                return code == kExitOk && !StandardOutputWritten(context) ? kExitError : code;
            } catch (const std::bad_alloc&) {
                // The command's takes and unfinished outputs went with the unwinding.
                std::fprintf(stderr, "Cannot allocate memory.\n");
                return kExitError;
            }
        }
    }
    return UsageError("unknown command \"" + name + "\" (see tamsora-cli --help)");
}
