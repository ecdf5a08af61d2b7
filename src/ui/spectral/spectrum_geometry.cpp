#include "spectrum_geometry.h"

#include <algorithm>

TSpectrumLayout SpectrumLayout(int right, int bottom, int channels, int freqAxisHeight, int levelAxisWidth) {
    const int32_t c = std::max(channels, 1);
    TSpectrumLayout layout;
    layout.freqAxisHeight = freqAxisHeight;
    layout.levelAxisWidth = levelAxisWidth;
    layout.plotHeight = bottom - (freqAxisHeight + 40);
    layout.plotWidth = std::max(0, right - (levelAxisWidth + 40));
    layout.panelHeight = layout.plotHeight > 0 ? std::max(0, layout.plotHeight / c - 20 + 20 / c) : 0;
    return layout;
}
