#include "cli_support.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fstream>
#include <optional>

#include "core/file_checks.h"
#include "core/file_transfer.h"
#include "core/take_commands.h"
#include "core/temp_dir.h"
#include "core/wave_header.h"
#include "formats/sound_writer.h"

namespace {

// Built on first use, so a registrar that runs during static initialisation finds the vector
// constructed, whatever order the source files are initialised in.
std::vector<TCliCommand>& Registry() {
    static std::vector<TCliCommand> commands;
    return commands;
}

}  // namespace

TCliRegistrar::TCliRegistrar(const TCliCommand& command) {
    auto& commands = Registry();
    commands.push_back(command);
    // Sorting after each addition keeps the list in name order, however the registrars happen to
    // run.
    std::sort(commands.begin(), commands.end(),
              [](const TCliCommand& a, const TCliCommand& b) { return std::string(a.name) < b.name; });
}

const std::vector<TCliCommand>& CliCommands() { return Registry(); }

// Sorts arguments into flags, option values and positionals, and stops at the first error with the
// earlier ones already stored. For "in.wav --from 10", where from is a value option, "in.wav"
// becomes positional and "10" the value of "from".
bool TCliArgs::Parse(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
                     const std::set<std::string>& flags, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The length test leaves "-" and a bare "--" positional; "-" has to get through because it
        // names standard input or output. A single-dash word such as "-x" is positional too.
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            const std::string name = arg.substr(2);
            if (flags.count(name)) {
                flags_.insert(name);
            } else if (valueOptions.count(name)) {
                if (i + 1 >= args.size()) {
                    error = "option --" + name + " needs a value";
                    return false;
                }
                // The next argument is taken whatever it looks like, so negative numbers work as
                // values. When an option is repeated the last value wins here, while the list
                // keeps them all in order.
                values_[name] = args[++i];
                lists_[name].push_back(values_[name]);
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

std::vector<std::string> TCliArgs::GetAll(const std::string& name) const {
    const auto it = lists_.find(name);
    return it == lists_.end() ? std::vector<std::string>{} : it->second;
}

// An option that was not given reads as empty text and fails, so optional ones need a Has check
// first. On failure value keeps what it held.
bool TCliArgs::GetUnsigned(const std::string& name, uint32_t& value, std::string& error) const {
    const std::string text = Get(name);
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    // strtoull accepts a minus sign and wraps the result, hence the test for '-'. *end refuses
    // trailing text as in "12x", errno a number too long for 64 bits, and the last test one such
    // as 4294967296 that needs more than 32.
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
    // Parsed in 64 bits so that 2147483648 is seen as out of range instead of being cut down to a
    // negative number.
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
    // strtod also reads "nan" and "inf", which pass here; a caller that needs a bounded value must
    // check the range itself.
    if (text.empty() || *end || errno) {
        error = "--" + name + " needs a number, not \"" + text + "\"";
        return false;
    }
    value = v;
    return true;
}

void TCliContext::ShowError(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

// Drawing depends on standard error being a terminal, which keeps the control sequences out of a
// redirected log.
TCliStatusLine::TCliStatusLine() : terminal_(::isatty(STDERR_FILENO)) {}

TCliStatusLine::~TCliStatusLine() { EndLine(); }

void TCliStatusLine::EndLine() {
    // The newline is written only after something was drawn, so repeated calls, including the
    // destructor's, add no blank lines.
    if (drew_) std::fprintf(stderr, "\n");
    drew_ = false;
}

void TCliStatusLine::DrawText(const std::string&, const std::string& current) {
    if (!terminal_) return;
    // Returns to the first column and erases to the end of the line, so a shorter text leaves
    // nothing of a longer one behind.
    std::fprintf(stderr, "\r\033[K%s", current.c_str());
    drew_ = true;
}

// The option names that LoadCliTake looks up; no-dither is kept apart because it takes no value.
const std::set<std::string> kReadOptions = {"channels-from"};
const std::set<std::string> kReadFlags = {"no-dither"};
const std::set<std::string> kWriteOptions = {"format", "encoding-quality"};

std::set<std::string> Options(std::initializer_list<std::set<std::string>> sets) {
    std::set<std::string> all;
    for (const auto& set : sets) all.insert(set.begin(), set.end());
    return all;
}

namespace {

// The most of standard input that is copied: the largest file a RIFF header
// can describe. More than that would give a take past 4 GB.
constexpr uint64_t kMaxStandardInputBytes = UINT32_MAX;

// Copies standard input into a new file in dir; false after a message.
bool CopyStandardInput(TMessages& messages, const TNamedScratchFile& copy) {
    if (!copy.Made()) return false;
    FILE* file = std::fopen(copy.Path().c_str(), "wb");
    bool ok = file != nullptr;
    uint64_t total = 0;
    char buffer[65536];
    size_t n;
    while (ok && total <= kMaxStandardInputBytes && (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        ok = std::fwrite(buffer, 1, n, file) == n;
        total += n;
    }
    if (file && std::fclose(file) != 0) ok = false;
    if (ok && total > kMaxStandardInputBytes) {
        messages.ErrorBox(kTakeTooLongMessage, "");
        return false;
    }
    if (!ok || std::ferror(stdin)) {
        messages.ErrorBox("Cannot read the standard input into ", copy.Path().string());
        return false;
    }
    return true;
}

}  // namespace

bool ReadImportOptions(TMessages& messages, const TCliArgs& args, TImportOptions& options) {
    options.dither = !args.Has("no-dither");
    TChannelChoice choice;
    if (args.Has("channels-from") && !ParseChannelChoice(args.Get("channels-from"), choice)) {
        messages.ErrorBox("--channels-from takes 1+2, mix or a channel number, not ", args.Get("channels-from"));
        return false;
    }
    options.askChannels = [&messages, choice](const std::string& name, int channels, TChannelChoice& chosen) {
        if (choice.pick == TChannelPick::One && choice.channel >= channels) {
            messages.ErrorBox(name, " has " + std::to_string(channels) + " channels, no channel " +
                                        std::to_string(choice.channel + 1) + ".");
            return false;
        }
        chosen = choice;
        return true;
    };
    return true;
}

bool LoadCliTake(TAppContext& services, const std::string& path, const TCliArgs& args, TCliTake& out,
                 TStatusLine* status, TCliTakeUse use) {
    const std::filesystem::path dir = PrivateTempDir("", services);
    if (dir.empty()) return false;
    TImportOptions options;
    if (!ReadImportOptions(services, args, options)) return false;
    std::optional<TNamedScratchFile> input;
    if (path == "-") {
        input.emplace(services, dir, "stdin-");
        if (!CopyStandardInput(services, *input)) return false;
    }
    const std::filesystem::path file = input ? input->Path() : std::filesystem::path(path);
    const int16_t number = services.TakeNumbers().Claim(dir);
    if (number == 0) return false;
    out.take = std::make_unique<TSample>(services, nullptr, number, dir, false, false);
    // Standard input's copy goes once the take is loaded: the take holds its own.
    out.take->SetReadOnly(use == TCliTakeUse::Read && path != "-");
    if (use == TCliTakeUse::Edit) {
        // Nothing draws an edited take: it needs no summary of its extremes.
        out.take->Extremes().Disable();
        // Its file becomes the output: its bytes go to the disk as they are written.
        out.take->Store().SetWriteBehind();
    }
    const bool loaded = LoadSoundFile(*out.take, file, options, status, out.source);
    input.reset();
    if (!loaded) return false;
    if (path != "-") out.file = path;
    out.take->Mark().Clear();
    out.take->Mark().Push(0, out.take->Length());
    if (use == TCliTakeUse::Edit) out.undo = std::make_unique<TUndoStore>(dir, number, *out.take, status, true);
    return true;
}

bool OutputType(const TCliArgs& args, const std::string& out, TSoundFileType& type, std::string& error) {
    if (args.Has("format")) {
        const std::optional<TSoundFileType> named = TypeFromKey(args.Get("format"));
        if (!named) {
            error = "--format takes wave, flac, vorbis, opus, mp3, aiff, w64, rf64 or caf, not \"" + args.Get("format") + "\"";
            return false;
        }
        type = *named;
        return true;
    }
    type = out == "-" ? TSoundFileType::Wave : TypeFromExtension(out).value_or(TSoundFileType::Wave);
    return true;
}

// Maps the option's 0 to 10 onto 0 to 1; without the option the 5 becomes 0.5. quality is set only
// on success.
bool EncodingQuality(const TCliArgs& args, double& quality, std::string& error) {
    double value = 5;
    if (args.Has("encoding-quality") && !args.GetDouble("encoding-quality", value, error)) return false;
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(value >= 0 && value <= 10)) {
        error = "--encoding-quality is a number from 0 to 10";
        return false;
    }
    quality = value / 10;
    return true;
}

// Makes the same two checks as SaveCliTake and drops the values, so a command can refuse bad
// options before it does any work.
bool CheckWriteOptions(const TCliArgs& args, const std::string& out, std::string& error) {
    TSoundFileType type;
    double quality;
    return OutputType(args, out, type, error) && EncodingQuality(args, quality, error);
}

bool StandardOutputWritten(TMessages& messages) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    messages.ErrorBox("Cannot write to the standard output", "");
    return false;
}

bool WriteCliOutput(TAppContext& services, const std::string& out,
                    const std::function<bool(const std::filesystem::path&)>& write) {
    if (out != "-") return write(out);
    const TNamedScratchFile file(services, PrivateTempDir("", services), "stdout-");
    if (!file.Made() || !write(file.Path())) return false;
    FILE* in = std::fopen(file.Path().c_str(), "rb");
    char buffer[65536];
    size_t n;
    while (in && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0 && std::fwrite(buffer, 1, n, stdout) == n) {}
    const bool read = in && !std::ferror(in);
    if (in) std::fclose(in);
    // A failed write to standard output is told below.
    if (!read && !std::ferror(stdout)) {
        services.ErrorBox("Cannot open file ", file.Path().string());
        return false;
    }
    return StandardOutputWritten(services);
}

bool OutputOverwritesInput(TMessages& messages, const std::string& out,
                           std::initializer_list<std::filesystem::path> inputs) {
    return out != "-" && OverwritesSource(messages, out, inputs);
}

bool SaveCliTake(TSample& take, const std::string& out, const TCliArgs& args, TStatusLine* status) {
    TSoundFileType type;
    double quality = 0.5;
    std::string error;
    if (!OutputType(args, out, type, error) || !EncodingQuality(args, quality, error)) {
        take.Services().ErrorBox("tamsora-cli: ", error);
        return false;
    }
    // Nothing reads the take after this save: its file may become the output.
    take.SetMoveOnSave();
    return WriteCliOutput(take.Services(), out, [&](const std::filesystem::path& path) {
        std::string note;
        const bool saved = SaveSoundFile(take, type, quality, path, status, &note);
        if (saved) PrintNote(note);
        return saved;
    });
}

bool GrowsPastFourGigabytes(TMessages& messages, const std::string& in, const TGrownFrames& grown) {
    if (!grown || in == "-") return false;
    const std::optional<TTakeHeader> header = ReadTakeHeader(messages, in);
    if (!header) return false;
    const std::optional<uint64_t> frames = grown(*header);
    if (!frames || *frames <= header->frames || *frames * header->format.blockAlign <= TSample::kMaxDataBytes)
        return false;
    messages.ErrorBox(kTakeTooLongMessage, "");
    return true;
}

const std::set<std::string> kRangeOptions = {"from", "to", "channels"};

// Turns the options into the take's mark and channel selection. The range is half-open and counted
// in frames: with a take of 1000 frames, --from 900 alone marks [900, 1000). Equal ends are
// accepted and mark nothing.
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
    // A stereo take accepts 1, 2 and 3, with 3 as the default. A mono take accepts 1 and 3, which
    // both end up as 3 below; 2 would name a channel it does not have.
    if (channels < 1 || channels > 3 || (take.Format().channels == 1 && channels != 3 && channels != 1)) {
        error = "--channels must be 1, 2 or 3" + std::string(take.Format().channels == 1 ? " (1 or 3 for a mono take)" : "");
        return false;
    }
    // A mono take always works on its only channel.
    take.SetChannelSelection(take.Format().channels == 1 ? 3 : int16_t(channels));
    return true;
}

void ReportClipping(const TClipReport& clips, TCliStatusLine& status) {
    const std::string text = clips.Text();
    if (text.empty()) return;
    // Ends a status text still standing on the terminal, so the report begins on a line of its
    // own.
    status.EndLine();
    std::fprintf(stderr, "%s\n", text.c_str());
}

bool UndoAsAsked(TSample& take, TUndoStore& undo, bool changedFrames, uint64_t recordedBefore) {
    if (undo.Recorded() == recordedBefore) {
        if (changedFrames) take.Services().ErrorBox("Cannot undo: the undo data was not kept.", "");
        return !changedFrames;
    }
    return UndoCommand(take, undo) == TCommandResult::Done;
}

namespace {

// The length of the UTF-8 sequence at text[i] that encodes a printable
// character (not C1), or 0.
size_t PrintableSequence(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return uint8_t(text[k]); };
    const uint8_t lead = byte(i);
    // The first byte gives the length. C0, C1 and everything from F5 up cannot begin a valid
    // sequence, and neither can a continuation byte, so they get 0.
    const size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    // The shift leaves the first byte's payload bits: for a length of 3 the mask is 0x0F. E2 82 AC
    // starts with 2, becomes 0x82 and then 0x20AC.
    uint32_t code = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i + k) & 0x3F);
    }
    // The smallest code each length may carry. E0 80 AF decodes to 0x2F, which is below 0x800 and
    // so an overlong form; the test below refuses it along with surrogates and codes past
    // Unicode's end.
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    // Codes 0x80 to 0x9F are well-formed but are control characters that a terminal may act on, so
    // they count as unprintable.
    return code <= 0x9F ? 0 : length;
}

}  // namespace

// Keeps printable ASCII and valid UTF-8 and writes every other byte as \xNN, so a line feed comes
// out as \x0A. A backslash in the text passes unchanged, so the result cannot be turned back
// reliably.
std::string EscapeControlCharacters(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const uint8_t c = uint8_t(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
            ++i;
            continue;
        }
        if (const size_t n = c >= 0x80 ? PrintableSequence(text, i) : 0) {
            out.append(text, i, n);
            i += n;
            continue;
        }
        // Room for the backslash, the x, two hex digits and the terminating zero.
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
        out += escaped;
        // Moves on by one byte only, so valid text right after a broken sequence is still
        // recognised.
        ++i;
    }
    return out;
}

void PrintNote(const std::string& note) {
    if (!note.empty()) std::fprintf(stderr, "tamsora-cli: %s\n", note.c_str());
}

// Returns the exit code, so that a command can report the mistake and leave in one return
// statement.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "tamsora-cli: %s\n", message.c_str());
    return kExitUsage;
}

bool WritePgm(TMessages& messages, const std::filesystem::path& target, int width, int height, int maxValue,
              const std::vector<uint8_t>& pixels) {
    TReplacementFile file(messages, target);
    if (!file.Create()) return false;
    {
        std::ofstream out(file.Path(), std::ios::binary | std::ios::trunc);
        out << "P5\n" << width << ' ' << height << '\n' << maxValue << '\n';
        out.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
        if (!out.flush()) {
            messages.ErrorBox("Cannot write to ", target.string());
            return false;
        }
    }
    return file.Commit();
}
