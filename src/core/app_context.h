#pragma once
#include "program_random.h"
#include "services.h"
#include "temp_dir.h"

// The services of one run of the program, built by whoever runs it (the
// desktop's application object, the CLI's main, a test) and handed down: the
// core reaches the user only through it. A take keeps a reference to the one
// it was made with. Code that needs only one service takes that interface.
class TAppContext : public TMessages, public TStateHook, public TEventPump {
public:
    TTakeNumbers& TakeNumbers() { return takeNumbers_; }
    TProgramRandom& Random() { return random_; }

private:
    TTakeNumbers takeNumbers_{*this};
    TProgramRandom random_;
};
