#include "si_app.h"

#include <QFileInfo>
#include <QMessageBox>

#include <new>

#include "audio/audio_devices.h"
#include "core/app_context.h"
#include "main_frame.h"
#include "program.h"
#include "widgets/accessible_texts.h"
#include "widgets/look.h"
#include "widgets/picture.h"
#include "widgets/qt_app_context.h"
#include "widgets/screen_fit.h"
#include "single_instance.h"
#include "termination_watch.h"
#include "core/termination_cleanup.h"

SIApp::SIApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("tamsora"));
    setDesktopFileName(QStringLiteral("tamsora"));
    InitResources();
    setWindowIcon(QIcon(QStringLiteral(":/icons/tamsora.svg")));
}

bool SIApp::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        if (messages_) messages_->ErrorBox("Cannot allocate memory.", "");
        return false;
    }
}

int SIApp::Run() {
    // The sound files the command line names, each opened in its own window;
    // as absolute paths for a running instance.
    const QStringList files = arguments().mid(1);

    TSingleInstance instance;
    if (!instance.Acquire()) {
        QStringList absolute;
        for (const QString& file : files) absolute << QFileInfo(file).absoluteFilePath();
        if (files.isEmpty() || !instance.HandOver(absolute)) {
            QMessageBox box(QMessageBox::Critical, QStringLiteral("Tamsora"),
                            QStringLiteral("Cannot run two copies of Tamsora simultaneously."), QMessageBox::Ok);
            box.exec();
        }
        return 0;
    }

    TQtAppContext context(*this);
    messages_ = &context;
    TScreenFit screenFit;
    TAccessibleTexts accessibleTexts;
    // The sound devices of the machine, then a tone input and a discarding output.
    TAudioDevices devices(TVirtualDeviceSet::Standard({}, {}), true);
    TProgram program(context, devices);
    // The plug-in list is brought up to date while the program starts.
    program.plugins.RefreshInBackground();
    int status = 0;
    // A write past the file-size limit fails with a message instead of ending the program.
    IgnoreFileSizeSignal();
    {
        TMainFrame frame(context, program.Parts());
        const TTerminationWatch termination([&frame] { frame.SettleTakesAtExit(); });
        ApplyLook(program.settings.classicLook);
        frame.ShowAtPlace();
        // Message boxes of the command line have no owner yet.
        frame.OfferRecoveredTakes();
        for (const QString& file : files) frame.OpenCommandLineFile(file);
        context.SetFrame(&frame);
        connect(&instance, &TSingleInstance::FileHandedOver, &frame, &TMainFrame::OpenHandedOverFile);
        status = exec();
    }
    messages_ = nullptr;
    return status;
}
