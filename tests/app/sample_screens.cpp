// Pictures of a sample window for docs/screenshots, taken from the screen of
// the X server this runs on (scripts/screenshots-windows.sh starts one): a
// file of single-sample clicks in View All; new takes recording from a
// virtual input that plays a generated file in real time, its right channel
// touching full scale once, filling the frame to show the waveform growing,
// and smaller to show the level meters; a take monitoring the input before
// it records; the empty frame, a file as it opens, and the recovery dialog.
// Not a test.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMdiArea>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <vector>

#include "app/main_frame.h"
#include "app/program.h"
#include "app/recovery_dialog.h"
#include "app/sample_window.h"
#include "audio/audio_devices.h"
#include "audio/virtual_devices.h"
#include "core/sample.h"
#include "core/wave_header.h"
#include "picture_frame.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRate = 44100;

void WriteWave(const fs::path& path, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> image(kWaveHeaderBytes + samples.size() * 2);
    BuildWaveHeader(image.data(), TPcmFormat::Make(kRate, 16, 2), uint32_t(samples.size() * 2));
    for (size_t i = 0; i < samples.size(); ++i) PutLe16(&image[kWaveHeaderBytes + 2 * i], uint16_t(samples[i]));
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fwrite(image.data(), 1, image.size(), file);
    std::fclose(file);
}

// 10 s of silence, single-sample clicks at 2.27 s (+16000), 5.00 s (+32767) and 7.48 s (−32768).
void WriteClicks(const fs::path& path) {
    std::vector<int16_t> samples(size_t(10 * kRate) * 2, 0);
    const std::pair<uint32_t, int16_t> clicks[] = {{uint32_t(2.27 * kRate), 16000}, {5 * kRate, 32767},
                                                   {uint32_t(7.48 * kRate), -32768}};
    for (const auto& [frame, value] : clicks) samples[2 * frame] = samples[2 * frame + 1] = value;
    WriteWave(path, samples);
}

// Thirty seconds of two tones that swell, the right one louder and at full
// scale for 20 ms after 0.4 s.
void WriteInput(const fs::path& path) {
    std::vector<int16_t> samples;
    for (uint32_t f = 0; f < 30 * kRate; ++f) {
        const double t = double(f) / kRate;
        const double swell = 0.6 + 0.4 * std::sin(2 * std::numbers::pi * 0.7 * t);
        const double left = 0.35 * swell * std::sin(2 * std::numbers::pi * 330 * t);
        const bool burst = t >= 0.4 && t < 0.42;
        const double right = burst ? (std::sin(2 * std::numbers::pi * 220 * t) > 0 ? 1.0 : -1.0)
                                   : 0.7 * swell * std::sin(2 * std::numbers::pi * 220 * t);
        samples.insert(samples.end(), {int16_t(std::lround(32767 * left)), int16_t(std::lround(32767 * right))});
    }
    WriteWave(path, samples);
}

void Wait(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool Shot(const QString& out, const QString& name) {
    Wait(300);
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 800, 600);
    const QString file = out + QStringLiteral("/") + name + QStringLiteral(".png");
    if (screen.save(file)) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return false;
}

// Waits for a condition, at most ms milliseconds.
template <class TDone>
void WaitFor(TDone done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void WaitForWaveform(TSampleWindow& window) {
    WaitFor([&] { return !window.WaveformPending() && !window.View().Display().computing; }, 10000);
}

// The window over the whole client area of the frame.
void Fill(TSampleWindow& window, TMainFrame& frame) {
    window.parentWidget()->setGeometry(QRect(QPoint(0, 0), frame.MdiArea().viewport()->size()));
}

// File New with the format the dialog proposes, placed at the top left.
TSampleWindow* NewTake(TMainFrame& frame) {
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->accept();
    });
    if (!frame.NewFile()) return nullptr;
    TSampleWindow* window = frame.SampleWindows().last();
    window->parentWidget()->setGeometry(10, 10, 620, 330);
    return window;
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
        WriteInput(work / "input.wav");
        // Inputs: the tone, then the file (number 1); in real time.
        TAudioDevices devices(TVirtualDeviceSet::Standard(work / "input.wav", {}), false);
        TProgram program(picture.context, devices);
        TMainFrame frame(context, program.Parts());
        // After the frame has read the settings.
        program.settings.inputDevice = 1;
        context.SetFrame(&frame);
        if (!ShowPictureFrame(frame)) return 1;
        // The empty frame says how to begin.
        if (!Shot(out, QStringLiteral("frame-start-page"))) status = 1;
        // Every click reaches its value; those at full scale in the clipping colour.
        WriteClicks(work / "clicks.wav");
        if (frame.OpenFile(work / "clicks.wav")) {
            TSampleWindow* clicks = frame.SampleWindows().last();
            // As it opens: the whole work area, nothing marked.
            WaitForWaveform(*clicks);
            if (!Shot(out, QStringLiteral("frame-opened-take"))) status = 1;
            Fill(*clicks, frame);
            clicks->HandleCommand(TCommand::ViewAll);
            clicks->Take().Mark().Set(0, 0);
            WaitForWaveform(*clicks);
            if (!Shot(out, QStringLiteral("sample-clicks-view-all"))) status = 1;
            clicks->parentWidget()->close();
        }
        // The waveform grows as the buffers arrive.
        if (TSampleWindow* take = NewTake(frame)) {
            Fill(*take, frame);
            take->HandleCommand(TCommand::Record);
            WaitFor([&] { return take->Take().Transport().RecordedEnd() >= 4 * kRate; }, 20000);
            WaitForWaveform(*take);
            if (!Shot(out, QStringLiteral("sample-recording"))) status = 1;
            take->HandleCommand(TCommand::Stop);
            WaitFor([&] { return take->Take().Transport().State() == kTransportIdle; }, 5000);
            take->Take().SetModified(false);
            take->parentWidget()->close();
        }
        if (TSampleWindow* take = NewTake(frame)) {
            take->HandleCommand(TCommand::Record);
            Wait(1600);
            if (!Shot(out, QStringLiteral("sample-recording-with-meters"))) status = 1;
            take->HandleCommand(TCommand::Stop);
            Wait(500);
            take->Take().SetModified(false);
            take->parentWidget()->close();
        }
        if (TSampleWindow* take = NewTake(frame)) {
            take->HandleCommand(TCommand::MonitorInput);
            Wait(1200);
            if (!Shot(out, QStringLiteral("sample-monitor-input"))) status = 1;
            take->HandleCommand(TCommand::Stop);
            take->parentWidget()->close();
        }
        {
            const std::vector<TRecoveryRow> rows = {
                {"Interview.wav", "16-bit stereo, 44100 Hz", "0:12:41.200", "2027-01-05 01:23", ""},
                {"New take", "24-bit mono, 48000 Hz", "0:00:37.480", "2027-01-05 01:31", "stopped while Echo ran"}};
            TRecoveryDialog recovery(rows, &frame);
            recovery.move(60, 120);
            recovery.show();
            if (!Shot(out, QStringLiteral("dialog-recovery"))) status = 1;
        }
        context.SetFrame(nullptr);
    }
    return status;
}
