/* An LV2 plug-in whose library needs a function that no library gives: it
 * cannot be loaded at all (the way a plug-in built against a missing
 * library fails). */
#include <lv2/core/lv2.h>
#include <stddef.h>

void tamsora_test_missing_function(void);

static LV2_Handle Instantiate(const LV2_Descriptor* d, double rate, const char* bundle,
                              const LV2_Feature* const* features) {
    (void)d;
    (void)rate;
    (void)bundle;
    (void)features;
    tamsora_test_missing_function();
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

static const LV2_Descriptor kUnlinked = {"urn:tamsora:test:unlinked", Instantiate, Connect, NULL, Run, NULL, Cleanup,
                                         NULL};

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) { return index == 0 ? &kUnlinked : NULL; }
