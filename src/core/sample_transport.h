#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TLevelMeter;
class TSample;
class TWaveDeviceServices;
class TWaveNotifySink;

// Transport states.
enum : int16_t { kTransportIdle = 0, kTransportPlaying = 1, kTransportRecording = 2 };

// Recording into and playing from one take's file through the wave devices,
// with a fixed ring of buffers in each direction.
class TSampleTransport {
public:
    static constexpr uint32_t kRecordBufferBytes = 32000;
    static constexpr int kRecordBufferCount = 8;
    static constexpr uint32_t kPlayBufferBytes = 32000;
    static constexpr int kPlayBufferCount = 4;

    explicit TSampleTransport(TSample& take) : take_(take) {}
    ~TSampleTransport();
    TSampleTransport(const TSampleTransport&) = delete;
    TSampleTransport& operator=(const TSampleTransport&) = delete;

    int16_t State() const { return state_; }
    void SetState(int16_t state) { state_ = state; }

    // The devices post their notifications to window from their own threads;
    // the window's owner calls OnRecordBufferDone or OnPlayBufferDone on the
    // take's thread with each notification's transfer tag. A tag other than
    // the running transfer's is a late notification and is ignored. The
    // devices serve the whole transfer.
    bool StartRecording(TWaveDeviceServices& devices, TWaveNotifySink& window, int inputDevice);
    // True exactly once, when the recording has finished and been closed.
    bool OnRecordBufferDone(uint32_t transfer);
    void StopRecording();
    uint32_t RecordPosition();
    // The frame after the last one the recording has written so far.
    uint32_t RecordedEnd() const;
    // ends are exclusive frames; the lists are copied, each segment kept inside the take.
    bool StartPlayback(TWaveDeviceServices& devices, TWaveNotifySink& window, int outputDevice,
                       const uint32_t* starts, const uint32_t* ends, const int16_t* repeats, int16_t count);
    // True when the playback has finished and been closed.
    bool OnPlayBufferDone(uint32_t transfer);
    void StopPlayback();
    uint32_t PlayPosition(bool addSegmentStart);
    // Frame offset inside the play buffer now playing, whose data
    // PlayingBufferData gives (the realtime analyzer reads both).
    uint32_t PlayBufferPosition();
    const uint8_t* PlayingBufferData() const;
    // Empty, or why the last recording stopped by itself.
    const std::string& RecordingError() const { return recordingError_; }
    // The tag of the running (or last) transfer.
    uint32_t TransferTag() const { return transferTag_; }
    // Told of bytes [offset, offset + count) of the take's file just before
    // a recording writes over them.
    using TOverwriteWatcher = std::function<void(uint32_t offset, uint32_t count)>;
    void SetOverwriteWatcher(TOverwriteWatcher watcher) { overwriteWatcher_ = std::move(watcher); }
    // The meter that gets every buffer a transfer moves (null: none): a
    // recorded buffer once written and counted as heard at once, a played
    // one once the device took it (the owner advances it to PlayPosition).
    // Each transfer starts it anew.
    void SetMeter(TLevelMeter* meter) { meter_ = meter; }

private:
    struct TParts;  // the open device and the buffer objects of one transfer
    struct TPartsDeleter {
        void operator()(TParts* parts) const;
    };
    void CloseRecording();
    void ClosePlayback();
    void StartSegment(int16_t segment);
    uint32_t NextChunk(uint8_t* buffer);
    bool WriteNextChunk(int slot);

    void Meter(const uint8_t* data, uint32_t bytes, bool heard);

    TSample& take_;
    TLevelMeter* meter_ = nullptr;
    int16_t state_ = kTransportIdle;
    TWaveDeviceServices* devices_ = nullptr;  // of the running transfer
    std::unique_ptr<TParts, TPartsDeleter> parts_;
    uint32_t transferTag_ = 0;
    uint32_t recordFrom_ = 0;  // the marked start when the recording began
    uint32_t recordedBytes_ = 0;
    int16_t recordBufferIndex_ = 0;
    bool recordStop_ = false;
    bool inputOpen_ = false;
    bool finishReported_ = false;
    std::string recordingError_;
    TOverwriteWatcher overwriteWatcher_;
    int outputDevice_ = 0;
    uint32_t savedOutputVolume_ = 0;
    std::vector<uint32_t> segmentStarts_;
    std::vector<uint32_t> segmentEnds_;
    std::vector<int16_t> segmentRepeats_;
    int16_t segmentIndex_ = 0;
    int16_t repeatIndex_ = 0;
    int16_t repeatCount_ = 0;
    uint32_t segmentStart_ = 0;
    uint32_t segmentLength_ = 0;
    uint32_t segmentBytesPlayed_ = 0;
    bool allQueued_ = false;
    int16_t queuedBuffers_ = 0;
    int16_t returnedBuffers_ = 0;
    int16_t playBufferIndex_ = 0;
};
