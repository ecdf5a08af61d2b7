#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/sample.h"
#include "core/status_line.h"
#include "core/undo_store.h"

constexpr int kExitOk = 0;
constexpr int kExitError = 1;  // the operation failed; its message is on stderr
constexpr int kExitUsage = 2;  // the command line was wrong

// A subcommand of tamsora-cli; each file registers its own with a static
// TCliRegistrar.
struct TCliCommand {
    const char* name;
    const char* usage;  // one or more lines, shown by --help
    int (*run)(const std::vector<std::string>& args);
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
    // Whole-string number conversions; false (and error set) when malformed.
    bool GetUnsigned(const std::string& name, uint32_t& value, std::string& error) const;
    bool GetInt(const std::string& name, int32_t& value, std::string& error) const;
    bool GetDouble(const std::string& name, double& value, std::string& error) const;

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string> values_;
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

protected:
    void DrawText(const std::string& previous, const std::string& current) override;

private:
    bool terminal_;
    bool drew_ = false;
};

// A take loaded from a file into a temporary copy, with its undo store.
struct TCliTake {
    std::unique_ptr<TSample> take;
    std::unique_ptr<TUndoStore> undo;
};

// Loads path into a new take in the private temporary directory and marks it whole.
bool LoadCliTake(const std::filesystem::path& path, TCliTake& out, TStatusLine* status);

// The options every take command shares: --from, --to, --channels.
extern const std::set<std::string> kRangeOptions;
// Sets the mark from --from/--to (default: the whole take) and the channel
// selection from --channels; false with error set when they do not fit the take.
bool ApplyRangeOptions(const TCliArgs& args, TSample& take, std::string& error);

// Writes a binary PGM (one byte a pixel, rows from the top) in place of
// target, whole or not at all; false after "Cannot write to " + target.
bool WritePgm(const std::filesystem::path& target, int width, int height, int maxValue,
              const std::vector<uint8_t>& pixels);

// Prints "tamsora-cli: " + message to stderr and returns kExitUsage.
int UsageError(const std::string& message);
