#pragma once
#include <cstdint>

// Where a spectrum window draws, in client pixels, for a client area
// right × bottom: one panel per channel, one above the other, the intensity
// scale left of each and the frequency scale under the last.
struct TSpectrumLayout {
    int32_t freqAxisHeight = 0;    // H: label room of the frequency axis
    int32_t levelAxisWidth = 0;    // A: label room of the intensity axis
    int32_t plotHeight = 0;        // T = bottom − (H + 40): all panels with their gaps
    int32_t plotWidth = 0;         // W = right − (A + 40), never below 0
    int32_t panelHeight = 0;       // c = ⌊T/C⌋ − 20 + ⌊20/C⌋, never below 0

    int32_t PlotLeft() const { return levelAxisWidth + 20; }
    int32_t PanelTop(int channel) const { return 20 * channel + panelHeight * channel + 20; }
    int32_t PanelBottom(int channel) const { return (panelHeight + 20) * (channel + 1); }
};

TSpectrumLayout SpectrumLayout(int right, int bottom, int channels, int freqAxisHeight, int levelAxisWidth);
