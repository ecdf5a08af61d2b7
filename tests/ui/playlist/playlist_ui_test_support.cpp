#include "playlist_ui_test_support.h"

#include <QCoreApplication>
#include <QTimer>

#include "playlist/playlist_file.h"

namespace {

class TLoggingOut : public TWaveOutDevice {
public:
    TLoggingOut(std::unique_ptr<TWaveOutDevice> inner, std::vector<uint8_t>& log)
        : inner_(std::move(inner)), log_(log) {}
    TWaveResult Write(TWaveBufferHeader& header) override {
        log_.insert(log_.end(), header.data, header.data + header.bufferLength);
        return inner_->Write(header);
    }
    TWaveResult Reset() override { return inner_->Reset(); }
    uint32_t Position() override { return inner_->Position(); }

private:
    std::unique_ptr<TWaveOutDevice> inner_;
    std::vector<uint8_t>& log_;
};

}  // namespace

TWaveResult TLoggingDevices::OpenOutput(int device, const TPcmFormat& format, TWaveNotifySink& sink,
                                        uint32_t transfer, std::unique_ptr<TWaveOutDevice>& opened) {
    std::unique_ptr<TWaveOutDevice> inner;
    const TWaveResult result = inner_.OpenOutput(device, format, sink, transfer, inner);
    if (result != kWaveOk) return result;
    openings.emplace_back();
    opened = std::make_unique<TLoggingOut>(std::move(inner), openings.back());
    return kWaveOk;
}

void TPlayListWindowTest::SetUp() {
    TAppTest::SetUp();
    const TPcmFormat format = TPcmFormat::Make(kRate, 16, 2);
    std::vector<int16_t> samples;
    for (uint32_t f = 0; f < 4 * kRate; ++f) samples.insert(samples.end(), {int16_t(f), int16_t(-int32_t(f))});
    take_ = MakeTake(dir_.Path(), format, samples);
    InstallDevices(false);
}

void TPlayListWindowTest::TearDown() {
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    program_.devices.use = nullptr;
    log.reset();
    devices_.reset();
    take_.reset();
    TAppTest::TearDown();
}

void TPlayListWindowTest::InstallDevices(bool realTime) {
    TVirtualDeviceSet set;
    set.outputs.push_back({TVirtualOutput::TKind::File, OutputFile()});
    set.realTime = realTime;
    program_.devices.use = nullptr;
    devices_ = std::make_unique<TAudioDevices>(set, false);
    log = std::make_unique<TLoggingDevices>(*devices_);
    program_.devices.use = log.get();
}

void TPlayListWindowTest::OpenWindow(const TPlayList& list) {
    const std::filesystem::path file = dir_ / "list.plf";
    ASSERT_TRUE(SavePlayList(AppTestContext(), list, file));
    window_.reset();
    window_ = std::make_unique<TPlayListWindow>(*take_, QStringLiteral("Playlist - TAKE1"), program_.devices, 0,
                                                program_.playlistEvents, file);
    window_->resize(560, 280);
    window_->show();
}

std::vector<uint8_t> TPlayListWindowTest::FrameBytes(uint32_t from, uint32_t to) const {
    const std::vector<uint8_t> bytes = ReadFileBytes(take_->Store().Path());
    return {bytes.begin() + take_->FrameOffset(from), bytes.begin() + take_->FrameOffset(to)};
}

std::vector<std::string> TPlayListWindowTest::Lines() {
    std::vector<std::string> lines;
    for (int i = 0; i < window_->ListBox().count(); ++i) lines.push_back(window_->ListBox().LineText(i).toStdString());
    return lines;
}

void AddSegment(TPlayList& list, uint32_t from, uint32_t to, int16_t loops, int16_t volume, int16_t pan) {
    auto segment = std::make_unique<TSegment>(nullptr, nullptr, from, to);
    segment->SetLoops(loops);
    segment->SetVolume(volume);
    segment->SetPan(pan);
    list.InsertAt(std::move(segment), list.Count());
}

void AddPause(TPlayList& list, int32_t delay) { list.InsertAt(std::make_unique<TPause>(nullptr, delay), list.Count()); }

void AddKeyWait(TPlayList& list) { list.InsertAt(std::make_unique<TKeyWait>(), list.Count()); }

void After(int ms, std::function<void()> action) { QTimer::singleShot(ms, std::move(action)); }
