#pragma once
#include <Qt>

// The frame of every dialog: a title with a close button, and no minimise
// or maximise buttons (which a window manager adds unless told otherwise).
constexpr Qt::WindowFlags kDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
