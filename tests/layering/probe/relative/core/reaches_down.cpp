// A source that takes a header from a folder below its own, as a feature
// folder's source once could from the windows' folder inside it.
#include "ui/dialog_values.h"

int ProbeSliderPosition() { return TDialogValues{}.position; }
