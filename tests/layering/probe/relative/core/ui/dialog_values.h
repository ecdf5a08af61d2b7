#pragma once
// Below the probe's core folder, where "ui/dialog_values.h" finds it.
struct TDialogValues {
    int position = 0;
};
