// Pictures of the spectral windows for docs/screenshots, taken from the
// screen of the X server this runs on (scripts/screenshots-windows.sh starts
// one): a frame with sample windows over generated takes and the spectral
// windows opened from them. Not a test.
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <vector>

#include "app/main_frame.h"
#include "app/program.h"
#include "app/sample_window.h"
#include "core/sample.h"
#include "view/settings.h"
#include "core/wave_header.h"
#include "ui/spectral/spectrogram_window.h"
#include "ui/spectral/spectrum_analyzer.h"
#include "ui/spectral/spectrum_window.h"
#include "picture_frame.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRate = 44100;

// Channel c of frame f as a value in −1 … 1.
using TSignal = std::function<double(uint32_t f, int c)>;

std::vector<int16_t> Samples(uint32_t frames, int channels, const TSignal& signal) {
    std::vector<int16_t> samples;
    for (uint32_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) samples.push_back(int16_t(std::trunc(32767.0 * signal(f, c))));
    return samples;
}

void WriteWave(const fs::path& path, int channels, const std::vector<int16_t>& samples) {
    const TPcmFormat format = TPcmFormat::Make(kRate, 16, uint16_t(channels));
    uint8_t header[kWaveHeaderBytes];
    BuildWaveHeader(header, format, uint32_t(samples.size() * 2));
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * 2));
}

// A linear sweep from f0 to f1 Hz over the frames.
double Sweep(uint32_t f, uint32_t frames, double f0, double f1) {
    const double t = double(f) / kRate, length = double(frames) / kRate;
    return std::sin(2 * std::numbers::pi * (f0 * t + (f1 - f0) * t * t / (2 * length)));
}

// An A major chord with its octave, each note a quarter of full scale.
double Chord(uint32_t f) {
    double v = 0;
    for (double hz : {440.0, 554.37, 659.26, 880.0}) v += 0.24 * std::sin(2 * std::numbers::pi * hz * f / kRate);
    return v;
}

// The bare X server draws no window frames: the caption bar that a window
// manager would put above each tool window (the analyzer).
void DrawToolCaptions(QPixmap& screen) {
    QPainter painter(&screen);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(12);
    painter.setFont(font);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowType() != Qt::Tool) continue;
        const QRect client = window->geometry();
        const QRect caption(client.left() - 1, client.top() - 20, client.width() + 2, 20);
        painter.fillRect(caption, QColor(0, 0, 128));
        painter.setPen(Qt::white);
        painter.drawText(caption, Qt::AlignCenter, window->windowTitle());
    }
}

class TScreens {
public:
    TScreens(TMainFrame& frame, const fs::path& work, const QString& out) : frame_(frame), work_(work), out_(out) {}

    TSampleWindow* OpenTake(const std::string& name, int channels, uint32_t frames, const TSignal& signal) {
        const fs::path path = work_ / name;
        WriteWave(path, channels, Samples(frames, channels, signal));
        frame_.OpenFile(path);
        // The analyses take the mark: the whole take.
        frame_.SampleWindows().last()->HandleCommand(TCommand::MarkAll);
        return frame_.SampleWindows().last();
    }
    void Clear() {
        frame_.MdiArea().closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void Shot(const QString& name) {
        QTest::qWait(300);
        QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 800, 600);
        DrawToolCaptions(screen);
        const QString file = out_ + QStringLiteral("/") + name + QStringLiteral(".png");
        if (!screen.save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    }
    TMainFrame& Frame() { return frame_; }

private:
    TMainFrame& frame_;
    fs::path work_;
    QString out_;
};

void PlaceAt(QWidget* window, QRect client) {
    QWidget* sub = window->parentWidget();
    sub->move(client.topLeft());
    sub->resize(sub->size() + client.size() - window->size());
}

void Press(QWidget* window, QPoint point) {
    QMouseEvent down(QEvent::MouseButtonPress, point, window->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window, &down);
}

void Spectrograms(TScreens& screens) {
    const uint32_t frames = 5 * kRate;
    const char* const accuracies[] = {"very-fine", "fine", "coarse"};
    const char* const sets[] = {"grey", "colour"};
    for (int16_t set = 0; set < 2; ++set) {
        for (int16_t accuracy = 0; accuracy < 3; ++accuracy) {
            screens.Clear();
            TSampleWindow* sample = screens.OpenTake(
                "chirp.wav", 1, frames, [&](uint32_t f, int) { return 0.8 * Sweep(f, frames, 100, 20000); });
            TSettings settings = screens.Frame().Parts().settings;
            settings.spectrogramAccuracy = accuracy;
            settings.spectrogramColorSet = set;
            auto* window = TSpectrogramWindow::Open(screens.Frame().MdiArea(), sample->Take(), settings,
                                                    QStringLiteral("chirp.wav"), &screens.Frame().StatusLine());
            PlaceAt(window, QRect(30, 25, 700, 460));
            if (set == 1 && accuracy == 0) Press(window, QPoint(400, 200));
            screens.Shot(QStringLiteral("spectrogram-chirp-%1-%2").arg(sets[set], accuracies[accuracy]));
        }
    }
}

void Stereo(TScreens& screens) {
    const uint32_t frames = 3 * kRate;
    screens.Clear();
    TSampleWindow* sample = screens.OpenTake("stereo.wav", 2, frames, [&](uint32_t f, int c) {
        return c == 0 ? 0.8 * Sweep(f, frames, 200, 10000) : 0.9 * Chord(f) * (f % kRate < kRate / 2 ? 1 : 0.1);
    });
    TSettings settings = screens.Frame().Parts().settings;
    settings.spectrogramAccuracy = 0;
    settings.spectrogramColorSet = 1;
    settings.spectrogramBandWidth = 2;
    auto* spectrogram = TSpectrogramWindow::Open(screens.Frame().MdiArea(), sample->Take(), settings,
                                                 QStringLiteral("stereo.wav"), &screens.Frame().StatusLine());
    PlaceAt(spectrogram, QRect(30, 25, 700, 460));
    Press(spectrogram, QPoint(300, 120));
    screens.Shot(QStringLiteral("spectrogram-stereo"));

    sample->Take().Mark().Push(kRate / 4, frames);
    auto* spectrum = TSpectrumWindow::Open(screens.Frame().MdiArea(), sample->Take(), screens.Frame().Parts().settings,
                                           QStringLiteral("stereo.wav"));
    PlaceAt(spectrum, QRect(80, 60, 560, 420));
    screens.Shot(QStringLiteral("spectrum-stereo"));
}

void ChordSpectrum(TScreens& screens) {
    screens.Clear();
    TSampleWindow* sample = screens.OpenTake("chord.wav", 1, 2 * kRate, [](uint32_t f, int) { return Chord(f); });
    sample->Take().Mark().Push(kRate / 2, kRate);
    auto* spectrum = TSpectrumWindow::Open(screens.Frame().MdiArea(), sample->Take(), screens.Frame().Parts().settings,
                                           QStringLiteral("chord.wav"));
    PlaceAt(spectrum, QRect(60, 40, 600, 380));
    screens.Shot(QStringLiteral("spectrum-chord"));
}

// The analyzer over the frame, fed one play buffer of a stereo take: the
// chord on the left, a 1 kHz tone with a quieter 5 kHz one on the right.
void Analyzer(TScreens& screens) {
    screens.Clear();
    const TSignal signal = [](uint32_t f, int c) {
        const double t = 2 * std::numbers::pi * f / kRate;
        return c == 0 ? Chord(f) : 0.7 * std::sin(1000 * t) + 0.1 * std::sin(5000 * t);
    };
    TSampleWindow* sample = screens.OpenTake("playing.wav", 2, kRate, signal);
    PlaceAt(sample, QRect(20, 20, 440, 260));
    const QWidget& shown = *sample->parentWidget();
    TSpectrumAnalyzer* analyzer = TSpectrumAnalyzer::Open(
        &screens.Frame(), sample->Take(), QRect(shown.mapToGlobal(QPoint(0, 0)), shown.size()), std::nullopt);
    const TPcmFormat& format = sample->Take().Format();
    const std::vector<int16_t> buffer = Samples(TSampleTransport::kPlayBufferBytes / format.blockAlign, 2, signal);
    QTest::qWait(200);
    analyzer->UpdateBars(reinterpret_cast<const uint8_t*>(buffer.data()), TSampleTransport::kPlayBufferBytes, format, 4000);
    screens.Shot(QStringLiteral("spectrum-analyzer"));
    analyzer->close();
}

}  // namespace

int main(int argc, char** argv) {
    if (!TPictureProgram::Arguments(argc, argv)) return 2;
    TPictureProgram picture(argc, argv);
    TQtAppContext& context = picture.context;
    {
        TNoWaveDevices devices;
        TProgram program(picture.context, devices);
        TMainFrame frame(context, program.Parts());
        context.SetFrame(&frame);
        if (!ShowPictureFrame(frame)) return 1;
        TScreens screens(frame, picture.work, picture.out);
        Spectrograms(screens);
        Stereo(screens);
        ChordSpectrum(screens);
        Analyzer(screens);
        screens.Clear();
        context.SetFrame(nullptr);
    }
    return 0;
}
