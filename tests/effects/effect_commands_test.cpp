#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "core/undo_store.h"
#include "effect_test_support.h"
#include "effects/delay.h"
#include "effects/effect_commands.h"
#include "effects/effect_list.h"
#include "view/menu_table.h"
#include "effects/effect_settings.h"
#include "effects/equalizer.h"
#include "effects/level.h"

namespace {

// The texts and properties expected for one command. The menu and help texts are looked up in the
// menu table, the other fields in the effect's descriptor; the command number joins the two.
struct TCommandRow {
    uint16_t command;
    const char* menu;
    const char* help;
    const char* dialog;
    const char* undo;
    TEffectRepaint repaint;
};

using R = TEffectRepaint;

const TCommandRow kRows[] = {
    {206, "Adjust Vo&lume...", "Adjust the playback volume", "VOLUMEDIALOG", "Volume Adjust", R::Range},
    {207, "Remove DC Offset", "Automatically remove the DC offset", "", "DC Correction", R::Range},
    {501, "&Compressor...", "Attenuate high volume levels", "COMPRESSORDIALOG", "Compress", R::Range},
    {502, "&Echo...", "Add echo effect", "ECHODIALOG", "Echo", R::Range},
    {503, "Re&verb...", "Add reverb effect", "REVERBDIALOG", "Reverb", R::Range},
    {505, "&Flanger...", "Add flanger effect", "FLANGERDIALOG", "Flanger", R::Range},
    {506, "C&horus...", "Add chorus effect", "CHORUSDIALOG", "Chorus", R::Range},
    {504, "&Reverse", "Reverse recording", "", "Reverse", R::Range},
    {508, "E&xternal Effects...", "Load an external effect from file", "", "", R::Range},
    {204, "&Transpose...", "Transpose the section to another key", "PITCHDIALOG", "Transpose",
     R::Window},
    {205, "Time &Stretch...", "Adjust the duration of a section without altering pitch", "TIMESTRETCHDIALOG",
     "Time Stretch", R::Window},
    {509, "Stere&o Enhancement...", "Simulate a more pronounced stereo effect", "STEREOENHANCEDIALOG",
     "Stereo Enhance", R::Range},
    {511, "F&ade...", "Fade marked section in or out", "FADEDIALOG", "Fade", R::Range},
    {510, "&Equalizer...", "Set intensity on separate frequency areas", "EQUALIZERDIALOG", "Equalize",
     R::Range},
    {512, "&Plug-ins...", "Apply an installed LV2 or LADSPA plug-in", "", "", R::Range},
    {513, "&Normalize...", "Scale the marked section so that its peak reaches a chosen level", "NORMALIZEDIALOG",
     "Normalize", R::Range},
    {514, "Normalize &loudness...", "Scale the marked section to a chosen loudness (EBU R128)", "LOUDNESSDIALOG",
     "Normalize Loudness", R::Range},
};

TEST(EffectCommandTable, EveryCommandWithItsTextsTemplateUndoNameAndRepaint) {
    const auto effects = EffectDescriptors();
    // The equal count catches a command that was added without a row; the loop below catches a row
    // whose command is gone. It is an ASSERT because the row checks mean little once the two lists
    // differ in size.
    ASSERT_EQ(size_t(std::count_if(effects.begin(), effects.end(), [](auto* e) { return e->command.has_value(); })),
              std::size(kRows));
    for (const TCommandRow& row : kRows) {
        const TEffectDescriptor* entry = FindEffectCommand(TCommand(row.command));
        // Must stop the test on null, as the entry is dereferenced below; the same holds for the
        // menu entry.
        ASSERT_NE(entry, nullptr) << row.command;
        const TMenuCommand* menu = FindMenuCommand(TCommand(row.command));
        ASSERT_NE(menu, nullptr) << row.command;
        EXPECT_STREQ(menu->text, row.menu);
        EXPECT_STREQ(menu->help, row.help);
        EXPECT_STREQ(entry->dialogTemplate, row.dialog) << row.command;
        EXPECT_STREQ(entry->undoName, row.undo) << row.command;
        EXPECT_EQ(entry->repaint, row.repaint) << row.command;
        // Command 508 alone carries a file dialog number; the other rows must have 0.
        EXPECT_EQ(entry->fileDialog, row.command == 508 ? 1003 : 0) << row.command;
    }
    // Mix is a valid command but no effect, so the lookup has to answer null and not some
    // neighbouring entry.
    EXPECT_EQ(FindEffectCommand(TCommand::Mix), nullptr);
}

// Every effect is found by its name on the command line and by its command;
// the low-pass filter has a row of its own, on the command line only.
TEST(EffectCommandTable, EveryEffectByNameAndCommandAndTheLowPassWithoutCommand) {
    std::set<std::string> names;
    for (const TEffectDescriptor* effect : EffectDescriptors()) {
        // The second member of insert's result is false when the name was there already, so two
        // effects of the same name fail here.
        EXPECT_TRUE(names.insert(effect->name).second) << effect->name;
        // Compares addresses, not contents: the lookup must lead back to this very entry, which it
        // could not do for the second of two equal names.
        EXPECT_EQ(FindEffect(effect->name), effect);
        ASSERT_NE(effect->fromOptions, nullptr) << effect->name;
        // An effect without a command can't be started from the menu, so fromSettings is demanded
        // only of those with one, while fromOptions is demanded of every effect.
        if (effect->command) {
            EXPECT_EQ(FindEffectCommand(*effect->command), effect) << effect->name;
            EXPECT_NE(effect->fromSettings, nullptr) << effect->name;
        }
    }
    const TEffectDescriptor* lowPass = FindEffect("lowpass");
    ASSERT_NE(lowPass, nullptr);
    EXPECT_STREQ(lowPass->undoName, "Low Pass");
    EXPECT_FALSE(lowPass->command.has_value());
    EXPECT_EQ(FindEffect("sparkle"), nullptr);
}

// What the commands hand to the operations, from the dialogs' values.
TEST(EffectCommandTable, OperationArgumentsFromTheDialogValues) {
    EXPECT_EQ(VolumePercent(float(std::pow(10.0, 60 / 40.0))), 3162);  // +30 dB
    EXPECT_EQ(VolumePercent(float(std::pow(10.0, -1 / 40.0))), 94);    // −0.5 dB
    EXPECT_EQ(EchoFrames(44100, 1 / 100.0f), 441u);                       // slider at 1: 10 ms
    EXPECT_EQ(EchoFrames(44100, 0.2f), 8820u);
    // 44 frames at 44100 Hz last about 1 ms, so the value 10 counts tenths of a millisecond. The
    // chorus takes milliseconds: 0.5 ms at 22050 Hz is 11.025 frames, cut to 11.
    EXPECT_EQ(FlangerFrames(44100, 10), 44u);
    EXPECT_EQ(ChorusFrames(22050, 5 / 10.0f), 11u);
}

// A view from and to before the effect, the take's length after it, and the view expected then.
struct TViewCase {
    TEffectViewRule rule;
    uint32_t from, to, length;
    uint32_t newFrom, newTo;
};

TEST(EffectCommandTable, ViewRangeAfterTransposeAndTimeStretch) {
    using V = TEffectViewRule;
    // Both length-changing rules pull the end to the new length but treat the start differently.
    // In a take of 300 frames, Transpose leaves a start of 100 alone and sends one of 400 to 0.
    // TimeStretch shifts the start with the end: 300 to 500 in 450 moves by 50 to 250, and 100 to
    // 500 in 300 would move by 200, below zero, so it stops at 0. Keep changes nothing, even when
    // the view lies beyond the length.
    const TViewCase cases[] = {
        {V::Transpose, 100, 500, 1000, 100, 500},  // still inside
        {V::Transpose, 100, 500, 300, 100, 300},   // end pulled to the length
        {V::Transpose, 400, 500, 300, 0, 300},     // start beyond: 0
        {V::TimeStretch, 100, 500, 1000, 100, 500},
        {V::TimeStretch, 100, 500, 300, 0, 300},   // start moves back by as much as the end
        {V::TimeStretch, 300, 500, 450, 250, 450},
        {V::Keep, 300, 500, 10, 300, 500},
    };
    for (const TViewCase& c : cases) {
        TRangeHistory view;
        // One pushed range gives a depth of 1. The depth checked below shows that the rule
        // replaces this range instead of pushing another, which would add a step to the view
        // history.
        view.Push(c.from, c.to);
        ApplyViewRule(c.rule, view, c.length);
        EXPECT_EQ(view.From(), c.newFrom) << c.from << "-" << c.to << " in " << c.length;
        EXPECT_EQ(view.To(), c.newTo) << c.from << "-" << c.to << " in " << c.length;
        EXPECT_EQ(view.Length(), c.newTo - c.newFrom);
        EXPECT_EQ(view.Depth(), 1) << "no history entry";
    }
}

// Adds the settings and the undo store that a command needs to the take and status line of the
// base class. A new fixture object is made for each test, so settings never leak from one test to
// the next, though they do last from one loop pass to the next.
class TEffectCommandTest : public TEffectTest {
protected:
    TEffectParameters Parameters() { return TEffectParameters{kept, equalizer}; }
    // The tests make the store after its take in the same scope, so it is destroyed before the
    // take it was given.
    std::unique_ptr<TUndoStore> Undo(TSample& take) {
        return std::make_unique<TUndoStore>(dir.Path(), take.TakeNumber(), take, nullptr, true);
    }
    TEffectSettings kept;
    TEqualizerSettings equalizer;
};

// One command with the undo name expected of it. The ratio is written to both the transpose and
// the stretch setting, so a single field serves both commands.
struct TRunCase {
    uint16_t command;
    const char* undoName;
    bool maintainDuration;
    float ratio;  // transpose ratio or stretch factor
};

// Each command records its undo data under its name, changes the marked
// range of a stereo take, and Undo gives back length and bytes exactly.
TEST_F(TEffectCommandTest, UndoNameAndExactUndoForEveryCommand) {
    const TRunCase cases[] = {
        {206, "Volume Adjust", 0, 1}, {207, "DC Correction", 0, 1}, {501, "Compress", 0, 1},
        {502, "Echo", 0, 1},          {505, "Flanger", 0, 1},       {506, "Chorus", 0, 1},
        {504, "Reverse", 0, 1},       {204, "Transpose", 0, 1.4983f}, {204, "Transpose", 0, 0.6674f},
        {204, "Transpose", 1, 0.8409f}, {205, "Time Stretch", 0, 1.5f}, {205, "Time Stretch", 0, 0.3f},
        {509, "Stereo Enhance", 0, 1}, {511, "Fade", 0, 1},          {510, "Equalize", 0, 1},
    };
    const auto samples = RampSamples(20001, 2);
    for (const TRunCase& c : cases) {
        auto take = Take(samples, 2);
        auto undo = Undo(*take);
        take->Mark().Set(333, 19000);
        TEffectParameters p = Parameters();
        p.volumeFactor = 0.5f;
        p.threshold = 0.1f;
        p.equalizerGains[2] = 2.0f;
        kept.maintainDuration = c.maintainDuration;
        kept.transposeRatio = c.ratio;
        kept.stretchFactor = c.ratio;
        ASSERT_EQ(RunEffectCommand(TCommand(c.command), *take, *undo, p, progress), TCommandResult::Done) << c.command;
        EXPECT_EQ(undo->OperationName(), c.undoName);
        EXPECT_TRUE(undo->Available());
        EXPECT_NE(TakeSamples(*take), samples) << c.command << " changed nothing";
        ASSERT_EQ(UndoCommand(*take, *undo), TCommandResult::Done);
        EXPECT_EQ(take->Length(), 20001u) << c.command << " " << c.ratio;
        EXPECT_EQ(TakeSamples(*take), samples) << c.command << " " << c.ratio;
    }
}

TEST_F(TEffectCommandTest, TransposeAndStretchMoveTheMarkedEnd) {
    const auto samples = RampSamples(20000, 1);
    auto take = Take(samples);
    auto undo = Undo(*take);
    take->Mark().Set(0, 10000);
    kept.transposeRatio = 2.0f;
    ASSERT_EQ(RunEffectCommand(TCommand::Transpose, *take, *undo, Parameters(), progress), TCommandResult::Done);
    EXPECT_EQ(take->Mark().To(), 5000u);
    EXPECT_EQ(take->Length(), 15000u);
    kept.stretchFactor = 2.0f;
    ASSERT_EQ(RunEffectCommand(TCommand::TimeStretch, *take, *undo, Parameters(), progress), TCommandResult::Done);
    EXPECT_EQ(take->Mark().To(), 10000u);
}

TEST_F(TEffectCommandTest, EmptyOrBusyTakesAreRefusedWithoutUndoData) {
    auto take = Take(RampSamples(100, 1));
    auto undo = Undo(*take);
    take->PushActivity(kActivityReading);
    EXPECT_EQ(RunEffectCommand(TCommand::Reverse, *take, *undo, Parameters(), progress), TCommandResult::Refused);
    take->PopActivity();
    take->SetEmpty(true);
    EXPECT_EQ(RunEffectCommand(TCommand::Reverse, *take, *undo, Parameters(), progress), TCommandResult::Refused);
    EXPECT_FALSE(undo->Available());
    EXPECT_EQ(TakeSamples(*take), RampSamples(100, 1));
}

TEST_F(TEffectCommandTest, ReverbLoadsTheKeptAlgorithmFromTheListedDirectory) {
    auto take = Take(RampSamples(2000, 1));
    auto undo = Undo(*take);
    TEffectParameters p = Parameters();
    p.reverbDirectory = TAMSORA_REVERB_DIR;
    kept.reverbAlgorithm = 1;
    kept.reverbLevel = 1.0f;
    ASSERT_EQ(RunEffectCommand(TCommand::Reverb, *take, *undo, p, progress), TCommandResult::Done);
    EXPECT_EQ(undo->OperationName(), "Reverb");
    EXPECT_NE(TakeSamples(*take), RampSamples(2000, 1));
    EXPECT_EQ(status.drawn.front(), "Calculating reverb - 0% done");
}

TEST_F(TEffectCommandTest, ReverbWithoutAlgorithmFilesChangesNothing) {
    auto take = Take(RampSamples(200, 1));
    auto undo = Undo(*take);
    TEffectParameters p = Parameters();
    p.reverbDirectory = dir.Path();
    EXPECT_EQ(RunEffectCommand(TCommand::Reverb, *take, *undo, p, progress), TCommandResult::Refused);
    EXPECT_EQ(TestContext().errors, std::vector<std::string>{"Cannot find any files containing reverb algorithms."});
    EXPECT_FALSE(undo->Available());
    EXPECT_EQ(TakeSamples(*take), RampSamples(200, 1));
}

TEST_F(TEffectCommandTest, ExternalModuleNamesItsUndoData) {
    auto take = Take(RampSamples(1024, 2), 2);
    auto undo = Undo(*take);
    TEffectParameters p = Parameters();
    p.module = EFX_INVERT;
    const int stateChanges = TestContext().stateChanges;
    ASSERT_EQ(RunEffectCommand(TCommand::ExternalEffect, *take, *undo, p, progress), TCommandResult::Done);
    EXPECT_EQ(undo->OperationName(), "Invert");
    EXPECT_GT(TestContext().stateChanges, stateChanges);
    EXPECT_EQ(ComputeMenuState(SampleMenuInputs(*take, undo.get(), false)).undoText, "Undo Invert\tCtrl+Z");
    UndoCommand(*take, *undo);
    EXPECT_EQ(TakeSamples(*take), RampSamples(1024, 2));
}

TEST_F(TEffectCommandTest, CancelledModuleStoresNoUndoData) {
    auto take = Take(RampSamples(1024, 1));
    auto undo = Undo(*take);
    TEffectParameters p = Parameters();
    p.module = EFX_CANCEL;
    EXPECT_EQ(RunEffectCommand(TCommand::ExternalEffect, *take, *undo, p, progress), TCommandResult::Refused);
    EXPECT_FALSE(undo->Available());
}

}  // namespace
