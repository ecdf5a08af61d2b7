#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the plug-in scan found out about one LV2 or LADSPA plug-in: enough to
// list it, build its dialog, check --set values and run it, without loading
// it again.

enum class TPluginKind : uint32_t { Lv2 = 0, Ladspa = 1 };

// Properties of a control input port.
enum TPortFlag : uint32_t {
    kPortToggled = 1 << 0,
    kPortInteger = 1 << 1,
    kPortEnumeration = 1 << 2,
    kPortLogarithmic = 1 << 3,
    // The bounds (and a default taken from them) are fractions of the sampling rate.
    kPortSampleRate = 1 << 4,
    kPortHasMinimum = 1 << 5,
    kPortHasMaximum = 1 << 6,
    kPortHasDefault = 1 << 7,
    // A sampling-rate port whose default is an absolute value all the same
    // (the LADSPA defaults 0, 1, 100 and 440; an LV2 default beyond the bounds).
    kPortAbsoluteDefault = 1 << 8,
};

struct TScalePoint {
    float value = 0;
    std::string label;
};

struct TPluginPort {
    uint32_t index = 0;  // the plug-in's port number
    // What --set names: the LV2 port symbol or the LADSPA port name.
    std::string key;
    std::string name;
    std::string unit;  // a symbol such as "dB" or "ms"; empty when none is given
    float minimum = 0;
    float maximum = 0;
    float defaultValue = 0;
    uint32_t flags = 0;  // TPortFlag
    std::vector<TScalePoint> scalePoints;

    bool Has(TPortFlag flag) const { return (flags & flag) != 0; }
};

struct TPluginInfo {
    TPluginKind kind = TPluginKind::Lv2;
    std::string id;  // the LV2 URI or the LADSPA label
    std::string name;
    std::string maker;
    std::string category;
    // LV2: the bundle's URI; LADSPA: the library's path.
    std::string location;
    uint32_t descriptorIndex = 0;  // LADSPA: the descriptor's index in its library
    uint32_t audioPorts = 0;       // audio inputs, and as many outputs: 1 or 2
    std::vector<TPluginPort> controls;  // the control inputs, in port order
    // Why the plug-in cannot run here (greyed in the list); empty when it can.
    std::string unavailable;

    bool Available() const { return unavailable.empty(); }
};

// "LV2" or "LADSPA".
const char* PluginKindName(TPluginKind kind);

// The list as text, one line per plug-in, port and scale point (tabs and line
// breaks inside names become blanks); and back. False for text that is not
// such a list (then out holds what was read before the fault).
std::string WritePluginList(const std::vector<TPluginInfo>& plugins);
bool ReadPluginList(const std::string& text, std::vector<TPluginInfo>& out);
