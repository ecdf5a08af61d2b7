// Pictures of the playlist window for docs/screenshots, taken from the
// screen of the X server this runs on (scripts/screenshots-windows.sh
// starts one): a frame with a sample window over a generated take, its
// playlist window holding every element kind, and the segment dialog.
// Not a test.
#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "app/main_frame.h"
#include "app/program.h"
#include "app/sample_window.h"
#include "core/sample.h"
#include "core/wave_header.h"
#include "playlist/playlist.h"
#include "playlist/playlist_file.h"
#include "ui/playlist/playlist_window.h"
#include "picture_frame.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRate = 44100;

// Three seconds of a stereo tone that swells and fades.
void WriteTake(const fs::path& path) {
    const TPcmFormat format = TPcmFormat::Make(kRate, 16, 2);
    std::vector<int16_t> samples;
    for (uint32_t f = 0; f < 3 * kRate; ++f) {
        const double t = double(f) / kRate;
        const double v = 0.8 * std::sin(std::numbers::pi * t / 3) * std::sin(2 * std::numbers::pi * 330 * t);
        samples.insert(samples.end(), {int16_t(32767 * v), int16_t(32767 * v * 0.6)});
    }
    uint8_t header[kWaveHeaderBytes];
    BuildWaveHeader(header, format, uint32_t(samples.size() * 2));
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * 2));
}

// A list with segments (loops, volume, pan, comments), pauses and a key wait.
void WriteList(TMessages& messages, const fs::path& path) {
    TPlayList list;
    const auto segment = [&list](uint32_t from, uint32_t to, int16_t loops, const char* comment) {
        auto element = std::make_unique<TSegment>(nullptr, nullptr, from, to);
        element->SetLoops(loops);
        element->SetComment(comment);
        list.InsertAt(std::move(element), list.Count());
    };
    segment(0, 22050, 1, "Intro");
    segment(22050, 66150, 3, "Swell, three times");
    list.InsertAt(std::make_unique<TPause>(nullptr, 500), list.Count());
    segment(66150, 88200, 1, "Answer");
    list.InsertAt(std::make_unique<TKeyWait>(), list.Count());
    segment(88200, 132300, 12, "Fade out");
    list.InsertAt(std::make_unique<TPause>(nullptr, 2000), list.Count());
    SavePlayList(messages, list, path);
}

// caption: the title bar a window manager would draw above a dialog (the
// bare X server draws none), painted over the area's top 20 pixels.
bool Shot(const QString& out, const QString& name, QRect area, const QString& caption = {}) {
    QTest::qWait(300);
    QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (!caption.isEmpty()) {
        QPainter painter(&screen);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(12);
        painter.setFont(font);
        const QRect bar(0, 0, area.width(), 20);
        painter.fillRect(bar, QColor(0, 0, 128));
        painter.setPen(Qt::white);
        painter.drawText(bar, Qt::AlignCenter, caption);
    }
    const QString file = out + QStringLiteral("/") + name + QStringLiteral(".png");
    if (screen.save(file)) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (!TPictureProgram::Arguments(argc, argv)) return 2;
    TPictureProgram picture(argc, argv);
    TQtAppContext& context = picture.context;
    const fs::path& work = picture.work;
    const QString& out = picture.out;
    int status = 0;
    {
        TNoWaveDevices devices;
        TProgram program(picture.context, devices);
        TMainFrame frame(context, program.Parts());
        context.SetFrame(&frame);
        if (!ShowPictureFrame(frame)) return 1;
        WriteTake(work / "swell.wav");
        WriteList(picture.context, work / "swell.plf");
        frame.OpenFile(work / "swell.wav");
        TSampleWindow* sample = frame.SampleWindows().last();
        sample->parentWidget()->setGeometry(10, 10, 440, 260);
        TPlayListWindow* window =
            TPlayListWindow::Open(frame.MdiArea(), sample->Take(), QStringLiteral("swell.wav"), devices, 0,
                                  program.playlistEvents, work / "swell.plf");
        window->parentWidget()->setGeometry(40, 90, 730, 330);
        window->SelectLine(1);
        if (!Shot(out, QStringLiteral("playlist-window"), QRect(0, 0, 800, 600))) status = 1;

        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog) return;
            dialog->move(frame.geometry().center() - dialog->rect().center());
            const QRect area = dialog->frameGeometry().adjusted(-1, -20, 1, 1);
            if (!Shot(out, QStringLiteral("playlist-segment-dialog"), area, dialog->windowTitle())) status = 1;
            dialog->close();
        });
        window->EditSelected();
        // The edit marked the list modified: gone without the question on closing.
        delete window->parentWidget();
        frame.MdiArea().closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        context.SetFrame(nullptr);
    }
    return status;
}
