// Pictures of the waveform for docs/screenshots, taken from the screen of
// the X server this runs on (scripts/screenshots-windows.sh starts one): a
// file of single-sample clicks in View All, and a recording in progress from
// a virtual input that plays a file in real time. Not a test.
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <vector>

#include "app/main_frame.h"
#include "app/program.h"
#include "app/sample_window.h"
#include "audio/audio_devices.h"
#include "audio/virtual_devices.h"
#include "core/sample.h"
#include "core/wave_header.h"
#include "widgets/look.h"
#include "widgets/picture.h"
#include "widgets/qt_app_context.h"
#include "picture_frame.h"

namespace fs = std::filesystem;

namespace {

// Rate of the generated files, also used to turn seconds into frames when waiting for the
// recording.
constexpr uint32_t kRate = 44100;

// The samples are interleaved, left then right, two bytes each. Header and data are put together
// in memory and written in one go.
void WriteWave(const fs::path& path, const std::vector<int16_t>& samples) {
    const TPcmFormat format = TPcmFormat::Make(kRate, 16, 2);
    std::vector<uint8_t> image(kWaveHeaderBytes + samples.size() * 2);
    BuildWaveHeader(image.data(), format, uint32_t(samples.size() * 2));
    // The cast keeps the bit pattern, so -32768 becomes 0x8000 before its two bytes are stored,
    // low byte first.
    for (size_t i = 0; i < samples.size(); ++i) PutLe16(&image[kWaveHeaderBytes + 2 * i], uint16_t(samples[i]));
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fwrite(image.data(), 1, image.size(), file);
    std::fclose(file);
}

// 10 s of silence, single-sample clicks at 2.27 s (+16000), 5.00 s (+32767) and 7.48 s (−32768).
std::vector<int16_t> Clicks() {
    std::vector<int16_t> samples(size_t(10 * kRate) * 2, 0);
    const std::pair<uint32_t, int16_t> clicks[] = {{uint32_t(2.27 * kRate), 16000}, {5 * kRate, 32767}, {uint32_t(7.48 * kRate), -32768}};
    // Both channels get the click. The one at 5 s is frame 220500, which is samples 441000 and
    // 441001.
    for (const auto& [frame, value] : clicks) samples[2 * frame] = samples[2 * frame + 1] = value;
    return samples;
}

// Phrases of a voice-like tone, one of them loud enough to clip.
std::vector<int16_t> Phrases(uint32_t seconds) {
    std::vector<int16_t> samples;
    for (uint32_t f = 0; f < seconds * kRate; ++f) {
        const double t = double(f) / kRate;
        // The squared sine falls to zero every 1.3 s, which separates the phrases. The two tones
        // add up to at most 1.3, so with the factor 0.6 the level stays below 0.78. With 1.6 it
        // can clip: near 3.0 s the squared sine is about 0.68, and 1.6 x 0.68 x 1.3 is about 1.4.
        const double envelope = std::pow(std::abs(std::sin(std::numbers::pi * t / 1.3)), 2) * (t > 2.4 && t < 3.0 ? 1.6 : 0.6);
        const double v = envelope * (std::sin(2 * std::numbers::pi * 180 * t) + 0.3 * std::sin(2 * std::numbers::pi * 530 * t));
        // Rounded to 32 bits first, because 1.4 x 32767 does not fit 16 bits; the clamp then
        // flattens the peak.
        const int16_t s = ClampSample(int32_t(std::lround(v * 32767)));
        // The right channel is three quarters of the left, worked out after clipping: a left peak
        // of 32767 gives 24575.
        samples.insert(samples.end(), {s, ClampSample(int32_t(s) * 3 / 4)});
    }
    return samples;
}

// Runs the event loop while it waits, so that painting and recording can go on. The condition is
// tested before the clock, so one that already holds returns true at once; false means that the
// time ran out.
bool WaitFor(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The sample window sits inside an MDI frame, its parent, and it is that frame which has to be
// moved and sized to cover the area.
void Fill(QWidget& window, const QMdiArea& area) {
    QWidget* sub = window.parentWidget();
    sub->move(0, 0);
    sub->resize(area.viewport()->size());
}

void WaitForWaveform(TSampleWindow& window) {
    WaitFor([&] { return !window.WaveformPending() && !window.View().Display().computing; }, 10000);
}

// The short wait lets the last paints reach the screen. Window 0 stands for the whole screen, of
// which the top left 800 x 600 pixels are taken, so the main window has to lie there.
void Shot(const QString& out, const QString& name) {
    QTest::qWait(300);
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 800, 600);
    const QString file = out + QStringLiteral("/") + name + QStringLiteral(".png");
    if (!screen.save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <work directory> <picture directory>\n", argv[0]);
        return 2;
    }
    const fs::path work = argv[1];
    const QString out = QString::fromLocal8Bit(argv[2]);
    QApplication app(argc, argv);
    InitResources();
    ApplyLook(qgetenv("TAMSORA_LOOK") == "classic");
    TQtAppContext context;
    SetContext(&context);
    {
        // The block makes the frame, the program and the devices go away before the context is
        // unset and the application object ends.
        WriteWave(work / "clicks.wav", Clicks());
        WriteWave(work / "phrases.wav", Phrases(30));
        TVirtualDeviceSet set;
        // The input plays the file written just above, so that file must exist before the devices
        // are used.
        set.inputs.push_back({TVirtualInput::TKind::File, 0, work / "phrases.wav", 0});
        set.outputs.emplace_back();
        set.realTime = true;
        TAudioDevices devices(set, false);
        TProgram program(devices);
        program.settings.inputDevice = 0;
        TMainFrame frame(context, program.Parts());
        context.SetFrame(&frame);
        if (!ShowPictureFrame(frame)) return 1;

        frame.OpenFile(work / "clicks.wav");
        TSampleWindow* clicks = frame.SampleWindows().last();
        Fill(*clicks, frame.MdiArea());
        clicks->HandleCommand(TCommand::ViewAll);
        clicks->Take().Mark().Set(0, 0);
        WaitForWaveform(*clicks);
        Shot(out, QStringLiteral("sample-clicks-view-all"));
        frame.MdiArea().closeAllSubWindows();

        // File New in the proposed format (44100 Hz, 16 bits, stereo), then Record.
        QTimer::singleShot(0, [] {
            if (QWidget* dialog = QApplication::activeModalWidget()) QMetaObject::invokeMethod(dialog, "accept");
        });
        if (!frame.NewFile()) {
            std::fprintf(stderr, "File New was not accepted\n");
            return 1;
        }
        TSampleWindow* recording = frame.SampleWindows().last();
        Fill(*recording, frame.MdiArea());
        recording->HandleCommand(TCommand::Record);
        // 4 x 44100 is 176400 frames, so the picture shows at least 4 s of sound. Stop comes only
        // after the shot, which must show a recording still running.
        WaitFor([&] { return recording->Take().Transport().RecordedEnd() >= 4 * kRate; }, 20000);
        WaitForWaveform(*recording);
        Shot(out, QStringLiteral("sample-recording"));
        recording->HandleCommand(TCommand::Stop);
        // Stopping finishes through events, so the window is closed only once the transport is
        // idle, or after 5 s.
        WaitFor([&] { return recording->Take().Transport().State() == kTransportIdle; }, 5000);
        // A modified take would bring up the question about saving on closing, and nobody is there
        // to answer it.
        recording->Take().SetModified(false);
        frame.MdiArea().closeAllSubWindows();
        // The frame is destroyed at the end of this block, so the context must let go of it first.
        context.SetFrame(nullptr);
    }
    SetContext(nullptr);
    return 0;
}
