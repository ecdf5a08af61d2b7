// The clipboard shared with another X program, xclip. Runs only on a real X
// display (ctest runs it through scripts/with-xvfb.sh, which starts one);
// elsewhere it is skipped.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include "widgets/qt_clipboard.h"
#include "core/sample.h"
#include "core/undo_store.h"
#include "sample_window_fixture.h"

namespace {

const TPcmFormat kStereo = TPcmFormat::Make(44100, 16, 2);

class ClipboardPeerTest : public TSampleWindowTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X display (scripts/clipboard-peer.sh)";
        TAMSORA_REQUIRE(!QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty(),
                        "needs xclip (scripts/setup.sh installs it)");
        TSampleWindowTest::SetUp();
    }
};

// Keeps this program's event loop running (it serves the clipboard) until
// the process ends.
bool FinishServing(QProcess& process) {
    QElapsedTimer timer;
    timer.start();
    while (process.state() != QProcess::NotRunning && timer.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        process.waitForFinished(10);
    }
    return process.state() == QProcess::NotRunning && process.exitCode() == 0;
}

TEST_F(ClipboardPeerTest, CopiedRangeIsReadByXclipAsTheSameWave) {
    const std::vector<int16_t> samples = RampSamples(5000, 2);
    TSampleWindow& window = Open(kStereo, samples);
    window.Take().Mark().Push(1000, 3000);
    window.HandleCommand(TCommand::Copy);
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "audio/wav", "-o"});
    ASSERT_TRUE(FinishServing(xclip)) << xclip.readAllStandardError().toStdString();
    const QByteArray read = xclip.readAllStandardOutput();
    const std::vector<uint8_t> expected =
        MakeWaveImage(kStereo, std::vector<int16_t>(samples.begin() + 2000, samples.begin() + 6000));
    EXPECT_EQ(std::vector<uint8_t>(read.begin(), read.end()), expected);
}

TEST_F(ClipboardPeerTest, WaveFromXclipIsPasted) {
    TSampleWindow& window = Open(kStereo, std::vector<int16_t>(2 * 100, 0));
    const std::vector<int16_t> pasted = RampSamples(300, 2);
    const std::filesystem::path file = *dir_ / "from xclip.wav";
    WriteFileBytes(file, MakeWaveImage(kStereo, pasted));
    TClipboardWatcher watcher;
    QSignalSpy spy(&watcher, &TClipboardWatcher::changed);
    QProcess xclip;
    // -quiet keeps xclip in the foreground, serving until it is stopped.
    xclip.start(QStringLiteral("xclip"), {"-quiet", "-i", "-selection", "clipboard", "-t", "audio/wav",
                                          QString::fromStdString(file.string())});
    ASSERT_TRUE(xclip.waitForStarted());
    QElapsedTimer timer;
    timer.start();
    // The clipboard changes owner: this program may still hold an earlier copy.
    while (spy.isEmpty() && timer.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(spy.isEmpty());
    EXPECT_TRUE(spy.last().at(0).toBool());
    ASSERT_TRUE(window.Take().ClipboardFlag());
    window.Take().Mark().Push(50, 50);
    window.HandleCommand(TCommand::Paste);
    xclip.kill();
    xclip.waitForFinished();
    ASSERT_EQ(window.Take().Length(), 400u);
    const std::vector<int16_t> all = TakeSamples(window.Take());
    EXPECT_EQ(std::vector<int16_t>(all.begin() + 100, all.begin() + 700), pasted);
    EXPECT_EQ(window.UndoStore().OperationName(), "Paste");
}

}  // namespace
