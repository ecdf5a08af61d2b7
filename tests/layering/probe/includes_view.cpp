// A source that reaches up into the view layer.
#include "view/settings.h"

int ProbeFramesPerSecond() { return TSettings{}.framesPerSecond; }
