// tamsora-cli apply IN OUT EFFECT [options] [--from F] [--to T] [--channels C] [--then-undo]
// Every effect, its options and their help come from the effects' descriptors.
#include <algorithm>
#include <cstdio>

#include "cli_support.h"
#include "core/context_progress.h"
#include "core/take_commands.h"
#include "effects/effect_commands.h"
#include "effects/effect_list.h"
#include "file_loudness.h"
#include "take_steps.h"

namespace {

// The command-line names an option takes: its own, or its choices.
std::vector<std::string> OptionNames(const TEffectOption& option) {
    // A Choice option has no switch of its own name: each choice is a separate switch, and its
    // position in this list is the number ReadOption stores.
    if (option.kind == TOptionKind::Choice) return {option.choices.begin(), option.choices.end()};
    return {option.name};
}

// The options of the effect (of every effect when null), besides the range
// options and, for the apply command, the read and write options.
void CollectOptions(const TEffectDescriptor* only, bool command, std::set<std::string>& values,
                    std::set<std::string>& flags) {
    // Both sets are assigned afresh, so ParseApplyStep can pass the same pair twice. Outside the
    // apply command the read and write options are left out, which makes Parse refuse them as
    // unknown.
    values = command ? Options({kRangeOptions, kReadOptions, kWriteOptions}) : kRangeOptions;
    flags = command ? Options({{"then-undo"}, kReadFlags}) : std::set<std::string>{"then-undo"};
    for (const TEffectDescriptor* effect : EffectDescriptors()) {
        if (only && effect != only) continue;
        for (const TEffectOption& option : effect->options) {
            // Only these two kinds stand alone on the command line; any other kind goes into
            // values, so that Parse takes the argument after it as its value.
            const bool flag = option.kind == TOptionKind::Flag || option.kind == TOptionKind::Choice;
            for (const std::string& name : OptionNames(option)) (flag ? flags : values).insert(name);
        }
    }
}

// "--a and --b", "--a, --b and --c".
std::string ChoiceList(const TEffectOption& option) {
    std::string text;
    const auto names = OptionNames(option);
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + ("--" + names[i]);
    return text;
}

// One option's value from the command line, checked against its range.
bool ReadOption(const TEffectDescriptor& effect, const TEffectOption& option, const TCliArgs& args,
                TEffectValues& values, std::string& error) {
    const std::string name = option.name;
    // The kinds that need no shared check for absence return from this first switch; the rest
    // leave it through default.
    switch (option.kind) {
    case TOptionKind::Flag: values.SetNumber(name, args.Has(name)); return true;
    case TOptionKind::List: values.SetTexts(name, args.GetAll(name)); return true;
    case TOptionKind::Choice: {
        const auto names = OptionNames(option);
        // Exactly one choice must be given, so none and two both fail. With choices a, b and c,
        // --b alone stores 1.
        int given = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            if (!args.Has(names[i])) continue;
            values.SetNumber(name, double(i));
            ++given;
        }
        if (given == 1) return true;
        error = std::string(effect.name) + " needs one of " + ChoiceList(option);
        return false;
    }
    default: break;
    }
    // An absent option gets its fallback and skips the range checks below; a required one fails
    // here.
    if (!args.Has(name)) {
        values.SetNumber(name, option.fallback);
        if (!option.required) return true;
        error = "this effect needs --" + name;
        return false;
    }
    switch (option.kind) {
    case TOptionKind::Whole: {
        uint32_t value = 0;
        if (!args.GetUnsigned(name, value, error)) return false;
        values.SetNumber(name, value);
        // The value is unsigned, so only the upper limit needs a check; the limit itself is
        // allowed.
        if (value <= option.maximum) return true;
        error = "--" + name + " must be at most " + std::to_string(uint32_t(option.maximum));
        return false;
    }
    case TOptionKind::Number: {
        double value = 0;
        if (!args.GetDouble(name, value, error)) return false;
        values.SetNumber(name, value);
        // Both ends are allowed. A NaN fails both comparisons and so is refused.
        if (value >= option.minimum && value <= option.maximum) return true;
        error = "--" + name + " must lie between " + std::to_string(option.minimum) + " and " +
                std::to_string(option.maximum);
        return false;
    }
    default: values.SetText(name, args.Get(name)); return true;
    }
}

// Goes through the options in the descriptor's order and stops at the first failure, so error
// describes that one whatever the order on the command line.
bool ReadOptions(const TEffectDescriptor& effect, const TCliArgs& args, TEffectValues& values, std::string& error) {
    for (const TEffectOption& option : effect.options)
        if (!ReadOption(effect, option, args, values, error)) return false;
    return true;
}

}  // namespace

// Parses argv twice. The effect's name can only be told from an option's value once it is known
// which options take one, so the first pass accepts those of every effect: in "IN OUT NAME --x 3"
// the 3 would otherwise count as a fourth positional.
bool ParseApplyStep(const std::vector<std::string>& argv, bool command, TApplyStep& step, std::string& error) {
    std::set<std::string> values, flags;
    CollectOptions(nullptr, command, values, flags);
    TCliArgs all;
    if (!all.Parse(argv, values, flags, error)) return false;
    // The index of the effect's name: after IN and OUT for the command, first in a step.
    const size_t leading = command ? 2 : 0;
    if (all.Positional().size() != leading + 1) {
        error = command ? "apply needs IN, OUT and an effect" : "apply needs an effect";
        return false;
    }
    const std::string name = all.Positional()[leading];
    step.effect = FindEffect(name);
    if (!step.effect) {
        error = "unknown effect \"" + name + "\"";
        return false;
    }
    // Again with only this effect's options.
    CollectOptions(step.effect, command, values, flags);
    // An option that belongs only to another effect passed the first parse and is refused here,
    // with the effect's name added to the message.
    if (!step.args.Parse(argv, values, flags, error)) {
        error += " for " + name;
        return false;
    }
    return ReadOptions(*step.effect, step.args, step.values, error);
}

namespace {

// Whether the take is all of a file of more than two channels, unchanged and
// marked whole: its loudness is then the file's, of every channel.
bool MeasuresTheFile(const TCliTake& loaded) {
    const TSample& take = *loaded.take;
    const int all = take.Format().channels == 2 ? ChannelBit(0) | ChannelBit(1) : ChannelBit(0);
    return loaded.source.channels > 2 && !take.IsModified() && take.Mark().From() == 0 &&
           take.Mark().Length() == take.Length() && (take.ChannelSelection() & all) == all;
}

// The frames of a take after the effect (one that resizes) over the range of
// --from and --to, from the header of the take's file; none when the range
// does not fit the take.
std::optional<uint64_t> ApplyGrownFrames(const TApplyStep& step, const TTakeHeader& in) {
    uint32_t from = 0, to = 0;
    std::string ignored;
    if (step.args.Has("from") && !step.args.GetUnsigned("from", from, ignored)) return std::nullopt;
    if (step.args.Has("to") && !step.args.GetUnsigned("to", to, ignored)) return std::nullopt;
    const uint64_t end = step.args.Has("to") ? to : in.frames;
    if (from > end || end > in.frames) return std::nullopt;
    return in.frames - (end - from) + step.effect->grownFrames(step.values, in.format.samplesPerSec, end - from);
}

}  // namespace

TStepResult RunApplyStep(const TApplyStep& step, TCliTake& loaded, TCliStatusLine& status, std::string& error) {
    TSample& take = *loaded.take;
    TUndoStore& undo = *loaded.undo;
    if (!ApplyRangeOptions(step.args, take, error)) return TStepResult::Usage;
    TEffectValues values = step.values;
    if (step.effect->command == TCommand::NormalizeLoudness && MeasuresTheFile(loaded)) {
        if (loaded.file.empty()) {
            take.Services().ErrorBox(kSurroundFromStandardInput, "");
            return TStepResult::Failed;
        }
        TLoudness loudness;
        bool opened = false;
        if (MeasureFileLoudness(take.Services(), loaded.file, &status, loudness, opened)) {
            if (loudness.measured) values.SetSourceLoudness(loudness.integrated);
        } else if (opened) {
            return TStepResult::Failed;
        }
    }
    TPreparedEffect prepared;
    std::string message;
    if (!step.effect->fromOptions(values, take, prepared, message)) {
        if (!message.empty()) std::fprintf(stderr, "tamsora-cli: %s\n", message.c_str());
        return TStepResult::Failed;
    }
    const bool changesFrames = take.Mark().Length() > 0;
    const uint64_t recorded = undo.Recorded();
    TClipReport clips;
    TContextProgress progress(take.Services(), &status, take.TakeNumber());
    const TCommandResult result = RunPreparedEffect(*step.effect, prepared, take, undo, progress, &clips);
    ReportClipping(clips, status);
    if (prepared.report && !prepared.report->empty()) {
        status.EndLine();
        std::fprintf(stderr, "%s\n", prepared.report->c_str());
    }
    if (result != TCommandResult::Done) return TStepResult::Failed;
    if (step.args.Has("then-undo") && !UndoAsAsked(take, undo, changesFrames, recorded)) return TStepResult::Failed;
    return TStepResult::Done;
}

namespace {

int RunApply(TAppContext& services, const std::vector<std::string>& argv) {
    TApplyStep step;
    std::string error;
    if (!ParseApplyStep(argv, true, step, error)) return UsageError(error);
    return RunStepCommand(
        services, step.args,
        [&](TCliTake& loaded, TCliStatusLine& status, std::string& failure) {
            return RunApplyStep(step, loaded, status, failure);
        },
        step.effect->grownFrames ? TGrownFrames([&](const TTakeHeader& in) { return ApplyGrownFrames(step, in); })
                                 : TGrownFrames());
}

// "--name ARG" as the synopsis shows it, optional ones in brackets.
std::string Synopsis(const TEffectOption& option) {
    // Choices are shown without brackets because ReadOption insists on one of them.
    if (option.kind == TOptionKind::Choice) {
        std::string text;
        for (const std::string& name : OptionNames(option)) text += (text.empty() ? "--" : "|--") + name;
        return text;
    }
    const std::string text = "--" + std::string(option.name) + (*option.argument ? " " : "") + option.argument;
    if (option.kind == TOptionKind::List) return "[" + text + "]...";
    return option.required ? text : "[" + text + "]";
}

// %g drops trailing zeros, so 0.5 prints as "0.5" where std::to_string would give "0.500000".
std::string Figure(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The option's range and default as the help line ends with them.
std::string Bounds(const TEffectOption& option) {
    std::string text;
    if (option.kind == TOptionKind::Whole && option.maximum < UINT32_MAX)
        text = "0 ... " + std::to_string(uint32_t(option.maximum));
    if (option.kind == TOptionKind::Number) {
        // A limit at kUnbounded counts as no limit and is not shown; with neither limit the text
        // stays empty.
        const bool low = option.minimum > -kUnbounded, high = option.maximum < kUnbounded;
        if (low && high) text = Figure(option.minimum) + " ... " + Figure(option.maximum);
        else if (low) text = "at least " + Figure(option.minimum);
        else if (high) text = "at most " + Figure(option.maximum);
    }
    // A Number from 0 to 10 with fallback 5 ends as " (0 ... 10, default 5)".
    if (!option.required && option.kind != TOptionKind::Flag && option.kind != TOptionKind::List)
        text += (text.empty() ? "default " : ", default ") + Figure(option.fallback);
    return text.empty() ? "" : " (" + text + ")";
}

std::string ApplyUsage() {
    std::string text =
        "  apply IN OUT EFFECT [options] [--from F] [--to T] [--channels 1|2|3] [--then-undo]\n"
        "      loads IN, marks [F, T) (default: all), records undo data as the effect's\n"
        "      command does, runs the effect, optionally undoes it, and saves to OUT.\n"
        "      EFFECT and its options:";
    for (const TEffectDescriptor* effect : EffectDescriptors()) {
        text += "\n        " + std::string(effect->name);
        for (const TEffectOption& option : effect->options) text += " " + Synopsis(option);
        for (const TEffectOption& option : effect->options) {
            std::string left = Synopsis(option);
            // Takes off the brackets and any dots after them: "[--x N]..." has its ] at index 6,
            // so five characters from index 1 give "--x N".
            if (left.front() == '[') left = left.substr(1, left.find(']') - 1);
            // Pads to 22 columns but keeps at least two spaces before the help text: 5 characters
            // become 22, and 25 become 27.
            left.resize(std::max<size_t>(left.size() + 2, 22), ' ');
            text += "\n            " + left + option.help + Bounds(option);
        }
    }
    return text;
}

// Built before the registrar below takes its text: the descriptors are
// constant data, ready before any code runs.
const std::string kUsage = ApplyUsage();
// The command holds a bare pointer into kUsage, so that string must stay unchanged while the
// command is listed.
const TCliRegistrar registrar({"apply", kUsage.c_str(), RunApply});

}  // namespace
