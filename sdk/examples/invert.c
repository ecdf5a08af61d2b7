/* Inverts the selected channels (each sample v becomes -v - 1, the one's
 * complement, which needs no clamping and works byte by byte, so blocks may
 * start anywhere inside a frame). The block size comes from the environment
 * variable INVERT_EFX_BLOCK_SIZE, default EFX_DEFAULT_BLOCK_SIZE. */
#include <stdlib.h>
#include <string.h>

#include "tamsora_efx.h"

static TEfxPcmFormat gFormat;
static uint16_t gSelection;
static uint32_t gFrameByte; /* position of the next byte within its frame */

int16_t InitEffect(uint16_t window, TEfxPcmFormat format, uint16_t channelSelection, char* name) {
    (void)window;
    if (format.blockAlign == 0 || format.channels == 0) return 0;
    gFormat = format;
    gSelection = channelSelection;
    gFrameByte = 0;
    strcpy(name, "Invert");
    return 1;
}

int32_t QueryBlockSize(void) {
    const char* size = getenv("INVERT_EFX_BLOCK_SIZE");
    return size ? (int32_t)atol(size) : EFX_DEFAULT_BLOCK_SIZE;
}

int16_t ProcessBlock(void* block, int32_t bytes) {
    unsigned char* data = (unsigned char*)block;
    const uint32_t bytesPerSample = gFormat.blockAlign / gFormat.channels;
    for (int32_t i = 0; i < bytes; ++i) {
        const uint32_t channel = gFrameByte / bytesPerSample;
        if (gSelection & (1u << channel)) data[i] = (unsigned char)~data[i];
        if (++gFrameByte == gFormat.blockAlign) gFrameByte = 0;
    }
    return 1;
}
