// The plug-in controls, the list's text form, the kept settings and the
// search, without a plug-in or a window.
#include <gtest/gtest.h>

#include "core/profile.h"
#include "effects/plugin_controls.h"
#include "effects/plugin_search.h"
#include "effects/plugin_settings.h"
#include "test_support.h"

namespace {

// Feeds hand-made port descriptions through the steps between a plug-in and its dialog or command
// line: ControlSpec turns a port and a sampling rate into a range, the slider and fitting
// functions work on that range, and values are set, described, saved and read back. Port builds
// one description, with the same text as key and name. Its flags decide which of the three numbers
// count; a 0 passed without its flag is only a filler. Amplifier supplies the plug-in that most of
// the later tests share.
TPluginPort Port(const std::string& key, uint32_t flags, float lo, float hi, float def, const std::string& unit = "") {
    TPluginPort port;
    port.key = port.name = key;
    port.flags = flags;
    port.minimum = lo;
    port.maximum = hi;
    port.defaultValue = def;
    port.unit = unit;
    return port;
}

constexpr uint32_t kBounded = kPortHasMinimum | kPortHasMaximum | kPortHasDefault;

// One control without a maximum and one bounded on both sides. The expected texts, positions and
// kept values below depend on these numbers and on the order of the two.
TPluginInfo Amplifier() {
    TPluginInfo info;
    info.kind = TPluginKind::Ladspa;
    info.id = "amp_stereo";
    info.name = "Stereo Amplifier";
    info.maker = "Richard Furse (LADSPA example plugins)";
    info.audioPorts = 2;
    info.controls = {Port("Gain", kPortHasMinimum | kPortHasDefault | kPortLogarithmic, 0, 0, 1),
                     Port("Input gain (dB)", kBounded, -20, 20, 0, "dB")};
    return info;
}

// port and rate go in; the other numbers and kind are what ControlSpec must return. name becomes
// part of the gtest name, so it must be unique and hold only letters, digits or underscores.
struct TSpecCase {
    const char* name;
    TPluginPort port;
    double rate, minimum, maximum, defaultValue;
    TControlKind kind;
};

class TControlSpecTest : public ::testing::TestWithParam<TSpecCase> {};

TEST_P(TControlSpecTest, BoundsAndDefaultAtTheRate) {
    const TSpecCase& c = GetParam();
    const TControlSpec spec = ControlSpec(c.port, c.rate);
    EXPECT_EQ(spec.kind, c.kind);
    // The bounds can be compared this strictly because the cases use numbers a float holds
    // exactly, such as 0.25 × 48000 = 12000.
    EXPECT_DOUBLE_EQ(spec.minimum, c.minimum);
    EXPECT_DOUBLE_EQ(spec.maximum, c.maximum);
    EXPECT_NEAR(spec.defaultValue, c.defaultValue, 1e-3);
}

// Sample-rate ports scale by the rate, except an absolute default, which stays 440. A missing
// bound lies, in both cases here, ten times the default from the given one: 0 + 10 × 1 = 10 and 4
// − 10 × 2 = −16. Without a default, 0 is taken if it is inside, otherwise the minimum, as for 20
// to 20000. A toggle runs from 0 to 1 whatever its port's bounds.
INSTANTIATE_TEST_SUITE_P(
    Ports, TControlSpecTest,
    ::testing::Values(
        TSpecCase{"SampleRateBounds", Port("f", kBounded | kPortSampleRate, 0.25f, 0.5f, 0.375f), 48000, 12000, 24000,
                  18000, TControlKind::Range},
        TSpecCase{"AbsoluteDefaultOnASampleRatePort",
                  Port("f", kBounded | kPortSampleRate | kPortAbsoluteDefault, 0.0f, 0.5f, 440), 48000, 0, 24000, 440,
                  TControlKind::Range},
        TSpecCase{"NoUpperBound", Port("g", kPortHasMinimum | kPortHasDefault, 0, 0, 1), 44100, 0, 10, 1,
                  TControlKind::Range},
        TSpecCase{"NoLowerBound", Port("g", kPortHasMaximum | kPortHasDefault, 0, 4, 2), 44100, -16, 4, 2,
                  TControlKind::Range},
        TSpecCase{"NoDefaultTakesZeroInside", Port("p", kPortHasMinimum | kPortHasMaximum, -1, 1, 0), 44100, -1, 1, 0,
                  TControlKind::Range},
        TSpecCase{"NoDefaultTakesTheMinimum", Port("f", kPortHasMinimum | kPortHasMaximum, 20, 20000, 0), 44100, 20,
                  20000, 20, TControlKind::Range},
        TSpecCase{"DefaultOutsideIsPulledIn", Port("p", kBounded, 0, 1, 7), 44100, 0, 1, 1, TControlKind::Range},
        TSpecCase{"Toggle", Port("t", kPortToggled | kPortHasDefault, 0, 0, 1), 44100, 0, 1, 1, TControlKind::Toggle}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PluginControls, SlidersFollowTheScale) {
    // Logarithmic from 0: position 0 is 0, the rest spans a thousandth of the maximum to the maximum.
    const TControlSpec gain = ControlSpec(Amplifier().controls[0], 44100);
    EXPECT_EQ(SliderSteps(gain), 1000);
    EXPECT_EQ(SliderValue(gain, 0), 0);
    EXPECT_DOUBLE_EQ(SliderValue(gain, 1000), 10);
    // The scale runs from 0.01 to 10, three decades. 1 lies two decades up, so it sits at two
    // thirds of 1000, rounded to 667.
    EXPECT_EQ(SliderPosition(gain, 1), 667);
    EXPECT_NEAR(SliderValue(gain, 667), 1, 0.01);
    EXPECT_EQ(SpinDecimals(gain), 3);
    // Linear, and whole steps for a short integer range.
    const TControlSpec db = ControlSpec(Amplifier().controls[1], 44100);
    // 40 dB over 1000 steps is 0.04 dB a step: 0 dB lies 500 steps above −20, and step 250 is −20
    // + 10 = −10.
    EXPECT_EQ(SliderPosition(db, 0), 500);
    EXPECT_DOUBLE_EQ(SliderValue(db, 250), -10);
    // A range of 16 whole numbers gets one slider step for each, so position and value coincide.
    const TControlSpec steps = ControlSpec(Port("n", kBounded | kPortInteger, 0, 16, 3), 44100);
    EXPECT_EQ(SliderSteps(steps), 16);
    EXPECT_EQ(SliderValue(steps, 5), 5);
    EXPECT_EQ(FitControl(steps, 2.6), 3);
    EXPECT_EQ(SpinDecimals(steps), 0);
}

TEST(PluginControls, TogglesAndChoicesTakeTheirOwnValues) {
    // Any value other than 0 turns a toggle on; plain rounding would make 0.3 into 0.
    EXPECT_EQ(FitControl(ControlSpec(Port("t", kPortToggled, 0, 0, 0), 44100), 0.3), 1);
    TPluginPort mode = Port("mode", kBounded | kPortEnumeration, 0, 2, 0);
    mode.scalePoints = {{0, "Auto"}, {1, "MIDI"}, {2, "Manual"}};
    const TControlSpec spec = ControlSpec(mode, 44100);
    EXPECT_EQ(spec.kind, TControlKind::Choice);
    // The port lacks the integer flag, so it is the scale points that pull 1.4 to 1 and 9 to the
    // last choice, 2.
    EXPECT_EQ(FitControl(spec, 1.4), 1);
    EXPECT_EQ(FitControl(spec, 9), 2);
}

TEST(PluginControls, SetValuesByPortName) {
    const TPluginInfo amp = Amplifier();
    std::vector<float> values = DefaultValues(amp, 44100);
    // One value for each control, in the order of info.controls.
    EXPECT_EQ(values, (std::vector<float>{1, 0}));
    std::string error;
    EXPECT_TRUE(SetControlValue(amp, 44100, "Gain=0.5", values, error));
    // Port names may hold blanks and brackets; the name is all the text before the equals sign.
    EXPECT_TRUE(SetControlValue(amp, 44100, "Input gain (dB)=-3", values, error));
    EXPECT_EQ(values, (std::vector<float>{0.5f, -3}));
    // Names must match whole, so Gainx is not taken for Gain. A number out of range is refused
    // here, whereas FitControl would pull it in.
    const std::pair<const char*, const char*> refused[] = {
        {"Gain", "--set needs PORT=VALUE, not \"Gain\""},
        {"Gainx=1", "the plug-in amp_stereo has no control \"Gainx\""},
        {"Gain=loud", "--set Gain needs a number, not \"loud\""},
        {"Input gain (dB)=30", "--set Input gain (dB) must lie between -20 and 20"},
    };
    for (const auto& [assignment, message] : refused) {
        EXPECT_FALSE(SetControlValue(amp, 44100, assignment, values, error)) << assignment;
        EXPECT_EQ(error, message);
    }
    // A refused assignment leaves the values from before.
    EXPECT_EQ(values, (std::vector<float>{0.5f, -3}));
}

// A side the plug-in leaves open takes any value: the slider's end there is
// only where the slider stops. A bound the plug-in gives holds.
TEST(PluginControls, OpenRangesTakeValuesBeyondTheSlider) {
    TPluginInfo plugin;
    plugin.id = "p";
    plugin.controls = {Port("any", kPortHasDefault, 0, 0, 0.5f), Port("above", kPortHasMinimum | kPortHasDefault, 0, 0, 1),
                       Port("below", kPortHasMaximum | kPortHasDefault | kPortInteger, 0, 4, 2)};
    const struct {
        const char* assignment;
        bool taken;
        size_t port;
        float value;
        const char* error;
    } cases[] = {
        {"any=7", true, 0, 7, ""},
        {"any=-250", true, 0, -250, ""},
        {"above=1000", true, 1, 1000, ""},
        {"above=-1", false, 1, 1, "--set above must be at least 0"},
        {"below=-99.6", true, 2, -100, ""},
        {"below=5", false, 2, 2, "--set below must be at most 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assignment);
        std::vector<float> values = DefaultValues(plugin, 44100);
        std::string error;
        EXPECT_EQ(SetControlValue(plugin, 44100, c.assignment, values, error), c.taken);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(values[c.port], c.value);
    }
}

TEST(PluginControls, DescribedForTheListing) {
    const TPluginInfo amp = Amplifier();
    EXPECT_EQ(DescribeControl(amp.controls[0]), "0 or more, default 1, logarithmic");
    EXPECT_EQ(DescribeControl(amp.controls[1]), "-20 to 20 dB, default 0 dB");
    const TPluginPort scaled = Port("f", kBounded | kPortSampleRate, 0.0001f, 0.45f, 0.2f);
    EXPECT_EQ(DescribeControl(scaled), "0.0001 to 0.45 × the sampling rate, default 0.2 × the sampling rate");
    EXPECT_EQ(DescribeControl(scaled, 40000), "4 to 18000, default 8000");
    // A default of its own stays what it is, as --set and the plug-in take it.
    const TPluginPort concertA = Port("fc", kBounded | kPortSampleRate | kPortAbsoluteDefault, 0, 0.4f, 440, "Hz");
    EXPECT_EQ(DescribeControl(concertA), "0 to 0.4 × the sampling rate Hz, default 440 Hz");
    EXPECT_EQ(DescribeControl(concertA, 44100), "0 to 17640 Hz, default 440 Hz");
    TPluginPort mode = Port("mode", kBounded | kPortEnumeration | kPortInteger, 0, 1, 0);
    mode.scalePoints = {{0, "Auto"}, {1, "Manual"}};
    EXPECT_EQ(DescribeControl(mode), "0 to 1, default 0, integer, one of 0 (Auto), 1 (Manual)");
}

TEST(PluginList, TextRoundTrip) {
    TPluginInfo amp = Amplifier();
    // Tabs separate the fields and newlines the records, so the writer must replace both inside a
    // text; a blank comes back in their place.
    amp.name = "Stereo\tAmplifier";
    amp.controls[1].scalePoints = {{-20, "quiet"}, {0.5f, "a\nbit"}};
    // kind, name and maker are left as they are by default: the kind must come back as Lv2, and
    // empty fields must not shift the others.
    TPluginInfo lv2;
    lv2.id = "http://example.org/p#x";
    lv2.location = "file:///usr/lib/lv2/p.lv2/";
    lv2.audioPorts = 1;
    lv2.unavailable = "needs map";
    std::vector<TPluginInfo> back;
    ASSERT_TRUE(ReadPluginList(WritePluginList({amp, lv2}), back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, "Stereo Amplifier");
    EXPECT_EQ(back[0].controls[1].unit, "dB");
    EXPECT_EQ(back[0].controls[1].scalePoints[1].label, "a bit");
    EXPECT_FLOAT_EQ(back[0].controls[1].scalePoints[1].value, 0.5f);
    EXPECT_EQ(back[0].controls[0].flags, amp.controls[0].flags);
    EXPECT_EQ(back[1].kind, TPluginKind::Lv2);
    EXPECT_EQ(back[1].unavailable, "needs map");
    // In turn: no header, a header with another number, a port with no plug-in before it, and a
    // plug-in record starting with 7.
    for (const char* broken : {"", "tamsora-plugins\t2\n", "tamsora-plugins\t1\nport\t0\t0\t0\t0\t0\ta\tb\t\n",
                               "tamsora-plugins\t1\nplugin\t7\tx\t\t\t\t\t0\t1\t\n"})
        EXPECT_FALSE(ReadPluginList(broken, back)) << broken;
}

TEST(PluginList, SearchAndMakers) {
    TPluginInfo amp = Amplifier();
    amp.category = "Amplifier";
    const struct {
        const char* search;
        bool match;
    } cases[] = {{"", true},          {"  STEREO  amplifier ", true}, {"amp", true},  {"stereo delay", false},
                 {"furse", false},    {"ladspa", false},              {"amp_stereo", false}};
    for (const auto& c : cases) EXPECT_EQ(MatchesSearch(amp, c.search), c.match) << c.search;
    EXPECT_EQ(MakerName("Steve Harris <steve@plugin.org.uk>"), "Steve Harris");
    EXPECT_EQ(MakerName("Richard Furse (LADSPA example plugins)"), "Richard Furse (LADSPA example plugins)");
}

TEST(PluginList, BothKindsListedOnce) {
    auto plugin = [](TPluginKind kind, const char* id, const char* name, uint32_t ports, const char* unavailable) {
        TPluginInfo info;
        info.kind = kind;
        info.id = id;
        info.name = name;
        info.audioPorts = ports;
        info.unavailable = unavailable;
        return info;
    };
    const std::vector<TPluginInfo> plugins = {
        plugin(TPluginKind::Ladspa, "amp", "Simple Amplifier", 1, ""),
        plugin(TPluginKind::Lv2, "urn:amp", "simple amplifier", 1, ""),
        plugin(TPluginKind::Ladspa, "delay", "Delay", 1, ""),
        plugin(TPluginKind::Lv2, "urn:delay", "Delay", 2, ""),
        plugin(TPluginKind::Ladspa, "gate", "Gate", 2, ""),
        plugin(TPluginKind::Lv2, "urn:gate", "Gate", 2, "needs a worker"),
        plugin(TPluginKind::Ladspa, "comb", "Comb", 1, "no instance"),
        plugin(TPluginKind::Lv2, "urn:comb", "Comb", 1, "needs a worker"),
    };
    std::vector<std::string> ids;
    for (const TPluginInfo& p : ListedPlugins(plugins)) ids.push_back(p.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"urn:amp", "delay", "urn:delay", "gate", "urn:comb"}));
}

TEST(PluginSettings, RecentAndKeptValues) {
    TTempDir dir;
    TProfile profile(dir / "tamso.ini");
    for (const char* id : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "b"}) NoteRecentPlugin(profile, id);
    EXPECT_EQ(RecentPlugins(profile), (std::vector<std::string>{"b", "i", "h", "g", "f", "e", "d", "c"}));
    const TPluginInfo amp = Amplifier();
    std::vector<float> values{1, 0};
    EXPECT_FALSE(KeptPluginValues(profile, amp, 44100, values));
    KeepPluginValues(profile, amp, {0.25f, 42});
    ASSERT_TRUE(profile.Save());
    TProfile again(dir / "tamso.ini");
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetString("Plug-ins", "amp_stereo", ""), "0.25,42");
    ASSERT_TRUE(KeptPluginValues(again, amp, 44100, values));
    EXPECT_EQ(values, (std::vector<float>{0.25f, 20}));  // fitted to the control
    // Values of another version of the plug-in, with other ports, are not used.
    again.SetString("Plug-ins", "amp_stereo", "0.25");
    EXPECT_FALSE(KeptPluginValues(again, amp, 44100, values));
    // The host's limits, set by hand; anything but seconds above 0 keeps the default.
    const std::pair<const char*, double> starts[] = {{"2.5", 2.5}, {"0", 30}, {"-1", 30}, {"soon", 30}, {"inf", 30}};
    for (const auto& [text, seconds] : starts) {
        again.SetString("Plug-ins", "StartSeconds", text);
        EXPECT_EQ(KeptPluginLimits(again).startSeconds, seconds) << text;
    }
    again.SetString("Plug-ins", "BlockSeconds", "0.25");
    EXPECT_EQ(KeptPluginLimits(again).blockSeconds, 0.25);
    TPluginInfo odd = amp;
    odd.id = "urn:x?a=b";
    KeepPluginValues(again, odd, {1, 1});
    EXPECT_FALSE(KeptPluginValues(again, odd, 44100, values));
}

}  // namespace
