#pragma once
#include <chrono>
#include <cstdint>
#include <string>

enum class TAnswer { Yes, No, Cancel };

// Errors and questions for the user.
class TMessages {
public:
    virtual ~TMessages() = default;

    // Joins message and detail without a separator and shows them.
    void ErrorBox(const std::string& message, const std::string& detail) { ShowError(message + detail); }

    // A question in the program's message box; withCancel adds Cancel.
    // Without a host to ask, the answer is No.
    virtual TAnswer Ask(const std::string& question, bool withCancel);

protected:
    // On stderr unless the host shows it otherwise.
    virtual void ShowError(const std::string& text);
};

// A take became busy or idle, empty or not, or its undo data changed: the
// host brings what depends on that (its menus) up to date.
class TStateHook {
public:
    virtual ~TStateHook() = default;
    virtual void TakeStateChanged() {}
};

// The event loop as long operations see it: pumping it now and then, the
// Escape key, and halt requests for a take.
class TEventPump {
public:
    virtual ~TEventPump() = default;

    // True (and the request cleared) when a halt was requested for this take;
    // otherwise lets the host dispatch one pending event, at most once per
    // pump interval, and returns false.
    bool PumpOne(int16_t takeNumber);
    // Lets pending paints through, unless the host holds them back.
    void PumpPaints();
    bool EscapePressed() { return TakeEscapeKey(); }
    void RequestHalt(int16_t takeNumber) { haltRequest_ = takeNumber; }
    int16_t HaltRequest() const { return haltRequest_; }
    // How many halts PumpOne has reported: an operation that stopped tells a
    // halt from a failure by comparing the count before and after itself.
    uint32_t HaltsReported() const { return haltsReported_; }

    // Minimum time between two event dispatches of PumpOne.
    void SetPumpInterval(std::chrono::nanoseconds interval) { pumpInterval_ = interval; }

protected:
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
    std::chrono::nanoseconds pumpInterval_ = std::chrono::milliseconds(15);
    std::chrono::steady_clock::time_point lastDispatch_{};
};
