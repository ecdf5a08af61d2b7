#include "si_app.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include "audio/audio_devices.h"
#include "core/app_context.h"
#include "main_frame.h"
#include "program.h"
#include "widgets/picture.h"
#include "widgets/qt_app_context.h"
#include "single_instance.h"

SIApp::SIApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("tamsora"));
    setDesktopFileName(QStringLiteral("tamsora"));
    InitResources();
    setWindowIcon(QIcon(QStringLiteral(":/icons/tamsora.svg")));
    ApplyLook();
}

void SIApp::ApplyLook() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = QApplication::style()->standardPalette();
    const QColor grey(0xC0, 0xC0, 0xC0);
    palette.setColor(QPalette::Window, grey);
    palette.setColor(QPalette::Button, grey);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0, 0, 128));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    QApplication::setPalette(palette);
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

    TQtAppContext context;
    SetContext(&context);
    // The sound devices of the machine, then a tone input and a discarding output.
    TAudioDevices devices(TVirtualDeviceSet::Standard({}, {}), true);
    TProgram program(devices);
    // The plug-in list is brought up to date while the program starts.
    program.plugins.RefreshInBackground();
    int status = 0;
    {
        TMainFrame frame(context, program.Parts());
        frame.show();
        // Message boxes of the command line have no owner yet.
        frame.OfferRecoveredTakes();
        for (const QString& file : files) frame.OpenCommandLineFile(file);
        context.SetFrame(&frame);
        connect(&instance, &TSingleInstance::FileHandedOver, &frame, &TMainFrame::OpenHandedOverFile);
        status = exec();
    }
    SetContext(nullptr);
    return status;
}
