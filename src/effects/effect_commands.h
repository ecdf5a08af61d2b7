#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/command_id.h"
#include "core/range_history.h"
#include "core/take_commands.h"

class TSample;
class TStatusLine;
class TUndoStore;
struct TEffectSettings;
struct TEqualizerSettings;

// What the undo data records as the range's length factor.
enum class TLengthFactor : uint8_t {
    InPlace,    // 1
    Transpose,  // 1 with maintain duration, else 1 ÷ ratio
    Stretch,    // the stretch factor
};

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

struct TEffectCommand {
    TCommand command;
    const char* dialogTemplate;  // "" for none
    uint16_t fileDialog;         // resource of the file dialog asked instead, 0 for none
    const char* undoName;        // "" : the external module's own name
    TLengthFactor factor;
    TEffectRepaint repaint;
    TEffectViewRule view;
};

constexpr size_t kEffectCommandCount = 14;
const std::array<TEffectCommand, kEffectCommandCount>& EffectCommands();
// Null when the command is no effect command.
const TEffectCommand* FindEffectCommand(TCommand command);

// ratio: the transpose ratio or the stretch factor; keepLength: "Maintain duration".
float LengthFactor(TLengthFactor kind, float ratio, bool keepLength);

// What the commands hand their operations, from the dialogs' values.
// Volume percent: trunc(factor × 100).
uint16_t VolumePercent(float factor);
// trunc(fs × delay), delay in seconds.
uint32_t EchoFrames(uint32_t rate, float delay);
// delay × fs ÷ 10000 in integers, delay in tenths of a millisecond.
uint32_t FlangerFrames(uint32_t rate, int32_t delay);
// trunc(fs × delay ÷ 1000), delay in milliseconds.
uint32_t ChorusFrames(uint32_t rate, float delay);

using TEffectOperation = std::function<bool(TSample&, TStatusLine*)>;

// The handler pattern once the parameters are known: undo data for the marked
// range under the name with the length factor, then the operation. For
// operations that change the take's length the exact new length of the range
// is noted with the undo data, so that Undo gives the take back exactly (a
// float factor cannot). Done when the operation ran to its end and every
// write to the take's file held; Failed when it stopped early: after a halt
// the take keeps what was done, after a failure (the store could not be
// opened, memory, a full disk) it is given back from the undo data.
TCommandResult RunRecordedEffect(TSample& take, TUndoStore& undo, const std::string& name, float factor,
                                 bool changesLength, const TEffectOperation& operation, TStatusLine* status);

// What the dialogs gave the handler: the kept settings, and the values that
// only this command uses.
struct TEffectParameters {
    TEffectParameters(TEffectSettings& keptSettings, TEqualizerSettings& equalizerSettings)
        : kept(keptSettings), equalizer(equalizerSettings) {}

    TEffectSettings& kept;
    TEqualizerSettings& equalizer;
    float volumeFactor = 1;  // linear
    float threshold = 1;     // compressor, fraction of full scale
    float ratio = 0.5f;      // compressor
    std::array<float, 6> equalizerGains{1, 1, 1, 1, 1, 1};  // linear, from the dialog's OK
    std::filesystem::path reverbDirectory;  // where the algorithm list was read
    std::filesystem::path module;           // the external effect chosen
    uint16_t window = 0;                    // handed to the module's InitEffect
};

// One effect command after its dialog ended with OK: Refused (nothing
// changed, no undo data) when the take is empty or busy, when the reverb
// algorithm cannot be found or the external module does not start; otherwise
// the undo data, the effect and the result of RunRecordedEffect.
TCommandResult RunEffectCommand(TCommand command, TSample& take, TUndoStore& undo, const TEffectParameters& parameters,
                                TStatusLine* status);

// The window's view after an effect of this rule left the take length frames long.
void ApplyViewRule(TEffectViewRule rule, TRangeHistory& view, uint32_t length);
