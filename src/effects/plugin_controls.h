#pragma once
#include <string>
#include <vector>

#include "effect_host/link/plugin_info.h"

// The controls of a plug-in's dialog and of --set, without a widget: each
// control input port as a range (slider and spin box), a toggle or a list of
// choices, with its bounds at the take's sampling rate.

enum class TControlKind { Range, Toggle, Choice };

struct TControlSpec {
    TControlKind kind = TControlKind::Range;
    double minimum = 0;
    double maximum = 1;
    double defaultValue = 0;
    bool logarithmic = false;
    bool integer = false;
    // A range the plug-in leaves open on this side: the bound above is only
    // the slider's end, and values beyond it are taken as they are.
    bool openBelow = false;
    bool openAbove = false;
    std::string unit;
    std::vector<TScalePoint> choices;  // Choice: the values a list offers, ascending
};

// The port's control at this rate: sampling-rate bounds scaled, a missing
// bound put at a useful distance from the other, the default (the lower
// bound when the plug-in gives none, 0 when that lies inside) kept inside.
TControlSpec ControlSpec(const TPluginPort& port, double rate);

// Slider positions 0 … SliderSteps(spec): whole steps for a short integer
// range, else 1000 steps, evenly spaced in value or, for a logarithmic
// control, in its logarithm (from a thousandth of the maximum when the
// minimum is 0; position 0 is the minimum itself).
int SliderSteps(const TControlSpec& spec);
double SliderValue(const TControlSpec& spec, int position);
int SliderPosition(const TControlSpec& spec, double value);
// Decimals a spin box shows.
int SpinDecimals(const TControlSpec& spec);

// The value brought inside the control: clamped to the bounds it has,
// rounded for integers and toggles (0 or 1), and the nearest choice for a list.
double FitControl(const TControlSpec& spec, double value);

// Every control's default, in port order.
std::vector<float> DefaultValues(const TPluginInfo& plugin, double rate);

// "PORT=VALUE" (the last '=' divides, so a port name may hold one) into
// values, in port order; the value of a sampling-rate control is the value
// itself (in Hz, not a fraction of the rate). False, with why in error, for
// an unknown port, a value that is no number or one beyond a bound the
// control has.
bool SetControlValue(const TPluginInfo& plugin, double rate, const std::string& assignment,
                     std::vector<float>& values, std::string& error);

// The control in words for a listing: "-70 to 70 dB, default 0", with
// "integer", "on/off", "logarithmic" and the choices. Bounds that follow the
// sampling rate are given at rate, or with "× the sampling rate" when rate is 0.
std::string DescribeControl(const TPluginPort& port, double rate = 0);
// A number in six significant digits, as short as it goes, with a point
// whatever the locale: "0.5", "-70", "1e-05".
std::string ShortNumber(double value);
