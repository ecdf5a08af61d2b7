#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "audio/audio_devices.h"
#include "core/wave_device.h"
#include "playlist/playlist.h"
#include "ui/playlist/playlist_window.h"
#include "test_support.h"

// Device services that pass everything on to inner and keep a log: the
// bytes written to each opening of an output device, in order, and every
// output volume set.
class TLoggingDevices : public TWaveDeviceServices {
public:
    explicit TLoggingDevices(TWaveDeviceServices& inner) : inner_(inner) {}
    std::vector<std::vector<uint8_t>> openings;
    std::vector<uint32_t> volumes;

    int InputDeviceCount() override { return inner_.InputDeviceCount(); }
    int OutputDeviceCount() override { return inner_.OutputDeviceCount(); }
    std::string InputDeviceName(int device) override { return inner_.InputDeviceName(device); }
    std::string OutputDeviceName(int device) override { return inner_.OutputDeviceName(device); }
    TWaveResult OpenInput(int device, const TPcmFormat& format, TWaveNotifySink& sink, uint32_t transfer,
                          std::unique_ptr<TWaveInDevice>& opened) override {
        return inner_.OpenInput(device, format, sink, transfer, opened);
    }
    TWaveResult OpenOutput(int device, const TPcmFormat& format, TWaveNotifySink& sink, uint32_t transfer,
                           std::unique_ptr<TWaveOutDevice>& opened) override;
    TWaveResult GetOutputVolume(int device, uint32_t& volume) override { return inner_.GetOutputVolume(device, volume); }
    TWaveResult SetOutputVolume(int device, uint32_t volume) override {
        volumes.push_back(volume);
        return inner_.SetOutputVolume(device, volume);
    }

private:
    TWaveDeviceServices& inner_;
};

// A stereo 16-bit 8000 Hz take whose frame f holds f in the left channel and
// −f in the right (both wrap at 16 bits), a playlist window on it and
// virtual output device 0 writing to out.wav, logged.
class TPlayListWindowTest : public TAppTest {
protected:
    static constexpr uint32_t kRate = 8000;

    void SetUp() override;
    void TearDown() override;

    // realTime: the output plays at the take's rate; else as fast as it can.
    void InstallDevices(bool realTime);
    // A window over the list, saved to a playlist file and loaded.
    void OpenWindow(const TPlayList& list);
    TPlayListWindow& Window() { return *window_; }
    TSample& Take() { return *take_; }
    std::filesystem::path OutputFile() const { return dir_ / "out.wav"; }
    const std::filesystem::path& Dir() const { return dir_.Path(); }
    // The bytes of frames [from, to) of the take.
    std::vector<uint8_t> FrameBytes(uint32_t from, uint32_t to) const;
    // The list lines, the empty last one included.
    std::vector<std::string> Lines();

    std::unique_ptr<TLoggingDevices> log;

private:
    TTempDir dir_;
    std::unique_ptr<TSample> take_;
    std::unique_ptr<TAudioDevices> devices_;
    std::unique_ptr<TPlayListWindow> window_;
};

void AddSegment(TPlayList& list, uint32_t from, uint32_t to, int16_t loops = 1, int16_t volume = 100, int16_t pan = 50);
void AddPause(TPlayList& list, int32_t delay);
void AddKeyWait(TPlayList& list);

// Runs action after ms milliseconds of the event loop.
void After(int ms, std::function<void()> action);
