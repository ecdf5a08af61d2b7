#include "spectrogram_geometry.h"

#include <algorithm>
#include <cstdio>

const char* const kReadoutSizingText = "      00000 Hz, 00:00:00:00 : 0 dB";
const char* const kReadoutIdleText = "0 Hz, 00:00:00:00 : 0 dB";

TSpectrogramLayout SpectrogramLayout(int right, int bottom, int channels, int freqAxisWidth, int intensityHeight,
                                     int legendTextWidth) {
    TSpectrogramLayout layout;
    layout.freqAxisWidth = freqAxisWidth;
    layout.intensityHeight = intensityHeight;
    const int32_t room = bottom - 45 - intensityHeight - 20;
    layout.panelHeight = std::max(0, (room > 0 ? room / std::max(channels, 1) : 0) - 23);
    layout.plotWidth = std::max(0, right - freqAxisWidth - 40);
    layout.legendWidth = layout.plotWidth - legendTextWidth - 30;
    return layout;
}

int64_t ReadoutFrame(const TSpectrogramLayout& layout, int mx, uint32_t markStart, uint32_t markLength) {
    const int32_t along = mx - layout.PlotLeft();
    if (along <= 0 || along >= layout.plotWidth) return -1;
    // 64-bit: pixels × frames passes 32 bits for marks of a few minutes.
    return int64_t(markStart) + int64_t(uint64_t(along) * markLength / uint64_t(layout.plotWidth));
}

int32_t ReadoutFrequency(const TSpectrogramLayout& layout, int channels, int my, uint32_t maxFrequency) {
    const int32_t h = layout.panelHeight;
    int32_t frequency = -1;
    for (int i = 0; i < channels && h > 0; ++i) {
        const int32_t top = layout.PanelTop(i);
        if (top < my && my < top + h) frequency = int32_t(int64_t(top + h - my) * maxFrequency / h);
    }
    return frequency;
}

std::string ReadoutText(int32_t frequency, const std::string& timeText, int paletteIndex) {
    char head[32], tail[32];
    std::snprintf(head, sizeof head, "         %d Hz, ", int(frequency));
    std::snprintf(tail, sizeof tail, " : %d dB", paletteIndex * 80 / kPaletteEntries - 90);
    return head + timeText + tail;
}

int NearestPaletteEntry(const TSpectrogramPalette& palette, uint8_t red, uint8_t green, uint8_t blue) {
    int best = 0;
    int bestDistance = 0x7FFFFFFF;
    for (int i = 0; i < kPaletteEntries; ++i) {
        const int dr = palette[i].red - red, dg = palette[i].green - green, db = palette[i].blue - blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}
