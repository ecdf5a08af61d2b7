/*
 * Checks how a set of menu inputs turns into enabled or greyed commands and into the Undo caption.
 * Two tests fill TMenuInputs by hand and run them through ComputeMenuState; the last one derives
 * the inputs from a real take and its undo store with SampleMenuInputs. Within a test the inputs
 * object is reused, so later expectations build on fields set further up.
 */
#include <gtest/gtest.h>

#include "core/undo_store.h"
#include "test_support.h"
#include "view/menu_table.h"

namespace {

// Walks the rows in table order, so a list compared with the result must follow that order as
// well. A command outside the table cannot appear in it.
std::vector<uint16_t> EnabledCommands(const TMenuState& state) {
    std::vector<uint16_t> enabled;
    for (size_t i = 0; i < kMenuTableRows; ++i)
        if (state.enabled[i]) enabled.push_back(uint16_t(kMenuTable[i].command));
    return enabled;
}

TEST(MenuTable, WindowKindsGreyTheirCommands) {
    TMenuInputs in;
    in.kind = TWindowKind::None;
    EXPECT_TRUE(EnabledCommands(ComputeMenuState(in)).empty());
    in.kind = TWindowKind::Playlist;
    EXPECT_EQ(EnabledCommands(ComputeMenuState(in)),
              (std::vector<uint16_t>{24333, 101, 402, 403, 24339, 24336, 24337, 24338}));
    in.kind = TWindowKind::Spectral;
    // Each enabled command is looked up again to reach its row's flags. The search cannot miss,
    // because the commands were gathered from the same table.
    for (uint16_t command : EnabledCommands(ComputeMenuState(in)))
        EXPECT_FALSE(kMenuTable[std::find_if(kMenuTable.begin(), kMenuTable.end(),
                                             [&](const TMenuCommand& row) { return row.command == TCommand(command); }) -
                                kMenuTable.begin()]
                         .flags &
                     MC_NOT_SPECTRAL);
}

TEST(MenuTable, SampleWindowRules) {
    TMenuInputs in;
    in.kind = TWindowKind::Sample;
    in.hasUndoStore = true;
    in.takeEmpty = true;
    TMenuState state = ComputeMenuState(in);
    EXPECT_FALSE(state.IsEnabled(TCommand::Copy));  // Copy needs content
    EXPECT_TRUE(state.IsEnabled(TCommand::Record));     // Record does not
    EXPECT_FALSE(state.IsEnabled(TCommand::Paste));  // Paste needs wave data on the clipboard
    EXPECT_EQ(state.undoText, "Undo\tCtrl+Z");
    EXPECT_FALSE(state.IsEnabled(TCommand::Undo));
    EXPECT_TRUE(state.IsEnabled(TCommand::New));  // New: outside the table

    in.takeEmpty = false;
    in.clipboardWave = true;
    in.activity = 1;  // playing: busy but not changing
    in.undoAvailable = true;
    in.undoName = "Cut";
    // Activity 1 leaves Copy on but turns Cut and Undo off, although undoAvailable is set; the
    // caption still names the operation.
    state = ComputeMenuState(in);
    EXPECT_TRUE(state.IsEnabled(TCommand::Copy));
    EXPECT_FALSE(state.IsEnabled(TCommand::Cut));
    EXPECT_EQ(state.undoText, "Undo Cut\tCtrl+Z");
    EXPECT_FALSE(state.IsEnabled(TCommand::Undo));  // not while the take is busy
    in.activity = 3;
    EXPECT_FALSE(ComputeMenuState(in).IsEnabled(TCommand::Copy));

    in.activity = 0;
    EXPECT_TRUE(ComputeMenuState(in).IsEnabled(TCommand::Undo));
    in.directEdit = true;
    in.hasPlaylistWindow = true;
    state = ComputeMenuState(in);
    EXPECT_FALSE(state.IsEnabled(TCommand::Save));
    EXPECT_TRUE(state.IsEnabled(TCommand::SaveAs));
    EXPECT_FALSE(state.IsEnabled(TCommand::NewPlaylist));
    EXPECT_FALSE(state.IsEnabled(TCommand::OpenPlaylist));
}

TEST(MenuTable, InputsComeFromTheTakeAndItsUndoStore) {
    TTempDir dir;
    auto take = MakeTake(dir.Path(), TPcmFormat::Make(8000, 16, 1), {1, 2});
    // The store is built on the take and declared after it, so it is destroyed first; the
    // directory outlives both.
    TUndoStore undo(dir.Path(), take->TakeNumber(), *take, nullptr, true);
    const TMenuState state = ComputeMenuState(SampleMenuInputs(*take, &undo, false));
    EXPECT_EQ(state.undoText, "Undo\tCtrl+Z");
    EXPECT_FALSE(state.IsEnabled(TCommand::Undo));
    EXPECT_TRUE(state.IsEnabled(TCommand::Copy));
}

}  // namespace
