#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/clip_report.h"
#include "core/sample.h"
#include "core/status_line.h"
#include "core/undo_store.h"
#include "formats/sound_import.h"

constexpr int kExitOk = 0;
constexpr int kExitError = 1;  // the operation failed; its message is on stderr
constexpr int kExitUsage = 2;  // the command line was wrong

// A subcommand of tamsora-cli; each file registers its own with a static
// TCliRegistrar.
struct TCliCommand {
    const char* name;
    const char* usage;  // one or more lines, shown by --help
    int (*run)(TAppContext& services, const std::vector<std::string>& args);
};

struct TCliRegistrar {
    explicit TCliRegistrar(const TCliCommand& command);
};
const std::vector<TCliCommand>& CliCommands();

// Positional arguments, "--name value" options and "--flag" switches.
class TCliArgs {
public:
    // Fails (with a usage message in error) on an unknown option or a missing value.
    bool Parse(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
               const std::set<std::string>& flags, std::string& error);

    const std::vector<std::string>& Positional() const { return positional_; }
    bool Has(const std::string& name) const { return values_.count(name) || flags_.count(name); }
    std::string Get(const std::string& name, const std::string& fallback = "") const;
    // Every value of an option given more than once, in order (Get gives the last).
    std::vector<std::string> GetAll(const std::string& name) const;
    // Whole-string number conversions; false (and error set) when malformed.
    bool GetUnsigned(const std::string& name, uint32_t& value, std::string& error) const;
    bool GetInt(const std::string& name, int32_t& value, std::string& error) const;
    bool GetDouble(const std::string& name, double& value, std::string& error) const;

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string> values_;
    std::map<std::string, std::vector<std::string>> lists_;
    std::set<std::string> flags_;
};

// Errors as their message text on stderr; questions answered No.
class TCliContext : public TAppContext {
protected:
    void ShowError(const std::string& text) override;
};

// Progress texts on stderr, only when it is a terminal.
class TCliStatusLine : public TStatusLine {
public:
    TCliStatusLine();
    ~TCliStatusLine() override;
    // Ends a progress line drawn on the terminal, so that a message can follow.
    void EndLine();

protected:
    void DrawText(const std::string& previous, const std::string& current) override;

private:
    bool terminal_;
    bool drew_ = false;
};

// A take loaded from a file into a temporary copy, with its undo store; or,
// for a command that only reads it, over the file itself, without undo.
struct TCliTake {
    std::unique_ptr<TSample> take;
    std::unique_ptr<TUndoStore> undo;
    TSoundSource source;
    std::filesystem::path file;  // what it was opened from; empty for standard input
};
enum class TCliTakeUse { Edit, Read };

// The options of every command that reads a sound file: --channels-from
// 1+2|mix|N for files of more than two channels, and --no-dither.
extern const std::set<std::string> kReadOptions;
extern const std::set<std::string> kReadFlags;
// The options of every command that writes a take: --format TYPE (else OUT's
// extension decides) and --encoding-quality 0 … 10 for the lossy types.
extern const std::set<std::string> kWriteOptions;
// The union of option sets, for TCliArgs::Parse.
std::set<std::string> Options(std::initializer_list<std::set<std::string>> sets);

// The read options of args as import options; false (reported) for a
// --channels-from that names no choice. The options report through messages,
// which outlives them.
bool ReadImportOptions(TMessages& messages, const TCliArgs& args, TImportOptions& options);
// Loads a sound file of any type (path "-": a WAVE file from standard input)
// into a new take in the private temporary directory and marks it whole; the
// read options come from args.
bool LoadCliTake(TAppContext& services, const std::string& path, const TCliArgs& args, TCliTake& out,
                 TStatusLine* status, TCliTakeUse use = TCliTakeUse::Edit);

// The type OUT is written as: --format, else OUT's extension, else WAVE.
// False with error set for an unknown --format.
bool OutputType(const TCliArgs& args, const std::string& out, TSoundFileType& type, std::string& error);
// Both of these, for a usage error before any work.
bool CheckWriteOptions(const TCliArgs& args, const std::string& out, std::string& error);
// The lossy types' quality from --encoding-quality (0 … 10, default 5) as 0 … 1.
bool EncodingQuality(const TCliArgs& args, double& quality, std::string& error);
// Saves the take as OUT in the type the write options pick; OUT "-" writes
// the file to standard output. The take's last use: its file may become OUT.
bool SaveCliTake(TSample& take, const std::string& out, const TCliArgs& args, TStatusLine* status);
// Runs write with a file that goes to standard output afterwards when OUT is
// "-", else with OUT itself.
bool WriteCliOutput(TAppContext& services, const std::string& out,
                    const std::function<bool(const std::filesystem::path&)>& write);
// Whether everything printed on standard output got there; false after
// "Cannot write to the standard output" (a full device, a closed pipe).
bool StandardOutputWritten(TMessages& messages);
// Whether OUT, a file and not "-", names one of the inputs; true after the message.
bool OutputOverwritesInput(TMessages& messages, const std::string& out,
                           std::initializer_list<std::filesystem::path> inputs);

// Whether the take that a step makes of what IN holds would pass 4 GB, told
// from IN's header before anything is loaded (IN "-" is not looked at):
// true after the 4 GB message. grown gives the frames the step leaves in the
// take, or none when it cannot tell; a step that does not grow the take is
// never refused here.
using TGrownFrames = std::function<std::optional<uint64_t>(const TTakeHeader& in)>;
bool GrowsPastFourGigabytes(TMessages& messages, const std::string& in, const TGrownFrames& grown);

// The options every take command shares: --from, --to, --channels.
extern const std::set<std::string> kRangeOptions;
// Sets the mark from --from/--to (default: the whole take) and the channel
// selection from --channels; false with error set when they do not fit the take.
bool ApplyRangeOptions(const TCliArgs& args, TSample& take, std::string& error);

// Writes a binary PGM (one byte a pixel, rows from the top) in place of
// target, whole or not at all; false after "Cannot write to " + target.
bool WritePgm(TMessages& messages, const std::filesystem::path& target, int width, int height, int maxValue,
              const std::vector<uint8_t>& pixels);

// The clip report's text on stderr (after the progress line) when samples were clipped.
void ReportClipping(const TClipReport& clips, TCliStatusLine& status);

// --then-undo: undoes the operation just run, the one that made the store's
// records after recordedBefore (TUndoStore::Recorded). False (after a
// message) when it changed frames (changedFrames) but its undo data was not
// kept, or the undo failed: the take is then not as it was.
bool UndoAsAsked(TSample& take, TUndoStore& undo, bool changedFrames, uint64_t recordedBefore);

// Text from a file, safe to print on a terminal: control characters (C0,
// DEL, C1) and bytes that are not UTF-8 become \xHH.
std::string EscapeControlCharacters(const std::string& text);

// What a write changed to fit the file's type, as "tamsora-cli: " + note on stderr; nothing when empty.
void PrintNote(const std::string& note);

// Prints "tamsora-cli: " + message to stderr and returns kExitUsage.
int UsageError(const std::string& message);
