#pragma once
#include <chrono>
#include <cstdint>
#include <string>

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
    // Lets pending paints through, unless the host holds them back.
    void PumpPaints();
    bool EscapePressed();
    void RequestHalt(int16_t takeNumber) { haltRequest_ = takeNumber; }
    int16_t HaltRequest() const { return haltRequest_; }
    // How many halts PumpOne has reported: an operation that stopped tells a
    // halt from a failure by comparing the count before and after itself.
    uint32_t HaltsReported() const { return haltsReported_; }

    // A take became busy or idle, empty or not, or its undo data changed: the
    // host brings what depends on that (its menus) up to date.
    virtual void TakeStateChanged() {}

    // The percentage that a status line showed last, whichever it was: a
    // progress report draws only when its percentage differs.
    int16_t& LastProgressPercent() { return lastProgressPercent_; }

    // Minimum time between two event dispatches of PumpOne.
    void SetPumpInterval(std::chrono::nanoseconds interval) { pumpInterval_ = interval; }

protected:
    virtual void ShowError(const std::string& text);
    virtual void DispatchOneEvent() {}
    virtual void DispatchPaints() {}
    // True while paints must wait (the active window computes its waveform).
    virtual bool PaintsHeld() const { return false; }
    // Removes the next pending key press, if any: true when it is Escape;
    // any other key is dispatched.
    virtual bool TakeEscapeKey() { return false; }

private:
    int16_t haltRequest_ = 0;
    uint32_t haltsReported_ = 0;
    int16_t lastProgressPercent_ = 0;
    std::chrono::nanoseconds pumpInterval_ = std::chrono::milliseconds(15);
    std::chrono::steady_clock::time_point lastDispatch_{};
};

// The context in force; a plain one (errors on stderr) until a host installs its own.
TAppContext& Context();
void SetContext(TAppContext* context);
