// Writes the seeds of the fuzz targets whose files the program itself writes,
// each made by the program's own writer, into directory/state (take state
// files), directory/plugins (plug-in lists as the scan prints them),
// directory/cache (plug-in caches) and directory/wire (streams of host
// messages).
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "core/take_state.h"
#include "effect_host/link/host_messages.h"
#include "effect_host/link/host_wire.h"
#include "effects/plugin_catalog.h"
#include "fuzz_support.h"

namespace fs = std::filesystem;

namespace {

TTakeStateData::TUndo Record(const char* name, int16_t channel, const char* file, bool complete) {
    TTakeStateData::TUndo undo;
    TUndoRecord& r = undo.record;
    r.name = name;
    r.channel = channel;
    r.from = 100;
    r.spanNow = 50;
    r.spanBack = 70;
    r.lengthNow = 44100;
    r.lengthBack = 44120;
    r.silenceBack = 3;
    r.emptyBack = channel == 1;
    r.inPlace = channel == 0;
    r.markBack = {100, 170};
    r.viewBack = {0, 44120};
    r.file = file;
    r.bytes = file[0] ? 280 : 0;
    undo.complete = complete;
    return undo;
}

bool WriteStates(const fs::path& dir) {
    {
        TTakeState fresh;
        fresh.Attach(dir / "new.txt");
        fresh.Keep();
    }
    TTakeState state;
    state.Attach(dir / "full.txt");
    state.SetSource("/home/user/sound/a \\ take\nwith a break.wav", "WAVE");
    state.SetChanged(true);
    TSoundTags tags;
    for (const TTagFieldInfo& info : TagFields()) tags.Set(info.field, std::string(info.label) + " \xc3\xa9");
    state.SetTags(tags);
    state.SetRunning("Reverb");
    state.SetHistory({Record("Cut", -1, "undo1-1.tmp", true), Record("Volume left", 0, "undo1-2.tmp", true)},
                     {Record("Paste", 1, "", false)}, Record("Echo \\ pending", -1, "undo1-3.tmp", false));
    state.Keep();
    return fs::exists(dir / "new.txt") && fs::exists(dir / "full.txt");
}

std::vector<TPluginInfo> Plugins() {
    const TPluginPort gain{.index = 2, .key = "gain", .name = "Gain", .unit = "dB", .minimum = -90, .maximum = 24.5f,
                           .flags = kPortHasMinimum | kPortHasMaximum | kPortHasDefault};
    const TPluginPort mode{.index = 3, .key = "mode", .name = "Mode", .maximum = 2,
                           .flags = kPortInteger | kPortEnumeration,
                           .scalePoints = {{0, "Off"}, {1, "Soft"}, {2, "Hard"}}};
    const TPluginPort cutoff{.key = "Cutoff", .name = "Cutoff frequency", .minimum = 0.0001f, .maximum = 0.5f,
                             .defaultValue = 440,
                             .flags = kPortSampleRate | kPortLogarithmic | kPortHasDefault | kPortAbsoluteDefault};
    return {{.id = "urn:tamsora:gain", .name = "Gain", .maker = "Tamsora", .category = "Amplifier",
             .location = "file:///usr/lib/lv2/gain.lv2/", .audioPorts = 2, .controls = {gain, mode}},
            {.kind = TPluginKind::Ladspa, .id = "lowpass", .name = "Low pass", .location = "/usr/lib/ladspa/filters.so",
             .descriptorIndex = 4, .audioPorts = 1, .controls = {cutoff}, .unavailable = "needs libfftw3f.so.3"}};
}

bool WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out.flush());
}

bool WritePluginSeeds(const fs::path& plugins, const fs::path& cache) {
    const std::vector<TPluginInfo> list = Plugins();
    const std::vector<TPluginInfo> one(list.begin(), list.begin() + 1);
    return WriteText(plugins / "empty.txt", WritePluginList({})) &&
           WriteText(plugins / "two.txt", WritePluginList(list)) &&
           WritePluginCache(cache / "empty.cache", kFuzzFingerprint, WritePluginList({})) &&
           WritePluginCache(cache / "one.cache", kFuzzFingerprint, WritePluginList(one)) &&
           WritePluginCache(cache / "two.cache", kFuzzFingerprint, WritePluginList(list));
}

// The bytes a peer receives for these messages, as SendWireMessage sends them.
bool WriteStream(const fs::path& path, const std::vector<TWireMessage>& messages) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return false;
    bool sent = true;
    for (const TWireMessage& message : messages) sent = sent && SendWireMessage(fds[0], message.type, message.payload);
    ::shutdown(fds[0], SHUT_WR);
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[1], buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(n));
    ::close(fds[0]);
    ::close(fds[1]);
    return sent && WriteText(path, bytes);
}

bool WriteWireSeeds(const fs::path& dir) {
    TWireWriter load;
    load.Str("/usr/lib/tamsora/EFFECTS/echo.so").U32(1).U32(2).U32(44100).U32(176400).U32(4).U32(16).U32(3).U32(512);
    TWireWriter open;
    open.U32(uint32_t(TPluginKind::Lv2)).Str("urn:tamsora:gain").Str("file:///usr/lib/lv2/gain.lv2/").U32(0);
    open.F64(48000).U32(2).U32(1).U32(2).F32(-6.5f);
    TWireWriter loaded, opened, latency;
    loaded.U32(uint32_t(TModuleLoad::Loaded)).Str("Echo");
    opened.U32(1).Str("").U32(2).U32(2);
    latency.F32(64);
    return WriteStream(dir / "requests.bin",
                       {{kMapShared, TWireWriter().U64(1 << 20).Data()},
                        {kLoadModule, load.Data()},
                        {kOpenPlugin, open.Data()},
                        {kRunPlugin, TWireWriter().U32(kPluginExchangeBlocks).Data()}}) &&
           WriteStream(dir / "replies.bin",
                       {{kHostReply, loaded.Data()}, {kHostReply, opened.Data()}, {kHostReply, latency.Data()}}) &&
           WriteStream(dir / "empty.bin", {{kModuleBlocks, {}}});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s directory\n", argv[0]);
        return 2;
    }
    const fs::path dir = argv[1];
    for (const char* sub : {"state", "plugins", "cache", "wire"}) fs::create_directories(dir / sub);
    const bool ok = WriteStates(dir / "state") && WritePluginSeeds(dir / "plugins", dir / "cache") &&
                    WriteWireSeeds(dir / "wire");
    if (!ok) std::fprintf(stderr, "%s: cannot write the seeds\n", argv[0]);
    return ok ? 0 : 1;
}
