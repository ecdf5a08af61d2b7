/* An LV2 plug-in whose instantiate never returns, in a bundle of its own
 * (tamsora-test-hang.lv2) that no scan of the tests looks into. */
#include <lv2/core/lv2.h>
#include <stddef.h>

static LV2_Handle Instantiate(const LV2_Descriptor* d, double rate, const char* bundle,
                              const LV2_Feature* const* features) {
    (void)d;
    (void)rate;
    (void)bundle;
    (void)features;
    for (volatile int spin = 1; spin;) {
    }
    return NULL;
}
static void Connect(LV2_Handle h, uint32_t port, void* data) {
    (void)h;
    (void)port;
    (void)data;
}
static void Run(LV2_Handle h, uint32_t frames) {
    (void)h;
    (void)frames;
}
static void Cleanup(LV2_Handle h) { (void)h; }

static const LV2_Descriptor kStartLoop = {"urn:tamsora:test:start-loop", Instantiate, Connect, NULL, Run, NULL,
                                          Cleanup, NULL};

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) { return index == 0 ? &kStartLoop : NULL; }
