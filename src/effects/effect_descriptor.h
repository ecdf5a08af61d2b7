#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/command_id.h"
#include "plugin_choice.h"

class TMessages;

class TSample;
class TStatusLine;
class TPluginCatalog;
struct TEffectSettings;
struct TEqualizerSettings;

class TProgressToken;
using TEffectOperation = std::function<bool(TSample&, TProgressToken&)>;

// What the window repaints after the effect: the marked stretch, or the
// whole window after limiting its view to the take's new length.
enum class TEffectRepaint : uint8_t { Range, Window };

// How the view range follows the take's new length.
enum class TEffectViewRule : uint8_t {
    Keep,
    // A start beyond the length becomes 0, an end beyond it the length.
    Transpose,
    // ClampTo the length (the start moves back with the end); the scroll bar
    // is set up again.
    TimeStretch,
};

// How an option of an effect is given on the command line.
enum class TOptionKind : uint8_t {
    Whole,   // --name N, 0 … maximum
    Number,  // --name X, minimum … maximum
    File,    // --name PATH
    Text,    // --name VALUE, taken as it is
    List,    // --name VALUE, any number of times (also none): the values in order
    Flag,    // --name, off unless given
    Choice,  // exactly one of the flags named by the choices; the value is its index
};

// Bounds at or beyond this size mean "no bound" in the help text.
constexpr double kUnbounded = 1e9;

struct TEffectOption {
    const char* name;      // the option without "--"; a choice's name is not given on the command line
    TOptionKind kind;
    const char* argument;  // the value's placeholder in the help ("FRAMES"); "" for flags and choices
    const char* help;      // one line
    double minimum = 0;
    double maximum = 0;
    bool required = true;  // a missing optional value is the fallback
    double fallback = 0;
    std::span<const char* const> choices = {};
};

constexpr TEffectOption WholeOption(const char* name, const char* argument, uint32_t maximum, const char* help) {
    return {name, TOptionKind::Whole, argument, help, 0, double(maximum)};
}
constexpr TEffectOption NumberOption(const char* name, const char* argument, double minimum, double maximum,
                                     const char* help) {
    return {name, TOptionKind::Number, argument, help, minimum, maximum};
}
constexpr TEffectOption FileOption(const char* name, const char* argument, const char* help) {
    return {name, TOptionKind::File, argument, help};
}
constexpr TEffectOption TextOption(const char* name, const char* argument, const char* help) {
    return {name, TOptionKind::Text, argument, help};
}
constexpr TEffectOption ListOption(const char* name, const char* argument, const char* help) {
    return {name, TOptionKind::List, argument, help, 0, 0, false};
}
constexpr TEffectOption FlagOption(const char* name, const char* help) {
    return {name, TOptionKind::Flag, "", help, 0, 0, false};
}
constexpr TEffectOption ChoiceOption(const char* name, std::span<const char* const> choices, const char* help) {
    return {name, TOptionKind::Choice, "", help, 0, 0, true, 0, choices};
}
constexpr TEffectOption Optional(TEffectOption option, double fallback) {
    option.required = false;
    option.fallback = fallback;
    return option;
}

// The values of an effect's options by name: numbers (whole ones, flags as
// 0 or 1 and a choice's index too) and file names.
class TEffectValues {
public:
    void SetNumber(const std::string& name, double value) { numbers_[name] = value; }
    void SetText(const std::string& name, std::string text) { texts_[name] = std::move(text); }
    void SetTexts(const std::string& name, std::vector<std::string> texts) { lists_[name] = std::move(texts); }
    // 0 and "" for a value not set.
    double Number(const std::string& name) const {
        const auto it = numbers_.find(name);
        return it == numbers_.end() ? 0 : it->second;
    }
    uint32_t Whole(const std::string& name) const { return uint32_t(Number(name)); }
    bool Flag(const std::string& name) const { return Number(name) != 0; }
    std::string Text(const std::string& name) const {
        const auto it = texts_.find(name);
        return it == texts_.end() ? std::string() : it->second;
    }
    // The integrated loudness (LUFS) of all the channels of the file the take
    // was opened from, when the take holds fewer and the marked range is all
    // of it, unchanged: what the loudness normalisation measures instead.
    void SetSourceLoudness(double lufs) { sourceLoudness_ = lufs; }
    std::optional<double> SourceLoudness() const { return sourceLoudness_; }
    // The values of a list option; none when it was not given.
    std::vector<std::string> Texts(const std::string& name) const {
        const auto it = lists_.find(name);
        return it == lists_.end() ? std::vector<std::string>() : it->second;
    }

private:
    std::map<std::string, double> numbers_;
    std::map<std::string, std::string> texts_;
    std::map<std::string, std::vector<std::string>> lists_;
    std::optional<double> sourceLoudness_;
};

// The values that only one menu command uses, from its dialog.
struct TEffectChoices {
    float volumeFactor = 1;  // linear
    float threshold = 1;     // compressor, fraction of full scale
    float ratio = 0.5f;      // compressor
    std::array<float, 6> equalizerGains{1, 1, 1, 1, 1, 1};  // linear, from the dialog's OK
    std::filesystem::path reverbDirectory;  // where the algorithm list was read
    std::filesystem::path module;           // the external effect chosen
    uint16_t window = 0;                    // handed to the module's InitEffect
    TPluginCatalog* plugins = nullptr;      // what the Plug-ins command chooses from
    TPluginChoice plugin;                   // the plug-in chosen and its control values
    // What the command measured of the take's marked range before its dialog
    // (the largest |sample|, the integrated loudness in LUFS and the true
    // peak as a fraction of full scale), so that an effect run on a preview's
    // copy of part of the range scales as the whole range would; unset: the
    // effect measures the take it runs on.
    std::optional<int32_t> peak;
    std::optional<double> loudness;
    std::optional<double> truePeak;
};

// What the dialogs gave the menu command: the kept settings, and the values
// that only this command uses.
struct TEffectParameters : TEffectChoices {
    TEffectParameters(TEffectSettings& keptSettings, TEqualizerSettings& equalizerSettings)
        : kept(keptSettings), equalizer(equalizerSettings) {}
    // The same choices over other settings (a preview's copies of the kept ones).
    TEffectParameters(const TEffectChoices& choices, TEffectSettings& keptSettings,
                      TEqualizerSettings& equalizerSettings)
        : TEffectChoices(choices), kept(keptSettings), equalizer(equalizerSettings) {}

    TEffectSettings& kept;
    TEqualizerSettings& equalizer;
};

// One effect ready to run on a take: the operation, and what its undo data records.
struct TPreparedEffect {
    TEffectOperation run;
    std::string undoName;      // "": the descriptor's
    bool wholeFrames = false;  // it may change every channel whatever the selection (external modules)
    // A line the operation leaves for the user once it ran ("Click Removal:
    // 12 clicks repaired"); none for most effects.
    std::shared_ptr<std::string> report;
};

// The descriptors' way to hand over an operation that needs nothing else: true.
inline bool Ready(TPreparedEffect& out, TEffectOperation run) {
    out.run = std::move(run);
    return true;
}

// True when the file an option names exists; otherwise "Cannot open file "
// and the file are reported.
bool InputFileExists(TMessages& messages, const std::string& file);

// Everything about one effect that the menu command, the kept settings and
// tamsora-cli apply share. Each effect family's file defines the descriptors
// of its effects; EffectDescriptors() lists them all.
struct TEffectDescriptor {
    const char* name;  // on the command line
    std::span<const TEffectOption> options = {};
    const char* undoName = "";  // "": the external module's own name
    bool resizes = false;       // the range may grow or shrink (transpose, time stretch)
    TEffectRepaint repaint = TEffectRepaint::Range;
    TEffectViewRule view = TEffectViewRule::Keep;
    std::optional<TCommand> command = std::nullopt;  // none: the command line only
    const char* dialogTemplate = "";  // "" for none
    uint16_t fileDialog = 0;          // resource of the file dialog asked instead, 0 for none
    // The effect from the option values, for the take as loaded and marked.
    // False when it cannot start, nothing changed: reported already, or with
    // a message in error for the caller to show.
    bool (*fromOptions)(const TEffectValues& values, TSample& take, TPreparedEffect& out, std::string& error) = nullptr;
    // The effect from the kept settings and the dialog's values (the frame
    // counts from the take's rate); false, reported, when it cannot start.
    // Null without a command.
    bool (*fromSettings)(const TEffectParameters& parameters, TSample& take, TPreparedEffect& out) = nullptr;
    // For an effect that resizes: the frames a marked range of this many
    // frames at this rate grows to with the option values, as the effect
    // itself checks them against 4 GB. Lets a take that would pass it be
    // refused before it is loaded. Null: the range never grows.
    uint64_t (*grownFrames)(const TEffectValues& values, uint32_t rate, uint64_t frames) = nullptr;
};
