#include "sample_transport.h"

#include <algorithm>
#include <array>
#include <new>

#include "app_context.h"
#include "level_meter.h"
#include "sample.h"
#include "wave_device.h"

namespace {

// Device error texts longer than this are cut before they are stored.
constexpr size_t kBufferErrorChars = 200;

// The data block and header of one device buffer, with the device's error
// text when preparing or queueing it failed (kept for inspection; the
// messages shown are the engine's own).
struct TDeviceBuffer {
    // The nothrow allocation turns a lack of memory into the error flag, which the start methods
    // test for each slot, so that they can undo a half-built transfer.
    explicit TDeviceBuffer(uint32_t bytes) : data(new (std::nothrow) uint8_t[bytes]) {
        header.data = data.get();
        header.bufferLength = bytes;
        if (!data) Fail("Not enough memory to create buffers.");
    }
    void Fail(const std::string& text) {
        error = true;
        errorText = text.substr(0, kBufferErrorChars);
    }
    // Passes a device result on as a success flag. A failure sticks: a later success does not
    // clear error or its text.
    bool Check(TWaveResult result) {
        if (result != kWaveOk) Fail(WaveErrorText(result));
        return result == kWaveOk;
    }

    // Owns the memory that header.data points to, so it has to outlive the device's use of the
    // header.
    std::unique_ptr<uint8_t[]> data;
    TWaveBufferHeader header;
    bool error = false;
    std::string errorText;
};

// Prepared for its input device when built.
struct TRecordBuffer : TDeviceBuffer {
    // The header is prepared only when there is memory behind it; either failure shows up in the
    // same error flag.
    TRecordBuffer(TWaveInDevice& device, uint32_t bytes) : TDeviceBuffer(bytes) {
        if (!error) Check(device.PrepareHeader(header));
    }
    // Hands the buffer to the device, both for the first filling of the ring and each time it goes
    // round again.
    bool Add(TWaveInDevice& device) { return Check(device.AddBuffer(header)); }
};

// Prepared anew for every write, with the length of what it holds.
struct TPlayBuffer : TDeviceBuffer {
    explicit TPlayBuffer(uint32_t bytes) : TDeviceBuffer(bytes) {}
    bool Write(TWaveOutDevice& device, uint32_t bytes) {
        // The length is set to the chunk before preparing, since the last chunk of a segment can
        // be shorter than the block. The prepared flag tells Release whether there is a header to
        // unprepare.
        header.bufferLength = bytes;
        prepared = Check(device.PrepareHeader(header));
        return prepared && Check(device.Write(header));
    }
    bool prepared = false;
};

}  // namespace

// The buffers are declared before the devices, so that a take destroyed in
// the middle of a transfer stops the device thread before the memory goes.
struct TSampleTransport::TParts {
    std::array<std::unique_ptr<TRecordBuffer>, kRecordBufferCount> recordBuffers;
    std::array<std::unique_ptr<TPlayBuffer>, kPlayBufferCount> playBuffers;
    std::unique_ptr<TWaveInDevice> input;
    std::unique_ptr<TWaveOutDevice> output;

    // Unprepares every buffer, closes the device, then frees the buffers: a
    // buffer a device still held goes only after the device thread is gone.
    void Release() {
        // Headers are unprepared while their device is still open. A start that failed halfway
        // leaves slots empty, hence the test of each pointer.
        for (auto& buffer : recordBuffers)
            if (buffer && input) input->UnprepareHeader(buffer->header);
        for (auto& buffer : playBuffers)
            if (buffer && buffer->prepared && output) output->UnprepareHeader(buffer->header);
        input.reset();
        output.reset();
        for (auto& buffer : recordBuffers) buffer.reset();
        for (auto& buffer : playBuffers) buffer.reset();
    }
};

// Defined here, where TParts is a complete type; the header only declares it.
void TSampleTransport::TPartsDeleter::operator()(TParts* parts) const { delete parts; }

TSampleTransport::~TSampleTransport() = default;

bool TSampleTransport::StartRecording(TWaveDeviceServices& devices, TWaveNotifySink& window, int inputDevice) {
    if (state_ != kTransportIdle) return false;
    if (!take_.Store().Open()) return false;
    recordFrom_ = take_.Mark().From();
    devices_ = &devices;
    recordedBytes_ = 0;
    recordBufferIndex_ = 0;
    recordStop_ = false;
    recordingError_.clear();
    finishReported_ = false;
    ++transferTag_;
    parts_.reset(new TParts);
    TParts& parts = *parts_;

    const auto fail = [&](const char* message) {
        parts.Release();
        parts_.reset();
        take_.Store().Close();
        take_.Services().ErrorBox(message, "");
        return false;
    };
    if (devices_->OpenInput(inputDevice, take_.Format(), window, transferTag_, parts.input) != kWaveOk)
        return fail("Cannot find any ready audio input devices capable of recording with the specified sample format.");
    for (auto& slot : parts.recordBuffers) {
        slot = std::make_unique<TRecordBuffer>(*parts.input, kRecordBufferBytes);
        const char* message = slot->error ? "Cannot initialize buffers." : nullptr;
        if (!message && !slot->Add(*parts.input)) message = "Cannot add buffers.";
        if (message) {
            parts.input->Reset();
            return fail(message);
        }
    }
    if (parts.input->Start() != kWaveOk) {
        parts.input->Reset();
        return fail("Cannot find any ready audio input devices capable of recording with the specified sample format.");
    }
    inputOpen_ = true;
    if (meter_) meter_->Start(take_.Format());
    take_.PushActivity(kActivityRecording);
    state_ = kTransportRecording;
    // What a crash leaves of a recording is worth keeping, as unsaved changes.
    take_.State().SetRunning("Recording");
    return true;
}

// Handles one returned buffer: writes it behind what is already recorded, meters it and queues it
// again. Once recordStop_ is set, the next notification closes the recording instead, and those
// after it fail the state test.
bool TSampleTransport::OnRecordBufferDone(uint32_t transfer) {
    if (transfer != transferTag_ || state_ != kTransportRecording) return false;
    if (recordStop_) {
        CloseRecording();
        const bool first = !finishReported_;
        finishReported_ = true;
        return first;
    }
    TParts& parts = *parts_;
    TRecordBuffer& buffer = *parts.recordBuffers[size_t(recordBufferIndex_)];
    // Computed in 64 bits so that a long recording cannot wrap before the limit is tested. With a
    // start at frame 1000, 4 bytes a frame and 64000 bytes recorded, the block goes to byte 68000
    // after the header.
    const uint64_t offset = uint64_t(recordFrom_) * take_.BlockAlign() + recordedBytes_ + kWaveHeaderBytes;
    // The header is taken off again because the limit applies to the sound data alone. The
    // narrowing casts to 32 bits below are reached only when this holds.
    const bool fits = offset + kRecordBufferBytes - kWaveHeaderBytes <= kMaxWaveDataBytes;
    if (fits && overwriteWatcher_) overwriteWatcher_(uint32_t(offset), kRecordBufferBytes);
    // A buffer that comes back while recording runs is written at full size; only StopRecording
    // looks at how much a buffer really holds.
    if (!fits || !take_.Store().WriteBlock(uint32_t(offset), buffer.data.get(), kRecordBufferBytes)) {
        parts.input->Reset();
        recordingError_ = fits ? "Cannot write to disk.  Disk is probably full." : kTakeTooLongMessage;
        recordStop_ = true;
        return false;
    }
    // Counted only after the write succeeded, so that RecordedEnd never includes a block that
    // failed.
    recordedBytes_ += kRecordBufferBytes;
    Meter(buffer.data.get(), kRecordBufferBytes, true);
    // Buffers are expected back in the order they were queued, so the index just walks the ring:
    // after 7 comes 0.
    recordBufferIndex_ = int16_t((recordBufferIndex_ + 1) % kRecordBufferCount);
    if (!buffer.Add(*parts.input)) {
        // The ring is one buffer short now and the order of the returns no
        // longer matches the index: end the recording with what is written.
        parts.input->Reset();
        recordingError_ = "Cannot add buffers.";
        recordStop_ = true;
    }
    return false;
}

// Stops the device and saves the partly filled buffer at the ring index. The recording stays open
// until OnRecordBufferDone sees recordStop_.
void TSampleTransport::StopRecording() {
    if (state_ != kTransportRecording || recordStop_) return;
    TParts& parts = *parts_;
    // The device has to stop filling the buffer before its byte count is read.
    parts.input->Reset();
    const TRecordBuffer& buffer = *parts.recordBuffers[size_t(recordBufferIndex_)];
    const uint32_t bytes = buffer.header.bytesRecorded;
    const uint64_t offset = uint64_t(recordFrom_) * take_.BlockAlign() + recordedBytes_ + kWaveHeaderBytes;
    if (bytes > 0) {
        const bool fits = offset + bytes - kWaveHeaderBytes <= kMaxWaveDataBytes;
        if (fits && overwriteWatcher_) overwriteWatcher_(uint32_t(offset), bytes);
        if (fits && take_.Store().WriteBlock(uint32_t(offset), buffer.data.get(), bytes)) {
            recordedBytes_ += bytes;
            Meter(buffer.data.get(), bytes, true);
        } else {
            // The stop goes ahead all the same; what was written earlier is kept and this text
            // tells why the end is lacking.
            recordingError_ = fits ? "Cannot write to disk.  Disk is probably full." : kTakeTooLongMessage;
        }
    }
    recordStop_ = true;
}

void TSampleTransport::CloseRecording() {
    if (!inputOpen_) return;
    parts_->Release();
    parts_.reset();
    state_ = kTransportIdle;
    take_.AdoptStoreLength();
    if (take_.Length() > 0) take_.SetEmpty(false);
    inputOpen_ = false;
    take_.Store().Close();
    take_.CompleteFileInPlace();
    take_.PopActivity();
    take_.SetModified(true);
    take_.State().SetRunning("");
}

uint32_t TSampleTransport::RecordedEnd() const {
    return uint32_t(std::min<uint64_t>(recordFrom_ + recordedBytes_ / take_.BlockAlign(), UINT32_MAX));
}

// Follows the device rather than the file, so it can run ahead of RecordedEnd, which counts only
// written buffers. With no input open it gives the marked start.
uint32_t TSampleTransport::RecordPosition() {
    if (!parts_ || !parts_->input) return take_.Mark().From();
    return parts_->input->Position() / take_.BlockAlign() + recordFrom_;
}

bool TSampleTransport::StartPlayback(TWaveDeviceServices& devices, TWaveNotifySink& window, int outputDevice,
                                     const uint32_t* starts, const uint32_t* ends, const int16_t* repeats,
                                     int16_t count) {
    if (state_ != kTransportIdle || take_.IsEmpty() || count <= 0) return false;
    if (!take_.Store().Open()) return false;
    // Segments are kept inside the take, so that every chunk lies in the file.
    segmentStarts_.assign(starts, starts + count);
    segmentEnds_.assign(ends, ends + count);
    segmentRepeats_.assign(repeats, repeats + count);
    for (int16_t i = 0; i < count; ++i) {
        segmentStarts_[size_t(i)] = std::min(segmentStarts_[size_t(i)], take_.Length());
        segmentEnds_[size_t(i)] = std::clamp(segmentEnds_[size_t(i)], segmentStarts_[size_t(i)], take_.Length());
    }
    ++transferTag_;
    parts_.reset(new TParts);
    TParts& parts = *parts_;
    devices_ = &devices;
    if (devices_->OpenOutput(outputDevice, take_.Format(), window, transferTag_, parts.output) != kWaveOk) {
        take_.Services().ErrorBox("Cannot find any ready audio output devices capable of playing this take.", "");
        parts_.reset();
        take_.Store().Close();
        return false;
    }
    outputDevice_ = outputDevice;
    if (devices_->GetOutputVolume(outputDevice, savedOutputVolume_) != kWaveOk) savedOutputVolume_ = kWaveFullVolume;
    if (take_.ChannelSelection() == 1) devices_->SetOutputVolume(outputDevice, savedOutputVolume_ & 0xFFFFu);
    if (take_.ChannelSelection() == 2) devices_->SetOutputVolume(outputDevice, savedOutputVolume_ & 0xFFFF0000u);

    if (meter_) meter_->Start(take_.Format());
    StartSegment(0);
    segmentBytesPlayed_ = 0;
    allQueued_ = false;
    queuedBuffers_ = 0;
    returnedBuffers_ = 0;
    for (auto& slot : parts.playBuffers) {
        slot = std::make_unique<TPlayBuffer>(kPlayBufferBytes);
        if (slot->error) {
            parts.Release();
            parts_.reset();
            devices_->SetOutputVolume(outputDevice_, savedOutputVolume_);
            take_.Services().ErrorBox("Not enough memory to allocate playback buffers", "");
            take_.Store().Close();
            return false;
        }
    }
    for (int slot = 0; slot < kPlayBufferCount && !allQueued_; ++slot)
        if (WriteNextChunk(slot)) ++queuedBuffers_;
    if (queuedBuffers_ == 0) {
        // Every write was refused: nothing will come back to close the playback.
        parts.Release();
        parts_.reset();
        devices_->SetOutputVolume(outputDevice_, savedOutputVolume_);
        take_.Store().Close();
        return false;
    }
    playBufferIndex_ = 0;
    take_.PushActivity(kActivityReading);
    state_ = kTransportPlaying;
    return true;
}

// Loads one segment, in frames, and starts its repeats afresh. Callers set segmentBytesPlayed_
// back to 0 themselves.
void TSampleTransport::StartSegment(int16_t segment) {
    segmentIndex_ = segment;
    repeatIndex_ = 0;
    repeatCount_ = segmentRepeats_[size_t(segment)];
    segmentStart_ = segmentStarts_[size_t(segment)];
    segmentLength_ = segmentEnds_[size_t(segment)] - segmentStart_;
}

// Reads the next chunk and moves the play state on to the next block, repeat or segment. A segment
// of 70000 bytes with 2 repeats gives 32000, 32000 and 6000, then the same three again. Repeat
// counts of 0 and 1 both play it once.
uint32_t TSampleTransport::NextChunk(uint8_t* buffer) {
    // Worked out before the state moves on, because the branches below may already switch to
    // another segment.
    const uint32_t offset = segmentStart_ * take_.BlockAlign() + segmentBytesPlayed_;
    const uint32_t segmentBytes = segmentLength_ * take_.BlockAlign();
    uint32_t chunk = kPlayBufferBytes;
    // A strict comparison, so a segment of exactly one block counts as its own last chunk and
    // leaves no empty one behind.
    if (segmentBytesPlayed_ + kPlayBufferBytes < segmentBytes) {
        segmentBytesPlayed_ += kPlayBufferBytes;
    } else {
        chunk = segmentBytes - segmentBytesPlayed_;
        if (repeatIndex_ < repeatCount_ - 1) {
            ++repeatIndex_;
            segmentBytesPlayed_ = 0;
        } else if (segmentIndex_ < int16_t(segmentStarts_.size()) - 1) {
            StartSegment(int16_t(segmentIndex_ + 1));
            segmentBytesPlayed_ = 0;
        } else {
            allQueued_ = true;
            segmentBytesPlayed_ += chunk;
            // Counting starts here: the buffers still with the device must all come back before
            // playback closes.
            returnedBuffers_ = 0;
        }
    }
    if (chunk > 0) take_.Store().ReadBlock(offset + kWaveHeaderBytes, buffer, chunk);
    return chunk;
}

// Fills the slot with the next chunk and writes it. A chunk the device
// refuses (an empty segment among them) is skipped for the one after it
// while there is one; false when the last chunk was refused.
bool TSampleTransport::WriteNextChunk(int slot) {
    TParts& parts = *parts_;
    TPlayBuffer& buffer = *parts.playBuffers[size_t(slot)];
    // The loop ends because each NextChunk call moves on, even past an empty segment, until it
    // sets allQueued_.
    for (;;) {
        const uint32_t bytes = NextChunk(buffer.data.get());
        if (buffer.Write(*parts.output, bytes)) {
            Meter(buffer.data.get(), bytes, false);
            return true;
        }
        if (allQueued_) return false;
    }
}

// While sound is left, the returned buffer is refilled and queued again. After that, returns are
// only counted, and the one that completes the count closes the playback.
bool TSampleTransport::OnPlayBufferDone(uint32_t transfer) {
    if (transfer != transferTag_ || state_ != kTransportPlaying) return false;
    if (allQueued_) {
        ++returnedBuffers_;
    } else if (!WriteNextChunk(playBufferIndex_)) {
        // The refused last chunk never comes back: one buffer fewer to wait for.
        --queuedBuffers_;
    }
    playBufferIndex_ = int16_t((playBufferIndex_ + 1) % kPlayBufferCount);
    if (allQueued_ && returnedBuffers_ >= queuedBuffers_) {
        ClosePlayback();
        return true;
    }
    return false;
}

// Setting allQueued_ makes OnPlayBufferDone count the buffers that come back instead of refilling
// them, so the last of them closes the playback.
void TSampleTransport::StopPlayback() {
    if (state_ != kTransportPlaying) return;
    parts_->output->Reset();
    allQueued_ = true;
}

// The services object is used here once more to restore the volume, so it has to live until
// playback has closed.
void TSampleTransport::ClosePlayback() {
    parts_->Release();
    parts_.reset();
    state_ = kTransportIdle;
    devices_->SetOutputVolume(outputDevice_, savedOutputVolume_);
    take_.Store().Close();
    take_.PopActivity();
}

void TSampleTransport::Meter(const uint8_t* data, uint32_t bytes, bool heard) {
    if (!meter_) return;
    meter_->Feed(data, bytes);
    if (heard) meter_->AdvanceAll();
}

// The start added is that of the segment NextChunk is reading from, which is where queueing has
// got to.
uint32_t TSampleTransport::PlayPosition(bool addSegmentStart) {
    const uint32_t start = addSegmentStart ? segmentStart_ : 0;
    if (!parts_ || !parts_->output) return start;
    return parts_->output->Position() / take_.BlockAlign() + start;
}

// Works because full blocks fill the ring evenly: at byte 70000 with 4 bytes a frame, 6000 bytes
// into the block is frame 1500.
uint32_t TSampleTransport::PlayBufferPosition() {
    if (!parts_ || !parts_->output) return 0;
    return parts_->output->Position() % kPlayBufferBytes / take_.BlockAlign();
}

// The pointer is good only until the transfer closes, which frees the buffers; with no output open
// it is null.
const uint8_t* TSampleTransport::PlayingBufferData() const {
    if (!parts_ || !parts_->output) return nullptr;
    return parts_->playBuffers[size_t(playBufferIndex_)]->data.get();
}
