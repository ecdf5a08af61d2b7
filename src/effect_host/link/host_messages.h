#pragma once
#include <cstdint>

// What the program asks of its effect host (tamsora-effect-host serve), one
// request at a time; the host answers each with one kHostReply message. The
// sample blocks travel through the shared memory block (fd 4 of the host),
// mapped by kMapShared with the size the program gave it.
enum THostRequest : uint32_t {
    // u64 bytes. Reply: u32 1 when mapped.
    kMapShared = 1,
    // Str path, u32 formatTag channels samplesPerSec avgBytesPerSec blockAlign
    // bitsPerSample, u32 channelSelection, u32 window. Reply: u32 TModuleLoad,
    // Str name.
    kLoadModule = 2,
    // Reply: u32 TModuleBlocks, i32 QueryBlockSize's answer.
    kModuleBlocks = 3,
    // u32 count, u32 block bytes: blocks back to back from the start of the
    // shared block. Reply: u32 blocks processed, u32 1 when the module asked
    // to stop (the block it refused is not among those processed).
    kProcessBlocks = 4,
    // u32 TPluginKind, Str id, Str location, u32 descriptor index, f64 rate,
    // u32 instances, u32 control count, then per control u32 port index and
    // f32 value. Reply: u32 1 when running, Str why not, u32 audio inputs,
    // u32 audio outputs. Replaces the plug-in opened before, if any.
    kOpenPlugin = 5,
    // u32 blocks (1 … kPluginExchangeBlocks): runs that many blocks of
    // kPluginBlockFrames frames of every instance, one after the other. The
    // shared block holds one buffer of kPluginExchangeFrames floats per
    // instance and port (instance-major) for the inputs, then as many for the
    // outputs. Reply: f32 the latency, in frames, that the plug-in reported
    // after the last of these blocks.
    kRunPlugin = 6,
    // Deactivates and activates again every instance of the open plug-in
    // (opens it again when it has no activation), which then starts from
    // its initial state, as if just opened. Reply: u32 1 when a plug-in is
    // open.
    kRestartPlugin = 7,
};
constexpr uint32_t kHostReply = 0x100;

enum class TModuleLoad : uint32_t { Loaded, CannotLoad, NoInit, Declined };
enum class TModuleBlocks : uint32_t { Ready, NoQuery, NoProcess };

// Frames per plug-in run: a power of two, the fixed, nominal and greatest
// block length the host announces.
constexpr uint32_t kPluginBlockFrames = 4096;
// Blocks that travel in one exchange, and their frames: about six seconds
// at 44.1 kHz, so that a run makes few round trips.
constexpr uint32_t kPluginExchangeBlocks = 64;
constexpr uint32_t kPluginExchangeFrames = kPluginExchangeBlocks * kPluginBlockFrames;

// The inherited descriptors of the serving host.
constexpr int kHostSocketFd = 3;
constexpr int kHostSharedFd = 4;
