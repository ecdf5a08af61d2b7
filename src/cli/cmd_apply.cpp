// tamsora-cli apply IN OUT EFFECT [args] [--from F] [--to T] [--channels C] [--then-undo]
#include <cmath>
#include <functional>
#include <map>

#include "cli_support.h"
#include "core/file_transfer.h"
#include "core/take_commands.h"
#include "effects/delay.h"
#include "effects/effect_commands.h"
#include "effects/equalizer.h"
#include "effects/level.h"
#include "effects/module.h"
#include "effects/reverb.h"
#include "effects/reverb_algorithm.h"
#include "effects/timescale.h"

namespace {

// What the effect's command records and runs.
struct TPreparedEffect {
    std::string undoName;
    float factor = TUndoStore::kInPlace;
    bool changesLength = false;
    TEffectOperation run;
};

// The undo name and length factor of the menu command; ratio and keepLength
// as the length factor of transpose and time stretch takes them.
TPreparedEffect Command(TCommand command, TEffectOperation run, float ratio = 1, bool keepLength = false) {
    const TEffectCommand& entry = *FindEffectCommand(command);
    return {entry.undoName, LengthFactor(entry.factor, ratio, keepLength), entry.factor != TLengthFactor::InPlace,
            std::move(run)};
}

struct TEffectOptions {
    std::set<std::string> values;
    std::set<std::string> flags;
};

const std::map<std::string, TEffectOptions>& EffectOptions() {
    static const std::map<std::string, TEffectOptions> options = {
        {"volume", {{"percent"}, {}}},
        {"fade", {{}, {"in", "out", "linear"}}},
        {"dc", {}},
        {"reverse", {}},
        {"compress", {{"threshold", "ratio"}, {}}},
        {"echo", {{"delay", "feedback"}, {}}},
        {"flanger", {{"frequency", "delay"}, {}}},
        {"chorus", {{"frequency", "delay", "volume"}, {}}},
        {"stereo", {{"left-ms", "right-ms", "gain"}, {}}},
        {"reverb", {{"algorithm", "time", "level"}, {}}},
        {"eq", {{"file", "overall-db"}, {}}},
        {"lowpass", {{"cutoff"}, {}}},
        {"transpose", {{"ratio"}, {"lowpass", "keep-duration"}}},
        {"stretch", {{"factor"}, {}}},
        {"external", {{"module"}, {}}},
    };
    return options;
}

bool Missing(const TCliArgs& args, const std::string& name, std::string& error) {
    if (args.Has(name)) return false;
    error = "this effect needs --" + name;
    return true;
}

// A required number within [lo, hi].
bool Number(const TCliArgs& args, const std::string& name, double lo, double hi, double& value, std::string& error) {
    if (Missing(args, name, error) || !args.GetDouble(name, value, error)) return false;
    if (value >= lo && value <= hi) return true;
    error = "--" + name + " must lie between " + std::to_string(lo) + " and " + std::to_string(hi);
    return false;
}

bool Whole(const TCliArgs& args, const std::string& name, uint32_t hi, uint32_t& value, std::string& error) {
    if (Missing(args, name, error) || !args.GetUnsigned(name, value, error)) return false;
    if (value <= hi) return true;
    error = "--" + name + " must be at most " + std::to_string(hi);
    return false;
}

// The path of a file the effect reads.
bool InputFile(const TCliArgs& args, const std::string& name, std::string& path, std::string& error) {
    if (Missing(args, name, error)) return false;
    path = args.Get(name);
    return true;
}

constexpr double kHuge = 1e9;

bool PrepareEffect(const std::string& effect, const TCliArgs& args, TPreparedEffect& out, std::string& error) {
    double a = 0, b = 0;
    uint32_t n = 0, m = 0;
    if (effect == "volume") {
        if (!Whole(args, "percent", UINT16_MAX, n, error)) return false;
        out = Command(TCommand::Volume, [n](TSample& t, TStatusLine* s) { return AdjustVolume(t, uint16_t(n), s); });
    } else if (effect == "fade") {
        if (args.Has("in") == args.Has("out")) {
            error = "fade needs one of --in and --out";
            return false;
        }
        const int16_t direction = args.Has("in") ? kFadeIn : kFadeOut;
        const int16_t linear = args.Has("linear");
        out = Command(TCommand::Fade, [=](TSample& t, TStatusLine* s) { return Fade(t, direction, linear, s); });
    } else if (effect == "dc") {
        out = Command(TCommand::DcOffset, RemoveDcOffset);
    } else if (effect == "reverse") {
        out = Command(TCommand::Reverse, Reverse);
    } else if (effect == "compress") {
        if (!Number(args, "threshold", 1e-9, 1, a, error) || !Number(args, "ratio", 0, 1, b, error)) return false;
        out = Command(TCommand::Compressor,
                      [=](TSample& t, TStatusLine* s) { return Compress(t, float(a), float(b), s); });
    } else if (effect == "echo") {
        if (!Whole(args, "delay", UINT32_MAX, n, error) || !Whole(args, "feedback", 100, m, error)) return false;
        out = Command(TCommand::Echo, [=](TSample& t, TStatusLine* s) { return Echo(t, n, int(m), s); });
    } else if (effect == "flanger") {
        if (!Number(args, "frequency", 0, kHuge, a, error) || !Whole(args, "delay", UINT32_MAX, n, error))
            return false;
        out = Command(TCommand::Flanger, [=](TSample& t, TStatusLine* s) { return Flanger(t, float(a), n, s); });
    } else if (effect == "chorus") {
        if (!Number(args, "frequency", 0, kHuge, a, error) || !Whole(args, "delay", UINT32_MAX, n, error) ||
            !Whole(args, "volume", 100, m, error))
            return false;
        out = Command(TCommand::Chorus,
                      [=](TSample& t, TStatusLine* s) { return Chorus(t, float(a), n, int16_t(m), s); });
    } else if (effect == "stereo") {
        if (!Whole(args, "left-ms", UINT16_MAX, n, error) || !Whole(args, "right-ms", UINT16_MAX, m, error) ||
            !Number(args, "gain", 0, 1, a, error))
            return false;
        out = Command(TCommand::StereoEnhance, [=](TSample& t, TStatusLine* s) {
            return EnhanceStereo(t, uint16_t(n), uint16_t(m), float(a), s);
        });
    } else if (effect == "reverb") {
        std::string file;
        if (!InputFile(args, "algorithm", file, error) || !Number(args, "time", -kHuge, kHuge, a, error) ||
            !Number(args, "level", 0, 1, b, error))
            return false;
        out = Command(TCommand::Reverb, [=](TSample& t, TStatusLine* s) {
                   if (!FileExists(file)) {
                       Context().ErrorBox("Cannot open file ", file);
                       return false;
                   }
                   return Reverb(t, float(b), ReadReverbAlgorithm(file, float(a)), s);
               });
    } else if (effect == "eq") {
        std::string file;
        if (!InputFile(args, "file", file, error)) return false;
        if (args.Has("overall-db") && !Number(args, "overall-db", -kHuge, kHuge, a, error)) return false;
        const double overall = std::pow(10.0, a / 20);
        out = Command(TCommand::Equalizer, [=](TSample& t, TStatusLine* s) {
                   if (!FileExists(file)) {
                       Context().ErrorBox("Cannot open file ", file);
                       return false;
                   }
                   const auto bands = ReadEqualizerFile(file);
                   int32_t centres[6];
                   float bandwidths[6], gains[6];
                   for (int k = 0; k < 6; ++k) {
                       centres[k] = bands[k].centre;
                       bandwidths[k] = bands[k].bandwidth;
                       gains[k] = float(PositionGain(bands[k].position));
                   }
                   return Equalize(t, centres, bandwidths, gains, 6, float(overall), s);
               });
    } else if (effect == "lowpass") {
        if (!Whole(args, "cutoff", INT32_MAX, n, error)) return false;
        out = {"Low Pass", 1, false, [=](TSample& t, TStatusLine* s) { return LowPass(t, int32_t(n), s); }};
    } else if (effect == "transpose") {
        if (!Number(args, "ratio", 1e-3, 1e3, a, error)) return false;
        const float ratio = float(a);
        const bool lowPass = args.Has("lowpass"), keep = args.Has("keep-duration");
        out = Command(
            TCommand::Transpose,
            [=](TSample& t, TStatusLine* s) {
                if (!Resample(t, ratio, lowPass, keep, s, "Transposing")) return false;
                return !keep || TimeStretch(t, ratio, true, s);
            },
            ratio, keep);
    } else if (effect == "stretch") {
        if (!Number(args, "factor", 1e-3, 1e3, a, error)) return false;
        const float factor = float(a);
        out = Command(
            TCommand::TimeStretch, [=](TSample& t, TStatusLine* s) { return TimeStretch(t, factor, false, s); }, factor);
    } else if (effect == "external") {
        std::string file;
        if (!InputFile(args, "module", file, error)) return false;
        // The undo name and the run come with the module, once the take is loaded.
        out = Command(TCommand::ExternalEffect, nullptr);
    }
    return true;
}

int RunApply(const std::vector<std::string>& argv) {
    std::string error;
    std::set<std::string> allValues = kRangeOptions, allFlags = {"then-undo"};
    for (const auto& [name, options] : EffectOptions()) {
        allValues.insert(options.values.begin(), options.values.end());
        allFlags.insert(options.flags.begin(), options.flags.end());
    }
    TCliArgs args;
    if (!args.Parse(argv, allValues, allFlags, error)) return UsageError(error);
    if (args.Positional().size() != 3) return UsageError("apply needs IN, OUT and an effect");
    const std::string in = args.Positional()[0], out = args.Positional()[1], effect = args.Positional()[2];
    const auto known = EffectOptions().find(effect);
    if (known == EffectOptions().end()) return UsageError("unknown effect \"" + effect + "\"");

    // Again with only this effect's options.
    std::set<std::string> values = kRangeOptions, flags = {"then-undo"};
    values.insert(known->second.values.begin(), known->second.values.end());
    flags.insert(known->second.flags.begin(), known->second.flags.end());
    args = TCliArgs();
    if (!args.Parse(argv, values, flags, error)) return UsageError(error + " for " + effect);
    TPreparedEffect prepared;
    if (!PrepareEffect(effect, args, prepared, error)) return UsageError(error);

    TCliStatusLine status;
    TCliTake loaded;
    if (!LoadCliTake(in, loaded, &status)) return kExitError;
    TSample& take = *loaded.take;
    TUndoStore& undo = *loaded.undo;
    if (!ApplyRangeOptions(args, take, error)) return UsageError(error);

    std::string name = prepared.undoName;
    TEffectOperation run = prepared.run;
    if (effect == "external") {
        char moduleName[kEffectModuleNameBytes];
        const std::string module = args.Get("module");
        if (!LoadEffectModule(take, module, moduleName, 0)) {
            std::fprintf(stderr, "tamsora-cli: the external effect did not start; nothing changed\n");
            return kExitError;
        }
        name = moduleName;
        run = [module, name](TSample& t, TStatusLine* s) { return RunEffectModule(t, module, name, s); };
    }

    const bool changesFrames = take.Mark().Length() > 0;
    if (RunRecordedEffect(take, undo, name, prepared.factor, prepared.changesLength, run, &status) !=
        TCommandResult::Done)
        return kExitError;
    if (args.Has("then-undo") && !UndoAsAsked(take, undo, changesFrames)) return kExitError;
    return take.Save(out, &status) ? kExitOk : kExitError;
}

const TCliRegistrar registrar(
    {"apply",
     "  apply IN OUT EFFECT [args] [--from F] [--to T] [--channels 1|2|3] [--then-undo]\n"
     "      loads IN, marks [F, T) (default: all), records undo data as the effect's\n"
     "      command does, runs the effect, optionally undoes it, and saves to OUT.\n"
     "      EFFECT and its arguments:\n"
     "        volume --percent P          fade --in|--out [--linear]\n"
     "        dc                          reverse\n"
     "        compress --threshold T --ratio R       (T: 0 < T <= 1 of full scale; R: 0 ... 1)\n"
     "        echo --delay FRAMES --feedback PCT\n"
     "        flanger --frequency HZ --delay FRAMES\n"
     "        chorus --frequency HZ --delay FRAMES --volume PCT\n"
     "        stereo --left-ms L --right-ms R --gain G   (0 <= G <= 1)\n"
     "        reverb --algorithm FILE.rev --time S --level L   (L: 0 ... 1)\n"
     "        eq --file FILE.EQ [--overall-db D]\n"
     "        lowpass --cutoff HZ\n"
     "        transpose --ratio R [--lowpass] [--keep-duration]\n"
     "        stretch --factor G\n"
     "        external --module FILE.EFX",
     RunApply});

}  // namespace
