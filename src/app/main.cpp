/*
 * Starts the application object and returns its result as exit code.
 */
#include "si_app.h"

int main(int argc, char** argv) {
    SIApp app(argc, argv);
    return app.Run();
}
