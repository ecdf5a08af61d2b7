#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>

#include "widgets/qt_clipboard.h"
#include "app_test_support.h"
#include "core/sample.h"
#include "test_support.h"

namespace {

const TPcmFormat kStereo16 = TPcmFormat::Make(44100, 16, 2);

class ClipboardTest : public TAppTest {};

TEST_F(ClipboardTest, CopiedRangeIsOfferedAsWaveData) {
    TTempDir dir;
    auto take = MakeTake(dir.Path(), kStereo16, RampSamples(100, 2));
    take->Mark().Push(10, 20);
    TClipboardWatcher watcher;
    QSignalSpy spy(&watcher, &TClipboardWatcher::changed);
    TQtClipboard clipboard;
    ASSERT_TRUE(take->CopyToClipboard(clipboard, false, nullptr));
    const std::vector<int16_t> all = RampSamples(100, 2);
    const auto expected = MakeWaveImage(kStereo16, std::vector<int16_t>(all.begin() + 20, all.begin() + 40));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    for (const char* type : {"audio/wav", "audio/x-wav", "audio/vnd.wave"}) {
        const QByteArray bytes = data->data(type);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected) << type;
    }
    EXPECT_TRUE(TQtClipboard::HasWave());
    ASSERT_FALSE(spy.isEmpty());
    EXPECT_TRUE(spy.last().at(0).toBool());
}

TEST_F(ClipboardTest, WaveDataFromAnotherProgramIsPasted) {
    TTempDir dir;
    auto take = MakeTake(dir.Path(), kStereo16, RampSamples(10, 2));
    auto* data = new QMimeData;
    const auto image = MakeWaveImage(kStereo16, {7, 8, 9, 10});
    data->setData("audio/x-wav", QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size())));
    // The clipboard takes ownership of the mime data here, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(data);
    ASSERT_TRUE(TQtClipboard::HasWave());
    // An empty mark at frame 0 makes the paste an insertion at the start. Four samples are two
    // stereo frames, so the length goes from 10 to 12.
    take->Mark().Push(0, 0);
    TQtClipboard clipboard;
    ASSERT_TRUE(take->PasteFromClipboard(clipboard, nullptr));
    EXPECT_EQ(take->Length(), 12u);
    const auto samples = TakeSamples(*take);
    EXPECT_EQ(std::vector<int16_t>(samples.begin(), samples.begin() + 4), (std::vector<int16_t>{7, 8, 9, 10}));
}

TEST_F(ClipboardTest, TextIsNoWaveData) {
    TClipboardWatcher watcher;
    QSignalSpy spy(&watcher, &TClipboardWatcher::changed);
    QGuiApplication::clipboard()->setText("not sound");
    EXPECT_FALSE(TQtClipboard::HasWave());
    TQtClipboard clipboard;
    EXPECT_EQ(clipboard.GetData(), nullptr);
    ASSERT_FALSE(spy.isEmpty());
    EXPECT_FALSE(spy.last().at(0).toBool());
}

}  // namespace
