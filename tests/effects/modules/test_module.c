/* Modules that misbehave in one way each, for the host's tests; which way is
 * chosen by a compile definition:
 *   NO_INIT       exports no InitEffect
 *   NO_QUERY      exports InitEffect only
 *   NO_PROCESS    exports InitEffect and QueryBlockSize only
 *   STOP_AFTER=n  ProcessBlock returns 0 on its n-th call (and adds 1 to
 *                 every byte before that)
 *   LONG_NAME     writes 100 letters and no terminating zero as its name
 *   CRASH_AFTER=n, ABORT_AFTER=n, EXIT_AFTER=n, LOOP_AFTER=n
 *                 on its n-th ProcessBlock call crashes (SIGSEGV), aborts,
 *                 calls exit(0) or loops until it is killed
 *   CRASH_IN_INIT crashes in InitEffect
 * Every module but LONG_NAME names itself "Test module". */
#include <signal.h>
#include <stdlib.h>
#include <string.h>

#include "tamsora_efx.h"

static int gCalls;

#if defined(CRASH_AFTER)
#define FAULT_AFTER CRASH_AFTER
#define FAULT() raise(SIGSEGV)
#elif defined(ABORT_AFTER)
#define FAULT_AFTER ABORT_AFTER
#define FAULT() abort()
#elif defined(EXIT_AFTER)
#define FAULT_AFTER EXIT_AFTER
#define FAULT() exit(0)
#elif defined(LOOP_AFTER)
#define FAULT_AFTER LOOP_AFTER
#define FAULT()                         \
    for (volatile int spin = 1; spin;) { \
    }
#endif

#ifndef NO_INIT
int16_t InitEffect(uint16_t window, TEfxPcmFormat format, uint16_t channelSelection, char* name) {
    (void)window;
    (void)format;
    (void)channelSelection;
    gCalls = 0;
#ifdef CRASH_IN_INIT
    raise(SIGSEGV);
#endif
#ifdef LONG_NAME
    memset(name, 'n', EFX_NAME_BYTES);
#else
    strcpy(name, "Test module");
#endif
    return 1;
}
#endif

#ifndef NO_QUERY
int32_t QueryBlockSize(void) { return 100; }

#ifndef NO_PROCESS
int16_t ProcessBlock(void* block, int32_t bytes) {
    unsigned char* data = (unsigned char*)block;
    ++gCalls;
#ifdef FAULT_AFTER
    if (gCalls == FAULT_AFTER) FAULT();
#endif
#ifdef STOP_AFTER
    if (gCalls == STOP_AFTER) return 0;
#endif
    for (int32_t i = 0; i < bytes; ++i) ++data[i];
    return 1;
}
#endif
#endif
