/*
 * Gives the input and output wave devices one shared set of rules for preparing and releasing
 * buffers, and turns result codes into message text. A buffer's state is kept in its flags, so
 * preparing and releasing only change bits and allocate nothing.
 */
#include "wave_device.h"

namespace {

TWaveResult Prepare(TWaveBufferHeader& header) {
    if (!header.data || header.bufferLength == 0) return kWaveErrorInvalidHandle;
    // Clearing the done flag lets a buffer that has already been through the device be prepared
    // for another round.
    header.flags = (header.flags | kWaveHeaderPrepared) & ~kWaveHeaderDone;
    return kWaveOk;
}

TWaveResult Unprepare(TWaveBufferHeader& header) {
    // A queued buffer is refused with its flags untouched, so the caller can try again once it has
    // left the queue.
    if (header.flags & kWaveHeaderQueued) return kWaveErrorStillPlaying;
    header.flags &= ~kWaveHeaderPrepared;
    return kWaveOk;
}

}  // namespace

std::string WaveErrorText(TWaveResult result) {
    switch (result) {
    case kWaveOk: return "The operation succeeded.";
    case kWaveErrorBadDevice: return "The device number is out of range.";
    case kWaveErrorInvalidHandle: return "The buffer or device is not valid.";
    case kWaveErrorNoMemory: return "Not enough memory for the device.";
    case kWaveErrorBadFormat: return "The device cannot use this sample format.";
    case kWaveErrorStillPlaying: return "The buffer is still queued on the device.";
    case kWaveErrorUnprepared: return "The buffer has not been prepared.";
    default: return "The device reported an error.";
    }
}

TWaveResult TWaveInDevice::PrepareHeader(TWaveBufferHeader& header) { return Prepare(header); }
TWaveResult TWaveInDevice::UnprepareHeader(TWaveBufferHeader& header) { return Unprepare(header); }
TWaveResult TWaveOutDevice::PrepareHeader(TWaveBufferHeader& header) { return Prepare(header); }
TWaveResult TWaveOutDevice::UnprepareHeader(TWaveBufferHeader& header) { return Unprepare(header); }

