#include "cli_support.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fstream>

#include "core/file_transfer.h"
#include "core/temp_dir.h"

namespace {

std::vector<TCliCommand>& Registry() {
    static std::vector<TCliCommand> commands;
    return commands;
}

}  // namespace

TCliRegistrar::TCliRegistrar(const TCliCommand& command) {
    auto& commands = Registry();
    commands.push_back(command);
    std::sort(commands.begin(), commands.end(),
              [](const TCliCommand& a, const TCliCommand& b) { return std::string(a.name) < b.name; });
}

const std::vector<TCliCommand>& CliCommands() { return Registry(); }

bool TCliArgs::Parse(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
                     const std::set<std::string>& flags, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            const std::string name = arg.substr(2);
            if (flags.count(name)) {
                flags_.insert(name);
            } else if (valueOptions.count(name)) {
                if (i + 1 >= args.size()) {
                    error = "option --" + name + " needs a value";
                    return false;
                }
                values_[name] = args[++i];
            } else {
                error = "unknown option " + arg;
                return false;
            }
        } else {
            positional_.push_back(arg);
        }
    }
    return true;
}

std::string TCliArgs::Get(const std::string& name, const std::string& fallback) const {
    const auto it = values_.find(name);
    return it == values_.end() ? fallback : it->second;
}

bool TCliArgs::GetUnsigned(const std::string& name, uint32_t& value, std::string& error) const {
    const std::string text = Get(name);
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || text[0] == '-' || *end || errno || v > UINT32_MAX) {
        error = "--" + name + " needs a whole number, not \"" + text + "\"";
        return false;
    }
    value = uint32_t(v);
    return true;
}

bool TCliArgs::GetInt(const std::string& name, int32_t& value, std::string& error) const {
    const std::string text = Get(name);
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end || errno || v < INT32_MIN || v > INT32_MAX) {
        error = "--" + name + " needs a whole number, not \"" + text + "\"";
        return false;
    }
    value = int32_t(v);
    return true;
}

bool TCliArgs::GetDouble(const std::string& name, double& value, std::string& error) const {
    const std::string text = Get(name);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end || errno) {
        error = "--" + name + " needs a number, not \"" + text + "\"";
        return false;
    }
    value = v;
    return true;
}

void TCliContext::ShowError(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

TCliStatusLine::TCliStatusLine() : terminal_(::isatty(STDERR_FILENO)) {}

TCliStatusLine::~TCliStatusLine() {
    if (drew_) std::fprintf(stderr, "\n");
}

void TCliStatusLine::DrawText(const std::string&, const std::string& current) {
    if (!terminal_) return;
    std::fprintf(stderr, "\r\033[K%s", current.c_str());
    drew_ = true;
}

bool LoadCliTake(const std::filesystem::path& path, TCliTake& out, TStatusLine* status) {
    const std::filesystem::path dir = PrivateTempDir("");
    if (dir.empty()) return false;
    const int16_t number = ClaimTakeNumber(dir);
    out.take = std::make_unique<TSample>(nullptr, number, dir, false, false);
    if (!out.take->Load(path, status)) return false;
    out.take->Mark().Clear();
    out.take->Mark().Push(0, out.take->Length());
    out.undo = std::make_unique<TUndoStore>(dir, number, *out.take, status, true);
    return true;
}

const std::set<std::string> kRangeOptions = {"from", "to", "channels"};

bool ApplyRangeOptions(const TCliArgs& args, TSample& take, std::string& error) {
    uint32_t from = 0, to = take.Length();
    if (args.Has("from") && !args.GetUnsigned("from", from, error)) return false;
    if (args.Has("to") && !args.GetUnsigned("to", to, error)) return false;
    if (from > to || to > take.Length()) {
        error = "the range [" + std::to_string(from) + ", " + std::to_string(to) + ") does not fit the take of " +
                std::to_string(take.Length()) + " frames";
        return false;
    }
    take.Mark().Push(from, to);
    uint32_t channels = 3;
    if (args.Has("channels") && !args.GetUnsigned("channels", channels, error)) return false;
    if (channels < 1 || channels > 3 || (take.Format().channels == 1 && channels != 3 && channels != 1)) {
        error = "--channels must be 1, 2 or 3" + std::string(take.Format().channels == 1 ? " (1 or 3 for a mono take)" : "");
        return false;
    }
    // A mono take always works on its only channel.
    take.SetChannelSelection(take.Format().channels == 1 ? 3 : int16_t(channels));
    return true;
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "tamsora-cli: %s\n", message.c_str());
    return kExitUsage;
}

bool WritePgm(const std::filesystem::path& target, int width, int height, int maxValue,
              const std::vector<uint8_t>& pixels) {
    TReplacementFile file(target);
    if (!file.Create()) return false;
    {
        std::ofstream out(file.Path(), std::ios::binary | std::ios::trunc);
        out << "P5\n" << width << ' ' << height << '\n' << maxValue << '\n';
        out.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
        if (!out.flush()) {
            Context().ErrorBox("Cannot write to ", target.string());
            return false;
        }
    }
    return file.Commit();
}
