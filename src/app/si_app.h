#pragma once
#include <QApplication>

class TMessages;

// The application object "SIApp": the single-instance start, the frame and
// the file named on the command line; for the run it owns the sound devices
// and the program's parts (TProgram). The look (look.h) follows the
// "ClassicLook" setting; windows and dialogs are kept on their screen.
class SIApp : public QApplication {
    Q_OBJECT
public:
    SIApp(int& argc, char** argv);
    // Runs the program; the exit code.
    int Run();
    // Every event, with an allocation that fails in a command's handling
    // told as "Cannot allocate memory." instead of ending the program.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    // Where that message goes while Run's services live.
    TMessages* messages_ = nullptr;
};
