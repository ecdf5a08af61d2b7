#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "menu_table.h"

class TSample;
class TUndoStore;

enum class TWindowKind : int16_t { None = 0, Sample = 1, Spectral = 2, Playlist = 3 };

enum class TAnswer { Yes, No, Cancel };

// The program's one services object. The core reaches the user only through
// it; the desktop program and the CLI derive from it and fill in the hooks.
class TAppContext {
public:
    virtual ~TAppContext() = default;

    // Joins message and detail without a separator and shows them.
    void ErrorBox(const std::string& message, const std::string& detail);

    // A question in the program's message box; withCancel adds Cancel.
    virtual TAnswer Ask(const std::string& question, bool withCancel);

    // True (and the request cleared) when a halt was requested for this take;
    // otherwise lets the host dispatch one pending event, at most once per
    // pump interval, and returns false.
    bool PumpOne(int16_t takeNumber);
    void PumpPaints();
    bool EscapePressed();
    void RequestHalt(int16_t takeNumber) { haltRequest_ = takeNumber; }
    int16_t HaltRequest() const { return haltRequest_; }

    void SetNoWindow();
    void SetSampleWindow(TSample* take, TUndoStore* undo);
    void SetSpectralWindow();
    void SetPlaylistWindow();
    TWindowKind WindowKind() const { return kind_; }
    TSample* ActiveTake() const { return activeTake_; }
    TUndoStore* ActiveUndoStore() const { return activeUndo_; }

    // Recomputes the menu state from the command table and hands it to the host.
    void UpdateMenus();

    // Gives out the next take number whose temporary file DATA<n>.TMP could be
    // created, exclusively, in dir: numbers only grow, and a file left by
    // another process is never taken over.
    int16_t NewTakeNumber(const std::filesystem::path& dir);
    int16_t TakeNumberCounter() const { return takeCounter_; }
    int16_t& OpenTakeWindows() { return openTakeWindows_; }

    // Full-screen client width in pixels; sizes a take's display cache.
    virtual int ScreenWidth() const { return 0; }

    // Minimum time between two event dispatches of PumpOne.
    void SetPumpInterval(std::chrono::nanoseconds interval) { pumpInterval_ = interval; }

protected:
    virtual void ShowError(const std::string& text);
    virtual void DispatchOneEvent() {}
    virtual void DispatchPaints() {}
    // Removes the next pending key press, if any: true when it is Escape;
    // any other key is dispatched.
    virtual bool TakeEscapeKey() { return false; }
    virtual void ApplyMenuState(const TMenuState&) {}
    // True while the active take computes its waveform display.
    virtual bool ActiveTakeComputingDisplay() const;

private:
    TWindowKind kind_ = TWindowKind::None;
    TSample* activeTake_ = nullptr;
    TUndoStore* activeUndo_ = nullptr;
    int16_t haltRequest_ = 0;
    int16_t openTakeWindows_ = 0;
    int16_t takeCounter_ = 0;
    std::chrono::nanoseconds pumpInterval_ = std::chrono::milliseconds(15);
    std::chrono::steady_clock::time_point lastDispatch_{};
};

// The context in force; a plain one (errors on stderr) until a host installs its own.
TAppContext& Context();
void SetContext(TAppContext* context);
