/* A module whose set-up the user cancels: InitEffect returns 0, so Tamsora
 * stores no undo data and changes nothing. */
#include "tamsora_efx.h"

int16_t InitEffect(uint16_t window, TEfxPcmFormat format, uint16_t channelSelection, char* name) {
    (void)window;
    (void)format;
    (void)channelSelection;
    (void)name;
    return 0;
}

int32_t QueryBlockSize(void) { return EFX_DEFAULT_BLOCK_SIZE; }

int16_t ProcessBlock(void* block, int32_t bytes) {
    (void)block;
    (void)bytes;
    return 1;
}
