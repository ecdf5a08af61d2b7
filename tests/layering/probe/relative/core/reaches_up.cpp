// A source that reaches up into the view layer by a path relative to its folder.
#include "../view/settings.h"

int ProbeFramesPerSecond() { return TSettings{}.framesPerSecond; }
