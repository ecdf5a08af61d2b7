#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/command_id.h"

class TSample;
class TUndoStore;

// The kind of the frame's active child window.
enum class TWindowKind : int16_t { None = 0, Sample = 1, Spectral = 2, Playlist = 3 };

// Conditions under which a command of the menu table is greyed.
enum TMenuFlag : uint16_t {
    MC_NEEDS_CONTENT = 0x001,   // a sample window whose take is empty
    MC_NEEDS_CLIP_WAVE = 0x002, // a sample window and no wave data on the clipboard
    MC_NOT_SPECTRAL = 0x004,    // a spectrum or spectrogram window
    MC_NOT_PLAYLIST = 0x008,    // a playlist window
    MC_NOT_BUSY = 0x020,        // a sample window whose take is busy
    MC_NOT_CHANGING = 0x040,    // a sample window whose take is being changed
    MC_NEEDS_WINDOW = 0x080,    // no child window
    MC_ALWAYS_GREY = 0x100,
};

struct TMenuCommand {
    uint16_t flags;
    TCommand command;
    const char* text;  // menu text with its primary key after a tab
    const char* help;  // shown in the status line while the item is selected
};

constexpr size_t kMenuTableRows = 53;
extern const std::array<TMenuCommand, kMenuTableRows> kMenuTable;
// Commands outside the table, always enabled (flags 0).
extern const std::array<TMenuCommand, 10> kFreeCommands;

// The command's entry in the menu command table or among the free commands.
const TMenuCommand* FindMenuCommand(TCommand command);

// What the enabling rules look at.
struct TMenuInputs {
    TWindowKind kind{};
    bool takeEmpty = false;
    bool clipboardWave = false;
    int16_t activity = 0;
    bool directEdit = false;
    bool hasPlaylistWindow = false;
    bool hasUndoStore = false;
    bool undoAvailable = false;
    std::string undoName;
    bool redoAvailable = false;
    std::string redoName;
};

struct TMenuState {
    std::array<bool, kMenuTableRows> enabled{};
    bool hasUndoItem = false;  // the Undo and Redo items' texts below apply
    std::string undoText;
    std::string redoText;

    bool IsEnabled(TCommand command) const;
};

// The inputs of a sample window's take and undo store (undo may be null).
TMenuInputs SampleMenuInputs(const TSample& take, const TUndoStore* undo, bool hasPlaylistWindow);

TMenuState ComputeMenuState(const TMenuInputs& inputs);
// text when it has room bytes at most; else its start cut at the last blank
// of the room (or within a word longer than half of it) and "…", room bytes
// with the ellipsis counted as one.
std::string CutAtWord(const std::string& text, size_t room);

// How much of an operation's name the Undo, Redo and History items show.
constexpr size_t kItemNameRoom = 33;

// "Undo\tCtrl+Z", or "Undo " + name + "\tCtrl+Z" when undo data is held.
std::string UndoItemText(bool available, const std::string& name);
// "&Redo\tCtrl+Shift+Z", or "&Redo " + name + "\tCtrl+Shift+Z" when something can be redone.
std::string RedoItemText(bool available, const std::string& name);
