#pragma once
#include <array>
#include <cstdint>
#include <string>

enum class TWindowKind : int16_t;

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
    uint16_t command;
    const char* text;  // menu text with its accelerator after a tab
    const char* help;  // shown in the status line while the item is selected
};

constexpr size_t kMenuTableRows = 45;
extern const std::array<TMenuCommand, kMenuTableRows> kMenuTable;
// Commands outside the table, always enabled (flags 0).
extern const std::array<TMenuCommand, 10> kFreeCommands;

constexpr uint16_t kUndoCommand = 24325;
constexpr uint16_t kSaveCommand = 24333;
constexpr uint16_t kNewPlaylistCommand = 404;
constexpr uint16_t kOpenPlaylistCommand = 405;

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
};

struct TMenuState {
    std::array<bool, kMenuTableRows> enabled{};
    bool hasUndoItem = false;  // the Undo item's text below applies
    std::string undoText;

    bool IsEnabled(uint16_t command) const;
};

TMenuState ComputeMenuState(const TMenuInputs& inputs);
// "Undo\tAlt + BkSp", or "Undo " + name + "\tAlt + BkSp" when undo data is held.
std::string UndoItemText(bool available, const std::string& name);
