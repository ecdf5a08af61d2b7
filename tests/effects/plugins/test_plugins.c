/* Plug-ins that misbehave, for the effect host's tests: one library that is
 * both a LADSPA library and the binary of an LV2 bundle.
 *   LADSPA tamsora_test_crash   one channel; run() crashes (SIGSEGV)
 *   LADSPA tamsora_test_loop    one channel; run() loops until it is killed
 *   LADSPA tamsora_test_spread  one input, two outputs: never offered
 *   LADSPA tamsora_test_echo    one channel; gives each frame's input one
 *                               frame later; has no activation, so only a
 *                               new instance starts again from silence
 *   LV2 urn:tamsora:test:crash          one channel; run() crashes
 *   LV2 urn:tamsora:test:needs-feature  one channel, copies; requires a
 *                                       host feature no host gives
 *   LV2 urn:tamsora:test:late-latency   one channel; delays by its "delay"
 *                                       control (at most 65535 frames) and
 *                                       reports that as its latency, but only
 *                                       from its second run on; two more
 *                                       controls that it does not use
 *   LV2 urn:tamsora:test:refuses        gives no instance; its name holds a
 *                                       terminal escape */
#include <ladspa.h>
#include <lv2/core/lv2.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
    float* in;
    float* out;
    float* out2;
    float last; /* the echo's previous input */
} TPorts;

static void Crash(TPorts* ports, unsigned long frames) {
    (void)ports;
    (void)frames;
    /* raise signals the calling thread. Under the default action the process ends here, before any
       output is written. */
    raise(SIGSEGV);
}

static void Loop(TPorts* ports, unsigned long frames) {
    (void)ports;
    (void)frames;
    /* Reading a volatile counts as a side effect, so the compiler may neither drop the loop nor
       assume that it ends. */
    for (volatile int spin = 1; spin;) {
    }
}

static void Copy(TPorts* ports, unsigned long frames) {
    memcpy(ports->out, ports->in, frames * sizeof(float));
    /* out2 is still null from calloc unless the host has connected a third port, so one-output
       plug-ins skip this copy. */
    if (ports->out2) memcpy(ports->out2, ports->in, frames * sizeof(float));
}

/* The numbers follow the order of kOneKinds: 0 is the input, 1 the first output. Anything higher
   lands in out2. */
static void Connect(TPorts* ports, unsigned long port, float* data) {
    if (port == 0) ports->in = data;
    else if (port == 1) ports->out = data;
    else ports->out2 = data;
}

/* LADSPA */

static LADSPA_Handle LadspaInstantiate(const LADSPA_Descriptor* d, unsigned long rate) {
    (void)d;
    (void)rate;
    return calloc(1, sizeof(TPorts));
}
static void LadspaConnect(LADSPA_Handle h, unsigned long port, LADSPA_Data* data) { Connect(h, port, data); }
static void LadspaCrash(LADSPA_Handle h, unsigned long frames) { Crash(h, frames); }
static void LadspaLoop(LADSPA_Handle h, unsigned long frames) { Loop(h, frames); }
static void LadspaCopy(LADSPA_Handle h, unsigned long frames) { Copy(h, frames); }
static void LadspaEcho(LADSPA_Handle h, unsigned long frames) {
    TPorts* ports = h;
    for (unsigned long i = 0; i < frames; ++i) {
        const float x = ports->in[i];
        ports->out[i] = ports->last;
        ports->last = x;
    }
}
static void LadspaCleanup(LADSPA_Handle h) { free(h); }

/* Every LADSPA entry shares these three ports. A port count of 2 hides the last one from the host. */
static const LADSPA_PortDescriptor kOneKinds[] = {LADSPA_PORT_INPUT | LADSPA_PORT_AUDIO,
                                                 LADSPA_PORT_OUTPUT | LADSPA_PORT_AUDIO,
                                                 LADSPA_PORT_OUTPUT | LADSPA_PORT_AUDIO};
static const char* const kOneNames[] = {"In", "Out", "Out 2"};
/* Static storage is zeroed, and a zero hint descriptor means that the port has no bounds or
   default. */
static const LADSPA_PortRangeHint kNoHints[3];

/* The values are positional and must keep the field order of LADSPA_Descriptor. The NULLs around
   run stand for activate, run_adding, set_run_adding_gain and deactivate, all optional. */
#define LADSPA_TEST(id, label, name, ports, run)                                                          \
    {id,   label,         LADSPA_PROPERTY_HARD_RT_CAPABLE, name, "Tamsora tests", "None", ports, kOneKinds, \
     kOneNames, kNoHints, NULL, LadspaInstantiate, LadspaConnect, NULL, run, NULL, NULL, NULL, LadspaCleanup}

static const LADSPA_Descriptor kLadspa[] = {
    LADSPA_TEST(4900001, "tamsora_test_crash", "Tamsora test crash", 2, LadspaCrash),
    LADSPA_TEST(4900002, "tamsora_test_loop", "Tamsora test loop", 2, LadspaLoop),
    LADSPA_TEST(4900003, "tamsora_test_spread", "Tamsora test spread", 3, LadspaCopy),
    LADSPA_TEST(4900004, "tamsora_test_echo", "Tamsora test echo", 2, LadspaEcho),
};

const LADSPA_Descriptor* ladspa_descriptor(unsigned long index) {
    /* A host counts up from 0 until it gets NULL; with three entries, index 3 ends the list. */
    return index < sizeof kLadspa / sizeof kLadspa[0] ? &kLadspa[index] : NULL;
}

/* LV2 */

static LV2_Handle Lv2Instantiate(const LV2_Descriptor* d, double rate, const char* bundle,
                                 const LV2_Feature* const* features) {
    (void)d;
    (void)rate;
    (void)bundle;
    (void)features;
    return calloc(1, sizeof(TPorts));
}
static void Lv2Connect(LV2_Handle h, uint32_t port, void* data) { Connect(h, port, data); }
static void Lv2Crash(LV2_Handle h, uint32_t frames) { Crash(h, frames); }
static void Lv2Copy(LV2_Handle h, uint32_t frames) { Copy(h, frames); }
static void Lv2Cleanup(LV2_Handle h) { free(h); }

enum { kRing = 65536 };

typedef struct {
    float* in;
    float* out;
    const float* delay;
    float* latency;
    float ring[kRing];
    unsigned at;
    unsigned runs;
} TLate;

static LV2_Handle LateInstantiate(const LV2_Descriptor* d, double rate, const char* bundle,
                                  const LV2_Feature* const* features) {
    (void)d;
    (void)rate;
    (void)bundle;
    (void)features;
    return calloc(1, sizeof(TLate));
}
static void LateConnect(LV2_Handle h, uint32_t port, void* data) {
    TLate* late = h;
    if (port == 0) late->in = data;
    else if (port == 1) late->out = data;
    else if (port == 2) late->delay = data;
    else if (port == 3) late->latency = data;
}
static void LateRun(LV2_Handle h, uint32_t frames) {
    TLate* late = h;
    const float delay = *late->delay;
    const unsigned n = delay < 0 ? 0 : delay > kRing - 1 ? kRing - 1 : (unsigned)delay;
    for (uint32_t i = 0; i < frames; ++i) {
        late->ring[late->at] = late->in[i];
        late->out[i] = late->ring[(late->at - n) & (kRing - 1)];
        late->at = (late->at + 1) & (kRing - 1);
    }
    *late->latency = late->runs++ ? delay : 0;
}

static LV2_Handle RefusingInstantiate(const LV2_Descriptor* d, double rate, const char* bundle,
                                      const LV2_Feature* const* features) {
    (void)d;
    (void)rate;
    (void)bundle;
    (void)features;
    return NULL;
}

static const LV2_Descriptor kLv2[] = {
    {"urn:tamsora:test:crash", Lv2Instantiate, Lv2Connect, NULL, Lv2Crash, NULL, Lv2Cleanup, NULL},
    {"urn:tamsora:test:needs-feature", Lv2Instantiate, Lv2Connect, NULL, Lv2Copy, NULL, Lv2Cleanup, NULL},
    {"urn:tamsora:test:late-latency", LateInstantiate, LateConnect, NULL, LateRun, NULL, Lv2Cleanup, NULL},
    {"urn:tamsora:test:refuses", RefusingInstantiate, Lv2Connect, NULL, Lv2Copy, NULL, Lv2Cleanup, NULL},
};

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index < sizeof kLv2 / sizeof kLv2[0] ? &kLv2[index] : NULL;
}
