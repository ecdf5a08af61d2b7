#pragma once
#include <cstdint>
#include <string>

// A one-line text field. The text and progress logic live here; drawing is
// the host's (DrawText), so the core can report progress with no window.
class TStatusLine {
public:
    virtual ~TStatusLine() = default;

    // Replaces the text and redraws it; returns the previous text. While the
    // owner has a repaint pending nothing changes: that repaint draws the text.
    std::string SetText(const std::string& text);
    void SetTextF(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // text + " - " + percentage + "% done", drawn only when the percentage
    // differs from the last one this line showed or when forced.
    void ShowProgress(const std::string& text, uint32_t done, uint32_t total, int16_t channel = 0,
                      int16_t channelCount = 1, int16_t channelMask = 1, bool force = false);

    void SetSuspended(bool suspended) { suspended_ = suspended; }
    bool Suspended() const { return suspended_; }
    const std::string& Text() const { return text_; }
    const std::string& PreviousText() const { return previous_; }

    static int16_t ProgressPercent(uint32_t done, uint32_t total, int16_t channel, int16_t channelCount,
                                   int16_t channelMask);

protected:
    virtual bool HasPendingUpdate() const { return false; }
    virtual void DrawText(const std::string& /*previous*/, const std::string& /*current*/) {}

private:
    // The run of done values that gives the percentage shown last, so that
    // the loops that report every sample skip the division.
    struct TProgressRun {
        uint32_t total = 0;
        int16_t channel = 0, channelCount = 0, channelMask = 0;
        uint64_t low = 1, high = 0;  // [low, high) of done
        int16_t percent = 0;
    };

    TProgressRun run_;
    int16_t lastPercent_ = 0;
    bool suspended_ = false;
    std::string text_;
    std::string previous_;
};
