/*
 * Holds the menu commands with the conditions that grey them, and works out which are enabled for
 * a given window kind and take state. ComputeMenuState first tests each row's flags through Greyed
 * and then, for sample windows, applies the rules about the undo store, direct editing and the
 * playlist window. Those later rules only ever disable, so an item greyed by its flags stays grey.
 * TMenuState::enabled is indexed by the row order of kMenuTable, and IsEnabled finds the row
 * through the command number.
 */
#include "menu_table.h"

#include "app_context.h"

// The first number of a row combines TMenuFlag bits. 0xad is 0x80 + 0x20 + 0x08 + 0x04 + 0x01:
// grey without a child window, in playlist and spectral windows, and in a sample window whose take
// is busy or empty. 0xcd has 0x40 in place of 0x20, so such an item stays usable during an
// activity that does not change the take. kMenuTableRows has to follow the number of rows: too
// small does not compile, too large leaves rows at the end with null texts.
const std::array<TMenuCommand, kMenuTableRows> kMenuTable = {{
    {0xa5, 24333, "&Save\tCtrl+S", "Save this recording"},
    {0xad, 24334, "Save &As...", "Save this recording with a different name"},
    {0xa5, 101, "&Export...", "Export recording to another file with a another recording format"},
    {0xad, 24320, "Cu&t\tShift+Del", "Remove marked section after copying it to the clipboard"},
    {0xcd, 24321, "C&opy\tCtrl+Ins", "Copy marked section  to the clipboard"},
    {0xae, 24322, "&Paste\tShift+Ins", "Paste section from clipboard into the current recording"},
    {0xad, 24323, "&Delete\tCtrl+Del", "Remove the marked section"},
    {0xaf, 201, "&Mix with Clipboard Content", "Retrieve section from clipboard and mix with the current recording"},
    {0xad, 24324, "M&ute\tCtrl+M", "Mute the marked section"},
    {0xac, 24325, "&Undo\tAlt+BkSp", "Undo the last operation if possible"},
    {0xad, 202, "Copy to File...", "Copy the marked section to a specified file"},
    {0xad, 203, "Paste from File...", "Paste section from a specified file"},
    {0xad, 204, "&Transpose...", "Transpose the section to another key"},
    {0xad, 206, "Adjust V&olume...", "Adjust the playback volume"},
    {0xad, 205, "Time &Stretch...", "Adjust the duration of a section without altering pitch"},
    {0xad, 207, "Remove DC Offset", "Automatically remove the DC offset"},
    {0xad, 208, "Mark &All \tCtrl+A", "Mark the entire recording"},
    {0xad, 209, "Mark &View", "Mark the viewed section"},
    {0xad, 210, "Mark P&revious\tCtrl+BkSp", "Mark the previously marked section"},
    {0xcd, 301, "View &All\tShift+A", "View the entire recording"},
    {0xcd, 302, "View &Marked Section", "View the marked section"},
    {0xcd, 303, "View &Previous", "View the previously viewed section"},
    {0xcd, 304, "&Zoom\tShift+Z", "Toggle zoom mode"},
    {0xac, 401, "Start &Recording\tCtrl+R", "Start recording"},
    {0xc5, 402, "Start &Playing", "Start playing"},
    {0x84, 403, "&Stop", "Stop recording or playback process"},
    {0x88, 404, "New Play&list", "Create a new playlist"},
    {0x88, 405, "Open Play&list...", "Open a previosly stored playlist"},
    {0xad, 501, "&Compressor...", "Attenuate high volume levels"},
    {0xad, 502, "&Echo...", "Add echo effect"},
    {0xad, 503, "Re&verb...", "Add reverb effect"},
    {0xad, 505, "&Flanger...", "Add flanger effect"},
    {0xad, 506, "C&horus...", "Add chorus effect"},
    {0xad, 504, "&Reverse", "Reverse recording"},
    {0xad, 508, "E&xternal Effects...", "Load an external effect from file"},
    {0xad, 512, "&Plug-ins...", "Apply an installed LV2 or LADSPA plug-in"},
    {0xad, 509, "&Stereo Enhancement...", "Simulate a more pronounced stereo effect"},
    {0xad, 511, "F&ade...", "Fade marked section in or out"},
    {0xad, 510, "&Equalizer...", "Set intensity on separate frequency areas"},
    {0xcd, 601, "&Spectrogram", "Convert to time/frequency domain using FFT for spectral analysis"},
    {0xcd, 602, "Spectrum &Analyzer", "Convert to frequency domain using FFT for spectral analysis"},
    {0x80, 24335, "Arrange &Icons", "Arrange iconized windows"},
    {0x80, 24336, "&Tile", "Tile child windows"},
    {0x80, 24337, "&Cascade", "Cascade child windows"},
    {0x80, 24338, "C&lose All", "Close child windows"},
}};

// None of these commands has a row in kMenuTable, so IsEnabled reports them enabled.
const std::array<TMenuCommand, 10> kFreeCommands = {{
    {0, 24329, "&New...\tCtrl+N", "Create a new recording with specified quality"},
    {0, 24332, "&Open...\tCtrl+O", "Locate and open a previously recorded recording"},
    {0, 24340, "E&xit\tAlt+F4", "Exit Tamsora"},
    {0, 701, "&Device Settings...", "Specify what input or output device to use"},
    {0, 702, "&Preferences...", "Set personal preferences"},
    {0, 703, "&Directories...", "Specify temporary file and default directory"},
    {0, 704, "&Spectrogram Options...", "Specify parameters concerning the specrogram"},
    {0, 801, "&Index \tF1", "Show Tamsora Help System index"},
    {0, 803, "Using Windows &Help", "How to use Windows' Help application"},
    {0, 805, "&About Tamsora...", "Show version and copyright information"},
}};

namespace {

// One condition that holds is enough to grey the item. Paste, 0xae, has 0x02 but not 0x01: in an
// idle sample window it is grey without wave data on the clipboard, yet enabled when the take is
// empty.
bool Greyed(uint16_t flags, const TMenuInputs& in) {
    const bool sample = in.kind == TWindowKind::Sample;
    // The content, clipboard and activity flags count only for sample windows. An activity of 1
    // greys the MC_NOT_BUSY items alone; one with bit 2 set greys the MC_NOT_CHANGING items as
    // well.
    return ((flags & MC_NEEDS_CONTENT) && sample && in.takeEmpty) ||
           ((flags & MC_NEEDS_CLIP_WAVE) && sample && !in.clipboardWave) ||
           ((flags & MC_NOT_SPECTRAL) && in.kind == TWindowKind::Spectral) ||
           ((flags & MC_NOT_PLAYLIST) && in.kind == TWindowKind::Playlist) ||
           ((flags & MC_NOT_BUSY) && sample && in.activity != 0) ||
           ((flags & MC_NOT_CHANGING) && sample && (in.activity & 2)) ||
           ((flags & MC_NEEDS_WINDOW) && in.kind == TWindowKind::None) || (flags & MC_ALWAYS_GREY);
}

// Returns the row count when the command is not in the table. ComputeMenuState uses the result as
// an index unchecked, so the command constants it passes must keep their rows.
size_t RowOf(uint16_t command) {
    for (size_t i = 0; i < kMenuTable.size(); ++i)
        if (kMenuTable[i].command == command) return i;
    return kMenuTable.size();
}

}  // namespace

bool TMenuState::IsEnabled(uint16_t command) const {
    const size_t row = RowOf(command);
    // The comparison comes first, so that enabled is not indexed one past its end.
    return row == kMenuTable.size() || enabled[row];
}

std::string UndoItemText(bool available, const std::string& name) {
    if (!available) return "Undo\tAlt + BkSp";
    // The item text has room for 33 characters of the name.
    return "Undo " + name.substr(0, 33) + "\tAlt + BkSp";
}

TMenuState ComputeMenuState(const TMenuInputs& in) {
    TMenuState state;
    for (size_t i = 0; i < kMenuTable.size(); ++i) state.enabled[i] = !Greyed(kMenuTable[i].flags, in);
    // For the other window kinds the flags alone decide, and hasUndoItem stays false.
    if (in.kind != TWindowKind::Sample) return state;
    // With a store but nothing to undo, the item gets its text without a name and is greyed even
    // where its flags would allow it.
    if (in.hasUndoStore) {
        state.hasUndoItem = true;
        state.undoText = UndoItemText(in.undoAvailable, in.undoName);
        if (!in.undoAvailable) state.enabled[RowOf(kUndoCommand)] = false;
    }
    if (in.directEdit) state.enabled[RowOf(kSaveCommand)] = false;
    if (in.hasPlaylistWindow) {
        state.enabled[RowOf(kNewPlaylistCommand)] = false;
        state.enabled[RowOf(kOpenPlaylistCommand)] = false;
    }
    return state;
}
