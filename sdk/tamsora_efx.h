/* Tamsora external effect modules.
 *
 * A module is a shared object whose file name ends in ".EFX" and which
 * exports these three functions with C linkage. Tamsora calls InitEffect once,
 * then QueryBlockSize, then ProcessBlock for each whole block of the marked
 * range, in order, and unloads the module afterwards.
 *
 * Blocks hold the take's sample bytes exactly as its file stores them:
 * interleaved frames of 8-bit unsigned or 16-bit signed little-endian
 * samples, every channel included. Blocks are cut at byte offsets from the
 * start of the marked range, so a block starts on a frame boundary only when
 * the block size is a multiple of the block align. A final partial block is
 * not passed. Honouring the channel selection is the module's business. */
#ifndef TAMSORA_EFX_H
#define TAMSORA_EFX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The take's PCM format: the 16-byte body of a WAVE "fmt " chunk. */
typedef struct TEfxPcmFormat {
    uint16_t formatTag; /* 1 = PCM */
    uint16_t channels;  /* 1 or 2 */
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign; /* bytes per frame */
    uint16_t bitsPerSample; /* 8 or 16 */
} TEfxPcmFormat;

/* Size of the name buffer passed to InitEffect, terminating zero included. */
#define EFX_NAME_BYTES 80
/* QueryBlockSize's answer for blocks of 1024 bytes. */
#define EFX_DEFAULT_BLOCK_SIZE (-1)

/* window: the sample window that owns any dialog the module shows.
 * channelSelection: bit 0 left, bit 1 right.
 * name: EFX_NAME_BYTES bytes; on success the module writes its name (at most
 * 79 characters and a zero), which becomes the undo name and progress text.
 * Returns nonzero to go on, 0 when the user cancelled (no message is shown). */
typedef int16_t (*TEfxInitEffect)(uint16_t window, TEfxPcmFormat format, uint16_t channelSelection, char* name);
/* Bytes per block, or EFX_DEFAULT_BLOCK_SIZE. */
typedef int32_t (*TEfxQueryBlockSize)(void);
/* Transforms the block in place; returns 0 to stop the processing. */
typedef int16_t (*TEfxProcessBlock)(void* block, int32_t bytes);

#define EFX_EXPORT __attribute__((visibility("default")))

EFX_EXPORT int16_t InitEffect(uint16_t window, TEfxPcmFormat format, uint16_t channelSelection, char* name);
EFX_EXPORT int32_t QueryBlockSize(void);
EFX_EXPORT int16_t ProcessBlock(void* block, int32_t bytes);

#ifdef __cplusplus
}
#endif

#endif
