// The device list, the virtual devices and the software volume.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/software_volume.h"
#include "audio_test_support.h"

namespace {

// Checks the numbering and naming of devices, the volume kept for each output, the arithmetic that
// scales samples by a volume, and the tone a virtual input generates. The list and volume tests
// only query and set; the tone test makes a whole recording, with the test itself delivering the
// device's notifications to the take.
TEST(DeviceList, VirtualDevicesFollowTheRealOnesWithTheirNames) {
    TTempDir dir;
    TAudioDevices devices(TVirtualDeviceSet::Standard(dir / "in.wav", dir / "out.wav"), true);
    // The real devices vary with the machine, so each virtual number below is an offset from these
    // counts.
    const int realIn = devices.RealInputCount(), realOut = devices.RealOutputCount();
    EXPECT_EQ(devices.InputDeviceCount(), realIn + 2);
    EXPECT_EQ(devices.OutputDeviceCount(), realOut + 2);
    EXPECT_EQ(devices.InputDeviceName(realIn), "Virtual input: tone 1 kHz");
    EXPECT_EQ(devices.InputDeviceName(realIn + 1), "Virtual input: file in.wav");
    EXPECT_EQ(devices.OutputDeviceName(realOut), "Virtual output: discard");
    EXPECT_EQ(devices.OutputDeviceName(realOut + 1), "Virtual output: file out.wav");
    // Numbers past the end or below zero give an empty name.
    EXPECT_EQ(devices.InputDeviceName(realIn + 2), "");
    EXPECT_EQ(devices.OutputDeviceName(-1), "");
    for (int i = 0; i < realIn; ++i) EXPECT_NE(devices.InputDeviceName(i).rfind("Virtual", 0), 0u);
    TVirtualInput tone;
    // Below 1000 Hz the name is in Hz; the 1000 Hz tone above is named in kHz.
    tone.frequency = 440;
    EXPECT_EQ(tone.Name(), "Virtual input: tone 440 Hz");
}

TEST(DeviceList, AMachineWithoutDevicesHasNone) {
    TNoWaveDevices none;
    EXPECT_EQ(none.InputDeviceCount(), 0);
    EXPECT_EQ(none.OutputDeviceCount(), 0);
    uint32_t volume = 0;
    EXPECT_NE(none.GetOutputVolume(0, volume), kWaveOk);
}

TEST(DeviceList, VolumesAreKeptPerOutputDevice) {
    TAudioDevices devices(TVirtualDeviceSet::Standard("", "out.wav"), false);
    uint32_t volume = 0;
    ASSERT_EQ(devices.GetOutputVolume(0, volume), kWaveOk);
    EXPECT_EQ(volume, kWaveFullVolume);
    // Different words for left and right show that the two are not swapped; device 0 must keep its
    // full volume.
    ASSERT_EQ(devices.SetOutputVolume(1, MakeVolume(0x1234, 0xABCD)), kWaveOk);
    devices.GetOutputVolume(1, volume);
    EXPECT_EQ(LeftVolume(volume), 0x1234);
    EXPECT_EQ(RightVolume(volume), 0xABCD);
    devices.GetOutputVolume(0, volume);
    EXPECT_EQ(volume, kWaveFullVolume);
    EXPECT_EQ(devices.SetOutputVolume(2, 0), kWaveErrorBadDevice);
}

TEST(SoftwareVolume, ScalesEachChannelByItsWord) {
    const TPcmFormat stereo16 = TPcmFormat::Make(8000, 16, 2);
    uint8_t data[8];
    PutLe16(data, uint16_t(int16_t(-32768)));
    PutLe16(data + 2, 32767);
    PutLe16(data + 4, 1000);
    PutLe16(data + 6, uint16_t(int16_t(-1000)));
    // Samples alternate left and right, so the two frames test both words: left is scaled by 32768
    // / 65535, about half, and right by 0. For 1000 that gives 500.007, cut to 500.
    ApplyVolume(stereo16, MakeVolume(0x8000, 0), data, sizeof data);
    EXPECT_EQ(int16_t(GetLe16(data)), -16384);  // -32768 × 32768 / 65535, toward zero
    EXPECT_EQ(int16_t(GetLe16(data + 2)), 0);
    EXPECT_EQ(int16_t(GetLe16(data + 4)), 500);
    EXPECT_EQ(int16_t(GetLe16(data + 6)), 0);

    const TPcmFormat mono8 = TPcmFormat::Make(8000, 8, 1);
    uint8_t bytes[] = {0, 128, 255, 200};
    // 8-bit samples are unsigned around 128, so scaling acts on the distance from 128: 255 is 127
    // above, 63.5 is cut to 63, and 128 is added back. Mono uses the left word; the right word of
    // 0 has no effect.
    ApplyVolume(mono8, MakeVolume(0x8000, 0), bytes, sizeof bytes);
    EXPECT_EQ(bytes[0], 64);   // -128 → -64
    EXPECT_EQ(bytes[1], 128);  // silence stays silence
    EXPECT_EQ(bytes[2], 191);  // 127 → 63
    EXPECT_EQ(bytes[3], 164);  // 72 → 36

    uint8_t full[] = {1, 2, 3, 250};
    // Full volume must be the exact identity, with no rounding.
    ApplyVolume(stereo16, kWaveFullVolume, full, sizeof full);
    EXPECT_EQ(std::vector<uint8_t>(full, full + 4), (std::vector<uint8_t>{1, 2, 3, 250}));
}

class ToneTest : public TVirtualDeviceTest {};

TEST_F(ToneTest, ToneInputGivesItsFrequencyAtHalfScale) {
    TVirtualDeviceSet set;
    set.inputs.push_back({TVirtualInput::TKind::Tone, 1000, {}, 44100});
    Install(set);
    const TPcmFormat format = TPcmFormat::Make(44100, 16, 2);
    auto take = EmptyTake(format);
    ASSERT_TRUE(take->Transport().StartRecording(*devices, queue, 0));
    // Stopping earlier would cut the take short of the 44100 frames checked below.
    ASSERT_TRUE(WaitForRecordPosition(*take, 44100));
    for (int i = 0; i < 5; ++i) {
        bool finished = true;
        ASSERT_TRUE(DeliverOne(queue, *take, finished));
    }
    take->Transport().StopRecording();
    // After the five buffers delivered above, the stop leaves one last notification, which ends
    // the transfer.
    ASSERT_EQ(DeliverUntilFinished(queue, *take), 1);
    ASSERT_EQ(take->Length(), 44100u);
    const std::vector<int16_t> samples = TakeSamples(*take);
    int peak = 0, rising = 0;
    // The loop stops one frame early because the crossing test reads the next frame.
    for (size_t f = 0; f + 1 < samples.size() / 2; ++f) {
        ASSERT_EQ(samples[2 * f], samples[2 * f + 1]);
        peak = std::max(peak, std::abs(int(samples[2 * f])));
        if (samples[2 * f] < 0 && samples[2 * f + 2] >= 0) ++rising;
    }
    EXPECT_NEAR(peak, kVirtualToneAmplitude, 2);
    // One second of 1000 Hz rises through zero 1000 times; a crossing at either edge may be lost.
    EXPECT_NEAR(rising, 1000, 1);
}

}  // namespace
