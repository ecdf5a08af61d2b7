#pragma once
// Beside the probe's core folder, where "../view/settings.h" finds it.
struct TSettings {
    int framesPerSecond = 25;
};
