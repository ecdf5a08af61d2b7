#pragma once
#include <cstdint>
#include <string>

#include "spectral/palette.h"

// Where a spectrogram window draws, in client pixels, for a client area
// right × bottom: the channel panels one above the other from y = 45 (the time
// ruler above them), the colour legend with its intensity scale at the
// bottom, the readout line at the bottom right.
struct TSpectrogramLayout {
    int32_t freqAxisWidth = 0;    // A: label room of the frequency axis
    int32_t intensityHeight = 0;  // I: label room of the intensity axis
    int32_t panelHeight = 0;      // h, never below 0
    int32_t plotWidth = 0;        // P = right − A − 40
    int32_t legendWidth = 0;      // n = P − T − 30; no legend when not above 0

    int32_t PlotLeft() const { return freqAxisWidth + 20; }
    int32_t PanelTop(int channel) const { return 45 + channel * (panelHeight + 20); }
};

// legendTextWidth is T, the width of the widest readout text.
TSpectrogramLayout SpectrogramLayout(int right, int bottom, int channels, int freqAxisWidth, int intensityHeight,
                                     int legendTextWidth);

// The text whose width T sets the legend's length.
extern const char* const kReadoutSizingText;
// The readout line of a window before the pointer has been read.
extern const char* const kReadoutIdleText;

// Frame under the pointer column mx: markStart + (mx − A − 20)·markLength / P
// for A + 20 < mx < right − 20 (the plot without its edges); −1 elsewhere.
int64_t ReadoutFrame(const TSpectrogramLayout& layout, int mx, uint32_t markStart, uint32_t markLength);

// Hz under the pointer row my: (top + h − my)·maxFrequency / h inside a
// channel panel (top < my < top + h); −1 elsewhere, also between panels.
int32_t ReadoutFrequency(const TSpectrogramLayout& layout, int channels, int my, uint32_t maxFrequency);

// "         <f> Hz, <time> : <level> dB", the level ⌊index·80/236⌋ − 90 of a
// palette index; the nine leading blanks cover a longer previous readout.
std::string ReadoutText(int32_t frequency, const std::string& timeText, int paletteIndex);

// The entry whose colour lies nearest (squared distance) to a colour; the
// first of equally near ones.
int NearestPaletteEntry(const TSpectrogramPalette& palette, uint8_t red, uint8_t green, uint8_t blue);
