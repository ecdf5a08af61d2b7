#include "plugin_controls.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr int kSliderSteps = 1000;

// The lower end of a logarithmic scale.
double LogLow(const TControlSpec& spec) { return spec.minimum > 0 ? spec.minimum : spec.maximum / 1000; }

// A logarithm needs positive values, so a range of -12 to 12 stays linear even when the port is
// marked logarithmic.
bool UsesLog(const TControlSpec& spec) { return spec.logarithmic && spec.maximum > 0 && spec.minimum >= 0; }

}  // namespace

TControlSpec ControlSpec(const TPluginPort& port, double rate) {
    TControlSpec spec;
    const double scale = port.Has(kPortSampleRate) ? rate : 1;
    spec.logarithmic = port.Has(kPortLogarithmic);
    spec.integer = port.Has(kPortInteger);
    spec.unit = port.unit;
    if (port.Has(kPortEnumeration) && !port.scalePoints.empty()) {
        spec.kind = TControlKind::Choice;
        spec.choices = port.scalePoints;
    } else if (port.Has(kPortToggled)) {
        spec.kind = TControlKind::Toggle;
    }
    const bool hasDefault = port.Has(kPortHasDefault);
    const double def = port.defaultValue * (port.Has(kPortAbsoluteDefault) ? 1 : scale);
    double lo = port.minimum * scale, hi = port.maximum * scale;
    const bool hasLo = port.Has(kPortHasMinimum), hasHi = port.Has(kPortHasMaximum);
    if (spec.kind == TControlKind::Toggle) {
        lo = 0;
        hi = 1;
    } else if (spec.kind == TControlKind::Choice) {
        lo = spec.choices.front().value;
        hi = spec.choices.back().value;
    } else {
        spec.openBelow = !hasLo;
        spec.openAbove = !hasHi;
        if (hasLo && !hasHi) {
            hi = hasDefault && def > lo ? lo + (def - lo) * 10 : lo + 1;
        } else if (!hasLo && hasHi) {
            lo = hasDefault && def < hi ? hi - (hi - def) * 10 : hi - 1;
        } else if (!hasLo && !hasHi) {
            lo = std::min(0.0, hasDefault ? def : 0.0);
            hi = std::max(1.0, hasDefault ? def : 1.0);
        }
    }
    if (!(hi > lo)) hi = lo + 1;
    spec.minimum = lo;
    spec.maximum = hi;
    spec.defaultValue = FitControl(spec, hasDefault ? def : (lo <= 0 && hi >= 0 ? 0 : lo));
    return spec;
}

int SliderSteps(const TControlSpec& spec) {
    const double span = spec.maximum - spec.minimum;
    // An integer range of 0 to 10 gets 10 steps of one unit; 0 to 4000 is too long for that and
    // gets 1000 steps of 4.
    return spec.integer && !UsesLog(spec) && span <= kSliderSteps ? std::max(1, int(span)) : kSliderSteps;
}

double SliderValue(const TControlSpec& spec, int position) {
    const int steps = SliderSteps(spec);
    position = std::clamp(position, 0, steps);
    const double t = double(position) / steps;
    double value;
    if (UsesLog(spec)) {
        const double low = LogLow(spec);
        // With 0 to 20000 the scale starts at 20, so position 500 gives 20 × √1000, about 632.
        // Position 0 is set apart because no power reaches a minimum of 0.
        value = position == 0 ? spec.minimum : low * std::pow(spec.maximum / low, t);
    } else {
        value = spec.minimum + (spec.maximum - spec.minimum) * t;
    }
    return FitControl(spec, value);
}

int SliderPosition(const TControlSpec& spec, double value) {
    const int steps = SliderSteps(spec);
    double t;
    if (UsesLog(spec)) {
        const double low = LogLow(spec);
        if (value <= spec.minimum || value <= 0) return 0;
        // Values between a minimum of 0 and the scale's lower end are raised to that end, so they
        // land on position 0 instead of going negative.
        t = std::log(std::max(value, low) / low) / std::log(spec.maximum / low);
    } else {
        t = (value - spec.minimum) / (spec.maximum - spec.minimum);
    }
    return std::clamp(int(std::lround(t * steps)), 0, steps);
}

int SpinDecimals(const TControlSpec& spec) {
    if (spec.integer || spec.kind != TControlKind::Range) return 0;
    const double smallest = UsesLog(spec) ? LogLow(spec) : (spec.maximum - spec.minimum) / 100;
    // Gives one decimal more than the smallest step's leading digit: 0 to 5 has a step of 0.05,
    // hence 3 decimals.
    return std::clamp(1 - int(std::floor(std::log10(smallest))), 1, 6);
}

double FitControl(const TControlSpec& spec, double value) {
    if (!std::isfinite(value)) value = spec.minimum;
    if (!spec.openBelow) value = std::max(value, spec.minimum);
    if (!spec.openAbove) value = std::min(value, spec.maximum);
    switch (spec.kind) {
    case TControlKind::Toggle: return value > 0 ? 1 : 0;
    case TControlKind::Choice: {
        double best = spec.choices.front().value;
        for (const TScalePoint& point : spec.choices)
            if (std::fabs(point.value - value) < std::fabs(best - value)) best = point.value;
        return best;
    }
    case TControlKind::Range: break;
    }
    if (!spec.integer) return value;
    value = std::round(value);
    if (!spec.openBelow) value = std::max(value, std::ceil(spec.minimum));
    if (!spec.openAbove) value = std::min(value, std::floor(spec.maximum));
    return value;
}

std::vector<float> DefaultValues(const TPluginInfo& plugin, double rate) {
    std::vector<float> values;
    for (const TPluginPort& port : plugin.controls) values.push_back(float(ControlSpec(port, rate).defaultValue));
    return values;
}

bool SetControlValue(const TPluginInfo& plugin, double rate, const std::string& assignment,
                     std::vector<float>& values, std::string& error) {
    const size_t equals = assignment.rfind('=');
    if (equals == std::string::npos) {
        error = "--set needs PORT=VALUE, not \"" + assignment + "\"";
        return false;
    }
    const std::string key = assignment.substr(0, equals), text = assignment.substr(equals + 1);
    for (size_t i = 0; i < plugin.controls.size() && i < values.size(); ++i) {
        if (plugin.controls[i].key != key) continue;
        double value = 0;
        const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
        const TControlSpec spec = ControlSpec(plugin.controls[i], rate);
        if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || !std::isfinite(value)) {
            error = "--set " + key + " needs a number, not \"" + text + "\"";
            return false;
        }
        const bool below = !spec.openBelow && value < spec.minimum, above = !spec.openAbove && value > spec.maximum;
        if (below || above) {
            if (spec.openBelow) error = "--set " + key + " must be at most " + ShortNumber(spec.maximum);
            else if (spec.openAbove) error = "--set " + key + " must be at least " + ShortNumber(spec.minimum);
            else
                error = "--set " + key + " must lie between " + ShortNumber(spec.minimum) + " and " +
                        ShortNumber(spec.maximum);
            return false;
        }
        values[i] = float(FitControl(spec, value));
        return true;
    }
    error = "the plug-in " + plugin.id + " has no control \"" + key + "\"";
    return false;
}

std::string ShortNumber(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    // to_chars writes no terminating zero, so the end pointer sets the string's length.
    return std::string(text, result.ptr);
}

std::string DescribeControl(const TPluginPort& port, double rate) {
    const std::string unit = port.unit.empty() ? "" : " " + port.unit;
    const bool scaled = port.Has(kPortSampleRate);
    const double scale = scaled && rate > 0 ? rate : 1;
    const std::string times = scaled && !(rate > 0) ? " × the sampling rate" : "";
    const std::string lo = ShortNumber(port.minimum * scale), hi = ShortNumber(port.maximum * scale);
    std::string text;
    if (port.Has(kPortToggled)) {
        text = "on/off";
    } else if (port.Has(kPortHasMinimum) && port.Has(kPortHasMaximum)) {
        text = lo + " to " + hi + times + unit;
    } else if (port.Has(kPortHasMinimum)) {
        text = lo + times + unit + " or more";
    } else if (port.Has(kPortHasMaximum)) {
        text = hi + times + unit + " or less";
    } else {
        text = "any value" + (unit.empty() ? "" : " in" + unit);
    }
    if (port.Has(kPortHasDefault)) {
        const bool absolute = port.Has(kPortAbsoluteDefault);
        text += ", default " + ShortNumber(port.defaultValue * (absolute ? 1 : scale)) + (absolute ? "" : times) +
                (port.Has(kPortToggled) ? "" : unit);
    }
    if (port.Has(kPortInteger) && !port.Has(kPortToggled)) text += ", integer";
    if (port.Has(kPortLogarithmic)) text += ", logarithmic";
    if (port.Has(kPortEnumeration) && !port.scalePoints.empty()) {
        text += ", one of";
        for (size_t k = 0; k < port.scalePoints.size(); ++k)
            text += (k ? ", " : " ") + ShortNumber(port.scalePoints[k].value) + " (" + port.scalePoints[k].label + ")";
    }
    return text;
}
