#include "menu_table.h"

#include "core/sample.h"
#include "core/undo_store.h"

namespace {

// A sample window whose take is idle.
constexpr uint16_t kSampleIdle = MC_NEEDS_WINDOW | MC_NOT_BUSY | MC_NOT_PLAYLIST | MC_NOT_SPECTRAL;
// ... and has sound to change.
constexpr uint16_t kChangesTake = kSampleIdle | MC_NEEDS_CONTENT;
// A sample window whose take has sound and is not being changed.
constexpr uint16_t kReadsTake = MC_NEEDS_WINDOW | MC_NOT_CHANGING | MC_NOT_PLAYLIST | MC_NOT_SPECTRAL | MC_NEEDS_CONTENT;

}  // namespace

const std::array<TMenuCommand, kMenuTableRows> kMenuTable = {{
    {MC_NEEDS_WINDOW | MC_NOT_BUSY | MC_NOT_SPECTRAL | MC_NEEDS_CONTENT, TCommand::Save, "&Save\tCtrl+S", "Save this recording"},
    {kChangesTake, TCommand::SaveAs, "Save &As...\tCtrl+Shift+S", "Save this recording with a different name"},
    {MC_NEEDS_WINDOW | MC_NOT_BUSY | MC_NOT_SPECTRAL | MC_NEEDS_CONTENT, TCommand::Export, "&Export...", "Export recording to another file with a another recording format"},
    {kChangesTake, TCommand::Cut, "Cu&t\tCtrl+X", "Remove marked section after copying it to the clipboard"},
    {kReadsTake, TCommand::Copy, "C&opy\tCtrl+C", "Copy marked section  to the clipboard"},
    {kSampleIdle | MC_NEEDS_CLIP_WAVE, TCommand::Paste, "&Paste\tCtrl+V", "Paste section from clipboard into the current recording"},
    {kChangesTake, TCommand::Delete, "&Delete\tDel", "Remove the marked section"},
    {kChangesTake | MC_NEEDS_CLIP_WAVE, TCommand::Mix, "&Mix with Clipboard Content", "Retrieve section from clipboard and mix with the current recording"},
    {kChangesTake, TCommand::Mute, "Mut&e\tCtrl+M", "Mute the marked section"},
    {kSampleIdle, TCommand::Undo, "&Undo\tCtrl+Z", "Undo the last operation if possible"},
    {kSampleIdle, TCommand::Redo, "&Redo\tCtrl+Shift+Z", "Redo the last operation undone"},
    {kSampleIdle, TCommand::History, "&History", "Undo or redo several operations at once"},
    {kChangesTake, TCommand::CopyToFile, "Copy to File...", "Copy the marked section to a specified file"},
    {kChangesTake, TCommand::PasteFromFile, "Paste from File...", "Paste section from a specified file"},
    {kChangesTake, TCommand::Transpose, "&Transpose...", "Transpose the section to another key"},
    {kChangesTake, TCommand::Volume, "Adjust Vo&lume...", "Adjust the playback volume"},
    {kChangesTake, TCommand::TimeStretch, "Time &Stretch...", "Adjust the duration of a section without altering pitch"},
    {kChangesTake, TCommand::DcOffset, "Remove DC Offset", "Automatically remove the DC offset"},
    {kChangesTake, TCommand::MarkAll, "Mark &All\tCtrl+A", "Mark the entire recording"},
    {kChangesTake, TCommand::MarkView, "Mark &View", "Mark the viewed section"},
    {kChangesTake, TCommand::MarkPrevious, "Mark Previou&s\tCtrl+Backspace", "Mark the previously marked section"},
    {kReadsTake, TCommand::ViewAll, "View &All\tShift+A", "View the entire recording"},
    {kReadsTake, TCommand::ViewMarked, "View &Marked Section", "View the marked section"},
    {kReadsTake, TCommand::ViewPrevious, "View &Previous", "View the previously viewed section"},
    {kReadsTake, TCommand::Zoom, "&Zoom\tShift+Z", "Toggle zoom mode"},
    {kReadsTake, TCommand::ZoomIn, "Zoom &In\tCtrl+=", "Show half as much around the cursor"},
    {kReadsTake, TCommand::ZoomOut, "Zoom &Out\tCtrl+-", "Show twice as much around the cursor"},
    {kSampleIdle, TCommand::Record, "Start &Recording\tCtrl+R", "Start recording"},
    {MC_NEEDS_WINDOW | MC_NOT_CHANGING | MC_NOT_SPECTRAL | MC_NEEDS_CONTENT, TCommand::Play, "Start &Playing\tSpace", "Start playing"},
    {MC_NEEDS_WINDOW | MC_NOT_SPECTRAL, TCommand::Stop, "&Stop", "Stop recording or playback process"},
    {kSampleIdle, TCommand::MonitorInput, "&Monitor input", "Show the input level without recording"},
    {MC_NEEDS_WINDOW | MC_NOT_PLAYLIST, TCommand::NewPlaylist, "New Play&list", "Create a new playlist"},
    {MC_NEEDS_WINDOW | MC_NOT_PLAYLIST, TCommand::OpenPlaylist, "&Open Playlist...", "Open a previously stored playlist"},
    {kChangesTake, TCommand::Compressor, "&Compressor...", "Attenuate high volume levels"},
    {kChangesTake, TCommand::Echo, "&Echo...", "Add echo effect"},
    {kChangesTake, TCommand::Reverb, "Re&verb...", "Add reverb effect"},
    {kChangesTake, TCommand::Flanger, "&Flanger...", "Add flanger effect"},
    {kChangesTake, TCommand::Chorus, "C&horus...", "Add chorus effect"},
    {kChangesTake, TCommand::Reverse, "&Reverse", "Reverse recording"},
    {kChangesTake, TCommand::ExternalEffect, "E&xternal Effects...", "Load an external effect from file"},
    {kChangesTake, TCommand::Plugins, "&Plug-ins...", "Apply an installed LV2 or LADSPA plug-in"},
    {kChangesTake, TCommand::StereoEnhance, "Stere&o Enhancement...", "Simulate a more pronounced stereo effect"},
    {kChangesTake, TCommand::Fade, "F&ade...", "Fade marked section in or out"},
    {kChangesTake, TCommand::Equalizer, "&Equalizer...", "Set intensity on separate frequency areas"},
    {kChangesTake, TCommand::Normalize, "&Normalize...", "Scale the marked section so that its peak reaches a chosen level"},
    {kChangesTake, TCommand::NormalizeLoudness, "Normalize &loudness...", "Scale the marked section to a chosen loudness (EBU R128)"},
    {kReadsTake, TCommand::Spectrogram, "&Spectrogram", "Convert to time/frequency domain using FFT for spectral analysis"},
    {kReadsTake, TCommand::Spectrum, "Spectrum &Analyzer", "Convert to frequency domain using FFT for spectral analysis"},
    {MC_NEEDS_WINDOW, TCommand::Close, "&Close\tCtrl+W", "Close the active window"},
    {MC_NEEDS_WINDOW, TCommand::Tile, "&Tile", "Tile child windows"},
    {MC_NEEDS_WINDOW, TCommand::Cascade, "&Cascade", "Cascade child windows"},
    {MC_NEEDS_WINDOW, TCommand::CloseAll, "C&lose All", "Close child windows"},
    {kChangesTake, TCommand::Properties, "&Properties...", "Show and edit the tags of this recording"},
}};

const std::array<TMenuCommand, 10> kFreeCommands = {{
    {0, TCommand::New, "&New...\tCtrl+N", "Create a new recording with specified quality"},
    {0, TCommand::Open, "&Open...\tCtrl+O", "Locate and open a previously recorded recording"},
    {0, TCommand::Exit, "E&xit\tCtrl+Q", "Exit Tamsora"},
    {0, TCommand::DeviceSettings, "Sound &Devices...", "Specify what input or output device to use"},
    {0, TCommand::Preferences, "&Preferences...", "Set personal preferences"},
    {0, TCommand::Directories, "&Folders...", "Specify the folder for temporary files and the default folder"},
    {0, TCommand::SpectrogramOptions, "&Spectrogram Options...", "Specify parameters concerning the spectrogram"},
    {0, TCommand::HelpIndex, "&Index \tF1", "Show Tamsora Help System index"},
    {0, TCommand::HelpOnHelp, "Help &Contents", "The contents of the help pages and how to use them"},
    {0, TCommand::About, "&About Tamsora...", "Show version and copyright information"},
}};

namespace {

// One matching condition is enough to grey a row. The content, clipboard and activity conditions
// count for sample windows alone, which is why a row with MC_NEEDS_CONTENT is not greyed by it in
// a playlist window. Example: with activity 1, Cut (MC_NOT_BUSY) is greyed while Copy
// (MC_NOT_CHANGING, which tests bit 2) stays enabled; with activity 2 or 3 both are greyed.
bool Greyed(uint16_t flags, const TMenuInputs& in) {
    const bool sample = in.kind == TWindowKind::Sample;
    return ((flags & MC_NEEDS_CONTENT) && sample && in.takeEmpty) ||
           ((flags & MC_NEEDS_CLIP_WAVE) && sample && !in.clipboardWave) ||
           ((flags & MC_NOT_SPECTRAL) && in.kind == TWindowKind::Spectral) ||
           ((flags & MC_NOT_PLAYLIST) && in.kind == TWindowKind::Playlist) ||
           ((flags & MC_NOT_BUSY) && sample && in.activity != 0) ||
           ((flags & MC_NOT_CHANGING) && sample && (in.activity & 2)) ||
           ((flags & MC_NEEDS_WINDOW) && in.kind == TWindowKind::None) || (flags & MC_ALWAYS_GREY);
}

// Returns kMenuTable.size() for a command without a row. That value is no valid index into
// enabled, so a caller either tests for it, as IsEnabled does, or passes a command known to be in
// the table.
size_t RowOf(TCommand command) {
    for (size_t i = 0; i < kMenuTable.size(); ++i)
        if (kMenuTable[i].command == command) return i;
    return kMenuTable.size();
}

}  // namespace

// Searches the table before the free commands and gives null when neither has the command. The
// pointer leads into a constant array, so it stays valid for the whole run and is not to be freed.
const TMenuCommand* FindMenuCommand(TCommand command) {
    for (const TMenuCommand& row : kMenuTable)
        if (row.command == command) return &row;
    for (const TMenuCommand& row : kFreeCommands)
        if (row.command == command) return &row;
    return nullptr;
}

// A command without a table row counts as enabled, whether it is a free command or in neither
// list.
bool TMenuState::IsEnabled(TCommand command) const {
    const size_t row = RowOf(command);
    return row == kMenuTable.size() || enabled[row];
}

std::string CutAtWord(const std::string& text, size_t room) {
    if (text.size() <= room) return text;
    static const std::string kEllipsis = "\u2026";
    // Room for the name's start and the ellipsis, never inside a UTF-8 sequence.
    size_t end = room - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    const size_t blank = text.find_last_of(' ', end);
    if (blank != std::string::npos && blank >= room / 2) end = blank;
    std::string cut = text.substr(0, end);
    while (!cut.empty() && (cut.back() == ' ' || cut.back() == '-' || cut.back() == ',')) cut.pop_back();
    return cut + kEllipsis;
}

// The item texts have room for 33 characters of the name.
std::string UndoItemText(bool available, const std::string& name) {
    if (!available) return "Undo\tCtrl+Z";
    return "Undo " + CutAtWord(name, kItemNameRoom) + "\tCtrl+Z";
}

std::string RedoItemText(bool available, const std::string& name) {
    if (!available) return "&Redo\tCtrl+Shift+Z";
    return "&Redo " + CutAtWord(name, kItemNameRoom) + "\tCtrl+Shift+Z";
}

// The flags give every row its first value. The steps after the loop only switch entries off, so
// they must follow it but could change places among themselves.
TMenuState ComputeMenuState(const TMenuInputs& in) {
    TMenuState state;
    for (size_t i = 0; i < kMenuTable.size(); ++i) state.enabled[i] = !Greyed(kMenuTable[i].flags, in);
    // For other kinds of window hasUndoItem stays false and both texts stay empty, whatever the
    // undo fields of the inputs hold.
    if (in.kind != TWindowKind::Sample) return state;
    // Without an undo store the flags alone decide on Undo, Redo and History, and the item texts
    // do not apply.
    if (in.hasUndoStore) {
        state.hasUndoItem = true;
        state.undoText = UndoItemText(in.undoAvailable, in.undoName);
        state.redoText = RedoItemText(in.redoAvailable, in.redoName);
        // RowOf's result is used as an index unchecked here and below. This relies on these
        // commands keeping their rows in kMenuTable; moving one to kFreeCommands would write past
        // the end of enabled.
        if (!in.undoAvailable) state.enabled[RowOf(TCommand::Undo)] = false;
        if (!in.redoAvailable) state.enabled[RowOf(TCommand::Redo)] = false;
        // One direction is enough for History, so it goes grey when neither undo nor redo has
        // anything to offer.
        if (!in.undoAvailable && !in.redoAvailable) state.enabled[RowOf(TCommand::History)] = false;
    }
    if (in.directEdit) state.enabled[RowOf(TCommand::Save)] = false;
    // The flags grey these two when a playlist window is the active one; this covers a sample
    // window being active while a playlist window exists.
    if (in.hasPlaylistWindow) {
        state.enabled[RowOf(TCommand::NewPlaylist)] = false;
        state.enabled[RowOf(TCommand::OpenPlaylist)] = false;
    }
    return state;
}

// Only for a sample window, as the kind is fixed. With a null undo store the undo fields keep
// their defaults, and ComputeMenuState then skips its undo step.
TMenuInputs SampleMenuInputs(const TSample& take, const TUndoStore* undo, bool hasPlaylistWindow) {
    TMenuInputs in;
    in.kind = TWindowKind::Sample;
    in.takeEmpty = take.IsEmpty();
    in.clipboardWave = take.ClipboardFlag();
    in.activity = take.Activity();
    in.directEdit = take.Store().DirectEdit();
    in.hasPlaylistWindow = hasPlaylistWindow;
    if (undo) {
        in.hasUndoStore = true;
        in.undoAvailable = undo->Available();
        in.undoName = undo->OperationName();
        in.redoAvailable = undo->RedoAvailable();
        in.redoName = undo->RedoName();
    }
    return in;
}
