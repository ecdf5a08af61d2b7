// Random edits, effects and undos on one long take: no sanitizer report, no
// growth of memory or open files, and every undo gives back what it took.
// TAMSORA_SOAK_OPERATIONS and TAMSORA_SOAK_MINUTES size the run (scripts/soak.sh
// runs 1000 operations on a 1-hour take under AddressSanitizer).
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>

#include "core/temp_dir.h"
#include "core/clipboard.h"
#include "core/take_commands.h"
#include "core/undo_store.h"
#include "effects/delay.h"
#include "effects/level.h"
#include "effects/timescale.h"
#include "test_support.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// AddressSanitizer's quarantine of freed memory, in MB (256 unless set).
long QuarantineMb() {
    const char* options = std::getenv("ASAN_OPTIONS");
    const char* at = options ? std::strstr(options, "quarantine_size_mb=") : nullptr;
    return at ? std::strtol(at + std::strlen("quarantine_size_mb="), nullptr, 10) : 256;
}

uint32_t EnvNumber(const char* name, uint32_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? uint32_t(std::strtoul(text, nullptr, 10)) : fallback;
}

size_t OpenFiles() {
    size_t n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

size_t ResidentKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE)) / 1024;
}

// A checksum of frames [from, to) of the take.
uint64_t Checksum(TSample& take, uint32_t from, uint32_t to) {
    uint64_t sum = 1469598103934665603ull;
    if (!take.Store().Open()) return 0;
    for (uint32_t f = from; f < to; ++f)
        for (int c = 0; c < take.Format().channels; ++c) sum = (sum ^ uint16_t(take.ReadSample(f, c))) * 1099511628211ull;
    take.Store().Close();
    return sum;
}

// A take of n frames whose samples are a slow ramp; written in blocks.
std::unique_ptr<TSample> LongTake(const std::filesystem::path& dir, uint32_t frames) {
    const TPcmFormat format = TPcmFormat::Make(44100, 16, 2);
    const auto file = dir / "long.wav";
    {
        std::vector<uint8_t> header(kWaveHeaderBytes);
        BuildWaveHeader(header.data(), format, frames * 4);
        FILE* out = std::fopen(file.c_str(), "wb");
        std::fwrite(header.data(), 1, header.size(), out);
        std::vector<int16_t> block(2 * 44100);
        for (uint32_t done = 0; done < frames;) {
            const uint32_t n = std::min<uint32_t>(44100, frames - done);
            for (uint32_t i = 0; i < n; ++i) {
                block[2 * i] = int16_t(((done + i) * 13) % 60000 - 30000);
                block[2 * i + 1] = int16_t(((done + i) * 7) % 50000 - 25000);
            }
            std::fwrite(block.data(), 4, n, out);
            done += n;
        }
        std::fclose(out);
    }
    auto take = std::make_unique<TSample>(TestServices(), nullptr, ClaimTestTakeNumber(dir), dir, false, false);
    if (!take->Load(file, nullptr)) return nullptr;
    std::filesystem::remove(file);
    return take;
}

struct TOperation {
    const char* name;
    bool recordsUndo;  // undo gives back every byte of the take
    std::function<void(TSample&, TUndoStore&, TClipboard&)> run;
};

// An effect run the way its command runs it: undo data first, the record after.
template <class TEffect>
void Effect(TSample& take, TUndoStore& undo, const char* name, TEffect effect) {
    undo.Record(name, take.Mark().From(), take.Mark().Length(), TUndoChange::Resizes);
    effect(take);
    undo.Commit();
}

TEST(Soak, RandomOperationsLeakNothingAndUndoExactly) {
    const uint32_t operations = EnvNumber("TAMSORA_SOAK_OPERATIONS", 150);
    const uint32_t minutes = EnvNumber("TAMSORA_SOAK_MINUTES", 2);
    TTempDir dir;
    auto take = LongTake(dir.Path(), minutes * 60 * 44100);
    ASSERT_TRUE(take);
    TUndoStore undo(dir.Path(), take->TakeNumber(), *take, nullptr, true);
    TMemoryClipboard clipboard;

    const std::vector<TOperation> kinds = {
        {"delete", true, [](TSample& t, TUndoStore& u, TClipboard&) { DeleteCommand(t, u, nullptr); }},
        {"cut", true, [](TSample& t, TUndoStore& u, TClipboard& c) { CutCommand(t, u, c, nullptr); }},
        {"copy", false, [](TSample& t, TUndoStore&, TClipboard& c) { CopyCommand(t, c, nullptr); }},
        {"paste", true, [](TSample& t, TUndoStore& u, TClipboard& c) { PasteCommand(t, u, c, nullptr); }},
        {"mix", true, [](TSample& t, TUndoStore& u, TClipboard& c) { MixCommand(t, u, c, 0.5, 0.5, nullptr); }},
        {"mute", true, [](TSample& t, TUndoStore& u, TClipboard&) { MuteCommand(t, u, nullptr); }},
        {"volume", true,
         [](TSample& t, TUndoStore& u, TClipboard&) {
             Effect(t, u, "Volume Adjust", [](TSample& s) { TTestProgress quiet; AdjustVolume(s, 70, quiet); });
         }},
        {"echo", true,
         [](TSample& t, TUndoStore& u, TClipboard&) {
             Effect(t, u, "Echo", [](TSample& s) { TTestProgress quiet; Echo(s, 4410, 40, quiet); });
         }},
        {"reverse", true,
         [](TSample& t, TUndoStore& u, TClipboard&) { Effect(t, u, "Reverse", [](TSample& s) { TTestProgress quiet; Reverse(s, quiet); }); }},
        {"fade", true,
         [](TSample& t, TUndoStore& u, TClipboard&) { Effect(t, u, "Fade", [](TSample& s) { TTestProgress quiet; Fade(s, 1, 0, quiet); }); }},
        {"time stretch", true,
         [](TSample& t, TUndoStore& u, TClipboard&) {
             Effect(t, u, "Time Stretch", [](TSample& s) { TTestProgress quiet; TimeStretch(s, 1.3f, false, quiet); });
         }},
    };

    std::mt19937 random(20261222);
    const size_t filesBefore = OpenFiles();
    size_t residentAfterWarmUp = 0;
    for (uint32_t i = 0; i < operations; ++i) {
        const TOperation& op = kinds[random() % kinds.size()];
        const uint32_t length = take->Length();
        const uint32_t span = 1 + random() % std::min<uint32_t>(length, 10 * 44100);
        const uint32_t from = random() % (length - span + 1);
        take->Mark().Push(from, from + span);
        take->SetChannelSelection(int16_t(1 + random() % 3));
        take->SetClipboardFlag(clipboard.HasWave());
        // The part of the take an operation and its undo can touch.
        const uint32_t checkedTo = std::min(length, from + 2 * span + 44100);
        const uint64_t before = Checksum(*take, from, checkedTo);
        op.run(*take, undo, clipboard);
        ASSERT_EQ(take->Activity(), kActivityIdle) << op.name;
        ASSERT_EQ(take->Store().StoreSize(), take->DataBytes() + kWaveHeaderBytes) << op.name;
        ASSERT_GE(std::filesystem::file_size(take->Store().Path()), take->Store().StoreSize()) << op.name;
        // Every third change is taken back and must restore the take exactly.
        if (undo.Available() && op.recordsUndo && i % 3 == 0) {
            UndoCommand(*take, undo);
            ASSERT_EQ(take->Length(), length) << op.name << " at operation " << i;
            ASSERT_EQ(Checksum(*take, from, checkedTo), before) << op.name << " at operation " << i;
        }
        if (i == operations / 10) residentAfterWarmUp = ResidentKb();
    }
    EXPECT_LE(OpenFiles(), filesBefore);
    // Memory stays put after the first tenth of the run (caches and pools
    // warmed); under AddressSanitizer only with a small quarantine, which
    // otherwise keeps freed blocks on purpose.
    if (!kAddressSanitizer || QuarantineMb() <= 1) {
        EXPECT_LE(ResidentKb(), residentAfterWarmUp + 4096);
    }
    EXPECT_TRUE(TestContext().errors.empty()) << TestContext().errors.front();
    std::printf("soak: %u operations on a %u-minute take; %zu open files before, %zu after; resident %zu KB after "
                "warm-up, %zu KB at the end\n",
                operations, minutes, filesBefore, OpenFiles(), residentAfterWarmUp, ResidentKb());
}

}  // namespace
