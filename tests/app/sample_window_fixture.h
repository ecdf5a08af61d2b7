#pragma once
#include <QImage>

#include <filesystem>
#include <memory>
#include <vector>

#include "app/sample_window.h"
#include "app_test_support.h"
#include "core/pcm_format.h"
#include "test_support.h"

// A sample window on its own (outside the frame) over a WAVE file the test
// wrote, shown at a client size, its waveform computed.
class TSampleWindowTest : public TAppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the samples into name and opens a window of client size width × height on it.
    TSampleWindow& Open(const TPcmFormat& format, const std::vector<int16_t>& samples, int width = 621,
                        int height = 300, const std::string& name = "take.wav");
    // Opens a window on a file that the test made, titled with its name unless title says otherwise.
    TSampleWindow& OpenFile(const std::filesystem::path& file, int width = 621, int height = 300,
                            const std::string& title = "");
    TSampleWindow& Window() { return *window_; }
    // Runs pending events and the waveform computation, then grabs the window.
    QImage Grab();
    // Every event already queued, then the waveform.
    void Settle();

    std::unique_ptr<TTempDir> dir_;
    std::unique_ptr<TSampleWindow> window_;
};

// Interleaved frames: channel 0 silent, channel 1 at full scale alternating
// every 50 frames, so each 100-frame block holds both extremes.
std::vector<int16_t> SilenceAndFullScale(uint32_t frames);
